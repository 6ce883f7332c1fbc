#pragma once
// Workflows of the restriction computations on the user's page:
// - "Calcular solo las R.O.": the energy not supplied over the restriction periods between two days
//   (the last day included whole), with the central's combined-model file;
// - "Calcular con todos los datos": the combined model over a whole date range taken as one
//   restriction interval, with the model held by the caller.
// The SMEC/SCADA factor comes from the source passed in (FactorDeBD of wbasedatos.h reads it from the
// central database, FactorFijo takes a number); it is read before any file is written, so a source
// that fails stops the run with nothing written.
#include <string>

#include "calibration/ucalcrestriccionesoperativas.h"

// "Calcular solo las R.O.": ProcesarRestricciones from the start of `desde` to the start of the day
// after `hasta`. An empty `carpeta` is the central's working folder. `estimador`: the estimator of
// the energy not supplied (the described one unless chosen otherwise).
TResultadoRestricciones CalcularSoloRestricciones(const std::string& archivoMC,
                                                  const std::string& archivoSeries, double desde,
                                                  double hasta, int B, const TFuenteFactorSMEC& factor,
                                                  const std::string& carpeta = "", int nHilos = 0,
                                                  const TOpcionEstimador& estimador = {});

// "Calcular con todos los datos": CalcularVentana with window and interval from `desde` to `hasta`, a
// new energy list (returned in `energias`), the results in `carpeta` (empty: the central's folder).
// `estimador` as for CalcularSoloRestricciones.
TResultadoVentana CalcularConTodosLosDatos(TParque_ModeloCombinado& MC, const std::string& archivoSeries,
                                           double desde, double hasta, int B, const TFuenteFactorSMEC& factor,
                                           bool soloTeorico, bool conMatricesErrores,
                                           TDAofRecsEnergiaPorFecha& energias,
                                           const std::string& carpeta = "", int nHilos = 0,
                                           const TOpcionEstimador& estimador = {});

// A fixed factor as source (the caller supplies the number).
TFuenteFactorSMEC FactorFijo(double factor);
