// Impossible sample values: the ranges per channel, gaps kept apart, and the conversion into gaps
// with its console count.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "num/uconsola.h"
#include "series/uvaloresimposibles.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each pair puts a value just inside and just outside a range, so both ends count as possible. The
// extra channel refuses only non-finite values.
TEST(ValoresImposibles, RangesPerChannelBothEndsIncluded) {
  struct Caso {
    TCanalSerie canal;
    double valor;
    bool imposible;
  };
  // The authorised power sets the power range: -5 to 150 MW for 50, as checked below.
  const double PAut = 50;
  const Caso casos[] = {
      {C_VEL, -10, false},  {C_VEL, -10.01, true},   {C_VEL, 80, false},    {C_VEL, 80.01, true},
      {C_VEL, 1e300, true}, {C_VEL, kInf, true},     {C_DIR, 1e6, false},   {C_DIR, 1e7, true},
      {C_PE, -5, false},    {C_PE, -5.01, true},     {C_PE, 150, false},    {C_PE, 150.1, true},
      {C_PE, 1e300, true},  {C_CGM, 1e300, true},    {C_CGM, -0.5, false},  {C_CGM, -1, false},
      {C_CGM, -500, false}, {C_CGM, 150.1, true},    {C_TEMP, -90, false},  {C_TEMP, 70.5, true},
      {C_PRE, 299, true},   {C_PRE, 1013, false},    {C_PRE, 1100.1, true}, {C_HUM, -0.1, true},
      {C_HUM, 105, false},  {C_HUM, 1e300, true},    {C_DISP, 100, false},  {C_DISP, -0.1, true},
      {C_DISP, 1e4, true},  {C_EXTRA, 1e300, false}, {C_EXTRA, kInf, true},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(ValorImposible(c.canal, c.valor, PAut), c.imposible)
        << NombreCanal(c.canal) << " = " << c.valor;
}

TEST(ValoresImposibles, RecordedGapsAreNeverImpossible) {
  // Values from -1000.5 downwards, negative infinity and NaN are recorded gaps, never impossible
  // on any channel; -1000 itself is not a gap.
  for (double hueco : {HUECO_SERIES, -1000.5, -1e300, -kInf, kNaN}) {
    EXPECT_TRUE(EsHuecoRegistrado(hueco)) << hueco;
    for (int c = 0; c < N_CANALES; ++c)
      EXPECT_FALSE(ValorImposible(TCanalSerie(c), hueco, 50)) << c << " " << hueco;
  }
  EXPECT_FALSE(EsHuecoRegistrado(-1000));
}

TEST(ValoresImposibles, PowerWithoutAuthorisedPowerUsesWideBounds) {
  // A zero, negative or non-finite authorised power leaves wide bounds for power: 5000 passes and
  // 1e300 does not.
  for (double pAut : {0.0, -3.0, kNaN, kInf}) {
    EXPECT_FALSE(ValorImposible(C_PE, 5000, pAut)) << pAut;
    EXPECT_TRUE(ValorImposible(C_PE, 1e300, pAut)) << pAut;
  }
  EXPECT_EQ(RangoFisico(C_PE, 50), "de -5 a 150 MW");
  EXPECT_EQ(RangoFisico(C_VEL, 50), "de -10 a 80 m/s");
}

TEST(ValoresImposibles, ConvertedIntoGapsAndCountedPerChannel) {
  // Ten series of four samples; a sample that is not set reads 0.
  TSeriesDeDatos s(10, 4, 2020, 1, 1, 0, 0, 0, 1.0 / 6);
  s.archivo = "c1_series10min.sas";
  s.series[C_VEL].pon_e(2, 1e300);
  s.series[C_VEL].pon_e(3, HUECO_SERIES);
  s.series[C_PE].pon_e(1, -1e6 + 1); // a recorded gap, left as it is
  s.series[C_PE].pon_e(4, 1e300);
  s.series[C_PRE].pon_e(1, 1013); // the rest of pressure is 0 hPa: impossible
  s.series[9].pon_e(1, 1e300);    // beyond the farm channels: untouched
  TConsolaEnTexto consola;
  TConteoImposibles n;
  {
    TConsolaInstalada instalada(consola);
    // PrepararSeriesMedidas turns impossible values into gaps in place and returns the count per
    // channel. It also prints one line for each channel that had any, singular or plural by the
    // count.
    n = PrepararSeriesMedidas(s, 50);
  }
  // Velocity counts 1, not 2, because sample 3 was already a gap; power counts only sample 4,
  // since sample 1 is a recorded gap.
  EXPECT_EQ(n.porCanal[C_VEL], 1);
  EXPECT_EQ(n.porCanal[C_PE], 1);
  EXPECT_EQ(n.porCanal[C_PRE], 3);
  EXPECT_EQ(n.Total(), 5);
  EXPECT_EQ(s.series[C_VEL].e(2), HUECO_SERIES);
  EXPECT_EQ(s.series[C_PE].e(4), HUECO_SERIES);
  EXPECT_EQ(s.series[C_PE].e(1), -1e6 + 1);
  EXPECT_EQ(s.series[9].e(1), 1e300);
  EXPECT_EQ(
      consola.Texto(),
      "Archivo c1_series10min.sas: 1 valor imposible de velocidad (fuera del rango de -10 a 80 m/s) se "
      "toma como hueco\n"
      "Archivo c1_series10min.sas: 1 valor imposible de potencia (fuera del rango de -5 a 150 MW) se toma "
      "como hueco\n"
      "Archivo c1_series10min.sas: 3 valores imposibles de presión (fuera del rango de 300 a 1100 hPa) se "
      "toman como huecos\n");
}

} // namespace
