#pragma once
// The censored local-level estimator of the energy not supplied during operating restrictions.
//
// The farm's own measured curve P0 (power against air-density-normalised speed, learnt from the
// unrestricted full-availability samples outside restriction periods) is moved by a local level G that
// acts on wind speed: the curve's power at a sample is P0 + (G - 1) D, D the power's sensitivity to a
// relative change of speed. G is fitted around each restricted sample by a censored (Tobit) likelihood:
// below its setpoint a sample's power is the available power (an exact sample); at its setpoint the
// available power is only known to be at least the power delivered (a censored sample). The residual
// correlation is split into a slow part (a shared level that fades with distance, e^(-|k - j| / T), of
// weight a) and a fast part, which alone inflates the likelihood (kappa_f). The energy not supplied is
// the expectation of (available - delivered) given "available >= delivered", not max(0, estimate - PE).
//
// Invariants:
// - Standard library only; the caller supplies the samples (air density included) and the flags.
// - Samples are 0-based here: index i is sample i + 1 of the series.
// - Fixed parameters: curve bins of 0.5 m/s with at least 10 samples, spread bins of 0.5 MW with at
//   least 20 samples (floor 0.05 MW), history blocks of 36 samples every 18, speed step +-2 %, slow
//   part fitted on lags 6..36 with a <= 0.9, kappa_f over lags 1..18, neighbourhoods of +-18 samples
//   (+-3 h), P0 >= 0.5 MW for the likelihood, G in [0.7, 1.3], minimisation to 1e-6.
// - Standard deviations are sample standard deviations (divisor n - 1).
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Which estimator computes the energy not supplied. `exigido`: the user asked for the censored one
// explicitly, so a history too short for the farm curve stops the run instead of falling back to the
// described estimator.
enum class TTipoEstimador { Descrito, Censurado };
struct TOpcionEstimador {
  TTipoEstimador tipo = TTipoEstimador::Descrito;
  bool exigido = false;
};
// "descrito" or "censurado" (the option's texts); raises a Spanish message on any other text.
TTipoEstimador TipoEstimadorDeTexto(const std::string& texto);

namespace censurado {

// Farm curve: points (mean normalised speed, mean power) of the populated bins, speeds increasing.
struct TCurva {
  std::vector<double> v, p;
  std::vector<int> n; // samples per point
  // Linear between points, 0 below the first, the last point's power above the last; 0 when empty.
  double Evaluar(double vn) const;
};
// Bins of 0.5 m/s of vn over the samples with usar[i] (bin j holds floor(vn / 0.5) = j); a bin with
// at least 10 samples gives a point.
TCurva AjustarCurva(const std::vector<double>& vn, const std::vector<double>& pe,
                    const std::vector<char>& usar);

// Residual spread against the curve's power.
struct TDispersion {
  std::vector<double> centro, sigma; // bin centres (MW) increasing, standard deviations (MW)
  double general = 0;                // spread of every residual: used when no bin is populated
  // Linear between bin centres, constant outside, never below 0.05 MW.
  double Evaluar(double x) const;
};
// r = pe - p0 over the samples with usar[i], in bins of 0.5 MW of p0 (floor(p0 / 0.5)) with at least
// 20 samples.
TDispersion AjustarDispersion(const std::vector<double>& p0, const std::vector<double>& pe,
                              const std::vector<char>& usar);

// Sensitivity of the curve's power to a relative change of speed, MW per unit:
// [P(1.02 vn) - P(0.98 vn)] / ln(1.02 / 0.98) (0 where the curve is flat).
double Sensibilidad(const TCurva& curva, double vn);

// Spread of the speed level: standard deviation of g = sum(pe - p0) / sum(d) over blocks of 36
// consecutive samples starting at 0, 18, 36, ..., each used only when all of its samples have usar
// and its mean p0 and its mean d are at least 2 MW (at the flat top of the curve a block's level is
// a residual over a near-zero sensitivity and would swamp the spread). nBloques gets the number of blocks
// used; with fewer than two the result is kTauSinBloques. Never below kTauMinimo.
inline constexpr double kTauSinBloques = 0.05;
inline constexpr double kTauMinimo = 0.001;
double CalcularTau(const std::vector<double>& pe, const std::vector<double>& p0, const std::vector<double>& d,
                   const std::vector<char>& usar, int* nBloques = nullptr);

// Lag correlations of z = (pe - p0) / sigma(p0) on the samples with usar[i] and p0 >= 0.5 MW:
// result[l] = corr(z_k, z_k+l) over the pairs where both are defined, l = 0..nLags (result[0] = 1; a
// lag with fewer than three pairs or no spread is 0).
std::vector<double> Correlaciones(const std::vector<double>& pe, const std::vector<double>& p0,
                                  const std::vector<char>& usar, const TDispersion& sigma, int nLags);

// The residual correlation split into a slow part a e^(-l / T) and a fast part.
struct TCorrelacion {
  double a = 0;                                       // weight of the slow part, in [0, 0.9]
  double T = std::numeric_limits<double>::infinity(); // its scale, samples (infinite without it)
  double kappaF = 1;                                  // inflation of the fast part
  std::vector<double> rapida;                         // fast part by lag, rapida[0] = 1
  // e^(-l / T): 1 for an infinite T.
  double Decaimiento(int l) const;
};
// From the lag correlations rho[0..36]: least-squares line ln rho_l = b0 + b1 l over l = 6..36 with
// rho_l > 0; with at least two such lags and b1 < 0, a = min(0.9, e^b0) and T = -1/b1. Fast part
// (rho_l - a e^(-l/T)) / (1 - a); kappaF = 1 + 2 sum over l = 1..18 of max(0, fast_l).
TCorrelacion SepararCorrelacion(const std::vector<double>& rho);

// One term of the local likelihood: the curve's power at level G is p0 + x (G - 1).
struct TTermino {
  double pe, p0, x, s;
  bool censurado; // at the setpoint: the available power is at least pe
};
// NLL(G) = (1/kappa) [sum_exact 1/2 ((pe - m(G))/s)^2 - sum_censored ln Q((pe - m(G))/s)]
//          + 1/2 ((G - 1)/tau)^2,   m(G) = p0 + x (G - 1)
double NLL(const std::vector<TTermino>& t, double G, double kappa, double tau);
inline constexpr double kGMin = 0.7, kGMax = 1.3;
// The minimum of NLL on [0.7, 1.3] by golden-section search to 1e-6 (NLL is convex); 1 without terms.
double MinimizarNLL(const std::vector<TTermino>& t, double kappa, double tau);
// The second derivative of NLL at G: (1/kappa) [sum_exact (x/s)^2 + sum_censored
// lambda(z)(lambda(z) - z)(x/s)^2] + 1/tau^2, z = (pe - m(G))/s.
double Curvatura(const std::vector<TTermino>& t, double G, double kappa, double tau);

// ln Q(x), Q = 1 - Phi the standard normal survival function, accurate far into both tails.
double LogQ(double x);
// phi(z) / Q(z) as exp(ln phi - ln Q); z + 1/z for z > 8.
double Lambda(double z);
// Expected (available - delivered) given available >= pe, available ~ N(mu, s^2), capped at PAut - pe:
// min(mu - pe + s lambda((pe - mu)/s), PAut - pe).
double ReduccionEsperada(double mu, double s, double pe, double PAut);

} // namespace censurado

// The samples of a whole series as the estimator reads them (0-based, all of equal length).
struct TMuestrasCensurado {
  std::vector<double> v, rho, pe, cgm;
  std::vector<double> disp;    // availability factor per unit (1 = every turbine available)
  std::vector<char> valida;    // neither gap nor repeated-value (incoherent) sample
  std::vector<char> enPeriodo; // inside a detected restriction period
};

// The estimator prepared over a whole series (curve, spread, level spread and correlation, once per
// run), then asked per sample.
class TEstimadorCensurado {
public:
  TEstimadorCensurado(const TMuestrasCensurado& m, double PAut);

  // Enough history for the curve: at least 10 unrestricted samples in the curve's bins whose power is
  // at most 90 % of the authorised power.
  bool HistoriaSuficiente() const { return nHistoria_ >= 10; }
  int MuestrasHistoria() const { return nHistoria_; }
  int nTramosCurva() const { return static_cast<int>(curva_.v.size()); }
  double Tau() const { return tau_; } // spread of the speed level
  const censurado::TCorrelacion& Correlacion() const { return corr_; }
  int nPuntos() const { return static_cast<int>(p0_.size()); }
  double PAut() const { return PAut_; }
  const censurado::TCurva& Curva() const { return curva_; }
  const censurado::TDispersion& Dispersion() const { return sigma_; }

  // Sample classes (0-based index).
  bool Entrenamiento(int i) const { return clase_[size_t(i)] & kEntrenamiento; }
  bool Sigue(int i) const { return clase_[size_t(i)] & kSigue; }
  bool Debajo(int i) const { return clase_[size_t(i)] & kDebajo; }
  double P0(int i) const { return p0_[size_t(i)]; }
  double D(int i) const { return d_[size_t(i)]; } // speed sensitivity times availability, MW
  double PE(int i) const { return pe_[size_t(i)]; }

  // The likelihood terms of the neighbourhood of sample j.
  std::vector<censurado::TTermino> Terminos(int j) const;
  // The local speed level of sample j.
  double FactorLocal(int j) const;
  // The expected available power at sample j with level G: min(P0 + (G - 1) D, PAut), MW.
  double Potencia(int j, double G) const;
  // The expected power not supplied at sample j with level G, MW (may be negative only when the
  // delivered power exceeds the authorised power).
  double Reduccion(int j, double G) const;

private:
  enum : unsigned char { kEntrenamiento = 1, kSigue = 2, kDebajo = 4 };
  double PAut_;
  std::vector<double> p0_, d_, pe_;
  std::vector<unsigned char> clase_;
  censurado::TCurva curva_;
  censurado::TDispersion sigma_;
  double tau_ = censurado::kTauSinBloques;
  censurado::TCorrelacion corr_;
  int nHistoria_ = 0;
};

// The estimator's console line: "Estimador censurado: τ_G = ..., a = ..., T = ... muestras (∞ without
// a slow part), κ_f = ..., tramos de la curva: n".
std::string LineaEstimadorCensurado(const TEstimadorCensurado& e);
// T in samples with one decimal and " muestras", or "∞".
std::string TextoEscalaT(double T);

class TParque_ModeloTeorico;
class TSeriesDeDatos;
class TSeriesRestriccion;

// The samples of a prepared series as the estimator reads them: the filters of the run's series (power
// not normalised, availability scaled per unit; the filter chain's lines are printed) and the
// restriction periods detected over the whole series.
TMuestrasCensurado MuestrasCensurado(const TParque_ModeloTeorico& MT, const TSeriesRestriccion& serie);

// The estimator chosen by `opcion` for a whole series: none for the described estimator. For the
// censored one the series' samples pass the filters of the run's series (power not normalised,
// availability scaled per unit; the filter chain's lines are printed) and its restriction periods are
// detected over the whole series. When
// the history is too short for the farm curve: with `opcion.exigido` raises a Spanish message naming the
// series; otherwise prints that the described estimator runs and returns none. Prints the estimator's
// line (tau_G, a, T, kappa_f, curve bins) when it runs.
std::shared_ptr<const TEstimadorCensurado> PrepararEstimadorCensurado(const TParque_ModeloTeorico& MT,
                                                                      const TSeriesRestriccion& serie,
                                                                      const TOpcionEstimador& opcion);
// The same on a series in memory, filtered here.
std::shared_ptr<const TEstimadorCensurado> PrepararEstimadorCensurado(const TParque_ModeloTeorico& MT,
                                                                      const TSeriesDeDatos& series,
                                                                      const TOpcionEstimador& opcion);
