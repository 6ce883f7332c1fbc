#pragma once
// Intervals of the energy not supplied by the censored estimator, per period and for a run's total.
//
// Two sources of doubt are drawn together, n = 200 draws per period:
// - the local level: each following sample's level G_j moves by c u sd_j (sd_j from the curvature of
//   its likelihood at G_j, c = 0.54), one node u per draw shared by every sample of the period, and the
//   period's energy is recomputed with the moved levels;
// - what the level does not explain: each sample's residual variance v_j, summed over the period with
//   the fast part of the residual correlation (V_R), added as c_R sqrt(V_R) eta (c_R = 2 c).
// The nodes u are the normal quantiles at (i - 0.5) / n; eta are the same nodes in a fixed pseudo-random
// order. The total of a run pairs each period's draws in an independent fixed order, which assumes the
// periods are independent (an assumption, not a finding).
//
// Invariants:
// - Standard library only; deterministic (fixed orders from fixed seeds, std::mt19937 and our own
//   shuffle, so every build gives the same draws).
// - Energies in MWh (power x 1/6 h per ten-minute sample); samples 0-based as in the estimator.
// - Quantiles by linear interpolation between order statistics: q at position (n - 1) q of the sorted
//   draws.
#include <cstdint>
#include <vector>

#include "calibration/uestimador_censurado.h"

namespace intervalos {

inline constexpr int kSorteos = 200;
inline constexpr double kC = 0.54;      // scale of the level's doubt
inline constexpr double kCR = 2 * kC;   // scale of the residual's doubt
inline constexpr int kLagsResiduo = 36; // the residual correlation is 0 beyond this lag

// The standard normal quantile Phi^-1(p), 0 < p < 1 (rational start refined by Newton's method on
// erfc; relative error below 1e-13).
double NormalInversa(double p);
// The n nodes Phi^-1((i - 0.5) / n), i = 1..n, increasing.
std::vector<double> Nodos(int n);
// A fixed permutation of 0..n-1 drawn from `semilla` (Fisher-Yates with std::mt19937).
std::vector<int> Permutacion(int n, std::uint32_t semilla);
// The q quantile (0 <= q <= 1) of x by linear interpolation; 0 for an empty x.
double Cuantil(std::vector<double> x, double q);
// V_R = sum_i sum_j a_i a_j rho+_|k_i - k_j| over the samples k (increasing) with weights a;
// rho+_0 = 1, rho+_l = max(0, rapida[l]) for 1 <= l <= 36 (0 beyond, or beyond rapida's end).
double VarianzaResiduo(const std::vector<int>& k, const std::vector<double>& a,
                       const std::vector<double>& rapida);

} // namespace intervalos

// The energy of a period (or a run's total) and its intervals, MWh.
struct TIntervaloENS {
  double E = 0;                // the estimate: sum of max(0, R_j(G_j)) / 6
  double p10 = 0, p90 = 0;     // the 80 % interval
  double p2_5 = 0, p97_5 = 0;  // the 95 % interval
  std::vector<double> sorteos; // the draws D (empty for a period without following samples)
};

// The intervals of one period whose following samples (0-based, increasing) have levels G (the
// estimator's FactorLocal). A period without following samples is 0 with [0, 0].
TIntervaloENS IntervaloDePeriodo(const TEstimadorCensurado& e, const std::vector<int>& muestras,
                                 const std::vector<double>& G);
// The total of a run's periods (in period order): draws T_i = sum_p D_p(pi_p(i)) with a fixed
// permutation pi_p per period; E is the sum of the periods' estimates.
TIntervaloENS IntervaloTotal(const std::vector<TIntervaloENS>& periodos);
// The quantiles of `sorteos` into p10 .. p97_5.
void CompletarCuantiles(TIntervaloENS& r);

struct TResultadoVentana;
struct TResultadoRestricciones;
// The intervals of a window's interval intervaloIni .. intervaloFin (stamps to the second, both ends
// included) over the samples the window counted: valid, inside the interval, following their setpoint,
// each with the level its row shows. `e` is the estimator the window ran with.
TIntervaloENS IntervaloDeVentana(const TEstimadorCensurado& e, const TResultadoVentana& v,
                                 double intervaloIni, double intervaloFin);
// Every period's intervals and the total's into r (nothing without the censored estimator).
void CalcularIntervalos(TResultadoRestricciones& r);
