// Direction frequency of the statistics view: shares of the samples per 1° bin.
#include <gtest/gtest.h>

#include <numeric>

#include "charts/ugraficador.h"
#include "informes/ufrecuencia_direccion.h"
#include "num/fddp.h"
#include "workflows/westadisticas_me.h"

namespace {

TVectR Vector(std::initializer_list<double> v) {
  TVectR r(static_cast<int>(v.size()));
  int i = 1;
  for (double x : v)
    r.pon_e(i++, x);
  return r;
}

TEST(FrecuenciaDireccion, FraccionDeMuestrasPorGradoCentrado) {
  // 359.6 and 360 round into bin 0 with 0 and 0.4; 180.5 into 181; -90 folds to 270, 450 to 90.
  const auto f = FraccionMuestrasPorGrado(Vector({0, 0.4, 359.6, 360, 90, 90.2, 180.5, -90, 450, 89.49}));
  EXPECT_DOUBLE_EQ(f[0], 0.4);
  EXPECT_DOUBLE_EQ(f[90], 0.3);
  EXPECT_DOUBLE_EQ(f[89], 0.1);
  EXPECT_DOUBLE_EQ(f[181], 0.1);
  EXPECT_DOUBLE_EQ(f[270], 0.1);
  EXPECT_DOUBLE_EQ(f[180], 0);
  EXPECT_NEAR(std::accumulate(f.begin(), f.end(), 0.0), 1.0, 1e-12);
}

TEST(FrecuenciaDireccion, DireccionesEnterasRepetidasNoDanUnaLineaPlana) {
  // Whole-degree measurements, many repeated: the shares follow the samples (the described density
  // would be 10^6 at every repeated degree).
  TVectR d(1000);
  for (int i = 1; i <= 1000; ++i)
    d.pon_e(i, i <= 750 ? 270 : 45);
  const auto f = FraccionMuestrasPorGrado(d);
  EXPECT_DOUBLE_EQ(f[270], 0.75);
  EXPECT_DOUBLE_EQ(f[45], 0.25);
  EXPECT_DOUBLE_EQ(f[0], 0);
  const auto vacio = FraccionMuestrasPorGrado(TVectR());
  EXPECT_DOUBLE_EQ(std::accumulate(vacio.begin(), vacio.end(), 0.0), 0.0);
}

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
