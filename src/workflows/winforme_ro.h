#pragma once
// The restriction job's charts and run report, after CalcularSoloRestricciones: one PNG per period
// beside its results file, the hourly-energy PNG beside the hourly report and, on request,
// informe_restricciones.html in the same folder, with the validation of the job's combined model on
// the job's series (computed here, from what the job returned; nothing is read again). They are
// written under the lock of that folder (TCerrojoCarpeta of wrestricciones.h): a caller that held it
// through the job keeps it.
#include "informes/urestricciones_informe.h"

TArchivosInformeRO GraficosEInformeRestricciones(const TResultadoRestricciones& r,
                                                 const std::string& archivoSeries, double desde,
                                                 double hastaExclusivo, bool conHtml, int nHilos = 0);

// --- A restriction run of the window ---
// Each run of the window writes into a folder of its own, so that no file of an earlier run is ever
// overwritten (the described files keep their names inside it), and a run that does not end (a
// failure, or a stop asked by the user: ECancelado of num/uconsola.h) removes that folder: nothing new
// is left behind, and nothing old was touched.

// What the window shows of one run. Dates are UTC day numbers; energies in MWh.
struct TCorridaRO {
  std::string carpeta;                     // the run's own folder
  std::vector<TResumenPeriodoRO> periodos; // one per restriction period (or the whole range)
  double E_scada = 0, E_smec = 0;          // totals
  double factorSMEC = 0;
  std::string archivoHorario; // the hourly report (empty for a whole-range run)
  std::string html;           // informe_restricciones.html (empty for a whole-range run)
};

// Creates and returns a new empty folder under `carpeta` (created when missing) named
// "<prefijo>_AAAA-MM-DD_HH-MM-SS" at the local time `instante` (seconds since the epoch); a name
// already taken gets "_2", "_3", ... appended.
std::string CrearCarpetaDeCorrida(const std::string& carpeta, const std::string& prefijo, long long instante);

// "Calcular solo las R.O." for the window: CalcularSoloRestricciones into a new run folder under
// `carpeta` ("ro_..."), then the same charts and report as GraficosEInformeRestricciones with the
// report (what `ro procesar --informe` writes), the folder locked from the first file to the last.
TCorridaRO CorridaSoloRestricciones(const std::string& archivoMC, const std::string& archivoSeries,
                                    double desde, double hasta, int B, const TFuenteFactorSMEC& factor,
                                    const std::string& carpeta, int nHilos = 0,
                                    const TOpcionEstimador& estimador = {});

// "Calcular con todos los datos" for the window: CalcularConTodosLosDatos with the held model into a
// new run folder under `carpeta` ("ventana_..."), and the chart of the whole range beside its results
// file; the view shows the range as its one period.
TCorridaRO CorridaConTodosLosDatos(TParque_ModeloCombinado& MC, const std::string& archivoSeries,
                                   double desde, double hasta, int B, const TFuenteFactorSMEC& factor,
                                   bool soloTeorico, const std::string& carpeta, int nHilos = 0,
                                   const TOpcionEstimador& estimador = {});
