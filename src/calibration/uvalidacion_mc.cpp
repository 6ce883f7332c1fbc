// Samples for the validation of the combined model.
#include "calibration/uvalidacion_mc.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "calibration/uestimadores_potencia.h"
#include "calibration/umuestras_restriccion.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uconsola.h"
#include "num/uparalelo.h"
#include "series/useriestemporales.h"

namespace {

// Result of a statistic with no samples or, for r2, with no spread in the measured power.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The samples of [desde, hasta) that pass the filters `f` of `series`, every paso-th one estimated.
TMuestrasValidacionMC Muestras(TParque_ModeloCombinado& MC, const TSeriesDeDatos& series,
                               const TFiltrosDeSerie& f, double desde, double hasta, int maxMuestras,
                               int nHilos) {
  TMuestrasValidacionMC r;
  const double PAut = MC.ModeloTeorico->potencia_autorizada_mw;
  const TVectR& Vel = series.series[C_VEL];
  const TVectR& Dir = series.series[C_DIR];
  const TVectR& PE = series.series[C_PE];

  // Both bounds and every sample time are rounded to whole seconds before comparing, so a sample a
  // hair off a bound in floating point falls on the side its second puts it. The range is
  // half-open, so a sample exactly at hasta is left out.
  const long long s0 = SegundosRedondeados(desde), s1 = SegundosRedondeados(hasta);
  std::vector<int> candidatas;
  for (int k = 1; k <= series.nPuntos; ++k) {
    const long long s = SegundosRedondeados(series.dtDeMuestra(k));
    if (s < s0 || s >= s1) continue;
    if (f.Excluida(k) || f.disponibilidad[size_t(k)] || f.cgm[size_t(k)]) continue;
    candidatas.push_back(k);
  }
  r.candidatas = static_cast<int>(candidatas.size());
  if (maxMuestras < 1) maxMuestras = 1;
  // The step is the ceiling of candidatas / maxMuestras, at least 1. For example, 12001 candidates
  // with at most 5000 give (12001 + 4999) / 5000 = 3, so candidates 0, 3, 6, … are taken, 4001 of
  // them. With no candidates the step is 1 and nothing is taken.
  r.paso = std::max(1, (r.candidatas + maxMuestras - 1) / maxMuestras);
  std::vector<int> elegidas;
  for (size_t i = 0; i < candidatas.size(); i += static_cast<size_t>(r.paso))
    elegidas.push_back(candidatas[i]);
  // Sized beforehand so each worker writes only its own slot i, which keeps the samples in time
  // order without locking.
  r.muestras.resize(elegidas.size());

  TEstimadorModeloCombinado principal(MC);
  const TGrupoEstimadores grupo(principal, nHilos);
  // No more workers than samples, and at least one; worker w uses its own estimator from the
  // group.
  const int nW = std::min<int>(grupo.n(), std::max<int>(1, static_cast<int>(elegidas.size())));
  TOpcionesParalelo opciones;
  // Workers increment this concurrently while the progress callback reads it.
  std::atomic<int> hechas{0};
  opciones.progreso = [&] {
    InformarProgreso("Validación del modelo combinado", hechas.load(),
                     static_cast<long long>(elegidas.size()));
  };
  ParallelFor(
      static_cast<int>(elegidas.size()), nW,
      [&](int w, int i) {
        const int k = elegidas[size_t(i)];
        const double rho =
            DensidadAire(series.series[C_TEMP].e(k), series.series[C_PRE].e(k), series.series[C_HUM].e(k));
        double PCon = 0, PSin = 0, PTeo = 0;
        // Only PSin is kept; the other two outputs are discarded.
        grupo[w].CalcularPotencia(Vel.e(k), Dir.e(k), rho, PAut, false, PCon, PSin, PTeo);
        r.muestras[size_t(i)] = {series.dtDeMuestra(k), Dir.e(k), PE.e(k), PSin};
        ++hechas;
      },
      opciones);
  InformarProgreso("Validación del modelo combinado", static_cast<long long>(elegidas.size()),
                   static_cast<long long>(elegidas.size()));
  return r;
}

} // namespace

TMuestrasValidacionMC MuestrasValidacionMC(TParque_ModeloCombinado& MC, const TSeriesRestriccion& serie,
                                           double desde, double hasta, int maxMuestras, int nHilos) {
  return Muestras(MC, serie.Series(), serie.Filtros(), desde, hasta, maxMuestras, nHilos);
}

TMuestrasValidacionMC MuestrasValidacionMC(TParque_ModeloCombinado& MC, const TSeriesDeDatos& series,
                                           double desde, double hasta, int maxMuestras, int nHilos) {
  // Too few channels or no points give an empty result, with candidatas 0 and paso 1.
  if (series.nSeries < 8 || series.nPuntos < 1) return {};
  const TFiltrosDeSerie f = FiltrosDeSerie(*MC.ModeloTeorico, series);
  return Muestras(MC, series, f, desde, hasta, maxMuestras, nHilos);
}

TValidacionMC ValidarModeloCombinado(const TMuestrasValidacionMC& m) {
  struct TSumas {
    int n = 0;
    double se = 0, se2 = 0, sy = 0, sy2 = 0;
    void Agregar(double est, double med) {
      ++n;
      se += est - med;
      se2 += (est - med) * (est - med);
      sy += med;
      sy2 += med * med;
    }
    TErrorModelo Error() const {
      TErrorModelo e;
      e.n = n;
      if (n == 0) {
        e.sesgo = e.rmse = e.r2 = kNaN;
        return e;
      }
      e.sesgo = se / n;
      e.rmse = std::sqrt(se2 / n);
      // Total sum of squares of the measured power. With measured 1, 2, 3 and estimated 1, 2, 4:
      // sesgo 1/3, rmse √(1/3) ≈ 0.58, sst = 14 − 36/3 = 2 and r2 = 1 − 1/2 = 0.5.
      const double sst = sy2 - sy * sy / n;
      e.r2 = sst > 1e-12 ? 1 - se2 / sst : kNaN;
      return e;
    }
  };
  TSumas total;
  std::array<TSumas, 12> sectores;
  for (const TMuestraValidacionMC& x : m.muestras) {
    total.Agregar(x.estimada, x.medida);
    // fmod keeps the sign, so −10° gives −10 and then 350°, which lands in sector 11. The min puts
    // a value that rounds up to exactly 360 after the addition into sector 11.
    double d = std::fmod(x.dir, 360.0);
    if (d < 0) d += 360.0;
    sectores[static_cast<size_t>(std::min(11, static_cast<int>(d / 30.0)))].Agregar(x.estimada, x.medida);
  }
  TValidacionMC r;
  r.total = total.Error();
  for (int s = 0; s < 12; ++s)
    r.sectores[s] = sectores[s].Error();
  r.candidatas = m.candidatas;
  r.paso = m.paso;
  return r;
}
