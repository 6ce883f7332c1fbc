#pragma once
// Workflows of the restriction computations on the user's page:
// - "Calcular solo las R.O.": the energy not supplied over the restriction periods between two days
//   (the last day included whole), with the central's combined-model file;
// - "Calcular con todos los datos": the combined model over a whole date range taken as one
//   restriction interval, with the model held by the caller.
// The SMEC/SCADA factor comes from the source passed in (FactorDeBD of wbasedatos.h reads it from the
// central database, FactorFijo takes a number); it is read before any file is written, so a source
// that fails stops the run with nothing written.
// Both hold the lock of their output folder (TCerrojoCarpeta) while they write, so two runs into one
// folder take turns and the files of one never mix with the other's.
#include <chrono>
#include <memory>
#include <string>

#include "calibration/ucalcrestriccionesoperativas.h"

// "Calcular solo las R.O.": ProcesarRestricciones from the start of `desde` to the start of the day
// after `hasta`. An empty `carpeta` is the central's working folder. `estimador`: the estimator of
// the energy not supplied (the described one unless chosen otherwise); the censored one also writes
// its intervals (EscribirIntervalosRestricciones).
TResultadoRestricciones CalcularSoloRestricciones(const std::string& archivoMC,
                                                  const std::string& archivoSeries, double desde,
                                                  double hasta, int B, const TFuenteFactorSMEC& factor,
                                                  const std::string& carpeta = "", int nHilos = 0,
                                                  const TOpcionEstimador& estimador = {});

// With the censored estimator: every period's energy intervals and the total's into r, and
// carpeta/"ENS_intervalos.tsv" (each period from its first to its last restricted sample). Nothing
// with the described estimator. CalcularSoloRestricciones calls it.
void EscribirIntervalosRestricciones(TResultadoRestricciones& r, const std::string& carpeta);

// "Calcular con todos los datos": CalcularVentana with window and interval from `desde` to `hasta`, a
// new energy list (returned in `energias`), the results in `carpeta` (empty: the central's folder).
// `estimador` as for CalcularSoloRestricciones (the censored one also writes the range's interval:
// EscribirIntervaloVentana).
TResultadoVentana CalcularConTodosLosDatos(TParque_ModeloCombinado& MC, const std::string& archivoSeries,
                                           double desde, double hasta, int B, const TFuenteFactorSMEC& factor,
                                           bool soloTeorico, bool conMatricesErrores,
                                           TDAofRecsEnergiaPorFecha& energias,
                                           const std::string& carpeta = "", int nHilos = 0,
                                           const TOpcionEstimador& estimador = {});

// With the censored estimator `e` the window run r over desde .. hasta: its energy interval into
// carpeta/"ENS_intervalos.tsv" as one period (from its first to its last restricted sample) and the
// total. CalcularConTodosLosDatos calls it.
void EscribirIntervaloVentana(const TEstimadorCensurado& e, const TResultadoVentana& r, double desde,
                              double hasta, const std::string& carpeta);

// A fixed factor as source (the caller supplies the number).
TFuenteFactorSMEC FactorFijo(double factor);

// The lock of a farm's working folder (or any output folder) for the restriction job and its reports:
// an exclusive flock on the file ".aurvend.lock" in the folder (created when missing, never deleted).
// - Another process holding it: the constructor retries until `espera` has passed, then raises
//   "La carpeta <folder> está en uso por otro cálculo (...)". The system releases the lock of a process
//   that ends in any way, so a killed run never leaves the folder locked.
// - Within one process the lock is counted: a folder already locked by this process (a caller holding
//   it across the job and its reports) is taken again at once, and released with the last holder.
//   Threads of one process are not kept apart by it.
// - The folder is created when missing; one that cannot be created or locked raises naming it.
inline constexpr std::chrono::milliseconds kEsperaCerrojoCarpeta{20000};
class TCerrojoCarpeta {
public:
  explicit TCerrojoCarpeta(const std::string& carpeta,
                           std::chrono::milliseconds espera = kEsperaCerrojoCarpeta);
  ~TCerrojoCarpeta();
  TCerrojoCarpeta(const TCerrojoCarpeta&) = delete;
  TCerrojoCarpeta& operator=(const TCerrojoCarpeta&) = delete;

private:
  std::string clave_; // the folder's canonical name
};

// The factor source `factor` that, when asked for farm nid, reads the factor and then locks the job's
// output folder (`carpeta`, or the farm's working folder when empty) into `cerrojo`: the job asks for
// the factor once it knows its farm and before it writes anything, so a caller holding `cerrojo` after
// the job keeps the folder locked while it writes the job's reports. An empty `factor` gives 0.
TFuenteFactorSMEC ConCerrojoDeCarpeta(TFuenteFactorSMEC factor, const std::string& carpeta,
                                      std::shared_ptr<TCerrojoCarpeta>& cerrojo);

class TZonaHoraria;
// The run's hourly energies in the operator's clock `zona` (uescritor_horarias_locales.h), beside its
// hourly report; returns the file written. Call it while the run's folder is locked.
std::string EscribirHorariasEnHoraLocal(const TResultadoRestricciones& r, const TZonaHoraria& zona);
