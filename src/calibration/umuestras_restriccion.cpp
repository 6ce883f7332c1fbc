// The samples of a restriction run.
#include "calibration/umuestras_restriccion.h"

#include <algorithm>
#include <cmath>

#include "empirical/uparques_modeloempirico.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "series/useriestemporales.h"
#include "series/uvaloresimposibles.h"

namespace {

// A sink that keeps the text and passes the progress on to the sink it replaces.
class TConsolaQueGuarda : public TConsola {
public:
  // Keeps a reference to the sink it replaces, which must outlive it. Text is collected here,
  // while progress and cancellation pass through.
  explicit TConsolaQueGuarda(TConsola& destino) : destino_(destino) {}
  void Escribir(std::string_view texto) override { texto_ += texto; }
  void Progreso(std::string_view etiqueta, long long paso, long long total) override {
    destino_.Progreso(etiqueta, paso, total);
  }
  bool CancelacionPedida() const override { return destino_.CancelacionPedida(); }
  const std::string& Texto() const { return texto_; }

private:
  TConsola& destino_;
  std::string texto_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Time axis
// ---------------------------------------------------------------------------------------------

long long SegundosRedondeados(double t) {
  // Days to seconds, rounded half away from zero: 0.5 days gives 43200.
  return std::llround(t * 86400.0);
}

// Floored division keeps the result in 0 .. 86399 even before the date origin: s = -1 gives d = -1
// and second 86399.
long long SegundoDelDia(double t) {
  long long s = SegundosRedondeados(t);
  long long d = s / 86400;
  if (s - d * 86400 < 0) --d;
  return s - d * 86400;
}

// Estimates k from the period, then walks forward while the next stamp is not later than t and
// back while its own stamp is later. With ten-minute samples from day 0, t = 0.5 gives x = 72 and
// k = 73, whose stamp is 12:00.
int IndiceDeMuestra(const TSeriesDeDatos& series, double t) {
  const double x = (t - series.dtPrimeraMuestra) / series.dtEntreMuestras_dias;
  // The estimate is bounded before it becomes an integer, and the walk below ends past the last
  // sample: a huge or tiny period (or a NaN) must neither overflow the index nor walk it for ever.
  constexpr double kTopeIndice = 1e9;
  const double xa = x >= -kTopeIndice ? (x <= kTopeIndice ? x : kTopeIndice) : -kTopeIndice;
  int k = static_cast<int>(std::trunc(xa)) + 1;
  // The forward walk stops at N + 1, or at the estimate if that is already beyond.
  const int kTope = std::max(k, series.nPuntos + 1);
  const long long st = SegundosRedondeados(t);
  // Rounding noise of the stamps may put the estimate one sample off either way.
  while (k < kTope && SegundosRedondeados(series.dtDeMuestra(k + 1)) <= st)
    ++k;
  while (k > 1 && SegundosRedondeados(series.dtDeMuestra(k)) > st)
    --k;
  return k;
}

// Floors to the clock hour: t = 1.3 days is 7.2 h into day 1, giving 1 + 7/24.
double HoraDe(double t) {
  const long long s = SegundosRedondeados(t);
  long long dia = s / 86400;
  if (s - dia * 86400 < 0) --dia;
  const long long hora = (s - dia * 86400) / 3600;
  return static_cast<double>(dia) + static_cast<double>(hora) / 24.0;
}

// ---------------------------------------------------------------------------------------------
// The rules of a sample
// ---------------------------------------------------------------------------------------------

bool EnRestriccion(double cgm, double PAut) {
  // Both rules are strict, so with PAut 50 a setpoint of 49.4 restricts, 49.6 releases and exactly
  // 49.5 does neither. A setpoint of -1 or lower also does neither.
  return cgm > -1 && cgm < PAut - 0.5;
}

bool ConsignaLiberada(double cgm, double PAut) {
  return cgm > -1 && cgm > PAut - 0.5;
}

bool SigueConsigna(double cgm, double pe, double PAut) {
  // With PAut 50 the band is 1.5 MW either side: a setpoint of 30 is followed by 31 but not by
  // 31.5.
  return EnRestriccion(cgm, PAut) && cgm - 0.03 * PAut < pe && pe < cgm + 0.03 * PAut;
}

void ComprobarSeriesRestriccion(const TSeriesDeDatos& s) {
  if (s.nSeries < N_CANALES)
    throw Exception("El archivo de series " + s.archivo + " tiene " + std::to_string(s.nSeries) +
                    " series; el cálculo de restricciones necesita al menos " + std::to_string(N_CANALES) +
                    " (velocidad, dirección, potencia, temperatura, presión, humedad, CGM, "
                    "disponibilidad y la novena serie)");
  // Written as a negation so that a NaN period is refused too.
  if (!(s.dtEntreMuestras_dias > 0))
    throw Exception("El archivo de series " + s.archivo + " tiene un período entre muestras no positivo: " +
                    RealATextoGeneral(s.dtEntreMuestras_horas) + " horas");
}

// ---------------------------------------------------------------------------------------------
// Restriction periods
// ---------------------------------------------------------------------------------------------

TDAofRecsFechas DetectarRestricciones(const std::string& archivoSeries, double& fechaIni, double& fechaFin,
                                      double PAut) {
  auto series = TSeriesDeDatos::Create_LeerDeArchivo(archivoSeries);
  // Impossible values become gaps before the scan, as in TSeriesRestriccion::Leer.
  PrepararSeriesMedidas(*series, PAut);
  return DetectarRestricciones(*series, fechaIni, fechaFin, PAut);
}

TDAofRecsFechas DetectarRestricciones(const TSeriesDeDatos& series, double& fechaIni, double& fechaFin,
                                      double PAut) {
  ComprobarSeriesRestriccion(series);
  const int N = series.nPuntos;
  // The caller's dates are clipped in place. A start may be found only up to kFin, but its end may
  // lie past it, up to one step after the last sample.
  fechaIni = std::max(fechaIni, series.dtPrimeraMuestra);
  fechaFin = std::min(fechaFin, series.dtDeMuestra(N));
  const int kIni = IndiceDeMuestra(series, fechaIni);
  const int kFin = std::min(IndiceDeMuestra(series, fechaFin), N);
  const TVectR& CGM = series.series[C_CGM];

  TDAofRecsFechas periodos;
  int k = std::max(kIni, 1);
  while (true) {
    int s = k;
    while (s <= kFin && !EnRestriccion(CGM.e(s), PAut))
      ++s;
    if (s > kFin) break;
    int e = s + 1;
    // A sample with no setpoint recorded does not release the farm, so it keeps a period open. For
    // example, setpoints of 30 at samples 3 to 5 and 50 at sample 6 (PAut 50) give the period from
    // stamp 3 to stamp 6.
    while (e <= N && !ConsignaLiberada(CGM.e(e), PAut))
      ++e;
    periodos.push_back({series.dtDeMuestra(s), series.dtDeMuestra(e)});
    // The search resumes after the releasing sample, which cannot start a period anyway.
    k = e + 1;
    if (e >= kFin) break;
  }
  return periodos;
}

// ---------------------------------------------------------------------------------------------
// Filters and the prepared series
// ---------------------------------------------------------------------------------------------

TFiltrosDeSerie FiltrosDeSerie(const TParque_ModeloTeorico& MT, const TSeriesDeDatos& series) {
  TFiltrosDeSerie f;
  // The power is copied so the series keeps its values; fDisp is the copy that FiltrarMuestras
  // changes.
  TVectR PE = series.series[C_PE];
  f.fDisp = series.series[C_DISP];
  FiltrarMuestras(MT, series.series[C_VEL], series.series[C_DIR], PE, series.series[C_CGM], f.fDisp, false,
                  f.huecos, f.coherencia, f.cgm, f.distancia, f.disponibilidad);
  return f;
}

std::shared_ptr<const TSeriesRestriccion> TSeriesRestriccion::Leer(const TParque_ModeloTeorico& MT,
                                                                   const std::string& archivo) {
  std::shared_ptr<TSeriesDeDatos> series = TSeriesDeDatos::Create_LeerDeArchivo(archivo);
  // Impossible values become gaps once, here, for every computation of the run.
  PrepararSeriesMedidas(*series, MT.potencia_autorizada_mw);
  return std::make_shared<const TSeriesRestriccion>(MT, std::move(series));
}

TSeriesRestriccion::TSeriesRestriccion(const TParque_ModeloTeorico& MT,
                                       std::shared_ptr<const TSeriesDeDatos> series)
    : series_(std::move(series)) {
  ComprobarSeriesRestriccion(*series_);
  // The filter chain runs with guarda installed, so its text is kept for InformarFiltros instead
  // of printed. The installation ends with the block, before the text is read.
  TConsolaQueGuarda guarda(Consola());
  {
    const TConsolaInstalada instalada(guarda);
    filtros_ = FiltrosDeSerie(MT, *series_);
  }
  lineasFiltros_ = guarda.Texto();
}

TSeriesRestriccion::TSeriesRestriccion(const TParque_ModeloTeorico& MT, const TSeriesDeDatos& series)
    : TSeriesRestriccion(MT, std::shared_ptr<const TSeriesDeDatos>(&series, [](const TSeriesDeDatos*) {})) {}

void TSeriesRestriccion::InformarFiltros() const {
  // Nothing is printed when the chain wrote nothing.
  if (!lineasFiltros_.empty()) Consola().Escribir(lineasFiltros_);
}
