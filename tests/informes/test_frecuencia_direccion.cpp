// Direction frequency of the statistics view: shares of the samples per 1° bin.
#include <gtest/gtest.h>

#include <numeric>

#include "informes/ufrecuencia_direccion.h"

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

} // namespace
