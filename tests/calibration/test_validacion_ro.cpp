// The on-farm back-test on a small made-up farm: where synthetic periods may go, what they impose and
// the truth they record, the matching weights, and the same result for the same seed.
#include <gtest/gtest.h>

#include <cmath>

#include "calibration/uvalidacion_ro.h"
#include "num/uconsola.h"
#include "num/xmatdefs.h"

namespace {

// 3000 samples of a farm of 50 MW whose power follows the wind's cube up to rated; one real period of
// 12 samples (2000-2011) at a setpoint of 10 MW, and a stretch at half availability (2500-2599).
constexpr double kPAut = 50;
TMuestrasCensurado Parque() {
  TMuestrasCensurado m;
  for (int k = 0; k < 3000; ++k) {
    const double v = 8 + 3 * std::sin(k / 40.0) + 0.5 * std::sin(k / 7.0);
    m.v.push_back(v);
    m.rho.push_back(1.225);
    m.pe.push_back(std::min(kPAut, 0.05 * v * v * v) + 0.3 * std::sin(k * 1.3));
    m.cgm.push_back(kPAut);
    m.disp.push_back(k >= 2500 && k < 2600 ? 0.5 : 1);
    m.valida.push_back(1);
    m.enPeriodo.push_back(k >= 2000 && k < 2012);
  }
  for (int k = 2000; k < 2012; ++k) {
    m.cgm[size_t(k)] = 10;
    m.pe[size_t(k)] = std::min(m.pe[size_t(k)], 10.0);
  }
  return m;
}

TEST(ValidacionRO, PeriodosSinteticosDondeYComoSeImponen) {
  const TMuestrasCensurado m = Parque();
  const auto reales = TramosEnPeriodo(m);
  ASSERT_EQ(reales.size(), 1u);
  EXPECT_EQ(reales[0].ini, 2000);
  EXPECT_EQ(reales[0].fin, 2012);

  int llamadas = 0;
  TEstimadorDescritoRO descrito = [&](const TMuestrasCensurado& ronda,
                                      const std::vector<TPeriodoSintetico>& ps) {
    ++llamadas;
    std::vector<double> E;
    for (const TPeriodoSintetico& p : ps) {
      for (int k = p.tramo.ini; k < p.tramo.fin; ++k) {
        EXPECT_EQ(ronda.cgm[size_t(k)], p.consigna);
        EXPECT_TRUE(ronda.enPeriodo[size_t(k)]);
      }
      E.push_back(p.verdad + 1); // off by 1 MWh each
    }
    return E;
  };
  const TResultadoValidacionRO r =
      ValidarEnElParque(m, kPAut, reales, reales, {.rondas = 2, .semilla = 3}, descrito);
  EXPECT_EQ(llamadas, 2);
  ASSERT_FALSE(r.sinteticos.empty());
  // Fewer than 20 following samples with room above the setpoint: the fixed offsets.
  EXPECT_EQ(r.desplazamientos, (std::vector<double>{-0.10, -0.05, 0, 0.02}));
  double sumaVerdad = 0;
  for (size_t i = 0; i < r.sinteticos.size(); ++i) {
    const TPeriodoSintetico& p = r.sinteticos[i];
    SCOPED_TRACE("sintético " + std::to_string(i));
    // The only template: 12 samples at the median setpoint.
    EXPECT_EQ(p.tramo.L(), 12);
    EXPECT_EQ(p.consigna, 10);
    // Eligible with its margin: more than 36 samples from the real period, at full availability.
    const int a = p.tramo.ini - 18, b = p.tramo.fin + 18;
    EXPECT_TRUE(b <= 2000 - 36 || a >= 2012 + 36) << a << " " << b;
    EXPECT_TRUE(b <= 2500 || a >= 2600) << a << " " << b;
    // Two days from any other synthetic period of its round.
    for (size_t j = 0; j < i; ++j)
      if (r.sinteticos[j].ronda == p.ronda) {
        EXPECT_TRUE(p.tramo.ini >= r.sinteticos[j].tramo.fin + 288 ||
                    p.tramo.fin + 288 <= r.sinteticos[j].tramo.ini);
      }
    // The truth: the power above setpoint + offset, between the smallest and the largest offset.
    double conMenor = 0, conMayor = 0;
    int sobre = 0;
    for (int k = p.tramo.ini; k < p.tramo.fin; ++k) {
      conMenor += std::max(0.0, m.pe[size_t(k)] - (10 - 0.10)) / 6;
      conMayor += std::max(0.0, m.pe[size_t(k)] - (10 + 0.02)) / 6;
      sobre += m.pe[size_t(k)] > 10;
    }
    EXPECT_GE(sobre, 6);
    EXPECT_LE(p.verdad, conMenor + 1e-12);
    EXPECT_GE(p.verdad, conMayor - 1e-12);
    EXPECT_NEAR(p.descrito, p.verdad + 1, 1e-12);
    sumaVerdad += p.verdad * r.pesos[i];
  }
  // One real period chose its 10 nearest; the described estimator's error is 1 MWh per matched period.
  int pesos = 0;
  for (int w : r.pesos)
    pesos += w;
  EXPECT_EQ(pesos, std::min<int>(10, int(r.sinteticos.size())));
  EXPECT_NEAR(r.errorDescrito, pesos / sumaVerdad, 1e-12);
  EXPECT_GE(r.cobertura80, 0);
  EXPECT_LE(r.cobertura80, r.cobertura95 + 1e-12);

  // Deterministic for a seed; one progress step per round.
  struct TProgresos : TConsola {
    std::vector<std::pair<long long, long long>> pasos;
    void Escribir(std::string_view) override {}
    void Progreso(std::string_view, long long paso, long long total) override {
      pasos.push_back({paso, total});
    }
  } progresos;
  const TResultadoValidacionRO otra = [&] {
    TConsolaInstalada instalada(progresos);
    return ValidarEnElParque(m, kPAut, reales, reales, {.rondas = 2, .semilla = 3});
  }();
  EXPECT_EQ(progresos.pasos, (std::vector<std::pair<long long, long long>>{{1, 2}, {2, 2}}));
  ASSERT_EQ(otra.sinteticos.size(), r.sinteticos.size());
  for (size_t i = 0; i < r.sinteticos.size(); ++i) {
    EXPECT_EQ(otra.sinteticos[i].tramo.ini, r.sinteticos[i].tramo.ini);
    EXPECT_EQ(otra.sinteticos[i].censurado.E, r.sinteticos[i].censurado.E);
  }
  EXPECT_EQ(otra.error, r.error);
  EXPECT_TRUE(std::isnan(otra.errorDescrito));
}

TEST(ValidacionRO, DesplazamientosDeLasMuestrasRealesQueSiguen) {
  // A real period of 24 samples delivering exactly the setpoint with wind to spare: 24 offsets of 0.
  TMuestrasCensurado m = Parque();
  for (int k = 2012; k < 2024; ++k) {
    m.enPeriodo[size_t(k)] = 1;
    m.cgm[size_t(k)] = 10;
    m.pe[size_t(k)] = 10;
  }
  const auto reales = TramosEnPeriodo(m);
  const TResultadoValidacionRO r = ValidarEnElParque(m, kPAut, reales, reales, {.rondas = 1, .semilla = 1});
  EXPECT_EQ(r.desplazamientos, std::vector<double>(24, 0.0));
  EXPECT_GE(r.sinteticos.size(), 3u);
}

TEST(ValidacionRO, SinLugarNiModelosSeDetieneConUnMensaje) {
  TMuestrasCensurado m = Parque();
  const auto reales = TramosEnPeriodo(m);
  // No real period in the range: no template.
  EXPECT_THROW(ValidarEnElParque(m, kPAut, reales, {}, {.rondas = 1, .semilla = 1}), Exception);
  // Nowhere at full availability: no synthetic period.
  for (double& d : m.disp)
    d = 0.9;
  EXPECT_THROW(ValidarEnElParque(m, kPAut, reales, reales, {.rondas = 1, .semilla = 1}), Exception);
}

} // namespace
