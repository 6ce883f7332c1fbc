#pragma once
// Workflow of the on-farm back-test of the censored estimator (uvalidacion_ro.h): the farm's series
// and combined model read, the real periods of a date range matched to synthetic curtailment imposed
// on the same series, and the described estimator run on the same synthetic periods for comparison.
// Writes no file the user sees: the described estimator's window files go to a temporary folder
// removed afterwards; its console lines are dropped (the back-test reports its rounds' progress).
#include <string>

#include "calibration/umuestras_restriccion.h"
#include "calibration/uvalidacion_ro.h"

struct TResultadoValidacionParque {
  TResultadoValidacionRO validacion;
  int nPeriodosSerie = 0;      // restriction periods of the whole series
  double segundos = 0;         // the whole back-test
  double segundosTrabajo = 0;  // the censored estimate of every real period of the series, once
  double segundosDescrito = 0; // of `segundos`, the described estimator's windows
};

// The censored estimator's back-test alone on a run's prepared series (farm MT), matching the real
// periods starting from the start of `desde` to the start of the day after `hasta`.
TResultadoValidacionRO ValidarCensuradoEnSerie(const TParque_ModeloTeorico& MT,
                                               const TSeriesRestriccion& serie, double desde, double hasta,
                                               const TOpcionesValidacionRO& opciones);

// The back-test of the combined model `archivoMC`'s farm on series `archivoSeries`, matching the real
// periods starting from the start of `desde` to the start of the day after `hasta`. `conDescrito`:
// also the described estimator's error (it evaluates the combined model on every synthetic window).
TResultadoValidacionParque ValidarRestriccionesEnParque(const std::string& archivoMC,
                                                        const std::string& archivoSeries, double desde,
                                                        double hasta, const TOpcionesValidacionRO& opciones,
                                                        int nHilos = 0, bool conDescrito = true);
