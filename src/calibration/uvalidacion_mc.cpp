// Samples for the validation of the combined model.
#include "calibration/uvalidacion_mc.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "calibration/ucalcrestriccionesoperativas.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uconsola.h"
#include "series/useriestemporales.h"

namespace {
enum { cVel = 0, cDir = 1, cPE = 2, cTemp = 3, cPre = 4, cHum = 5, cCGM = 6, cDisp = 7 };
}

TMuestrasValidacionMC MuestrasValidacionMC(TParque_ModeloCombinado& MC, const TSeriesDeDatos& series,
                                           double desde, double hasta, int maxMuestras, int nHilos) {
  TMuestrasValidacionMC r;
  if (series.nSeries < 8 || series.nPuntos < 1) return r;
  const TParque_ModeloTeorico& MT = *MC.ModeloTeorico;
  const double PAut = MT.potencia_autorizada_mw;
  const TVectR& Vel = series.series[cVel];
  const TVectR& Dir = series.series[cDir];
  const TVectR& PE = series.series[cPE];
  const TVectR& CGM = series.series[cCGM];
  TVectR PEFiltro = PE;
  TVectR fDisp = series.series[cDisp];
  TDAOfBoolean Filt_Huecos, Filt_Coherencia, Filt_CGM, Filtro_Distancia, Filt_Disponibilidad;
  FiltrarMuestras(MT, Vel, Dir, PEFiltro, CGM, fDisp, false, Filt_Huecos, Filt_Coherencia, Filt_CGM,
                  Filtro_Distancia, Filt_Disponibilidad);

  const long long s0 = SegundosRedondeados(desde), s1 = SegundosRedondeados(hasta);
  std::vector<int> candidatas;
  for (int k = 1; k <= series.nPuntos; ++k) {
    const long long s = SegundosRedondeados(series.dtDeMuestra(k));
    if (s < s0 || s >= s1) continue;
    if (Filt_Huecos[k] || Filt_Coherencia[k] || Filt_Disponibilidad[k] || Filt_CGM[k]) continue;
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
  std::exception_ptr error;
  std::mutex mError;
  auto trabajar = [&](int w) {
    try {
      for (size_t i = static_cast<size_t>(w); i < elegidas.size(); i += static_cast<size_t>(nW)) {
        const int k = elegidas[i];
        const double rho =
            DensidadAire(series.series[cTemp].e(k), series.series[cPre].e(k), series.series[cHum].e(k));
        double PCon = 0, PSin = 0, PTeo = 0;
        grupo[w].CalcularPotencia(Vel.e(k), Dir.e(k), rho, PAut, false, PCon, PSin, PTeo);
        r.muestras[i] = {series.dtDeMuestra(k), Dir.e(k), PE.e(k), PSin};
        if (w == 0)
          InformarProgreso("Validación del modelo combinado", static_cast<long long>(i + 1),
                           static_cast<long long>(elegidas.size()));
      }
    } catch (...) {
      std::lock_guard<std::mutex> l(mError);
      if (!error) error = std::current_exception();
    }
  };
  std::vector<std::thread> hilos;
  for (int w = 1; w < nW; ++w)
    hilos.emplace_back(trabajar, w);
  trabajar(0);
  for (auto& h : hilos)
    h.join();
  if (error) std::rethrow_exception(error);
  InformarProgreso("Validación del modelo combinado", static_cast<long long>(elegidas.size()),
                   static_cast<long long>(elegidas.size()));
  return r;
}
