// The samples a run report validates the combined model on.
#include <gtest/gtest.h>

#include <cmath>

#include "calibration/comun_calibrador.h"
#include "calibration/ucalcrestriccionesoperativas.h"
#include "calibration/uvalidacion_mc.h"
#include "farm/uparques_modeloteorico.h"
#include "series/useriestemporales.h"

namespace {

// Twenty samples spaced 1/6 apart in nine series; below, only the first, second, third and seventh
// series are read back, plus the three constants passed to DensidadAire.
TEST(ValidacionMC, MuestrasSinRestriccionDelRangoCadaKEsima) {
  TParque_ModeloCombinado MC(fixture::ClpRapido("informe_validacion.clp"));
  const double PAut = MC.ModeloTeorico->potencia_autorizada_mw;
  const int N = 20;
  TSeriesDeDatos s(9, N, 2016, 1, 1, 0, 0, 0, 1.0 / 6.0);
  for (int k = 1; k <= N; ++k) {
    const double valores[9] = {6 + 0.1 * k, 200.0 + k, 5 + 0.3 * k, 15, 1013, 70, PAut, 100, 0};
    for (int c = 0; c < 9; ++c)
      s.series[c].pon_e(k, valores[c]);
  }
  // A setpoint below the authorized power marks sample 3 as curtailed, so it must never be chosen.
  s.series[6].pon_e(3, PAut - 5);                                   // curtailed
  // -99999 in the speed series makes sample 5 unusable.
  s.series[0].pon_e(5, -99999);                                     // speed missing
  // The range is half-open, from sample 2 up to but not including 18, so 16 samples; dropping 3
  // and 5 leaves at most 14, and the lower bound of 10 tolerates further filtering.
  const double desde = s.dtDeMuestra(2), hasta = s.dtDeMuestra(18); // samples 2 … 17
  const TMuestrasValidacionMC todas = MuestrasValidacionMC(MC, s, desde, hasta, 5000, 1);
  EXPECT_EQ(todas.paso, 1);
  EXPECT_EQ(todas.candidatas, static_cast<int>(todas.muestras.size()));
  EXPECT_LE(todas.candidatas, 14);
  EXPECT_GE(todas.candidatas, 10);
  for (const auto& m : todas.muestras) {
    EXPECT_GE(m.t, desde);
    EXPECT_LT(m.t, hasta);
    EXPECT_NE(m.t, s.dtDeMuestra(3));
    EXPECT_NE(m.t, s.dtDeMuestra(5));
  }
  // Every k-th candidate, the same estimates with two workers.
  const TMuestrasValidacionMC cada = MuestrasValidacionMC(MC, s, desde, hasta, 5, 2);
  // The step is the candidate count over 5, rounded up: with 14 candidates, (14+4)/5 = 3, keeping
  // indices 0, 3, 6, 9 and 12, which is (14+2)/3 = 5 samples.
  EXPECT_EQ(cada.paso, (todas.candidatas + 4) / 5);
  ASSERT_EQ(cada.muestras.size(), (todas.muestras.size() + cada.paso - 1) / cada.paso);
  for (size_t i = 0; i < cada.muestras.size(); ++i) {
    EXPECT_EQ(cada.muestras[i].t, todas.muestras[i * cada.paso].t);
    // Exact equality requires the two-worker run to give bit-identical estimates to the
    // single-worker run.
    EXPECT_EQ(cada.muestras[i].estimada, todas.muestras[i * cada.paso].estimada);
    EXPECT_EQ(cada.muestras[i].medida, todas.muestras[i * cada.paso].medida);
  }
  // The estimate is the combined model's power without setpoint at the sample's air density.
  ASSERT_FALSE(todas.muestras.empty());
  const auto& m0 = todas.muestras[0];
  // Turns the sample time back into its 1-based index, with 144 samples per unit of t, so the
  // first sample gives 1.
  const int k0 = static_cast<int>(std::lround((m0.t - s.dtPrimeraMuestra) * 144)) + 1;
  double PCon = 0, PSin = 0, PTeo = 0;
  TEstimadorModeloCombinado e(MC);
  e.CalcularPotencia(s.series[0].e(k0), s.series[1].e(k0), DensidadAire(15, 1013, 70), PAut, false, PCon,
                     PSin, PTeo);
  // The estimate must be the second output, the power without setpoint, not the one with it.
  EXPECT_EQ(m0.estimada, PSin);
  EXPECT_EQ(m0.medida, s.series[2].e(k0));
}

} // namespace
