#pragma once
// The on-farm back-test of the censored estimator: curtailment imposed on the farm's own unrestricted
// samples, where the truth is known, and the estimator run again on each such series.
//
// Steps: (1) the estimator on the real periods; (2) templates (length, median setpoint) of the real
// periods; (3) tracking offsets pe - cgm of the real following samples whose estimated power is at
// least 0.5 MW above the setpoint ({-0.10, -0.05, 0, +0.02} MW with fewer than 20); (4) eligible
// samples: valid, full availability, setpoint at least 0.99 PAut, more than 36 samples from every real
// period; (5) rounds, each placing up to 20 synthetic periods (a random template at a random start k;
// every sample of [k - 18, k + L + 18) eligible; no other synthetic period of the round within 288
// samples; the power above the setpoint on at least 6 samples), setting cgm := setpoint and
// pe := min(pe, setpoint + delta) with delta drawn from the offsets; truth = sum(pe before - after)/6;
// (6) the whole estimator again on each round's series (the synthetic periods are restriction periods
// there, so they leave every fit), with its intervals; (7) each real period matched to its 10 nearest
// synthetic periods on (following fraction, ln L, mean mu / setpoint, ln max(estimate, 0.001)), each
// standardised by its spread over the synthetic periods; (8) the matched error
// sum w |estimate - truth| / sum w truth (w: how many real periods chose the synthetic period), the
// matched coverage of the intervals, and the same error for the described estimator when asked.
//
// Invariants:
// - Standard library only; deterministic for a seed (std::mt19937 per round, seed + round).
// - Samples 0-based; energies in MWh; powers in MW.
// - Progress through the console sink's progress events, one step per round.
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "calibration/uestimador_censurado.h"
#include "calibration/uintervalos_ens.h"

// A period of samples [ini, fin) of a series, 0-based.
struct TTramoMuestras {
  int ini = 0, fin = 0;
  int L() const { return fin - ini; }
};

// One synthetic period of the back-test and what each estimator made of it.
struct TPeriodoSintetico {
  int ronda = 0;
  TTramoMuestras tramo;
  double consigna = 0;     // MW
  double verdad = 0;       // the energy removed, MWh
  TIntervaloENS censurado; // the censored estimate and its intervals (draws dropped)
  double descrito = std::numeric_limits<double>::quiet_NaN(); // the described estimator's, when asked
  double rasgos[4] = {0, 0, 0, 0}; // following fraction, ln L, mean mu / setpoint, ln max(E, 0.001)
};

// The described estimator over the synthetic periods of one round: the round's samples (pe and cgm
// changed, enPeriodo marking real and synthetic periods) and its periods; one energy (MWh) per period.
using TEstimadorDescritoRO = std::function<std::vector<double>(const TMuestrasCensurado& ronda,
                                                               const std::vector<TPeriodoSintetico>&)>;

struct TOpcionesValidacionRO {
  int rondas = 20;
  std::uint32_t semilla = 1;
};

struct TResultadoValidacionRO {
  int nReales = 0; // real periods matched
  std::vector<TPeriodoSintetico> sinteticos;
  std::vector<int> pesos;                  // per synthetic period: real periods that chose it
  double error = 0;                        // matched per-period error of the censored estimator, per unit
  double cobertura80 = 0, cobertura95 = 0; // matched coverage, per unit
  double errorDescrito = std::numeric_limits<double>::quiet_NaN(); // the same for the described one
  std::vector<double> desplazamientos;                             // the tracking offsets used, MW
};

// The back-test on samples m (enPeriodo marking the real periods) of a farm with authorised power PAut.
// `reales`: every real period (they keep the synthetic ones away); `evaluar`: the real periods to match
// (a subset of `reales`, in the same order or not). Without `descrito` its error stays NaN. Raises a
// Spanish message when no synthetic period could be placed.
TResultadoValidacionRO ValidarEnElParque(const TMuestrasCensurado& m, double PAut,
                                         const std::vector<TTramoMuestras>& reales,
                                         const std::vector<TTramoMuestras>& evaluar,
                                         const TOpcionesValidacionRO& opciones,
                                         const TEstimadorDescritoRO& descrito = nullptr);

// The restriction periods of m: the runs of enPeriodo.
std::vector<TTramoMuestras> TramosEnPeriodo(const TMuestrasCensurado& m);
