#pragma once
// The samples of a restriction run: the time axis of a series, the rules that classify a sample
// (in restriction, following its setpoint, excluded by the filters), the restriction periods, and the
// series prepared once per run with its sample filters.
//
// Invariants:
// - Sample k (from 1) of a series is stamped first + (k - 1) * dt. Wherever a stamp is classified
//   (the sample index of a date, the clock hour, day or night, the interval test) it is taken to the
//   nearest second first, so rounding noise of that sum never moves a sample across a boundary.
// - The channels are read in the order of the series file (TCanalSerie of useriestemporales.h); a
//   series for the restriction job holds at least N_CANALES of them.
// - Powers and setpoints in MW; a setpoint at or below -1 is "no setpoint recorded".
#include <memory>
#include <string>

#include "calibration/uparques_modelocombinado.h"
#include "empirical/uparques_modeloempirico.h"
#include "num/matreal.h"
#include "num/xmatdefs.h"

class TParque_ModeloTeorico;
class TSeriesDeDatos;

// --- Helpers of the time axis ---
// A date-time in whole seconds since the date origin, to the nearest second.
long long SegundosRedondeados(double t);
// Second of the day (0 .. 86399) of a date-time taken to the nearest second.
long long SegundoDelDia(double t);
// The sample index trunc((t - first) / dt) + 1 taken on stamps rounded to the nearest second: the
// largest k whose stamp is not later than t (may be below 1 or above N).
int IndiceDeMuestra(const TSeriesDeDatos& series, double t);
// Start of the clock hour containing t (t to the nearest second).
double HoraDe(double t);

// --- The rules of a sample (cgm the setpoint, pe the measured power, PAut the authorised power, MW) ---
// The setpoint caps the farm: a recorded setpoint below PAut - 0.5.
bool EnRestriccion(double cgm, double PAut);
// The setpoint releases the farm: a recorded setpoint above PAut - 0.5 (ends a restriction period).
bool ConsignaLiberada(double cgm, double PAut);
// The farm follows its setpoint: in restriction and the measured power within 3 % of PAut of it.
bool SigueConsigna(double cgm, double pe, double PAut);

// Refuses a series without the channels of the restriction job or with a non-positive sample period,
// naming the file.
void ComprobarSeriesRestriccion(const TSeriesDeDatos& series);

// The restriction periods of a series between two dates for authorised power PAut: a period starts at
// a sample in restriction and ends (exclusive) at the first later sample whose setpoint releases the
// farm, or one step after the last sample. fechaIni and fechaFin come back clipped to the series.
TDAofRecsFechas DetectarRestricciones(const std::string& archivoSeries, double& fechaIni, double& fechaFin,
                                      double PAut);
TDAofRecsFechas DetectarRestricciones(const TSeriesDeDatos& series, double& fechaIni, double& fechaFin,
                                      double PAut);

// The sample filters of the restriction computation over a whole series (indexed by sample, from 1),
// computed on copies so the series is left as it was read: power not normalised, and the availability
// channel as FiltrarMuestras leaves it (per unit).
struct TFiltrosDeSerie {
  TVectR fDisp;
  TDAOfBoolean huecos, coherencia, cgm, distancia, disponibilidad;
  // Sample k has no usable measurement: a gap or a stuck (repeated-value) reading.
  bool Excluida(int k) const { return huecos[size_t(k)] || coherencia[size_t(k)]; }
};
// Prints the filter chain's console lines.
TFiltrosDeSerie FiltrosDeSerie(const TParque_ModeloTeorico& MT, const TSeriesDeDatos& series);

// A series as one restriction run uses it, prepared once: checked for the job's channels, its sample
// filters computed over the whole series (printing nothing), and what each filter flagged kept, so that
// every computation of the run that filters prints the filter chain's lines (InformarFiltros) as if it
// had filtered the series itself. Shares the series read-only (owned, or borrowed from a caller that keeps it
// alive).
class TSeriesRestriccion {
public:
  // The series of file `archivo`, read and with impossible values turned into gaps for PAut.
  static std::shared_ptr<const TSeriesRestriccion> Leer(const TParque_ModeloTeorico& MT,
                                                        const std::string& archivo);
  TSeriesRestriccion(const TParque_ModeloTeorico& MT, std::shared_ptr<const TSeriesDeDatos> series);
  // Borrows `series`: the caller keeps it alive while this value lives.
  TSeriesRestriccion(const TParque_ModeloTeorico& MT, const TSeriesDeDatos& series);

  const TSeriesDeDatos& Series() const { return *series_; }
  const TFiltrosDeSerie& Filtros() const { return filtros_; }
  // Writes the filter chain's console lines.
  void InformarFiltros() const;

private:
  std::shared_ptr<const TSeriesDeDatos> series_;
  TFiltrosDeSerie filtros_;
  TConteoFiltros conteoFiltros_; // what each filter flagged, printed by InformarFiltros
};
