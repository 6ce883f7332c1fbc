#pragma once
// The reference farm of the tests (bench/data/c1_parque_mt.pmt), built in code: 25 turbines of 2 MW
// and 80 m rotor in 5 rows of 5, 400 m apart east–west and 600 m apart north–south, the meteorological
// station 500 m west of the south-west turbine, authorised and nominal power 50 MW, every other
// parameter at the defaults of a new model. Also small farms of any layout on the same turbine.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "farm/ucurvasaeros.h"
#include "farm/uparques_modeloteorico.h"

namespace prueba {

// The reference turbine's curve (the one table of the generator) with the given identifier, model
// name and rotor diameter.
TCurvaAerogen CurvaReferencia(int nid = 7, const std::string& modelo = "Referencia 2 MW 80 m",
                              double diametro = 80);

// The reference farm built in code (turbines 101 … 125, curve 7, UTM zone 21H).
std::unique_ptr<TParque_ModeloTeorico> ParqueReferencia();
// The reference farm's model file of the repository.
std::string ArchivoParqueReferencia();
// The reference farm read from its model file (built in code when the file is missing).
std::unique_ptr<TParque_ModeloTeorico> ParqueReferenciaDeArchivo();

// A farm with the given station-relative turbine positions (default parameters, reference curve with
// identifier 1 and model "Ref 2 MW").
std::unique_ptr<TParque_ModeloTeorico> ParqueCon(const std::vector<std::pair<double, double>>& xy,
                                                 double potencia = 50, double diametro = 80);

// The window's computation for one wind at the standard density; returns the farm power.
double SimularViento(TParque_ModeloTeorico& p, double dir, double v);

} // namespace prueba
