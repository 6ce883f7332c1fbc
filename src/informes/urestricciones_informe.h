#pragma once
// Charts and run report of the restriction job, drawn from what the job returns (the same numbers
// as its results files).
//
// - One PNG chart per restriction period, beside the period's results file and named like it
//   ("GraficoRO_<inicio><fin>.png" for "ResultadosMC_<inicio><fin>.xlt"): measured power, setpoint and
//   reconstructed unrestricted power (MW, left axis), the power not supplied shaded between the
//   reconstruction and the measured power, wind speed (m/s, right axis); whole-hour time ticks.
// - One PNG of the hourly energies over the run, beside the hourly report ("..._horarias.png").
// - informe_restricciones.html in the same folder: summary table per period with units, the total,
//   the charts, the validation of the combined model on the unrestricted samples of the run's range
//   (computed by the caller: MuestrasValidacionMC and ValidarModeloCombinado), with the censored
//   estimator each period's interval and the method, links to the .xlt files; it states that its
//   dates and hours, like the charts' and the series', are UTC. Plain
//   HTML with relative links; no script, no network.
// The files of one call are written under provisional names and put in place together once all are
// written (TLoteArchivos of uinformes_me.h): a failure while drawing or writing leaves the files of a
// previous report as they were. Draws what the job returned: reads no series, runs no model, prints
// nothing.
#include <string>
#include <vector>

#include "calibration/ucalcrestriccionesoperativas.h"
#include "calibration/uvalidacion_mc.h"
#include "calibration/uvalidacion_ro.h"

// What the charts show of one period, from the rows of its window.
struct TResumenPeriodoRO {
  double inicio = 0, fin = 0;     // the period, fin exclusive
  int muestras = 0;               // samples of the window inside the period
  double consignaMedia = 0;       // MW, over samples with a setpoint (NaN when none)
  double vientoMedio = 0;         // m/s, over samples with a speed (NaN when none)
  double E_scada = 0, E_smec = 0; // MWh (the period's results file summary)
  std::string archivoResultados, archivoGrafico;
};
TResumenPeriodoRO ResumenPeriodoRO(const TRecFechasRestriccion& periodo, const TResultadoVentana& v,
                                   double factorSMEC);

// The period chart's file name for a results file name.
std::string ArchivoGraficoDeResultados(const std::string& archivoResultados);

// Writes the period chart as PNG (ancho × alto pixels).
void GuardarGraficoPeriodoRO(const TResultadoVentana& v, const TResumenPeriodoRO& p, double PAut,
                             const std::string& archivo, int ancho = 1500, int alto = 700);
// Writes the chart of the hourly energies (SCADA, and SMEC when the factor is not 0).
void GuardarGraficoHorarioRO(const TDAofRecsEnergiaPorFecha& horarias, double factorSMEC,
                             const std::string& archivo, int ancho = 1500, int alto = 600);

struct TArchivosInformeRO {
  std::vector<TResumenPeriodoRO> periodos;
  std::string graficoHorario;
  std::string html; // empty when not written
};

// The charts of a run (always) and, given the validation of the combined model over [desde, hasta)
// (ValidarModeloCombinado of uvalidacion_mc.h), the report; `archivoSeries` names the run's series.
// With the censored estimator the report also shows each period's 80 % interval and a method section
// (parameters, data, the intervals' assumptions, limits) with the on-farm back-test `prueba` when
// given. Draws what the run returned: reads no series and runs no model.
TArchivosInformeRO GuardarGraficosEInformeRO(const TResultadoRestricciones& r,
                                             const std::string& archivoSeries, double desde, double hasta,
                                             const TValidacionMC* validacion,
                                             const TResultadoValidacionRO* prueba = nullptr);
