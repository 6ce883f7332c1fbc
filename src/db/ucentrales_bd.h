#pragma once
// A farm's own rows in the central database, as the database workflows read and write them: its row
// of centrales, its SMEC/SCADA factor, and a whole farm put into the database from a farm model (its
// row, curves, turbines and model). The model's load and write-back are in db/uparques_bd.h.
//
// A query that fails raises a message naming what was being read and the gateway's last error. The
// rows of an import go in one batch (db/usql.h): written whole or not at all.
#include <memory>
#include <optional>
#include <string>

#include "db/ufields.h"
#include "db/uvesk.h"
#include "farm/uparques_modeloteorico.h"

// The farm's row of centrales, before its first row (no row when the farm is not in the table).
std::unique_ptr<TResultadoQuery> ConsultarCentral(TDBveskCon& conexion, int nid);

// The stored SMEC/SCADA factor of the farm as its field (empty text when the column is empty). Raises
// "No se pudo leer el factor SMEC/SCADA de la central <nid>: " + the gateway's last error, or + "la
// central no existe en la tabla centrales.".
TField CampoFactorSMEC(TDBveskCon& conexion, int nid);

struct TAltaDeCentral {
  int nidModelo = 0;
  int nCurvas = 0;
  int nMolinos = 0;
};

// Puts the farm model `m` into the database as the new farm `nid`: its centrales row (name `nombre`,
// or the model's when empty; factor NULL when not given), one curvas_aerogen row per distinct curve,
// one molinos row per turbine and the model's rows with the model's parameters, every identifier from
// next_nid before the one batch of rows. `m` takes the new identifiers (farm, model, turbines and
// curves). Refuses, before anything is written, a nid that has a row in centrales, a model or
// turbines; a batch that fails raises with the gateway's reason and nothing written. `origen` names
// the model in messages (its file).
TAltaDeCentral AltaDeCentral(TDBveskCon& conexion, TParque_ModeloTeorico& m, int nid,
                             const std::string& nombre, std::optional<double> factorSMEC,
                             const std::string& origen);
