#pragma once
// What aurvend-cli says about itself and how it checks inputs before any work is done:
// - "aurvend-cli COMANDO --help" (or -h) shows the command's usage and an example and exits 0;
//   "aurvend-cli FAMILIA --help" lists the family's commands; "aurvend-cli --version" the version.
// - Output mode: the commands that print computed values print a labelled summary with units when
//   standard output is a terminal or with --resumen; when it is redirected, or with --tsv, the exact
//   full-precision lines scripts read (unchanged from earlier versions). --tsv and --resumen are
//   accepted by every command and removed before the command sees its arguments.
// - Validations raise Exception (exit status 1) before any file is read for writing or written.
#include <string>

#include "calibration/ucalcrestriccionesoperativas.h"
#include "calibration/uparques_modelocombinado.h"
#include "cli/comandos.h"
#include "workflows/wmodeloteorico.h"

namespace cli {

// An example line for a command's --help (the text after "aurvend-cli "), and optional lines of detail
// shown between the usage and the example.
struct TRegistroEjemplo {
  TRegistroEjemplo(const std::string& nombre, std::string ejemplo, std::string detalle = "");
};

// Answers --version and per-command or per-family --help; true when it answered (status in rc).
bool AyudaOVersion(int argc, char** argv, int& rc);

// The lines added to the general help about output modes and --version.
std::string AyudaGeneralSalida();

// Removes --tsv, --resumen and --detalle from the arguments and fixes the output mode.
TArgs QuitarOpcionesDeSalida(const TArgs& args);
// True: print the labelled summary (a terminal without --tsv, or --resumen).
bool SalidaResumen();
// True: the computation's own lines (dates of each sample, iterations, sectors) go to the log file
// instead of the screen: standard output is a terminal, without --tsv nor --detalle.
bool DetalleAlRegistro();

// --v not negative and --dir within 0..360 degrees, when present.
void ValidarViento(const TOpciones& op);
// --hilos between 1 and MAX_HILOS_CLI when given.
void ValidarHilos(const TOpciones& op);
// desde not after hasta (`incluyeDiaHasta`: hasta is a day taken whole, so desde == hasta is one day),
// and the range overlapping the series of `archivoSas` (its header only is read).
void ValidarRangoFechas(double desde, double hasta, bool incluyeDiaHasta, const std::string& archivoSas);
// A warning on standard error when the SMEC/SCADA factor used is 0 (after the run, whatever its source).
void AvisarFactorSMEC(double factor);

// The labelled summaries.
void ResumenSimulacionMT(const TResultadoSimulacionMT& r);
void ResumenVientoMT(const TResultadoVientoMT& r);
void ResumenPotenciasMC(const TPotenciasMC& p);
void ResumenRestricciones(const TResultadoRestricciones& r);
void ResumenVentana(const TResultadoVentana& r);
// An energy with its 80 % interval, "E [p10 – p90]" in MWh with three decimals.
std::string EnergiaConIntervalo(const TIntervaloENS& i);

} // namespace cli
