// The on-farm back-test of the censored estimator.
#include "calibration/uvalidacion_ro.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "num/uconsola.h"
#include "num/xmatdefs.h"

namespace {

constexpr int kMargen = 18;             // samples around a synthetic period that must be eligible too
constexpr int kDistanciaReal = 36;      // an eligible sample is more than this from every real period
constexpr int kSeparacion = 288;        // samples between two synthetic periods of a round (two days)
constexpr int kPorRonda = 20;           // synthetic periods placed per round, at most
constexpr int kIntentosPorRonda = 4000; // random placements tried per round, at most
constexpr int kMinSobreConsigna = 6;    // samples above the setpoint a synthetic period needs
constexpr int kMinDesplazamientos = 20;
constexpr int kVecinos = 10;               // synthetic periods matched to each real period
constexpr double kMargenSeguimiento = 0.5; // MW: a following sample with room above its setpoint
constexpr double kEnergiaMinima = 0.001;   // MWh, floor of the estimate's logarithm

// What the estimator made of one period.
struct TEvaluacion {
  // siguen holds the indices of the period's following samples and mu their estimated power, in
  // the same order; nSiguen is their count.
  TIntervaloENS intervalo;
  int nSiguen = 0;
  double muSobreConsigna = 0; // mean mu / setpoint over the following samples
  std::vector<int> siguen;
  std::vector<double> mu;
};

// For each sample of t that the estimator marks as following, it takes the local factor, then the
// power at that factor. The energy interval comes from those samples and factors, and its draws
// are cleared so only the summary values stay.
TEvaluacion Evaluar(const TEstimadorCensurado& e, const TMuestrasCensurado& m, TTramoMuestras t) {
  TEvaluacion r;
  std::vector<double> G;
  for (int j = t.ini; j < t.fin; ++j)
    if (e.Sigue(j)) {
      r.siguen.push_back(j);
      G.push_back(e.FactorLocal(j));
      r.mu.push_back(e.Potencia(j, G.back()));
    }
  r.nSiguen = int(r.siguen.size());
  r.intervalo = IntervaloDePeriodo(e, r.siguen, G);
  r.intervalo.sorteos.clear();
  double s = 0;
  int n = 0;
  for (size_t i = 0; i < r.siguen.size(); ++i) {
    const double cgm = m.cgm[size_t(r.siguen[i])];
    // Only samples with a positive setpoint enter the mean ratio; with none the ratio is 0.
    if (cgm > 0) {
      s += r.mu[i] / cgm;
      ++n;
    }
  }
  r.muSobreConsigna = n ? s / n : 0;
  return r;
}

// An empty period gives fraction 0 and ln 1 = 0. The floor keeps the logarithm finite, so an
// estimate of 0 gives ln 0.001 ≈ −6.91.
void Rasgos(const TEvaluacion& ev, TTramoMuestras t, double rasgos[4]) {
  rasgos[0] = t.L() > 0 ? double(ev.nSiguen) / t.L() : 0;
  rasgos[1] = std::log(double(std::max(t.L(), 1)));
  rasgos[2] = ev.muSobreConsigna;
  rasgos[3] = std::log(std::max(ev.intervalo.E, kEnergiaMinima));
}

// Takes x by value so sorting leaves the caller's vector alone. For example, {3, 1, 4, 2} sorts to
// 1, 2, 3, 4 and gives 2.5; an empty vector gives 0.
double Mediana(std::vector<double> x) {
  if (x.empty()) return 0;
  std::sort(x.begin(), x.end());
  const size_t n = x.size();
  return n % 2 ? x[n / 2] : 0.5 * (x[n / 2 - 1] + x[n / 2]);
}

struct TPlantilla {
  int L;
  double consigna;
};

} // namespace

// Each maximal run of marked samples becomes one period: marks 0, 1, 1, 0, 1 give [1, 3) and [4,
// 5).
std::vector<TTramoMuestras> TramosEnPeriodo(const TMuestrasCensurado& m) {
  std::vector<TTramoMuestras> t;
  const int N = int(m.enPeriodo.size());
  for (int k = 0; k < N;) {
    if (!m.enPeriodo[size_t(k)]) {
      ++k;
      continue;
    }
    int f = k;
    while (f < N && m.enPeriodo[size_t(f)])
      ++f;
    t.push_back({k, f});
    k = f;
  }
  return t;
}

TResultadoValidacionRO ValidarEnElParque(const TMuestrasCensurado& m, double PAut,
                                         const std::vector<TTramoMuestras>& reales,
                                         const std::vector<TTramoMuestras>& evaluar,
                                         const TOpcionesValidacionRO& o,
                                         const TEstimadorDescritoRO& descrito) {
  const int N = int(m.pe.size());
  TResultadoValidacionRO r;
  r.nReales = int(evaluar.size());
  if (o.rondas < 1) throw Exception("Validación: el número de rondas debe ser al menos 1");

  // 1. The estimator on the real periods; 2. their templates; 3. the tracking offsets.
  const TEstimadorCensurado real(m, PAut);
  std::vector<TEvaluacion> evReales;
  std::vector<TPlantilla> plantillas;
  for (const TTramoMuestras& t : evaluar) {
    evReales.push_back(Evaluar(real, m, t));
    std::vector<double> consignas;
    for (int k = t.ini; k < t.fin; ++k)
      if (m.valida[size_t(k)] && m.cgm[size_t(k)] >= 0) consignas.push_back(m.cgm[size_t(k)]);
    if (t.L() > 0 && !consignas.empty()) plantillas.push_back({t.L(), Mediana(consignas)});
    const TEvaluacion& ev = evReales.back();
    for (size_t i = 0; i < ev.siguen.size(); ++i) {
      const size_t j = size_t(ev.siguen[i]);
      // An offset is recorded only where the estimate is at least kMargenSeguimiento above the
      // setpoint, so pe − cgm is taken on samples whose estimate the setpoint caps.
      if (ev.mu[i] >= m.cgm[j] + kMargenSeguimiento) r.desplazamientos.push_back(m.pe[j] - m.cgm[j]);
    }
  }
  if (int(r.desplazamientos.size()) < kMinDesplazamientos) r.desplazamientos = {-0.10, -0.05, 0, 0.02};
  if (plantillas.empty())
    throw Exception("Validación: no hay períodos de restricción reales en el rango que sirvan de modelo");

  // 4. The eligible samples, as a prefix count.
  std::vector<char> elegible(size_t(N), 0);
  for (int k = 0; k < N; ++k) {
    const size_t i = size_t(k);
    // Eligible means valid, availability within 0.001 of 1, and a setpoint of at least 0.99 PAut.
    elegible[i] = m.valida[i] && std::fabs(m.disp[i] - 1) <= 0.001 && m.cgm[i] >= 0.99 * PAut;
  }
  // Every real period, widened by 36 samples on each side and clipped to [0, N), clears
  // eligibility, whether or not it is in evaluar.
  for (const TTramoMuestras& t : reales)
    for (int k = std::max(0, t.ini - kDistanciaReal); k < std::min(N, t.fin + kDistanciaReal); ++k)
      elegible[size_t(k)] = 0;
  // cuenta[b] − cuenta[a] is the number of eligible samples in [a, b), so a whole window is
  // eligible exactly when it equals b − a. Each placement test is one subtraction instead of a
  // scan.
  std::vector<int> cuenta(size_t(N) + 1, 0);
  for (int k = 0; k < N; ++k)
    cuenta[size_t(k) + 1] = cuenta[size_t(k)] + elegible[size_t(k)];
  auto todasElegibles = [&](int a, int b) {
    return a >= 0 && b <= N && cuenta[size_t(b)] - cuenta[size_t(a)] == b - a;
  };

  // 5. and 6. The rounds.
  for (int ronda = 0; ronda < o.rondas; ++ronda) {
    // A fresh generator per round, seeded with seed + round: the same seed gives the same rounds,
    // and a round's draws do not depend on how many draws earlier rounds used.
    std::mt19937 gen(o.semilla + std::uint32_t(ronda));
    TMuestrasCensurado s = m;
    std::vector<TPeriodoSintetico> puestos;
    for (int intento = 0; intento < kIntentosPorRonda && int(puestos.size()) < kPorRonda; ++intento) {
      const TPlantilla& p = plantillas[gen() % plantillas.size()];
      // Starts run over [kMargen, N − L − kMargen), so the window [k − 18, k + L + 18) stays
      // inside the series. A series too short for the drawn template skips the attempt.
      const int huecos = N - p.L - 2 * kMargen;
      if (huecos <= 0) continue;
      const int k = kMargen + int(gen() % std::uint32_t(huecos));
      if (!todasElegibles(k - kMargen, k + p.L + kMargen)) continue;
      bool lejos = true;
      for (const TPeriodoSintetico& q : puestos)
        lejos = lejos && (k + p.L + kSeparacion <= q.tramo.ini || q.tramo.fin + kSeparacion <= k);
      if (!lejos) continue;
      int sobre = 0;
      for (int j = k; j < k + p.L; ++j)
        sobre += m.pe[size_t(j)] > p.consigna;
      if (sobre < kMinSobreConsigna) continue;
      TPeriodoSintetico ps;
      ps.ronda = ronda;
      ps.tramo = {k, k + p.L};
      ps.consigna = p.consigna;
      for (int j = k; j < k + p.L; ++j) {
        const size_t i = size_t(j);
        const double delta = r.desplazamientos[gen() % r.desplazamientos.size()];
        const double antes = s.pe[i];
        s.cgm[i] = p.consigna;
        // The power is never raised: a sample already at or below setpoint + delta keeps its
        // value.
        s.pe[i] = std::min(antes, p.consigna + delta);
        s.enPeriodo[i] = 1;
        // The removed power summed over samples and divided by 6 gives MWh at six samples an hour;
        // for example, 12 MW removed in total over the period gives 2 MWh.
        ps.verdad += (antes - s.pe[i]) / 6;
      }
      puestos.push_back(ps);
    }
    if (!puestos.empty()) {
      // The estimator is rebuilt on the modified copy, where the synthetic periods are marked as
      // restriction periods.
      const TEstimadorCensurado e(s, PAut);
      for (TPeriodoSintetico& ps : puestos) {
        const TEvaluacion ev = Evaluar(e, s, ps.tramo);
        ps.censurado = ev.intervalo;
        Rasgos(ev, ps.tramo, ps.rasgos);
      }
      if (descrito) {
        const std::vector<double> d = descrito(s, puestos);
        // A shorter answer from the described estimator leaves the remaining periods at NaN.
        for (size_t i = 0; i < puestos.size() && i < d.size(); ++i)
          puestos[i].descrito = d[i];
      }
      r.sinteticos.insert(r.sinteticos.end(), puestos.begin(), puestos.end());
    }
    InformarProgreso("Validación en el parque: rondas", ronda + 1, o.rondas);
  }
  if (r.sinteticos.empty())
    throw Exception("Validación: no se pudo colocar ningún período sintético (faltan tramos sin restricción "
                    "con disponibilidad plena lejos de los períodos reales)");

  // 7. The matching.
  const size_t nS = r.sinteticos.size();
  double escala[4];
  // Each feature's scale is its sample standard deviation over all synthetic periods. With one
  // period or no spread it is 1, so the division below never meets zero.
  for (int f = 0; f < 4; ++f) {
    double sm = 0, sq = 0;
    for (const TPeriodoSintetico& ps : r.sinteticos)
      sm += ps.rasgos[f];
    sm /= double(nS);
    for (const TPeriodoSintetico& ps : r.sinteticos)
      sq += (ps.rasgos[f] - sm) * (ps.rasgos[f] - sm);
    escala[f] = nS > 1 && sq > 0 ? std::sqrt(sq / double(nS - 1)) : 1;
  }
  r.pesos.assign(nS, 0);
  for (size_t i = 0; i < evaluar.size(); ++i) {
    double rasgos[4];
    Rasgos(evReales[i], evaluar[i], rasgos);
    std::vector<std::pair<double, size_t>> d(nS);
    for (size_t k = 0; k < nS; ++k) {
      double q = 0;
      for (int f = 0; f < 4; ++f) {
        const double x = (r.sinteticos[k].rasgos[f] - rasgos[f]) / escala[f];
        q += x * x;
      }
      d[k] = {q, k};
    }
    // partial_sort puts the n smallest distances first, with ties going to the lower index. Each
    // real period adds one to the weight of each of its up to 10 nearest, so 3 real periods with
    // at least 10 synthetic ones give weights that sum to 30.
    const size_t n = std::min(size_t(kVecinos), nS);
    std::partial_sort(d.begin(), d.begin() + std::ptrdiff_t(n), d.end());
    for (size_t k = 0; k < n; ++k)
      ++r.pesos[d[k].second];
  }

  // 8. The matched error and coverage.
  double sAbs = 0, sAbsD = 0, sVerdad = 0, sPeso = 0, en80 = 0, en95 = 0;
  bool conDescrito = bool(descrito);
  for (size_t k = 0; k < nS; ++k) {
    const double w = r.pesos[k];
    if (w == 0) continue;
    const TPeriodoSintetico& ps = r.sinteticos[k];
    const TIntervaloENS& c = ps.censurado;
    sAbs += w * std::fabs(c.E - ps.verdad);
    sAbsD += w * std::fabs(ps.descrito - ps.verdad);
    // One weighted synthetic period without a finite described value leaves errorDescrito at NaN.
    conDescrito = conDescrito && std::isfinite(ps.descrito);
    sVerdad += w * ps.verdad;
    sPeso += w;
    en80 += w * (c.p10 <= ps.verdad && ps.verdad <= c.p90);
    en95 += w * (c.p2_5 <= ps.verdad && ps.verdad <= c.p97_5);
  }
  // Each synthetic period counts by its weight. For example, weights 2 and 1, truths 4 and 1 MWh
  // and estimates 5 and 1 give (2·1 + 0) / (2·4 + 1) = 2/9.
  r.error = sVerdad > 0 ? sAbs / sVerdad : 0;
  if (conDescrito) r.errorDescrito = sVerdad > 0 ? sAbsD / sVerdad : 0;
  r.cobertura80 = sPeso > 0 ? en80 / sPeso : 0;
  r.cobertura95 = sPeso > 0 ? en95 / sPeso : 0;
  return r;
}
