// Physically impossible sample values of the farm channels.
#include "series/uvaloresimposibles.h"

#include <algorithm>
#include <cmath>

#include "num/uauxiliares.h"
#include "num/uconsola.h"

namespace {

// A channel's closed range, both ends accepted, and the unit text appended after the numbers in
// messages; an empty unit adds nothing.
struct TRango {
  double min, max;
  const char* unidad;
};

// Power and setpoint bounds when the authorised power is not usable.
constexpr TRango kPotenciaSinPAut{-1000.0, 100000.0, "MW"};

// NaN, infinite, zero or negative authorised powers give no usable bounds, so the power and
// setpoint channels fall back to kPotenciaSinPAut.
bool PAutUsable(double pAut) {
  return std::isfinite(pAut) && pAut > 0;
}

// The range of a channel; `acotado` false for a channel bounded only by finiteness.
TRango RangoDe(TCanalSerie canal, double pAut, bool& acotado) {
  // Set before the switch so that every case except default leaves it true.
  acotado = true;
  switch (canal) {
  case C_VEL:
    return {-10.0, VELOCIDAD_MEDIDA_MAXIMA, "m/s"};
  case C_DIR:
    return {UMBRAL_HUECO, 1e6, "°"};
  case C_PE:
    // The lower bound allows at least 1 MW below zero: PAut 50 gives -5 .. 150 MW, while PAut 5
    // gives -max(0.5, 1) = -1 .. 15 MW.
    return PAutUsable(pAut) ? TRango{-std::max(0.1 * pAut, 1.0), 3.0 * pAut, "MW"} : kPotenciaSinPAut;
  case C_CGM:
    // Any value down to the gap threshold is a setpoint or, at -1 and below, the mark of no setpoint.
    return {UMBRAL_HUECO, PAutUsable(pAut) ? 3.0 * pAut : kPotenciaSinPAut.max, "MW"};
  case C_TEMP:
    return {-90.0, 70.0, "°C"};
  case C_PRE:
    return {300.0, 1100.0, "hPa"};
  case C_HUM:
    return {0.0, 105.0, "%"};
  case C_DISP:
    return {0.0, 1000.0, ""};
  default:
    // Channels with no case, C_EXTRA among them, are unbounded; the returned numbers are never
    // checked because callers test `acotado` first.
    acotado = false;
    return {UMBRAL_HUECO, HUGE_VAL, ""};
  }
}

} // namespace

bool EsHuecoRegistrado(double valor) {
  // NaN fails every comparison, so it needs its own test; the comparison is strict, so -1000
  // itself is not a gap.
  return std::isnan(valor) || valor < UMBRAL_HUECO;
}

bool ValorImposible(TCanalSerie canal, double valor, double potencia_autorizada_mw) {
  // Gaps are handled first, and -inf falls below the threshold, so the only non-finite value left
  // for the next test is +inf.
  if (EsHuecoRegistrado(valor)) return false;
  if (!std::isfinite(valor)) return true; // +inf
  bool acotado;
  const TRango r = RangoDe(canal, potencia_autorizada_mw, acotado);
  // With finite input, the negated in-range test means out of range. For example, humidity 105
  // passes and 105.5 is impossible.
  return acotado && !(valor >= r.min && valor <= r.max);
}

std::string RangoFisico(TCanalSerie canal, double potencia_autorizada_mw) {
  bool acotado;
  const TRango r = RangoDe(canal, potencia_autorizada_mw, acotado);
  if (!acotado) return "de los números finitos";
  std::string t = "de " + RealATextoGeneral(r.min) + " a " + RealATextoGeneral(r.max);
  if (*r.unidad) t += std::string(" ") + r.unidad;
  return t;
}

std::string NombreCanal(TCanalSerie canal) {
  switch (canal) {
  case C_VEL:
    return "velocidad";
  case C_DIR:
    return "dirección";
  case C_PE:
    return "potencia";
  case C_TEMP:
    return "temperatura";
  case C_PRE:
    return "presión";
  case C_HUM:
    return "humedad relativa";
  case C_CGM:
    return "consigna (CGM)";
  case C_DISP:
    return "disponibilidad";
  case C_EXTRA:
    return "la novena serie";
  default:
    // Channels without a name are numbered from one, so channel index 9 prints "la serie 10".
    return "la serie " + std::to_string(int(canal) + 1);
  }
}

int TConteoImposibles::Total() const {
  int t = 0;
  for (int n : porCanal)
    t += n;
  return t;
}

TConteoImposibles ConvertirImposiblesEnHuecos(TSeriesDeDatos& series, double potencia_autorizada_mw) {
  TConteoImposibles conteo;
  // The loop is bounded both by N_CANALES and by the vectors actually held, so a short series list
  // is never indexed past its end.
  const int canales = std::min<int>(series.nSeries, N_CANALES);
  for (int c = 0; c < canales && c < int(series.series.size()); ++c) {
    TVectR& x = series.series[size_t(c)];
    // Elements are read and written with indices 1 through n().
    for (int k = 1; k <= x.n(); ++k)
      if (ValorImposible(TCanalSerie(c), x.e(k), potencia_autorizada_mw)) {
        // HUECO_SERIES is itself a recorded gap, so a second pass over the same series finds
        // nothing more and counts zero.
        x.pon_e(k, HUECO_SERIES);
        ++conteo.porCanal[c];
      }
  }
  return conteo;
}

void InformarImposibles(const TConteoImposibles& conteo, const std::string& archivo,
                        double potencia_autorizada_mw) {
  for (int c = 0; c < N_CANALES; ++c) {
    const int n = conteo.porCanal[c];
    if (n == 0) continue;
    // A series read from no file, meaning an empty name, is reported as "Serie".
    TLineaConsola() << (archivo.empty() ? std::string("Serie") : "Archivo " + archivo) << ": " << n
                    << (n == 1 ? " valor imposible de " : " valores imposibles de ")
                    << NombreCanal(TCanalSerie(c)) << " (fuera del rango "
                    << RangoFisico(TCanalSerie(c), potencia_autorizada_mw)
                    << (n == 1 ? ") se toma como hueco\n" : ") se toman como huecos\n");
  }
}

TConteoImposibles PrepararSeriesMedidas(TSeriesDeDatos& series, double potencia_autorizada_mw) {
  // Values are converted before reporting, so the report prints exactly the counts that were
  // replaced.
  TConteoImposibles conteo = ConvertirImposiblesEnHuecos(series, potencia_autorizada_mw);
  InformarImposibles(conteo, series.archivo, potencia_autorizada_mw);
  return conteo;
}
