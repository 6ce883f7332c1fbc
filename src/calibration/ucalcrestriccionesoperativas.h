#pragma once
// Operating-restriction energy: the periods in which a grid operator's setpoint (CGM) capped a farm
// below its authorised power, the power the farm would have produced without it (combined-model
// estimate times a short-term adjustment factor) and the energy not supplied, per sample, per period
// and per hour, on the SCADA scale and (times the SMEC/SCADA factor) on the SMEC scale.
//
// This unit is the job: it reads the series once (umuestras_restriccion.h), estimates with the
// workers (uestimadores_potencia.h), adjusts, and writes through the job's writers
// (uescritores_restricciones.h, umatrices_errores.h). What it returns (the prepared series, periods,
// rows, energies) is what the reports draw; they compute nothing of it again.
//
// Invariants:
// - The per-sample estimates are independent of each other; only the adjustment buffer runs in
//   sample order. CalcularVentana computes the estimates on several workers (each with its own copy
//   of the model) and then runs the buffer, rows, energies and files in sample order, so every
//   output equals that of a sequential run.
// - Nothing is written when the computation fails: the results file is written to a temporary and
//   renamed only when complete; the buffer length is checked before any file is touched.
// - Energy per sample is power x 1/6 h (ten-minute samples).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calibration/uescritores_restricciones.h"
#include "calibration/uestimador_censurado.h"
#include "calibration/uestimadores_potencia.h"
#include "calibration/uintervalos_ens.h"
#include "calibration/umatrices_errores.h"
#include "calibration/umuestras_restriccion.h"
#include "calibration/uparques_modelocombinado.h"

class TParque_ModeloTeorico;
class TSeriesDeDatos;

// The farm values a window computation needs besides the estimator.
struct TDatosCentral {
  const TParque_ModeloTeorico* ModeloTeorico = nullptr; // filters, authorised power, nid
  int nSectores = 72; // error matrices: the empirical model's sectors and power-density bands
  int nBandas = 10;
};
// What the window computation needs of a combined model's farm.
TDatosCentral DatosCentral(const TParque_ModeloCombinado& MC);

// What one window computation produced (besides the files and the energy list).
struct TResultadoVentana {
  std::string archivoResultados;         // the "ResultadosMC_..." file written
  double ventanaIni = 0, ventanaFin = 0; // the window clipped to the series
  int kIni = 0, kFin = 0, k0 = 0;        // first and last sample written; first sample computed
  int nFilas = 0;                        // rows written
  int nEstimaciones = 0;                 // CalcularPotencia calls
  double E_aj = 0;                       // energy not supplied with adjustment, SCADA, MWh
  double E_sin = 0;                      // the same without adjustment (not reported in the file)
  double factorSMEC = 0;
  double segundos = 0;                 // elapsed time
  std::vector<TFilaResultadoMC> filas; // the rows of the results file, in order (charts, reports)
};

// The SMEC/SCADA factor of a central, by nid (the central database's factor_smec_scada; a null field
// gives 0). The computation never asks the database itself.
using TFuenteFactorSMEC = std::function<double(int nid)>;

// Refuses a SMEC/SCADA factor outside (0, 2] (0 stands for a central without a factor and is taken),
// naming the central and the value. Both entries of the computation (ProcesarRestricciones and
// CalcularVentana on a file) check the factor they are given before anything is read or written.
void ComprobarFactorSMEC(double factor, int nid);

// The short-term adjustment: the last B unrestricted valid samples (measured and estimated power, MW)
// in a ring; the factor is sum(measured) / sum(estimated) over the ring (empty slots count 0), 1 when
// that sum of estimates is not above 0.0001 MW or before the first sample.
class TBufferAjuste {
public:
  explicit TBufferAjuste(int B); // raises for B < 1
  double Factor() const;
  void Agregar(double medida, double estimada);

private:
  std::vector<double> medidas_, estimadas_;
  int pos_ = 0; // 1-based slot of the last sample; 0 before the first
};

// What a window computation is asked: the window (rows written), the interval inside it whose energy
// counts, and how.
struct TOpcionesVentana {
  double ventanaIni = 0, ventanaFin = 0;     // date-times; clipped to the series
  double intervaloIni = 0, intervaloFin = 0; // date-times, both ends included (stamps to the second)
  double factorSMEC = 0;                     // SMEC/SCADA, per unit
  int B = 6;                                 // samples of the adjustment buffer
  bool soloTeorico = false;                  // the theoretical model alone as estimate
  bool conMatricesErrores = false;           // also folder/"Matrices_Errores.xlt"
};

// The window of a restriction period: the period widened by four hours on each side, the period
// itself as interval.
TOpcionesVentana OpcionesDePeriodo(const TRecFechasRestriccion& periodo, double factorSMEC, int B);

// The combined model over a window of a series: filters, the adjustment buffer primed with up to B
// unrestricted samples before the window, one row per sample of the window in folder/
// "ResultadosMC_<stamp><stamp>.xlt" with the summary of the interval, the energy of every sample of
// the interval where the farm follows its setpoint appended to `energias`, optionally the error
// matrices in folder/"Matrices_Errores.xlt", console lines. Raises for B < 1 (before any file is
// written) and for a series without the nine channels. `estimador` chooses the estimator of the energy
// (see PrepararEstimadorCensurado; the censored one is prepared over this whole series).
TResultadoVentana CalcularVentana(TParque_ModeloCombinado& MC, const std::string& archivoSeries,
                                  const std::string& carpeta, const TOpcionesVentana& opciones,
                                  TDAofRecsEnergiaPorFecha& energias, int nHilos = 0,
                                  const TOpcionEstimador& estimador = {});
// The same on a series prepared for the central's model (its filters are the model's) with the given
// estimators. With `censurado` (prepared over this same
// series) the energy of each following sample is the censored expectation R: the rows show PE + R and
// max(0, R) (PE and 0 where no energy is counted) and one more last column "F_local", the local level
// factor; the combined model is then evaluated only for the error matrices.
TResultadoVentana CalcularVentana(const TDatosCentral& central, const TGrupoEstimadores& estimadores,
                                  const TSeriesRestriccion& serie, const std::string& carpeta,
                                  const TOpcionesVentana& opciones, TDAofRecsEnergiaPorFecha& energias,
                                  const TEstimadorCensurado* censurado = nullptr);
// The same on a series in memory (left unchanged).
TResultadoVentana CalcularVentana(const TDatosCentral& central, const TGrupoEstimadores& estimadores,
                                  const TSeriesDeDatos& series, const std::string& carpeta,
                                  const TOpcionesVentana& opciones, TDAofRecsEnergiaPorFecha& energias,
                                  const TEstimadorCensurado* censurado = nullptr);

// Ten-minute energies grouped by clock hour: a record stamped H + 10 min ... H + 60 min belongs to
// hour H (records taken in list order).
TDAofRecsEnergiaPorFecha AgruparPorHora(const TDAofRecsEnergiaPorFecha& energias);

// What ProcesarRestricciones produced.
struct TResultadoRestricciones {
  std::unique_ptr<TParque_ModeloCombinado> ModeloMC; // the model it loaded, left to the caller
  std::shared_ptr<const TSeriesRestriccion> serie;   // the series of the run, prepared once
  double factorSMEC = 0;
  double fechaIni = 0, fechaFin = 0; // clipped to the series
  TDAofRecsFechas periodos;
  std::vector<TResultadoVentana> ventanas; // one per period
  TDAofRecsEnergiaPorFecha energias;       // every ten-minute energy, in order
  TDAofRecsEnergiaPorFecha energiasHorarias;
  std::string archivoHorario; // folder/"c<nid>_Restricciones_horarias.xlt"
  double E_total = 0;         // SCADA, MWh
  double segundos = 0;
  int nTrabajadores = 1;                                // workers the run used (its reports may use as many)
  std::shared_ptr<const TEstimadorCensurado> censurado; // the censored estimator when it ran
  // With the censored estimator, once CalcularIntervalos ran: one interval per period, and the total's.
  std::vector<TIntervaloENS> intervalos;
  TIntervaloENS intervaloTotal;
};

// What the whole job is asked.
struct TOpcionesRestricciones {
  double fechaIni = 0, fechaFin = 0; // date-times; the periods starting in between (clipped to the series)
  int B = 6;                         // samples of the adjustment buffer
  std::string carpeta;               // output folder; empty: the central's working folder
  int nHilos = 0;                    // workers: 0 one per core (at most 8), 1 sequential
  TOpcionEstimador estimador = {};   // the estimator of the energy (the described one by default)
};

// The whole restriction job: loads the combined model, takes the factor from `factor`, reads the series
// once, detects the periods, computes each period's window (period widened by four hours) and writes
// the hourly report. The censored estimator, when chosen, is prepared once over the whole series.
TResultadoRestricciones ProcesarRestricciones(const TFuenteFactorSMEC& factor, const std::string& archivoMC,
                                              const std::string& archivoSeries,
                                              const TOpcionesRestricciones& opciones);
