// Workflow of the on-farm back-test of the censored estimator.
#include "workflows/wvalidacion_ro.h"

#include <chrono>
#include <filesystem>
#include <random>

#include "calibration/ucalcrestriccionesoperativas.h"
#include "calibration/umuestras_restriccion.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uconsola.h"
#include "series/useriestemporales.h"

namespace {

namespace fs = std::filesystem;

// Uses the monotonic clock, so changes to the wall clock do not distort the durations.
double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// A sink that drops everything: the described estimator's window lines during the back-test.
class TConsolaMuda : public TConsola {
public:
  void Escribir(std::string_view) override {}
};

// A temporary folder removed with this value.
class TCarpetaTemporal {
public:
  TCarpetaTemporal() {
    std::random_device rd;
    // The random number keeps separate runs apart. The folder exists from construction until the
    // value is destroyed.
    ruta_ = (fs::temp_directory_path() / ("aurvend_validacion_" + std::to_string(rd()))).string();
    fs::create_directories(ruta_);
  }
  // The error_code overload keeps the destructor from throwing; a failed removal is silently
  // ignored.
  ~TCarpetaTemporal() {
    std::error_code ec;
    fs::remove_all(ruta_, ec);
  }
  // Copies are deleted, so exactly one value owns, and removes, the folder.
  TCarpetaTemporal(const TCarpetaTemporal&) = delete;
  TCarpetaTemporal& operator=(const TCarpetaTemporal&) = delete;
  const std::string& Ruta() const { return ruta_; }

private:
  std::string ruta_;
};

// The series with a round's power and setpoint.
std::unique_ptr<TSeriesDeDatos> SerieDeRonda(const TSeriesDeDatos& original,
                                             const TMuestrasCensurado& ronda) {
  // Header and all series are copied, then only PE and CGM are overwritten. Series points are
  // 1-based and the round's vectors 0-based, so both vectors must hold at least nPuntos values.
  auto s = std::make_unique<TSeriesDeDatos>(original.Cabecera());
  s->archivo = original.archivo;
  s->series = original.series;
  for (int k = 1; k <= s->nPuntos; ++k) {
    s->series[C_PE].pon_e(k, ronda.pe[size_t(k - 1)]);
    s->series[C_CGM].pon_e(k, ronda.cgm[size_t(k - 1)]);
  }
  return s;
}

// The real periods of the prepared series: all of them keep the synthetic ones away; those starting in
// [desde, hasta + 1 day) are matched.
void PeriodosReales(const TMuestrasCensurado& m, const TSeriesDeDatos& series, double desde, double hasta,
                    std::vector<TTramoMuestras>& reales, std::vector<TTramoMuestras>& evaluar) {
  reales = TramosEnPeriodo(m);
  evaluar.clear();
  // Bounds are compared in rounded seconds, so floating-point noise in the day fractions cannot
  // move a period across an edge. For example, with hasta on the 10th, a start at 23:50 that day
  // is matched and one at 00:00 on the 11th is not.
  const long long sIni = SegundosRedondeados(desde), sFin = SegundosRedondeados(hasta + 1);
  for (const TTramoMuestras& t : reales) {
    // Period indices are 0-based, and dtDeMuestra is 1-based.
    const long long st = SegundosRedondeados(series.dtDeMuestra(t.ini + 1));
    if (sIni <= st && st < sFin) evaluar.push_back(t);
  }
}

} // namespace

TResultadoValidacionRO ValidarCensuradoEnSerie(const TParque_ModeloTeorico& MT,
                                               const TSeriesRestriccion& serie, double desde, double hasta,
                                               const TOpcionesValidacionRO& opciones) {
  const TMuestrasCensurado m = MuestrasCensurado(MT, serie);
  std::vector<TTramoMuestras> reales, evaluar;
  PeriodosReales(m, serie.Series(), desde, hasta, reales, evaluar);
  // No described estimator is passed here, so only the censored estimator is evaluated.
  return ValidarEnElParque(m, MT.potencia_autorizada_mw, reales, evaluar, opciones);
}

TResultadoValidacionParque ValidarRestriccionesEnParque(const std::string& archivoMC,
                                                        const std::string& archivoSeries, double desde,
                                                        double hasta, const TOpcionesValidacionRO& opciones,
                                                        int nHilos, bool conDescrito) {
  const auto inicio = std::chrono::steady_clock::now();
  TResultadoValidacionParque r;
  auto MC = TParque_ModeloCombinado::CreateLoadFromFile(archivoMC);
  // A reference into MC. MC lives to the end of the function, so the lambda below may use MT too.
  const TParque_ModeloTeorico& MT = *MC->ModeloTeorico;
  const double PAut = MT.potencia_autorizada_mw;
  const auto serie = TSeriesRestriccion::Leer(MT, archivoSeries);
  const TSeriesDeDatos& series = serie->Series();

  const TMuestrasCensurado m = MuestrasCensurado(MT, *serie);

  std::vector<TTramoMuestras> reales, evaluar;
  PeriodosReales(m, series, desde, hasta, reales, evaluar);
  // Counts every real period of the series, not only those matched to the range.
  r.nPeriodosSerie = int(reales.size());

  // The described estimator on a round's synthetic periods: each period's window as the job computes it.
  TEstimadorModeloCombinado estimadorMC(*MC);
  // One estimator group is built and shared by every window of every round.
  TGrupoEstimadores grupo(estimadorMC, nHilos);
  const TDatosCentral central = DatosCentral(*MC);
  // Declared before the lambda that writes into it, so the folder outlives every call. All windows
  // write into the same folder.
  TCarpetaTemporal carpeta;
  // Captures by reference. Each call adds its own time to r.segundosDescrito, which therefore sums
  // over all rounds.
  TEstimadorDescritoRO descrito = [&](const TMuestrasCensurado& ronda,
                                      const std::vector<TPeriodoSintetico>& ps) {
    const auto inicioDescrito = std::chrono::steady_clock::now();
    TConsolaMuda muda;
    // muda is declared first, so it outlives the installation that routes console output to it.
    TConsolaInstalada silencio(muda);
    const auto sr = SerieDeRonda(series, ronda);
    // serieRonda is built from *sr, which stays alive for the whole call.
    const TSeriesRestriccion serieRonda(MT, *sr);
    std::vector<double> E;
    for (const TPeriodoSintetico& p : ps) {
      TRecFechasRestriccion periodo;
      periodo.fechaInicio = sr->dtDeMuestra(p.tramo.ini + 1);
      periodo.fechaFin = sr->dtDeMuestra(p.tramo.fin + 1);
      TDAofRecsEnergiaPorFecha energias;
      // One adjusted energy per synthetic period, in the order of ps.
      E.push_back(CalcularVentana(central, grupo, serieRonda, carpeta.Ruta(),
                                  OpcionesDePeriodo(periodo, 0, 6), energias)
                      .E_aj);
    }
    r.segundosDescrito += Segundos(inicioDescrito);
    return E;
  };
  // Without conDescrito, nullptr is passed, but grupo and the temporary folder are still
  // constructed.
  r.validacion = ValidarEnElParque(m, PAut, reales, evaluar, opciones, conDescrito ? descrito : nullptr);
  // Includes loading both files, not only the validation.
  r.segundos = Segundos(inicio);
  return r;
}
