// The statistics view's direction-frequency chart.
#include <gtest/gtest.h>

#include "charts/ugraficador.h"
#include "num/fddp.h"
#include "workflows/westadisticas_me.h"

namespace {

// The statistics view's chart: same name, titles, colours and size; the share per bin instead of the
// sample density, which the distribution keeps.
TEST(FrecuenciaDireccion, GraficoDeLaVistaDeEstadisticas) {
  TVectR d(400);
  for (int i = 1; i <= 400; ++i)
    d.pon_e(i, i <= 300 ? 270 : (i <= 390 ? 90 : 359.7));
  TEstadisticasME e;
  e.ddpAng = std::make_unique<Tf_ddp_VectDeMuestras>(d, nullptr, 1);
  EXPECT_EQ(e.ddpAng->densidad(270), 1e6); // the described density, unchanged
  const auto g = GraficoFrecuenciaDireccion(e);
  EXPECT_EQ(g->nombreGrafico, "Frecuencia_direccion");
  EXPECT_EQ(g->titulo, "Frecuencia Dirección");
  EXPECT_EQ(g->ejeX.titulo, "Dirección del viento [º]");
  EXPECT_EQ(g->ejeY.titulo, "Frecuencia [p.u]");
  ASSERT_EQ(g->seriesY.size(), 1u);
  const TSerieGrafico& y = *g->seriesY[0];
  ASSERT_EQ(y.valores.size(), 360u);
  ASSERT_EQ(y.serieX->valores.size(), 360u);
  EXPECT_EQ(y.serieX->valores[359], 359);
  EXPECT_DOUBLE_EQ(y.valores[270], 0.75);
  EXPECT_DOUBLE_EQ(y.valores[90], 0.225);
  EXPECT_DOUBLE_EQ(y.valores[0], 0.025); // 359.7° belongs to the bin of 0°
  EXPECT_DOUBLE_EQ(y.valores[180], 0);
  EXPECT_EQ(y.colorLinea, ColorRGB(255, 0, 0));
  EXPECT_EQ(y.colorMarcador, ColorRGB(255, 0, 0));
  EXPECT_EQ(y.marcador, TM_Cuadro);
  EXPECT_EQ(y.radioMarcador, 2);
}

} // namespace
