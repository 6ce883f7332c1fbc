// The censored local-level estimator of the energy not supplied.
#include "calibration/uestimador_censurado.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "calibration/umuestras_restriccion.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "num/xmatdefs.h"
#include "series/useriestemporales.h"

// Matching is exact and case-sensitive. Any other text throws, quoting the text it received.
TTipoEstimador TipoEstimadorDeTexto(const std::string& texto) {
  if (texto == "descrito") return TTipoEstimador::Descrito;
  if (texto == "censurado") return TTipoEstimador::Censurado;
  throw Exception("Estimador desconocido: \"" + texto + "\" (se espera descrito o censurado)");
}

namespace censurado {

namespace {

constexpr double kAnchoTramoVel = 0.5; // m/s
constexpr int kMinTramoVel = 10;       // samples per curve point
constexpr double kAnchoTramoPot = 0.5; // MW
constexpr int kMinTramoPot = 20;       // samples per spread bin
constexpr double kSigmaMinima = 0.05;  // MW
// 18 ten-minute samples make 3 hours on each side of a sample in Terminos. This is also the last
// lag added into kappaF.
constexpr int kVecinos = 18;           // +-3 h of ten-minute samples; also the lags of kappa_f
// Blocks of 36 samples (6 h) start every 18 samples, so consecutive blocks overlap by half.
constexpr int kBloque = 36;            // history blocks; also the longest lag of the correlation
constexpr int kPasoBloque = 18;
// MW, mean P0 and mean D of a history block. A block on the flat top of the curve has no sensitivity to
// speed: its level, a residual over a near-zero sum of D, says nothing and would swamp the spread.
constexpr double kPotMinBloque = 2;
constexpr double kP0Minima = 0.5; // MW, samples of the likelihood and of the correlation
constexpr double kPasoVel = 0.02; // relative speed step of the sensitivity
constexpr int kLagLentoMin = 6;   // first lag of the slow part's fit
constexpr double kAMax = 0.9;     // largest weight of the slow part
constexpr double kTolG = 1e-6;
constexpr double kLnRaiz2Pi = 0.91893853320467274178; // ln sqrt(2 pi)

// Sample standard deviation (divisor n - 1) of x; 0 with fewer than two values.
double Desviacion(const std::vector<double>& x) {
  const size_t n = x.size();
  if (n < 2) return 0;
  double m = 0;
  for (double a : x)
    m += a;
  m /= double(n);
  double q = 0;
  for (double a : x)
    q += (a - m) * (a - m);
  return std::sqrt(q / double(n - 1));
}

long long Tramo(double x, double ancho) {
  return static_cast<long long>(std::floor(x / ancho));
}

} // namespace

double TCurva::Evaluar(double vn) const {
  // `!(vn >= front)` also sends NaN to 0. Speeds below the first point give 0, and speeds past the
  // last point hold the last power.
  if (v.empty() || !(vn >= v.front())) return 0;
  if (vn >= v.back()) return p.back();
  // With front <= vn < back, i lies in 1 .. size-1. For example, v {3, 3.5, 4} and p {0.2, 0.5,
  // 0.9} with vn 3.2 give i = 1, f = 0.4 and a power of 0.32.
  const size_t i = size_t(std::upper_bound(v.begin(), v.end(), vn) - v.begin()); // v[i-1] <= vn < v[i]
  const double f = (vn - v[i - 1]) / (v[i] - v[i - 1]);
  return p[i - 1] + f * (p[i] - p[i - 1]);
}

// Normalised speeds fall into 0.5 m/s bins. Each bin with at least 10 usable samples becomes one
// point: its mean speed and mean power. The map visits the bins in ascending order and the bins do
// not overlap, so v comes out ascending, as Evaluar's binary search needs.
TCurva AjustarCurva(const std::vector<double>& vn, const std::vector<double>& pe,
                    const std::vector<char>& usar) {
  struct TAcum {
    double sv = 0, sp = 0;
    int n = 0;
  };
  std::map<long long, TAcum> tramos;
  for (size_t i = 0; i < vn.size(); ++i)
    if (usar[i] && std::isfinite(vn[i]) && std::isfinite(pe[i])) {
      TAcum& a = tramos[Tramo(vn[i], kAnchoTramoVel)];
      a.sv += vn[i];
      a.sp += pe[i];
      ++a.n;
    }
  TCurva c;
  for (const auto& [j, a] : tramos)
    if (a.n >= kMinTramoVel) {
      c.v.push_back(a.sv / a.n);
      c.p.push_back(a.sp / a.n);
      c.n.push_back(a.n);
    }
  return c;
}

// Interpolates sigma linearly between bin centres and holds it flat outside them. It uses the
// overall spread when no bin qualified, and never returns less than 0.05 MW.
double TDispersion::Evaluar(double x) const {
  double s;
  if (centro.empty()) {
    s = general;
  } else if (!(x > centro.front())) {
    s = sigma.front();
  } else if (x >= centro.back()) {
    s = sigma.back();
  } else {
    const size_t i = size_t(std::upper_bound(centro.begin(), centro.end(), x) - centro.begin());
    const double f = (x - centro[i - 1]) / (centro[i] - centro[i - 1]);
    s = sigma[i - 1] + f * (sigma[i] - sigma[i - 1]);
  }
  return std::max(s, kSigmaMinima);
}

// Residuals pe - p0 are binned by curve power in 0.5 MW steps. Bin b is centred at (b + 0.5) *
// 0.5, so b = 4 is centred at 2.25 MW. Bins with fewer than 20 residuals count only toward the
// overall spread.
TDispersion AjustarDispersion(const std::vector<double>& p0, const std::vector<double>& pe,
                              const std::vector<char>& usar) {
  std::map<long long, std::vector<double>> tramos;
  std::vector<double> todos;
  for (size_t i = 0; i < p0.size(); ++i)
    if (usar[i] && std::isfinite(p0[i]) && std::isfinite(pe[i])) {
      const double r = pe[i] - p0[i];
      tramos[Tramo(p0[i], kAnchoTramoPot)].push_back(r);
      todos.push_back(r);
    }
  TDispersion d;
  d.general = Desviacion(todos);
  for (const auto& [b, r] : tramos)
    if (int(r.size()) >= kMinTramoPot) {
      d.centro.push_back((double(b) + 0.5) * kAnchoTramoPot);
      d.sigma.push_back(Desviacion(r));
    }
  return d;
}

// A central difference of the curve against the log of speed, taken at ±2 %. The divisor
// ln(1.02/0.98) is about 0.04. Since ln G ≈ G - 1 near 1, p0 + (G - 1)·d approximates the curve at
// speed G·vn.
double Sensibilidad(const TCurva& curva, double vn) {
  return (curva.Evaluar((1 + kPasoVel) * vn) - curva.Evaluar((1 - kPasoVel) * vn)) /
         std::log((1 + kPasoVel) / (1 - kPasoVel));
}

// Each 6 h block made only of training samples gives a level: summed residual over summed
// sensitivity. Blocks whose mean curve power or mean sensitivity falls below 2 MW are dropped.
// With fewer than two levels the result is kTauSinBloques; otherwise it is their spread, floored
// at kTauMinimo.
double CalcularTau(const std::vector<double>& pe, const std::vector<double>& p0, const std::vector<double>& d,
                   const std::vector<char>& usar, int* nBloques) {
  std::vector<double> niveles;
  // Writing the bound as s + kBloque <= size avoids unsigned wrap-around when the series is
  // shorter than a block.
  for (size_t s = 0; s + kBloque <= p0.size(); s += kPasoBloque) {
    double sR = 0, sP0 = 0, sD = 0;
    bool todas = true;
    for (size_t k = s; k < s + kBloque && todas; ++k) {
      todas = usar[k];
      sR += pe[k] - p0[k];
      sP0 += p0[k];
      sD += d[k];
    }
    if (todas && sP0 / kBloque >= kPotMinBloque && sD / kBloque >= kPotMinBloque) niveles.push_back(sR / sD);
  }
  if (nBloques) *nBloques = int(niveles.size());
  if (niveles.size() < 2) return kTauSinBloques;
  return std::max(Desviacion(niveles), kTauMinimo);
}

std::vector<double> Correlaciones(const std::vector<double>& pe, const std::vector<double>& p0,
                                  const std::vector<char>& usar, const TDispersion& sigma, int nLags) {
  const size_t N = p0.size();
  std::vector<double> z(N, 0);
  std::vector<char> def(N, 0);
  for (size_t k = 0; k < N; ++k)
    if (usar[k] && p0[k] >= kP0Minima) {
      z[k] = (pe[k] - p0[k]) / sigma.Evaluar(p0[k]);
      def[k] = 1;
    }
  std::vector<double> rho(size_t(std::max(nLags, 0)) + 1, 0.0);
  rho[0] = 1;
  for (size_t l = 1; l < rho.size(); ++l) {
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (size_t k = 0; k + l < N; ++k)
      if (def[k] && def[k + l]) {
        const double a = z[k], b = z[k + l];
        n += 1;
        sa += a;
        sb += b;
        saa += a * a;
        sbb += b * b;
        sab += a * b;
      }
    if (n < 3) continue;
    // These are centred sums of squares and products; the common 1/n factor cancels in the ratio.
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n, cab = sab - sa * sb / n;
    if (!(va > 0) || !(vb > 0)) continue;
    rho[l] = cab / std::sqrt(va * vb);
  }
  return rho;
}

double TCorrelacion::Decaimiento(int l) const {
  return std::isfinite(T) ? std::exp(-std::abs(l) / T) : 1.0;
}

// Fits ln rho = b0 + b1·l over lags 6 .. 36 where rho is positive. A falling line gives a = e^b0,
// capped at 0.9, and T = -1/b1. For example, b0 = ln 0.6 and b1 = -0.05 give a = 0.6 and T = 20
// samples. With fewer than two points, or a slope that is not negative, a and T keep their
// defaults.
TCorrelacion SepararCorrelacion(const std::vector<double>& rho) {
  TCorrelacion c;
  // The slow part: a line through ln rho over the longer lags where rho is positive.
  double n = 0, sl = 0, sy = 0, sll = 0, sly = 0;
  for (size_t l = kLagLentoMin; l < rho.size() && l <= size_t(kBloque); ++l)
    if (rho[l] > 0) {
      const double y = std::log(rho[l]);
      n += 1;
      sl += double(l);
      sy += y;
      sll += double(l) * double(l);
      sly += double(l) * y;
    }
  if (n >= 2) {
    const double b1 = (sly - sl * sy / n) / (sll - sl * sl / n);
    const double b0 = (sy - b1 * sl) / n;
    if (b1 < 0) {
      c.a = std::min(kAMax, std::exp(b0));
      c.T = -1 / b1;
    }
  }
  // The fast part and its inflation.
  c.rapida.assign(rho.size(), 0.0);
  for (size_t l = 0; l < rho.size(); ++l)
    c.rapida[l] = c.a > 0 ? (rho[l] - c.a * c.Decaimiento(int(l))) / (1 - c.a) : rho[l];
  // kappaF adds twice each positive fast correlation over lags 1 .. 18. MinimizarNLL and Curvatura
  // divide the likelihood by it.
  for (size_t l = 1; l < rho.size() && l <= size_t(kVecinos); ++l)
    c.kappaF += 2 * std::max(0.0, c.rapida[l]);
  return c;
}

// ln Q(x), where Q is the standard normal upper tail 0.5·erfc(x/√2). From x = 35 on, erfc nears
// underflow, so the asymptotic series is used there.
double LogQ(double x) {
  if (x < 35) return std::log(0.5 * std::erfc(x / std::sqrt(2.0)));
  // Far tail: Q(x) = phi(x)/x (1 - 1/x^2 + 3/x^4 - 15/x^6 + ...).
  const double u = 1 / (x * x);
  return -0.5 * x * x - kLnRaiz2Pi - std::log(x) + std::log1p(u * (-1 + u * (3 - 15 * u)));
}

// The inverse Mills ratio phi(z)/Q(z), computed through logs. Above z = 8 the asymptote z + 1/z
// stands in for it.
double Lambda(double z) {
  if (z > 8) return z + 1 / z;
  return std::exp(-0.5 * z * z - kLnRaiz2Pi - LogQ(z));
}

// For a normal N(mu, s²) known to exceed pe, the mean is mu + s·Lambda(z). The expected reduction
// is that mean minus pe, capped at PAut - pe.
double ReduccionEsperada(double mu, double s, double pe, double PAut) {
  const double z = (pe - mu) / s;
  return std::min(mu - pe + s * Lambda(z), PAut - pe);
}

// Exact samples add the Gaussian term ½r². Censored samples add -ln Q(r), the log-probability that
// the available power exceeded the measured one. The sum is divided by kappa, and a Gaussian prior
// on G with centre 1 and spread tau is added.
double NLL(const std::vector<TTermino>& t, double G, double kappa, double tau) {
  double suma = 0;
  for (const TTermino& a : t) {
    const double r = (a.pe - (a.p0 + a.x * (G - 1))) / a.s;
    suma += a.censurado ? -LogQ(r) : 0.5 * r * r;
  }
  const double d = (G - 1) / tau;
  return suma / kappa + 0.5 * d * d;
}

// Golden-section search on kGMin .. kGMax down to a width of 1e-6. Each step reuses one of the two
// inner evaluations. With no terms it returns 1, the prior's centre.
double MinimizarNLL(const std::vector<TTermino>& t, double kappa, double tau) {
  if (t.empty()) return 1;
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = kGMin, b = kGMax;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = NLL(t, c, kappa, tau), fd = NLL(t, d, kappa, tau);
  while (b - a > kTolG) {
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = NLL(t, c, kappa, tau);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = NLL(t, d, kappa, tau);
    }
  }
  return 0.5 * (a + b);
}

// The second derivative of NLL with respect to G. Exact terms add q², censored terms add
// Lambda·(Lambda - z)·q², and the prior adds 1/tau².
double Curvatura(const std::vector<TTermino>& t, double G, double kappa, double tau) {
  double suma = 0;
  for (const TTermino& a : t) {
    const double q = a.x / a.s, z = (a.pe - (a.p0 + a.x * (G - 1))) / a.s;
    if (a.censurado) {
      const double l = Lambda(z);
      suma += l * (l - z) * q * q;
    } else {
      suma += q * q;
    }
  }
  return suma / kappa + 1 / (tau * tau);
}

} // namespace censurado

// ---------------------------------------------------------------------------------------------

TEstimadorCensurado::TEstimadorCensurado(const TMuestrasCensurado& m, double PAut) : PAut_(PAut) {
  using namespace censurado;
  // All six input series must have as many samples as v.
  const size_t N = m.v.size();
  if (m.rho.size() != N || m.pe.size() != N || m.cgm.size() != N || m.disp.size() != N ||
      m.valida.size() != N || m.enPeriodo.size() != N)
    throw Exception("Estimador censurado: las series de muestras no tienen el mismo largo");
  pe_ = m.pe;
  clase_.assign(N, 0);
  std::vector<double> vn(N), factor(N);
  std::vector<char> entrenamiento(N, 0);
  for (size_t i = 0; i < N; ++i) {
    // Speed is rescaled to a density of 1.225 by the cube root of the density ratio. For example,
    // rho = 1.1 gives a factor of about 0.965.
    vn[i] = m.v[i] * std::cbrt(m.rho[i] / 1.225);
    // A missing availability reading (negative) is taken as every turbine available.
    factor[i] = m.disp[i] >= 0 ? std::min(m.disp[i], 1.0) : 1.0;
    // "Full" availability allows a 0.001 tolerance around 1.
    const bool plena = m.valida[i] && std::fabs(m.disp[i] - 1) <= 0.001;
    const double cgm = m.cgm[i], pe = m.pe[i];
    // A training sample is valid and fully available, has a setpoint of at least 99 % of PAut, and
    // lies outside every restriction period.
    if (plena && cgm >= 0.99 * PAut && !m.enPeriodo[i]) {
      clase_[i] |= kEntrenamiento;
      entrenamiento[i] = 1;
    }
    if (m.enPeriodo[i] && m.valida[i] && SigueConsigna(cgm, pe, PAut)) clase_[i] |= kSigue;
    if (m.enPeriodo[i] && plena && pe < cgm - 0.03 * PAut) clase_[i] |= kDebajo;
  }

  // 1. The farm curve, every sample's curve power and its sensitivity to speed.
  curva_ = AjustarCurva(vn, m.pe, entrenamiento);
  p0_.resize(N);
  d_.resize(N);
  for (size_t i = 0; i < N; ++i) {
    // Curve power and sensitivity are both scaled by the availability factor, so Potencia's linear
    // step scales with it too.
    p0_[i] = curva_.Evaluar(vn[i]) * factor[i];
    d_[i] = Sensibilidad(curva_, vn[i]) * factor[i];
  }
  // nHistoria_ counts the samples behind the curve points whose power is at most 90 % of PAut.
  for (size_t j = 0; j < curva_.p.size(); ++j)
    if (curva_.p[j] <= 0.9 * PAut) nHistoria_ += curva_.n[j];

  // 2. The residual spread; the level's spread and the residual correlation, from the same history.
  sigma_ = AjustarDispersion(p0_, m.pe, entrenamiento);
  tau_ = CalcularTau(m.pe, p0_, d_, entrenamiento);
  // 36 lags equals kBloque, the longest lag SepararCorrelacion reads.
  corr_ = SepararCorrelacion(Correlaciones(m.pe, p0_, entrenamiento, sigma_, 36));
}

std::vector<censurado::TTermino> TEstimadorCensurado::Terminos(int j) const {
  std::vector<censurado::TTermino> t;
  const int N = nPuntos();
  const double a = corr_.a;
  // The window is ±18 samples (kVecinos), clipped at both ends of the series.
  for (int k = std::max(0, j - 18); k <= std::min(N - 1, j + 18); ++k) {
    const double p0 = p0_[size_t(k)];
    if (!(p0 >= 0.5)) continue;
    // Training and below-setpoint samples give exact terms. Samples that follow the setpoint are
    // censored, since their measured power is only a lower bound. Every other sample is skipped.
    const bool exacta = Entrenamiento(k) || Debajo(k);
    if (!exacta && !Sigue(k)) continue;
    // The shared level fades with distance; what it no longer explains joins the sample's spread.
    const double e = corr_.Decaimiento(k - j), d = d_[size_t(k)];
    const double sig = sigma_.Evaluar(std::min(p0, PAut_));
    // The spread keeps the (1 - a) share of the residual variance and adds the level variance the
    // decay no longer carries, d·tau·√(1 - e²). At k = j, e = 1, so only the first part remains.
    const double s = std::sqrt((1 - a) * sig * sig + (d * tau_) * (d * tau_) * (1 - e * e));
    t.push_back({pe_[size_t(k)], p0, e * d, s, !exacta});
  }
  return t;
}

double TEstimadorCensurado::FactorLocal(int j) const {
  return censurado::MinimizarNLL(Terminos(j), corr_.kappaF, tau_);
}

double TEstimadorCensurado::Potencia(int j, double G) const {
  // The power at level G is capped at PAut.
  return std::min(p0_[size_t(j)] + (G - 1) * d_[size_t(j)], PAut_);
}

double TEstimadorCensurado::Reduccion(int j, double G) const {
  const double mu = Potencia(j, G);
  // The spread is evaluated at the shifted mean mu, not at the curve power.
  return censurado::ReduccionEsperada(mu, sigma_.Evaluar(mu), pe_[size_t(j)], PAut_);
}

// ---------------------------------------------------------------------------------------------
// The estimator over a data series
// ---------------------------------------------------------------------------------------------

std::string TextoEscalaT(double T) {
  // An infinite T means no decay, so the text shows ∞ instead of a number.
  return std::isfinite(T) ? RealATextoFijo(T, 1) + " muestras" : "∞";
}

std::string LineaEstimadorCensurado(const TEstimadorCensurado& e) {
  const censurado::TCorrelacion& c = e.Correlacion();
  return "Estimador censurado: τ_G = " + RealATextoFijo(e.Tau(), 4) + ", a = " + RealATextoFijo(c.a, 3) +
         ", T = " + TextoEscalaT(c.T) + ", κ_f = " + RealATextoFijo(c.kappaF, 3) +
         ", tramos de la curva: " + std::to_string(e.nTramosCurva());
}

TMuestrasCensurado MuestrasCensurado(const TParque_ModeloTeorico& MT, const TSeriesRestriccion& serie) {
  const TSeriesDeDatos& series = serie.Series();
  const double PAut = MT.potencia_autorizada_mw;
  // The restriction periods of the whole series.
  double ini = series.dtPrimeraMuestra, fin = series.dtDeMuestra(series.nPuntos);
  const TDAofRecsFechas periodos = DetectarRestricciones(series, ini, fin, PAut);
  const int N = series.nPuntos;

  // The filters of the restriction computation (power not normalised, availability per unit).
  serie.InformarFiltros();
  const TFiltrosDeSerie& filtros = serie.Filtros();

  TMuestrasCensurado m;
  m.v.resize(size_t(N));
  m.rho.resize(size_t(N));
  m.pe.resize(size_t(N));
  m.cgm.resize(size_t(N));
  m.disp.resize(size_t(N));
  m.valida.assign(size_t(N), 0);
  m.enPeriodo.assign(size_t(N), 0);
  // The series are indexed from 1 and the vectors from 0, hence i = k - 1.
  for (int k = 1; k <= N; ++k) {
    const size_t i = size_t(k - 1);
    m.v[i] = series.series[C_VEL].e(k);
    m.rho[i] = DensidadAire(series.series[C_TEMP].e(k), series.series[C_PRE].e(k), series.series[C_HUM].e(k));
    m.pe[i] = series.series[C_PE].e(k);
    m.cgm[i] = series.series[C_CGM].e(k);
    m.disp[i] = filtros.fDisp.e(k);
    m.valida[i] = !filtros.Excluida(k);
  }
  for (const TRecFechasRestriccion& p : periodos) {
    // Period bounds are clipped to 1 .. N + 1. ke is exclusive, so the period's samples are ks ..
    // ke - 1.
    const int ks = std::max(IndiceDeMuestra(series, p.fechaInicio), 1);
    const int ke = std::min(IndiceDeMuestra(series, p.fechaFin), N + 1); // first sample after the period
    for (int k = ks; k < ke; ++k)
      m.enPeriodo[size_t(k - 1)] = 1;
  }
  return m;
}

std::shared_ptr<const TEstimadorCensurado> PrepararEstimadorCensurado(const TParque_ModeloTeorico& MT,
                                                                      const TSeriesDeDatos& series,
                                                                      const TOpcionEstimador& opcion) {
  // A null result tells the caller to use the described estimator.
  if (opcion.tipo != TTipoEstimador::Censurado) return nullptr;
  return PrepararEstimadorCensurado(MT, TSeriesRestriccion(MT, series), opcion);
}

std::shared_ptr<const TEstimadorCensurado> PrepararEstimadorCensurado(const TParque_ModeloTeorico& MT,
                                                                      const TSeriesRestriccion& serie,
                                                                      const TOpcionEstimador& opcion) {
  if (opcion.tipo != TTipoEstimador::Censurado) return nullptr;
  const TSeriesDeDatos& series = serie.Series();
  const double PAut = MT.potencia_autorizada_mw;
  const TMuestrasCensurado m = MuestrasCensurado(MT, serie);
  auto e = std::make_shared<const TEstimadorCensurado>(m, PAut);
  // When the history is short, the call throws if the censored estimator is required. Otherwise it
  // notes the fallback on the console and returns null.
  if (!e->HistoriaSuficiente()) {
    const std::string motivo = std::to_string(e->MuestrasHistoria()) +
                               " muestras sin restricción en los tramos de la curva hasta el 90 % de la "
                               "potencia autorizada; se necesitan al menos 10";
    if (opcion.exigido)
      throw Exception("Estimador censurado: el historial de " + series.archivo +
                      " es demasiado corto para la curva del parque (" + motivo + ")");
    TLineaConsola(true) << "Historial demasiado corto para el estimador censurado (" << motivo
                        << "): se usa el estimador descrito\n";
    return nullptr;
  }
  TLineaConsola(true) << LineaEstimadorCensurado(*e) << "\n";
  return e;
}
