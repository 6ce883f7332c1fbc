#pragma once
// The combined model against the measured power where no setpoint capped the farm: the samples a run
// report validates the model on.
//
// A sample of the range [desde, hasta) enters when it passes the gap and coherence filters, its
// availability test and is not curtailed (the restriction job's filter chain on the whole series).
// Its estimate is the combined model's power without the setpoint and without the short-term
// adjustment, at the sample's air density. At most `maxMuestras` samples are estimated: with more
// candidates every k-th one is taken (k the smallest step that fits), in time order.
//
// ValidarModeloCombinado turns those samples into the statistics a run report shows.
#include <array>
#include <vector>

#include "calibration/uparques_modelocombinado.h"

class TSeriesDeDatos;
class TSeriesRestriccion;

struct TMuestraValidacionMC {
  double t = 0;        // sample date-time
  double dir = 0;      // station direction, degrees
  double medida = 0;   // measured power, MW
  double estimada = 0; // combined model without setpoint, MW
};

struct TMuestrasValidacionMC {
  std::vector<TMuestraValidacionMC> muestras;
  int candidatas = 0; // samples that qualified
  int paso = 1;       // every paso-th candidate was estimated
};

// On the series of a restriction run, with the run's filters (prints no console line). nHilos as the
// restriction job: 0 one worker per core (at most 8), 1 sequential.
TMuestrasValidacionMC MuestrasValidacionMC(TParque_ModeloCombinado& MC, const TSeriesRestriccion& serie,
                                           double desde, double hasta, int maxMuestras = 5000,
                                           int nHilos = 0);
// The same on a series in memory, filtered here (the filter chain prints its lines); none with fewer
// than eight channels or no sample.
TMuestrasValidacionMC MuestrasValidacionMC(TParque_ModeloCombinado& MC, const TSeriesDeDatos& series,
                                           double desde, double hasta, int maxMuestras = 5000,
                                           int nHilos = 0);

// Bias (estimate − measured), root mean square error and coefficient of determination of the
// combined model's estimate against the measured power.
struct TErrorModelo {
  int n = 0;
  double sesgo = 0, rmse = 0,
         r2 = 0; // MW, MW, per unit; NaN when n = 0 (r2 also when the measured power is constant)
};
struct TValidacionMC {
  TErrorModelo total;
  std::array<TErrorModelo, 12> sectores; // 30° sectors [0, 30), [30, 60), … by station direction
  int candidatas = 0, paso = 1;          // as in TMuestrasValidacionMC
};
TValidacionMC ValidarModeloCombinado(const TMuestrasValidacionMC& m);
