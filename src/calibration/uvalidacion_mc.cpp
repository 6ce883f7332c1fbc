// Samples for the validation of the combined model.
#include "calibration/uvalidacion_mc.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "calibration/uestimadores_potencia.h"
#include "calibration/umuestras_restriccion.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uconsola.h"
#include "num/uparalelo.h"
#include "series/useriestemporales.h"

TMuestrasValidacionMC MuestrasValidacionMC(TParque_ModeloCombinado& MC, const TSeriesDeDatos& series,
                                           double desde, double hasta, int maxMuestras, int nHilos) {
  TMuestrasValidacionMC r;
  if (series.nSeries < 8 || series.nPuntos < 1) return r;
  const TParque_ModeloTeorico& MT = *MC.ModeloTeorico;
  const double PAut = MT.potencia_autorizada_mw;
  const TVectR& Vel = series.series[C_VEL];
  const TVectR& Dir = series.series[C_DIR];
  const TVectR& PE = series.series[C_PE];
  const TFiltrosDeSerie f = FiltrosDeSerie(MT, series);

  const long long s0 = SegundosRedondeados(desde), s1 = SegundosRedondeados(hasta);
  std::vector<int> candidatas;
  for (int k = 1; k <= series.nPuntos; ++k) {
    const long long s = SegundosRedondeados(series.dtDeMuestra(k));
    if (s < s0 || s >= s1) continue;
    if (f.huecos[k] || f.coherencia[k] || f.disponibilidad[k] || f.cgm[k]) continue;
    candidatas.push_back(k);
  }
  r.candidatas = static_cast<int>(candidatas.size());
  if (maxMuestras < 1) maxMuestras = 1;
  r.paso = std::max(1, (r.candidatas + maxMuestras - 1) / maxMuestras);
  std::vector<int> elegidas;
  for (size_t i = 0; i < candidatas.size(); i += static_cast<size_t>(r.paso))
    elegidas.push_back(candidatas[i]);
  r.muestras.resize(elegidas.size());

  TEstimadorModeloCombinado principal(MC);
  const TGrupoEstimadores grupo(principal, nHilos);
  const int nW = std::min<int>(grupo.n(), std::max<int>(1, static_cast<int>(elegidas.size())));
  TOpcionesParalelo opciones;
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
        grupo[w].CalcularPotencia(Vel.e(k), Dir.e(k), rho, PAut, false, PCon, PSin, PTeo);
        r.muestras[size_t(i)] = {series.dtDeMuestra(k), Dir.e(k), PE.e(k), PSin};
        ++hechas;
      },
      opciones);
  InformarProgreso("Validación del modelo combinado", static_cast<long long>(elegidas.size()),
                   static_cast<long long>(elegidas.size()));
  return r;
}
