#pragma once
// Physically impossible sample values of a farm's ten-minute channels: the one test every reader,
// importer and computation applies, so that no such value reaches a result.
//
// A sample value is one of three things:
// - a recorded gap: NaN or below UMBRAL_HUECO (the format's "missing" convention, HUECO_SERIES
//   among them); never impossible, every consumer already skips it;
// - impossible: finite or not, outside the physical range of its channel below;
// - a measurement: everything else.
//
// Physical ranges (both ends included), PAut being the farm's authorised power in MW:
//   speed          C_VEL   -10 .. 80 m/s   (small negative readings are anemometer offsets the
//                                           filters accept as calm; beyond 80 m/s no farm runs)
//   direction      C_DIR   -1000 .. 1e6°   (any finite angle wraps; the filters' own bound)
//   power          C_PE    -max(0.1·PAut, 1) .. 3·PAut MW (auxiliary consumption; spikes up to
//                                           twice PAut are measurements the filters flag)
//   setpoint       C_CGM   -1000 .. 3·PAut MW (-1 and below is the mark of no setpoint recorded)
//   temperature    C_TEMP  -90 .. 70 °C
//   pressure       C_PRE   300 .. 1100 hPa
//   humidity       C_HUM   0 .. 105 %     (a reading above 100 % is sensor overshoot, taken as a
//                                           measurement)
//   availability   C_DISP  0 .. 1000      (per unit, turbine count or percentage)
//   ninth channel  C_EXTRA any finite value
// Without a usable authorised power (not finite or not above 0) power and setpoint are bounded
// by -1000 .. 100 000 MW instead. Positive infinity is impossible on every channel.
#include <string>

#include "series/useriestemporales.h"

// Values below this (and NaN) are recorded gaps on every channel.
inline constexpr double UMBRAL_HUECO = -1000.0;
// The fastest wind speed a farm's anemometer can measure, m/s (no farm runs beyond it).
inline constexpr double VELOCIDAD_MEDIDA_MAXIMA = 80.0;

// Whether a value is a recorded gap: NaN or below UMBRAL_HUECO.
bool EsHuecoRegistrado(double valor);

// Whether the value can be no measurement of the channel (see the table above). A recorded gap is
// never impossible. A channel index outside the nine known channels only refuses positive infinity.
bool ValorImposible(TCanalSerie canal, double valor, double potencia_autorizada_mw);

// The physical range of a channel for messages, e.g. "de -10 a 80 m/s"; the power channels
// give their bounds in MW for the authorised power given.
std::string RangoFisico(TCanalSerie canal, double potencia_autorizada_mw);

// The channel's name for messages ("velocidad", "potencia", ...).
std::string NombreCanal(TCanalSerie canal);

// Impossible values found in each channel of a series, by channel index.
struct TConteoImposibles {
  int porCanal[N_CANALES] = {};
  int Total() const;
};

// Replaces every impossible value of the first N_CANALES series by HUECO_SERIES, so that every
// computation reads it as a gap, and returns how many each channel held. Series beyond the ninth
// and recorded gaps are left as they are. The series must hold at least min(nSeries, N_CANALES)
// vectors (it always does).
TConteoImposibles ConvertirImposiblesEnHuecos(TSeriesDeDatos& series, double potencia_autorizada_mw);

// One console line per channel that held impossible values, naming the file, the channel, the count
// and the range, e.g. "Archivo c1_series10min.sas: 2 valores imposibles de velocidad (fuera del
// rango de -10 a 80 m/s) se toman como huecos" ("Serie: ..." for a series read from no file).
// Prints nothing when the count is zero.
void InformarImposibles(const TConteoImposibles& conteo, const std::string& archivo,
                        double potencia_autorizada_mw);

// Both of the above: converts and reports. Returns the counts.
TConteoImposibles PrepararSeriesMedidas(TSeriesDeDatos& series, double potencia_autorizada_mw);
