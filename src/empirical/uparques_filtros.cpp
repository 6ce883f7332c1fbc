// Filter chain of the measured samples: gaps, availability, repeated values and curtailment.
#include <cmath>

#include "empirical/uparques_modeloempirico.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"

// Marks suspect samples (indices 1..N) in five flag arrays and counts them. Gaps come first: every
// later filter either skips samples flagged as gaps or masks them out. The availability series is
// rescaled in place to per unit before its filter. With `normalizar`, the power of each sample
// that passes is divided by its availability, so the repeated-power and setpoint checks see that
// rescaled power. ContarFiltrosDeMuestras only counts and InformarFiltros only prints;
// FiltrarMuestras runs one after the other.
std::string NormalizarDisponibilidad(TVectR& fDisp, const TParque_ModeloTeorico& ModeloTeorico) {
  if (fDisp.n() < 1) return "";
  const double m = fDisp.max();
  const double nm = ModeloTeorico.n_molinos;
  // The maximum lies nearer the number of turbines than 1: the series is not per unit.
  if (std::fabs(m - 1) > std::fabs(m - nm)) {
    double divisor;
    std::string nota;
    // Example with 20 turbines: a maximum of 100 is nearer 20 than 1 and above 40, so it is taken
    // as a percentage and divided by 100. A maximum of 18 is divided by 20, and a maximum of 1.0
    // leaves the series unchanged.
    if (m > 2 * nm) {
      divisor = 100;
      nota = " Asumo que es porcentaje y divido por este valor.";
    } else {
      divisor = nm;
      nota = " Asumo que es cantidad de máquinas y divido por este valor.";
    }
    for (int k = 1; k <= fDisp.n(); ++k)
      fDisp.pon_e(k, fDisp.e(k) / divisor);
    return "WARNING!!!: max_fd: " + RealATextoGeneral(divisor) + nota + "\n";
  }
  return "";
}

// Once a value has been repeated w times after its first occurrence, the samples from the run
// start up to the one before the current are flagged. Each further repeat flags the sample before
// it, so the last sample of a run stays unflagged. A masked sample breaks a run. Returns the sum
// of the repeat counts of broken runs that reached w.
int FiltroRepetidos(TDAOfBoolean& flags, const TVectR& x, int w, const TDAOfBoolean& mascara) {
  const int n = x.n();
  const int N = static_cast<int>(mascara.size()) - 1; // highest index of the mask
  int i = 1;
  while (i < N && mascara[i])
    ++i;
  // With no unmasked sample below the highest mask index, there is nothing to examine.
  if (i >= N) return 0;
  int inicio = i;
  double ref = x.e(i);
  int racha = 0;
  int total = 0;
  // The last sample is not examined.
  for (int j = i + 1; j <= n - 1; ++j) {
    if (mascara[j] || x.e(j) != ref) {
      if (racha >= w) total += racha;
      ref = x.e(j);
      inicio = j;
      racha = 0;
    } else {
      ++racha;
      if (racha >= w) {
        for (int q = inicio; q <= j - 1; ++q)
          flags[q] = true;
        inicio = j;
      }
    }
  }
  return total;
}

TConteoFiltros ContarFiltrosDeMuestras(const TParque_ModeloTeorico& ModeloTeorico, const TVectR& Vel,
                                       const TVectR& Ang, TVectR& PE, const TVectR& CGM, TVectR& fDisp,
                                       bool normalizar, TDAOfBoolean& Filt_Huecos,
                                       TDAOfBoolean& Filt_Coherencia, TDAOfBoolean& Filt_CGM,
                                       TDAOfBoolean& Filtro_Distancia, TDAOfBoolean& Filt_Disponibilidad) {
  const int N = Vel.n();
  // Index 0 is unused; every flag starts false, including the distance flag, which this function
  // never sets.
  for (TDAOfBoolean* f : {&Filt_Huecos, &Filt_Coherencia, &Filt_CGM, &Filtro_Distancia, &Filt_Disponibilidad})
    f->assign(N + 1, false);
  const double PAut = ModeloTeorico.potencia_autorizada_mw;
  TConteoFiltros conteo;

  // Gaps: missing or absurd values.
  for (int k = 1; k <= N; ++k) {
    const double v = Vel.e(k), p = PE.e(k);
    // Written as ranges so that a NaN value is a gap too; a direction beyond a million degrees is
    // no measurement either.
    const double a = Ang.e(k), cgm = CGM.e(k);
    if (!(v >= -10 && v <= 80) || !(a >= -1000 && a <= MAX_DIRECCION_MEDIDA) ||
        !(p >= -1000 && p <= 1.2 * PAut) || !(cgm >= -1000)) {
      Filt_Huecos[k] = true;
      ++conteo.huecos;
    }
  }

  conteo.avisoDisponibilidad = NormalizarDisponibilidad(fDisp, ModeloTeorico);

  // Availability: partly available farm or power beyond what the available turbines can give.
  for (int k = 1; k <= N; ++k) {
    if (Filt_Huecos[k]) continue;
    const double fd = fDisp.e(k);
    // Example with 50 MW authorised: availability 0.9 and 46 MW give 51.1 MW at full availability,
    // above 1.02 × 50 = 51, so the sample is flagged.
    if (fd < 0.8 || fd > 1.001 || PE.e(k) / fd > 1.02 * PAut) {
      Filt_Disponibilidad[k] = true;
      ++conteo.disponibilidad;
    } else if (normalizar) {
      PE.pon_e(k, PE.e(k) / fd);
    }
  }

  // Speed and direction flags accumulate in the same array; with w = 8 a run needs nine equal
  // consecutive values.
  conteo.repetidosVel = FiltroRepetidos(Filt_Coherencia, Vel, 8, Filt_Huecos);
  conteo.repetidosDir = FiltroRepetidos(Filt_Coherencia, Ang, 8, Filt_Huecos);
  // At its setpoint the farm holds a constant power: such stretches are not stuck measurements.
  TDAOfBoolean mascaraPot(N + 1, false);
  for (int k = 1; k <= N; ++k)
    mascaraPot[k] = Filt_Huecos[k] || std::fabs(PE.e(k) - CGM.e(k)) <= 0.03 * PAut;
  conteo.repetidosPot = FiltroRepetidos(Filt_Coherencia, PE, 8, mascaraPot);

  for (int k = 1; k <= N; ++k) {
    if (Filt_Huecos[k]) continue;
    // Samples whose setpoint is below 99% of the authorised power are flagged, gaps excepted.
    if (CGM.e(k) < 0.99 * PAut) {
      Filt_CGM[k] = true;
      ++conteo.cgm;
    }
  }
  return conteo;
}

void InformarFiltros(const TConteoFiltros& c) {
  TLineaConsola() << "Filtrado de huecos: " << c.huecos << "\n";
  if (!c.avisoDisponibilidad.empty()) Consola().Escribir(c.avisoDisponibilidad);
  TLineaConsola() << "Filtrado por Disp < 0.8 o PDato/fdisp > PAutorizada: " << c.disponibilidad << "\n";
  TLineaConsola() << "Filtro repetidos vel: " << c.repetidosVel << "\n";
  TLineaConsola() << "Filtro repetidos dir: " << c.repetidosDir << "\n";
  TLineaConsola() << "Filtro repetidos Pot: " << c.repetidosPot << "\n";
  TLineaConsola() << "Filtro CGM < PAut*0.99: " << c.cgm << "\n";
}

void FiltrarMuestras(const TParque_ModeloTeorico& ModeloTeorico, const TVectR& Vel, const TVectR& Ang,
                     TVectR& PE, const TVectR& CGM, TVectR& fDisp, bool normalizar, TDAOfBoolean& Filt_Huecos,
                     TDAOfBoolean& Filt_Coherencia, TDAOfBoolean& Filt_CGM, TDAOfBoolean& Filtro_Distancia,
                     TDAOfBoolean& Filt_Disponibilidad) {
  InformarFiltros(ContarFiltrosDeMuestras(ModeloTeorico, Vel, Ang, PE, CGM, fDisp, normalizar, Filt_Huecos,
                                          Filt_Coherencia, Filt_CGM, Filtro_Distancia, Filt_Disponibilidad));
}
