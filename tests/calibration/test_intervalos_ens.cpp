// The intervals of the censored estimator's energy: the normal nodes and fixed orders, quantiles by
// linear interpolation, the period's residual variance V_R, the draws of a period and of a run's total,
// and the intervals file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calibration/uescritores_restricciones.h"
#include "calibration/uintervalos_ens.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"

namespace {

using namespace intervalos;

TEST(IntervalosENS, NodosNormalesYOrdenesFijos) {
  const struct {
    double p, x;
  } casos[] = {{0.5, 0},
               {0.975, 1.959963984540054},
               {0.1, -1.2815515655446004},
               {0.0025, -2.807033768343811},
               {1e-10, -6.361340902404056}};
  for (const auto& c : casos)
    EXPECT_NEAR(NormalInversa(c.p), c.x, 1e-12 * std::max(1.0, std::fabs(c.x))) << "p = " << c.p;
  // Nodes at (i - 0.5) / n: increasing and symmetric.
  const auto u = Nodos(200);
  ASSERT_EQ(u.size(), 200u);
  EXPECT_NEAR(u[0], NormalInversa(0.5 / 200), 1e-15);
  for (size_t i = 0; i < 100; ++i) {
    EXPECT_NEAR(u[i], -u[199 - i], 1e-12);
    EXPECT_LT(u[i], u[i + 1]);
  }
  // A fixed order: the same for one seed, a true permutation, neither the identity nor the reversal.
  const auto p = Permutacion(200, 5), q = Permutacion(200, 5), r = Permutacion(200, 6);
  EXPECT_EQ(p, q);
  EXPECT_NE(p, r);
  std::vector<int> orden = p, identidad(200), inversa(200);
  std::sort(orden.begin(), orden.end());
  for (int i = 0; i < 200; ++i) {
    identidad[size_t(i)] = i;
    inversa[size_t(i)] = 199 - i;
  }
  EXPECT_EQ(orden, identidad);
  EXPECT_NE(p, identidad);
  EXPECT_NE(p, inversa);
}

TEST(IntervalosENS, CuantilesPorInterpolacionLineal) {
  const std::vector<double> x = {5, 1, 4, 2, 3}; // sorted 1..5: q at position 4 q
  const struct {
    double q, v;
  } casos[] = {{0, 1}, {0.1, 1.4}, {0.025, 1.1}, {0.5, 3}, {0.9, 4.6}, {0.975, 4.9}, {1, 5}};
  for (const auto& c : casos)
    EXPECT_NEAR(Cuantil(x, c.q), c.v, 1e-12) << "q = " << c.q;
  EXPECT_EQ(Cuantil({}, 0.5), 0);
  EXPECT_EQ(Cuantil({7}, 0.9), 7);
}

TEST(IntervalosENS, VarianzaDelResiduoConLaParteRapidaPositiva) {
  // rho+: 1 at lag 0, 0.5 at 1, max(0, -0.2) = 0 at 2, 0.1 at 3, 0.2 at 36, nothing beyond 36.
  std::vector<double> rapida(40, 0.0);
  rapida[0] = 1;
  rapida[1] = 0.5;
  rapida[2] = -0.2;
  rapida[3] = 0.1;
  rapida[36] = 0.2;
  rapida[37] = 0.9; // beyond lag 36: not used
  const struct {
    const char* nombre;
    std::vector<int> k;
    std::vector<double> a;
    double v;
  } casos[] = {
      {"vecinos", {0, 1, 3, 40}, {1, 2, 3, 4}, 30 + 2 * 1 * 2 * 0.5 + 2 * 1 * 3 * 0.1},
      {"lag 36 cuenta, 37 no", {0, 36, 73}, {1, 2, 3}, 14 + 2 * 1 * 2 * 0.2},
      {"una muestra", {5}, {3}, 9},
      {"ninguna", {}, {}, 0},
  };
  for (const auto& c : casos)
    EXPECT_NEAR(VarianzaResiduo(c.k, c.a, rapida), c.v, 1e-12) << c.nombre;
}

TEST(IntervalosENS, TotalSumaLosSorteosDeCadaPeriodoEnOrdenesIndependientes) {
  TIntervaloENS a, b, vacio;
  a.E = 10;
  b.E = 3;
  for (int i = 0; i < kSorteos; ++i) {
    a.sorteos.push_back(i);       // 0..199
    b.sorteos.push_back(2.0 * i); // 0..398
  }
  const TIntervaloENS t = IntervaloTotal({a, vacio, b});
  EXPECT_EQ(t.E, 13);
  ASSERT_EQ(t.sorteos.size(), size_t(kSorteos));
  double suma = 0;
  for (double x : t.sorteos)
    suma += x;
  EXPECT_NEAR(suma, 3 * 199 * 200 / 2.0, 1e-9); // every draw of each period once
  // Independent orders: the total is not the comonotone sum 3 i (its spread is narrower).
  const double p10Comonotono = Cuantil(
      [] {
        std::vector<double> x;
        for (int i = 0; i < kSorteos; ++i)
          x.push_back(3.0 * i);
        return x;
      }(),
      0.1);
  EXPECT_GT(t.p10, p10Comonotono);
  EXPECT_LE(t.p2_5, t.p10);
  EXPECT_LE(t.p90, t.p97_5);
  // No periods: 0 with [0, 0].
  const TIntervaloENS nada = IntervaloTotal({});
  EXPECT_EQ(nada.E, 0);
  EXPECT_EQ(nada.p97_5, 0);
}

TEST(IntervalosENS, ArchivoTabuladoConUnaFilaPorPeriodoYElTotal) {
  TIntervaloENS p1{.E = 12.5, .p10 = 10, .p90 = 15.25, .p2_5 = 9, .p97_5 = 17, .sorteos = {}};
  TIntervaloENS p2{.E = 0, .p10 = 0, .p90 = 0, .p2_5 = 0, .p97_5 = 0, .sorteos = {}};
  TIntervaloENS t{.E = 12.5, .p10 = 10, .p90 = 15.25, .p2_5 = 9, .p97_5 = 0.1, .sorteos = {}};
  const std::string carpeta = CarpetaBase() + "/intervalos_ens";
  std::filesystem::remove_all(carpeta);
  const std::string archivo = ArchivoIntervalosENS(carpeta);
  EXPECT_EQ(std::filesystem::path(archivo).filename(), "ENS_intervalos.tsv");
  EscribirIntervalosENS(archivo,
                        {{CodificarFecha(2016, 2, 1) + 19.0 / 24 + 50.0 / 1440,
                          CodificarFecha(2016, 2, 2) + 1.0 / 24 + 40.0 / 1440, &p1},
                         {CodificarFecha(2016, 3, 5), CodificarFecha(2016, 3, 5), &p2}},
                        t);
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), "inicio\tfin\tens_mwh\tp10_mwh\tp90_mwh\tp2_5_mwh\tp97_5_mwh\n"
                      "2016-02-01 19:50\t2016-02-02 01:40\t12.5\t10\t15.25\t9\t17\n"
                      "2016-03-05 00:00\t2016-03-05 00:00\t0\t0\t0\t0\t0\n"
                      "total\t\t12.5\t10\t15.25\t9\t0.10000000000000001\n");
}

} // namespace
