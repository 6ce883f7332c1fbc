// Intervals of the energy not supplied by the censored estimator.
#include "calibration/uintervalos_ens.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "calibration/ucalcrestriccionesoperativas.h"
#include "calibration/umuestras_restriccion.h"

namespace intervalos {

namespace {

// sqrt(2 pi), so e * kRaiz2Pi * exp(x^2/2) is e divided by the normal density at x.
constexpr double kRaiz2Pi = 2.50662827463100050242;
constexpr std::uint32_t kSemillaResiduo = 20231; // the order eta of the residual's nodes
constexpr std::uint32_t kSemillaTotal = 7919;    // the orders pi_p of a run's total (plus p)

} // namespace

// Three regions: the lower tail below pBajo, the centre, and the upper tail. The upper tail takes
// log1p(-p) so that p near 1 keeps its precision, and it mirrors the lower-tail formula with the
// sign flipped.
double NormalInversa(double p) {
  static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                             1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                             6.680131188771972e+01, -1.328068155288572e+01};
  static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                             -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                             3.754408661907416e+00};
  constexpr double pBajo = 0.02425;
  double x;
  if (p < pBajo) {
    const double q = std::sqrt(-2 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else if (p <= 1 - pBajo) {
    const double q = p - 0.5, r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  } else {
    const double q = std::sqrt(-2 * std::log1p(-p));
    x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  // One Halley step on Phi(x) = p brings the start to full precision.
  const double e = 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
  const double u = e * kRaiz2Pi * std::exp(0.5 * x * x);
  // u is the Newton step (Phi(x) - p) / phi(x). Dividing by 1 + x u / 2 adds Halley's correction,
  // since phi'(x) = -x phi(x).
  return x - u / (1 + 0.5 * x * u);
}

// For example, n = 4 evaluates the quantiles at 0.125, 0.375, 0.625 and 0.875, which are symmetric
// about 0. A non-positive n gives an empty vector.
std::vector<double> Nodos(int n) {
  std::vector<double> u(size_t(std::max(n, 0)));
  for (int i = 1; i <= n; ++i)
    u[size_t(i - 1)] = NormalInversa((i - 0.5) / n);
  return u;
}

std::vector<int> Permutacion(int n, std::uint32_t semilla) {
  std::vector<int> p(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    p[size_t(i)] = i;
  std::mt19937 gen(semilla);
  for (int i = n - 1; i > 0; --i)
    std::swap(p[size_t(i)], p[size_t(gen() % std::uint32_t(i + 1))]);
  return p;
}

// Sorts a copy. For example, x = {1, 2, 3, 4, 5} and q = 0.1 give h = 0.4, so the result is 1 +
// 0.4 * (2 - 1) = 1.4. For q = 1, h = 4 and x[4] is returned directly.
double Cuantil(std::vector<double> x, double q) {
  if (x.empty()) return 0;
  std::sort(x.begin(), x.end());
  const double h = (double(x.size()) - 1) * q;
  const size_t i = std::min(size_t(std::floor(h)), x.size() - 1);
  if (i + 1 >= x.size()) return x[i];
  return x[i] + (h - double(i)) * (x[i + 1] - x[i]);
}

double VarianzaResiduo(const std::vector<int>& k, const std::vector<double>& a,
                       const std::vector<double>& rapida) {
  auto rho = [&](int l) {
    if (l == 0) return 1.0;
    // Negative fast correlations count as 0, which can only raise V_R.
    if (l > kLagsResiduo || size_t(l) >= rapida.size()) return 0.0;
    return std::max(0.0, rapida[size_t(l)]);
  };
  double v = 0;
  for (size_t i = 0; i < k.size(); ++i) {
    v += a[i] * a[i];
    // The samples are in order: the pairs within 36 samples, each counted twice.
    for (size_t j = i + 1; j < k.size() && k[j] - k[i] <= kLagsResiduo; ++j)
      v += 2 * a[i] * a[j] * rho(k[j] - k[i]);
  }
  return v;
}

} // namespace intervalos

void CompletarCuantiles(TIntervaloENS& r) {
  using intervalos::Cuantil;
  r.p10 = Cuantil(r.sorteos, 0.10);
  r.p90 = Cuantil(r.sorteos, 0.90);
  r.p2_5 = Cuantil(r.sorteos, 0.025);
  r.p97_5 = Cuantil(r.sorteos, 0.975);
}

TIntervaloENS IntervaloDePeriodo(const TEstimadorCensurado& e, const std::vector<int>& muestras,
                                 const std::vector<double>& G) {
  using namespace intervalos;
  TIntervaloENS r;
  if (muestras.empty()) return r;
  const censurado::TCorrelacion& corr = e.Correlacion();
  const double tau = e.Tau();
  const size_t n = muestras.size();
  // 1. The level's doubt at each sample; 2. the residual's share of each sample's energy.
  std::vector<double> sd(n), a(n);
  for (size_t i = 0; i < n; ++i) {
    const int j = muestras[i];
    // Dividing by 6 turns MW over one ten-minute sample into MWh. Negative reductions count as 0.
    r.E += std::max(0.0, e.Reduccion(j, G[i])) / 6;
    // sd is the inverse square root of the likelihood's curvature at the fitted level. The 1/tau^2
    // term keeps the curvature above zero.
    sd[i] = 1 / std::sqrt(censurado::Curvatura(e.Terminos(j), G[i], corr.kappaF, tau));
    const double mu = e.Potencia(j, G[i]), s = e.Dispersion().Evaluar(mu);
    const double z = (e.PE(j) - mu) / s, l = censurado::Lambda(z);
    // This is the variance of N(mu, s^2) truncated below at the delivered power. It is clamped at
    // 0 against rounding.
    const double v = s * s * std::max(0.0, 1 + z * l - l * l);
    a[i] = std::sqrt(v) / 6;
  }
  // 3. The period's residual variance.
  const double raizVR = std::sqrt(VarianzaResiduo(muestras, a, corr.rapida));
  // 4.-6. The draws.
  static const std::vector<double> u = Nodos(kSorteos);
  static const std::vector<int> orden = Permutacion(kSorteos, kSemillaResiduo);
  r.sorteos.resize(size_t(kSorteos));
  for (size_t d = 0; d < size_t(kSorteos); ++d) {
    double Ed = 0;
    for (size_t i = 0; i < n; ++i) {
      // One node per draw is shared by all samples, so the period's levels move together, each
      // kept inside [kGMin, kGMax].
      const double Gd = std::clamp(G[i] + kC * u[d] * sd[i], censurado::kGMin, censurado::kGMax);
      Ed += std::max(0.0, e.Reduccion(muestras[i], Gd)) / 6;
    }
    r.sorteos[d] = std::max(0.0, Ed + kCR * raizVR * u[size_t(orden[d])]);
  }
  // 7. The intervals.
  CompletarCuantiles(r);
  return r;
}

TIntervaloENS IntervaloTotal(const std::vector<TIntervaloENS>& periodos) {
  using namespace intervalos;
  TIntervaloENS r;
  r.sorteos.assign(size_t(kSorteos), 0.0);
  for (size_t p = 0; p < periodos.size(); ++p) {
    r.E += periodos[p].E;
    if (periodos[p].sorteos.empty()) continue;
    // The seed differs per period, so each period is paired in its own order, and the same order
    // recurs in every run.
    const std::vector<int> pi = Permutacion(kSorteos, kSemillaTotal + std::uint32_t(p));
    for (size_t i = 0; i < size_t(kSorteos); ++i)
      r.sorteos[i] += periodos[p].sorteos[size_t(pi[i])];
  }
  CompletarCuantiles(r);
  return r;
}

TIntervaloENS IntervaloDeVentana(const TEstimadorCensurado& e, const TResultadoVentana& v,
                                 double intervaloIni, double intervaloFin) {
  // Comparing stamps as whole seconds avoids floating-point mismatches at the interval's ends.
  const long long sIni = SegundosRedondeados(intervaloIni), sFin = SegundosRedondeados(intervaloFin);
  std::vector<int> muestras;
  std::vector<double> G;
  for (size_t i = 0; i < v.filas.size(); ++i) {
    const TFilaResultadoMC& f = v.filas[i];
    const long long st = SegundosRedondeados(f.t);
    if (!f.valida || st < sIni || st > sFin || !SigueConsigna(f.cgm, f.pe, e.PAut())) continue;
    // For example, with kIni = 100, row 0 is sample 100 (1-based), which is index 99 here.
    muestras.push_back(v.kIni + int(i) - 1); // rows run from sample kIni (1-based) on
    G.push_back(f.F_local);
  }
  return IntervaloDePeriodo(e, muestras, G);
}

void CalcularIntervalos(TResultadoRestricciones& r) {
  r.intervalos.clear();
  if (!r.censurado) return;
  // Periods and windows are paired by position, stopping at the shorter list.
  for (size_t p = 0; p < r.periodos.size() && p < r.ventanas.size(); ++p)
    r.intervalos.push_back(
        IntervaloDeVentana(*r.censurado, r.ventanas[p], r.periodos[p].fechaInicio, r.periodos[p].fechaFin));
  r.intervaloTotal = IntervaloTotal(r.intervalos);
}
