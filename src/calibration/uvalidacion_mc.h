#pragma once
// The combined model against the measured power where no setpoint capped the farm: the samples a run
// report validates the model on.
//
// A sample of the range [desde, hasta) enters when it passes the gap and coherence filters, its
// availability test and is not curtailed (the restriction job's filter chain on the whole series).
// Its estimate is the combined model's power without the setpoint and without the short-term
// adjustment, at the sample's air density. At most `maxMuestras` samples are estimated: with more
// candidates every k-th one is taken (k the smallest step that fits), in time order.
#include <vector>

#include "calibration/uparques_modelocombinado.h"

class TSeriesDeDatos;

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

// nHilos as the restriction job: 0 one worker per core (at most 8), 1 sequential.
TMuestrasValidacionMC MuestrasValidacionMC(TParque_ModeloCombinado& MC, const TSeriesDeDatos& series,
                                           double desde, double hasta, int maxMuestras = 5000,
                                           int nHilos = 0);
