// The censored local-level estimator, step by step on tiny hand-checked fixtures: farm curve bins and
// speed sensitivity, residual spread, level spread tau_G, the slow/fast split of the correlation and
// kappa_f, the local likelihood's minimum and curvature, the censored expectation against a numeric
// integral, and the sample classes of a small series.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calibration/uestimador_censurado.h"
#include "num/xmatdefs.h"

namespace {

using namespace censurado;

TEST(EstimadorCensurado, CurvaPorTramosDeMedioMetroConDiezMuestras) {
  std::vector<double> vn, pe;
  std::vector<char> usar;
  auto agregar = [&](double v, double p, bool u = true) {
    vn.push_back(v);
    pe.push_back(p);
    usar.push_back(u);
  };
  // Bin 10 (5.0 - 5.5 m/s): ten samples, speeds 5.0 .. 5.45, powers 1 .. 10 -> (5.225, 5.5).
  for (int i = 0; i < 10; ++i)
    agregar(5.0 + 0.05 * i, 1.0 + i);
  agregar(5.2, 100, false); // not a history sample: ignored
  // Bin 11: nine samples only -> no point.
  for (int i = 0; i < 9; ++i)
    agregar(5.6, 50);
  // Bin 14 (7.0 - 7.5): twelve samples at 7.2 with power 20 -> (7.2, 20).
  for (int i = 0; i < 12; ++i)
    agregar(7.2, 20);

  const TCurva c = AjustarCurva(vn, pe, usar);
  ASSERT_EQ(c.v.size(), 2u);
  EXPECT_NEAR(c.v[0], 5.225, 1e-12);
  EXPECT_NEAR(c.p[0], 5.5, 1e-12);
  EXPECT_EQ(c.n[0], 10);
  EXPECT_NEAR(c.v[1], 7.2, 1e-12);
  EXPECT_EQ(c.p[1], 20);
  EXPECT_EQ(c.n[1], 12);

  const struct {
    double vn, p;
  } casos[] = {{0, 0}, {5.2, 0}, {5.225, 5.5}, {(5.225 + 7.2) / 2, (5.5 + 20) / 2}, {7.2, 20}, {30, 20}};
  for (const auto& k : casos)
    EXPECT_NEAR(c.Evaluar(k.vn), k.p, 1e-12) << "vn = " << k.vn;
  EXPECT_EQ(TCurva{}.Evaluar(8), 0);
}

TEST(EstimadorCensurado, DispersionPorTramosDePotencia) {
  std::vector<double> p0, pe;
  std::vector<char> usar;
  // Bin 2 (1.0 - 1.5 MW): 20 residuals +-0.2 -> sample deviation 0.2 * sqrt(20/19).
  for (int i = 0; i < 20; ++i) {
    p0.push_back(1.2);
    pe.push_back(1.2 + (i % 2 ? 0.2 : -0.2));
    usar.push_back(1);
  }
  // Bin 6 (3.0 - 3.5 MW): 20 residuals +-0.6.
  for (int i = 0; i < 20; ++i) {
    p0.push_back(3.1);
    pe.push_back(3.1 + (i % 2 ? 0.6 : -0.6));
    usar.push_back(1);
  }
  // Bin 10: 19 residuals only -> no bin.
  for (int i = 0; i < 19; ++i) {
    p0.push_back(5.2);
    pe.push_back(5.2 + (i % 2 ? 3 : -3));
    usar.push_back(1);
  }
  const TDispersion d = AjustarDispersion(p0, pe, usar);
  const double f = std::sqrt(20.0 / 19.0);
  ASSERT_EQ(d.centro.size(), 2u);
  EXPECT_EQ(d.centro[0], 1.25);
  EXPECT_EQ(d.centro[1], 3.25);
  EXPECT_NEAR(d.sigma[0], 0.2 * f, 1e-12);
  EXPECT_NEAR(d.sigma[1], 0.6 * f, 1e-12);
  const struct {
    double x, s;
  } casos[] = {{0, 0.2 * f}, {1.25, 0.2 * f}, {2.25, 0.4 * f}, {2.75, 0.5 * f}, {40, 0.6 * f}};
  for (const auto& k : casos)
    EXPECT_NEAR(d.Evaluar(k.x), k.s, 1e-12) << "x = " << k.x;

  // The floor of 0.05 MW; without any populated bin the spread of every residual.
  TDispersion chica;
  chica.centro = {1.25};
  chica.sigma = {0.01};
  EXPECT_EQ(chica.Evaluar(1), 0.05);
  TDispersion vacia;
  vacia.general = 0.3;
  EXPECT_EQ(vacia.Evaluar(10), 0.3);
}

TEST(EstimadorCensurado, SensibilidadALaVelocidadRelativa) {
  TCurva c;
  c.v = {5, 7};
  c.p = {10, 30};
  c.n = {10, 10};
  const double paso = std::log(1.02 / 0.98);
  const struct {
    double vn, d;
  } casos[] = {
      {6, 10 * 0.24 / paso}, // on the slope: 10 MW per m/s times 0.24 m/s
      {6.5, 10 * 0.26 / paso},
      {8, 0},               // above the last point the curve is flat
      {4.95, 10.49 / paso}, // the lower step falls below the first point (power 0)
  };
  for (const auto& k : casos)
    EXPECT_NEAR(Sensibilidad(c, k.vn), k.d, 1e-12) << "vn = " << k.vn;
}

TEST(EstimadorCensurado, TauPorBloquesDe36MuestrasCada18) {
  // 72 samples, P0 = 3 MW, D = 2 MW; PE / P0 is a in samples 0-17, b in 18-35, c in 36-53, d in 54-71.
  // Blocks start at 0, 18 and 36: levels g = sum(PE - P0) / sum(D) = 1.5 ((a+b)/2 - 1), ...
  const double a = 0.9, b = 1.1, c = 1.0, d = 1.3;
  std::vector<double> p0(72, 3.0), pe(72), sens(72, 2.0);
  for (int k = 0; k < 72; ++k)
    pe[size_t(k)] = 3.0 * (k < 18 ? a : k < 36 ? b : k < 54 ? c : d);
  auto desv = [](std::vector<double> x) {
    double m = 0, q = 0;
    for (double v : x)
      m += v / double(x.size());
    for (double v : x)
      q += (v - m) * (v - m);
    return 1.5 * std::sqrt(q / double(x.size() - 1));
  };
  struct TCaso {
    const char* nombre;
    int sinUsar;      // a sample left out of the history (-1: none)
    double p0Bloque3; // P0 of samples 54-71 (0.1: the last block's mean is below 2 MW)
    double dBloque3;  // D of samples 54-71 (the last block's mean D is (2 + dBloque3) / 2)
    int nBloques;
    double tau;
  };
  const TCaso casos[] = {
      {"tres bloques (D medio de 2 MW justo cuenta)", -1, 3.0, 2.0, 3,
       desv({(a + b) / 2, (b + c) / 2, (c + d) / 2})},
      {"una muestra fuera del historial quita el último bloque", 60, 3.0, 2.0, 2,
       desv({(a + b) / 2, (b + c) / 2})},
      {"un bloque con potencia media baja no cuenta", -1, 0.1, 2.0, 2, desv({(a + b) / 2, (b + c) / 2})},
      {"un bloque sin sensibilidad no cuenta", -1, 3.0, -2.0, 2, desv({(a + b) / 2, (b + c) / 2})},
      {"ni uno en lo alto de la curva (D medio bajo 2 MW)", -1, 3.0, 1.9 * 2 - 2, 2,
       desv({(a + b) / 2, (b + c) / 2})},
      {"con un solo bloque, el valor por omisión", 20, 3.0, 2.0, 1, kTauSinBloques},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.nombre);
    std::vector<char> usar(72, 1);
    if (k.sinUsar >= 0) usar[size_t(k.sinUsar)] = 0;
    std::vector<double> q0 = p0, qe = pe, qd = sens;
    for (int i = 54; i < 72; ++i) {
      qd[size_t(i)] = k.dBloque3;
      q0[size_t(i)] = k.p0Bloque3;
      qe[size_t(i)] = k.p0Bloque3 * d;
    }
    int n = -1;
    EXPECT_NEAR(CalcularTau(qe, q0, qd, usar, &n), k.tau, 1e-12);
    EXPECT_EQ(n, k.nBloques);
  }
  EXPECT_EQ(kTauSinBloques, 0.05);
  // Identical blocks: the level keeps a minimum spread.
  std::vector<char> todos(72, 1);
  EXPECT_EQ(CalcularTau(p0, p0, sens, todos), kTauMinimo);
}

TEST(EstimadorCensurado, CorrelacionesYKappaSinParteLenta) {
  TDispersion unidad; // sigma = 1 everywhere
  unidad.general = 1;
  // z alternating +1, -1 on 80 samples: odd lags correlate -1, even lags +1 (flat in ln rho: no slow
  // part), so kappa_f adds the nine lags 2..18 -> 19. A sample with P0 below 0.5 MW has no z and drops
  // its pairs only.
  {
    std::vector<double> p0(80, 1.0), pe(80);
    std::vector<char> usar(80, 1);
    for (int k = 0; k < 80; ++k)
      pe[size_t(k)] = 1.0 + (k % 2 ? -1 : 1);
    p0[30] = 0.3;
    pe[30] = 40; // would spoil every correlation if it were used
    const auto rho = Correlaciones(pe, p0, usar, unidad, 36);
    ASSERT_EQ(rho.size(), 37u);
    EXPECT_EQ(rho[0], 1);
    EXPECT_NEAR(rho[1], -1, 1e-12);
    EXPECT_NEAR(rho[36], 1, 1e-12);
    const TCorrelacion c = SepararCorrelacion(rho);
    EXPECT_EQ(c.a, 0);
    EXPECT_FALSE(std::isfinite(c.T));
    EXPECT_EQ(c.Decaimiento(5), 1);
    EXPECT_NEAR(c.kappaF, 19, 1e-12);
  }
  // z defined only on samples 20m and 20m + 1: only lag 1 has pairs, (1,1), (2,3), (3,2): correlation
  // 0.5 -> kappa_f = 2; with (1,3), (2,1), (3,2): -0.5 -> kappa_f = 1.
  const struct {
    double y[3];
    double kappa;
  } casos[] = {{{1, 3, 2}, 2}, {{3, 1, 2}, 1}};
  for (const auto& c : casos) {
    std::vector<double> p0(60, 1.0), pe(60, 1.0);
    std::vector<char> usar(60, 0);
    for (int m = 0; m < 3; ++m) {
      usar[size_t(20 * m)] = usar[size_t(20 * m + 1)] = 1;
      pe[size_t(20 * m)] = 1.0 + (m + 1);
      pe[size_t(20 * m + 1)] = 1.0 + c.y[m];
    }
    const auto rho = Correlaciones(pe, p0, usar, unidad, 36);
    EXPECT_EQ(rho[2], 0); // no pairs
    EXPECT_NEAR(SepararCorrelacion(rho).kappaF, c.kappa, 1e-12);
  }
}

TEST(EstimadorCensurado, ParteLentaYParteRapidaDeLaCorrelacion) {
  // rho_l = A e^(-l/T0) + (1 - A) f_l with a fast part f only at lags 1 and 2.
  auto correlacion = [](double A, double T0, double f1, double f2) {
    std::vector<double> rho(37);
    for (int l = 0; l <= 36; ++l)
      rho[size_t(l)] = A * std::exp(-l / T0) + (1 - A) * (l == 0 ? 1 : l == 1 ? f1 : l == 2 ? f2 : 0);
    return rho;
  };
  auto sumaExp = [](double A, double T0) { // sum over l = 1..18 of A e^(-l/T0)
    double s = 0;
    for (int l = 1; l <= 18; ++l)
      s += A * std::exp(-l / T0);
    return s;
  };
  struct TCaso {
    const char* nombre;
    std::vector<double> rho;
    double a, T, kappa;
  };
  std::vector<double> conNegativo = correlacion(0.5, 10, 0.4, 0.1);
  conNegativo[30] = -0.2; // left out of the fit
  std::vector<double> unSoloLag(37, 0.0), creciente(37, 0.0);
  unSoloLag[0] = creciente[0] = 1;
  unSoloLag[7] = 0.3; // one positive lag in 6..36: no line
  for (int l = 6; l <= 36; ++l)
    creciente[size_t(l)] = 0.01 * l; // slope >= 0: no slow part
  const TCaso casos[] = {
      {"exacta", correlacion(0.5, 10, 0.4, 0.1), 0.5, 10, 1 + 2 * (0.4 + 0.1)},
      {"un lag negativo no entra en la recta", conNegativo, 0.5, 10, 1 + 2 * (0.4 + 0.1)},
      {"a acotada a 0.9", correlacion(0.95, 20, 0, 0), 0.9, 20, 1 + 2 * sumaExp(0.5, 20)},
      {"un solo lag positivo", unSoloLag, 0, INFINITY, 1 + 2 * 0.3},
      {"pendiente no negativa", creciente, 0, INFINITY, 1 + 2 * 0.01 * (6 + 18) * 13 / 2},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.nombre);
    const TCorrelacion c = SepararCorrelacion(k.rho);
    EXPECT_NEAR(c.a, k.a, 1e-9);
    if (std::isfinite(k.T)) {
      EXPECT_NEAR(c.T, k.T, 1e-7);
      EXPECT_NEAR(c.Decaimiento(-3), std::exp(-3 / k.T), 1e-9);
    } else {
      EXPECT_FALSE(std::isfinite(c.T));
    }
    EXPECT_NEAR(c.kappaF, k.kappa, 1e-9);
  }
}

TEST(EstimadorCensurado, MinimoSoloConMuestrasExactasEsMinimosCuadradosContraidoPorElPrior) {
  // Terms {pe, p0, x, s}: the curve's power at level G is p0 + x (G - 1).
  const std::vector<TTermino> t = {
      {10.5, 10.0, 9.0, 0.4, false}, {12.0, 11.5, 10.5, 0.5, false}, {7.0, 6.6, 6.5, 0.3, false},
      {3.1, 3.0, 2.5, 0.2, false},   {20.0, 19.5, 18.0, 0.9, false},
  };
  const struct { double kappa, tau; } casos[] = {{1, 10}, {2, 0.1}, {3.5, 0.05}, {1, 0.01}};
  for (const auto& c : casos) {
    // d/dG NLL = 0: G - 1 = (sum x (pe - p0) / s^2 / kappa) / (sum x^2 / s^2 / kappa + 1/tau^2)
    double num = 0, den = 1 / (c.tau * c.tau);
    for (const TTermino& a : t) {
      num += a.x * (a.pe - a.p0) / (a.s * a.s) / c.kappa;
      den += a.x * a.x / (a.s * a.s) / c.kappa;
    }
    EXPECT_NEAR(MinimizarNLL(t, c.kappa, c.tau), 1 + num / den, 2e-6)
        << "kappa " << c.kappa << " tau " << c.tau;
    // The curvature of a quadratic is its constant second derivative.
    EXPECT_NEAR(Curvatura(t, 0.9, c.kappa, c.tau), den, 1e-9 * den);
  }
  // The level stays in [0.7, 1.3]; no terms: 1.
  const std::vector<TTermino> alto = {{30, 10, 10, 0.1, false}}, bajo = {{1, 10, 10, 0.1, false}};
  EXPECT_NEAR(MinimizarNLL(alto, 1, 10), 1.3, 2e-6);
  EXPECT_NEAR(MinimizarNLL(bajo, 1, 10), 0.7, 2e-6);
  EXPECT_EQ(MinimizarNLL({}, 1, 0.1), 1);
  // A censored sample well above the curve pulls the level up; one far below it barely matters.
  std::vector<TTermino> arriba = t, debajo = t;
  arriba.push_back({15, 10, 10, 0.3, true});
  debajo.push_back({5, 10, 10, 0.3, true});
  const double G0 = MinimizarNLL(t, 1, 0.1);
  EXPECT_GT(MinimizarNLL(arriba, 1, 0.1), G0 + 0.01);
  EXPECT_NEAR(MinimizarNLL(debajo, 1, 0.1), G0, 1e-4);
}

TEST(EstimadorCensurado, CurvaturaConMuestrasCensuradasEsLaSegundaDerivada) {
  // Censored terms with |z| < 8, where lambda is phi / Q itself.
  const std::vector<TTermino> t = {
      {10.5, 10.0, 9.0, 0.4, false}, {11, 10, 10, 0.5, true}, {9.8, 10, 8, 0.5, true}, {2, 3, 1, 0.2, true}};
  for (double G : {0.8, 1.0, 1.1, 1.25}) {
    const double h = 1e-4;
    const double numerica =
        (NLL(t, G + h, 1.7, 0.2) - 2 * NLL(t, G, 1.7, 0.2) + NLL(t, G - h, 1.7, 0.2)) / (h * h);
    EXPECT_NEAR(Curvatura(t, G, 1.7, 0.2), numerica, 1e-4 * numerica) << "G = " << G;
  }
  EXPECT_EQ(Curvatura({}, 1, 3, 0.5), 4); // the prior alone
}

// E[X - pe | X >= pe] for X ~ N(mu, s^2) by Simpson's rule over [pe, pe + 40 s] (both integrals).
double EsperanzaNumerica(double mu, double s, double pe) {
  const int n = 200000;
  const double a = pe, b = pe + 40 * s, h = (b - a) / n;
  double num = 0, den = 0;
  for (int i = 0; i <= n; ++i) {
    const double x = a + i * h, z = (x - mu) / s;
    const double f = std::exp(-0.5 * z * z);
    const double c = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    num += c * (x - pe) * f;
    den += c * f;
  }
  return num / den;
}

TEST(EstimadorCensurado, EsperanzaCensuradaContraIntegralNumerica) {
  const struct {
    double mu, s, pe;
  } casos[] = {{20, 1, 15}, {20, 1, 20}, {20, 0.5, 21}, {10, 0.3, 11.2}, {5, 0.2, 6.5}, {30, 2, 14}};
  for (const auto& c : casos) {
    const double z = (c.pe - c.mu) / c.s;
    EXPECT_NEAR(ReduccionEsperada(c.mu, c.s, c.pe, 1000), EsperanzaNumerica(c.mu, c.s, c.pe),
                1e-7 * std::max(1.0, c.s))
        << "z = " << z;
  }
  // Beyond z = 8 lambda is z + 1/z: within 3 % of the integral at z = 9, 1 % at z = 15.
  EXPECT_NEAR(ReduccionEsperada(20, 0.5, 24.5, 1000), EsperanzaNumerica(20, 0.5, 24.5),
              0.03 * EsperanzaNumerica(20, 0.5, 24.5));
  EXPECT_NEAR(ReduccionEsperada(20, 0.5, 27.5, 1000), EsperanzaNumerica(20, 0.5, 27.5),
              0.01 * EsperanzaNumerica(20, 0.5, 27.5));
  // Capped at the authorised power.
  EXPECT_EQ(ReduccionEsperada(49, 2, 48, 50), 2);
  EXPECT_EQ(ReduccionEsperada(49, 2, 51, 50), -1);
}

TEST(EstimadorCensurado, LogQEnAmbasColas) {
  EXPECT_NEAR(LogQ(0), std::log(0.5), 1e-15);
  EXPECT_NEAR(LogQ(1.959963984540054), std::log(0.025), 1e-12);
  EXPECT_NEAR(LogQ(-40), 0, 1e-15);
  // The far-tail form joins the direct one without a step, and stays finite far out.
  EXPECT_NEAR(LogQ(34.9999999), LogQ(35.0000001), 1e-5);
  EXPECT_TRUE(std::isfinite(LogQ(1e4)));
  EXPECT_NEAR(Lambda(0), std::sqrt(2 / 3.14159265358979323846), 1e-12);
  EXPECT_EQ(Lambda(10), 10.1);
}

// A small series: unrestricted history (samples 0-59) and a restriction period (60-119) whose
// samples are all excluded until a test makes some of them valid.
TMuestrasCensurado SerieChica(double PAut) {
  TMuestrasCensurado m;
  const int N = 120;
  for (int k = 0; k < N; ++k) {
    // Speeds cycle over 5.1, 6.1, 7.1 m/s (three curve bins of 20 samples each in the history) with power
    // 10, 20, 30 MW; standard air, every turbine available.
    const int b = k % 3;
    m.v.push_back(5.1 + b);
    m.rho.push_back(1.225);
    m.pe.push_back(10.0 * (b + 1) + (k % 2 ? 0.5 : -0.5));
    m.cgm.push_back(PAut);
    m.disp.push_back(1);
    m.valida.push_back(k < 60);
    m.enPeriodo.push_back(k >= 60);
  }
  return m;
}

TEST(EstimadorCensurado, ClasesDeMuestrasYVecindario) {
  const double PAut = 50;
  TMuestrasCensurado m = SerieChica(PAut);
  // In the period: 62 follows a setpoint of 15 MW; 63 is below its setpoint of 25 (exact); 64 is at
  // half availability and below its setpoint (neither: not full); 65 is excluded; 66 has no setpoint.
  for (int k : {62, 63, 64, 66})
    m.valida[size_t(k)] = 1;
  m.cgm[62] = 15;
  m.pe[62] = 15;
  m.cgm[63] = 25;
  m.pe[63] = 20;
  m.cgm[64] = 25;
  m.pe[64] = 5;
  m.disp[64] = 0.5;
  m.cgm[65] = 15;
  m.pe[65] = 15;
  m.valida[65] = 0;
  m.cgm[66] = -5;
  m.disp[67] = -999.99; // availability missing
  // Outside the period: 10 is below full availability (not history), 11 has a setpoint below 0.99 PAut.
  m.disp[10] = 0.9;
  m.cgm[11] = 49;
  const TEstimadorCensurado e(m, PAut);

  ASSERT_EQ(e.nTramosCurva(), 3);
  EXPECT_NEAR(e.Curva().v[0], 5.1, 1e-12);
  EXPECT_NEAR(e.Curva().v[2], 7.1, 1e-12);
  EXPECT_TRUE(e.HistoriaSuficiente());
  EXPECT_EQ(e.MuestrasHistoria(), 58); // every history sample: all three bins are below 45 MW

  EXPECT_TRUE(e.Entrenamiento(0));
  EXPECT_FALSE(e.Entrenamiento(10));
  EXPECT_FALSE(e.Entrenamiento(11));
  EXPECT_FALSE(e.Entrenamiento(61)); // in the period
  EXPECT_TRUE(e.Sigue(62));
  EXPECT_TRUE(e.Debajo(63));
  EXPECT_FALSE(e.Sigue(64) || e.Debajo(64));
  EXPECT_FALSE(e.Sigue(65) || e.Debajo(65));
  EXPECT_FALSE(e.Sigue(66) || e.Debajo(66));
  // P0 carries the availability factor; a missing availability reading counts as full.
  EXPECT_NEAR(e.P0(64), 0.5 * e.Curva().Evaluar(m.v[64]), 1e-12);
  EXPECT_EQ(e.P0(67), e.Curva().Evaluar(m.v[67]));

  // Neighbourhood of 62: history 44..59 (exact), 62 itself (censored), 63 (exact, one sample away).
  const auto t = e.Terminos(62);
  ASSERT_EQ(t.size(), 16u + 2u);
  int censurados = 0;
  for (const TTermino& a : t)
    censurados += a.censurado;
  EXPECT_EQ(censurados, 1);
  EXPECT_TRUE(t[16].censurado);
  EXPECT_EQ(t[16].x, e.D(62));
  EXPECT_GT(e.D(62), 0);
  // The spread of a term: the fast part of the sample's own spread and the share of the level the
  // shared part no longer carries.
  const TCorrelacion& c = e.Correlacion();
  const double e1 = c.Decaimiento(1), sig = e.Dispersion().Evaluar(std::min(e.P0(63), PAut));
  EXPECT_NEAR(t[17].x, e1 * e.D(63), 1e-12);
  EXPECT_NEAR(t[17].s, std::sqrt((1 - c.a) * sig * sig + std::pow(e.D(63) * e.Tau(), 2) * (1 - e1 * e1)),
              1e-12);
  EXPECT_NEAR(t[16].s, std::sqrt(1 - c.a) * e.Dispersion().Evaluar(std::min(e.P0(62), PAut)), 1e-12);

  // Far from any history or restricted sample: no terms, F = 1.
  EXPECT_TRUE(e.Terminos(110).empty());
  EXPECT_EQ(e.FactorLocal(110), 1);
  // The energy of a following sample with G = 1: the censored expectation around P0; at another level
  // the curve's power moves by (G - 1) D.
  const double mu = e.P0(62), s = e.Dispersion().Evaluar(mu);
  EXPECT_EQ(e.Reduccion(62, 1), ReduccionEsperada(mu, s, 15, PAut));
  EXPECT_GT(e.Reduccion(62, 1), 0);
  EXPECT_NEAR(e.Potencia(62, 1.1), e.P0(62) + 0.1 * e.D(62), 1e-12);
  const double mu2 = e.Potencia(62, 0.8);
  EXPECT_EQ(e.Reduccion(62, 0.8), ReduccionEsperada(mu2, e.Dispersion().Evaluar(mu2), 15, PAut));
}

TEST(EstimadorCensurado, HistoriaCortaSinTramosHastaEl90PorCiento) {
  const double PAut = 50;
  TMuestrasCensurado m = SerieChica(PAut);
  // Every history power at 46 MW (above 90 % of PAut): three bins, none counts.
  for (int k = 0; k < 60; ++k)
    m.pe[size_t(k)] = 46;
  const TEstimadorCensurado e(m, PAut);
  EXPECT_EQ(e.nTramosCurva(), 3);
  EXPECT_EQ(e.MuestrasHistoria(), 0);
  EXPECT_FALSE(e.HistoriaSuficiente());

  EXPECT_EQ(TipoEstimadorDeTexto("censurado"), TTipoEstimador::Censurado);
  EXPECT_EQ(TipoEstimadorDeTexto("descrito"), TTipoEstimador::Descrito);
  EXPECT_THROW(TipoEstimadorDeTexto("Censurado"), Exception);
}

} // namespace
