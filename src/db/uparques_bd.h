#pragma once
// Farm model in the central database: helpers shared by the loaders (src/db/uparques_bd.cpp) and the
// database workflows. The loaders themselves are statics of the farm classes
// (TParque_ModeloTeorico::Create_FromDB, Create_Superparque, UpdateInDB, TMolino::Create_FromDB,
// TCurvaAerogen::Create_FromDB), declared with the farm and defined here, so the farm model does not
// depend on the database while every program that links aurvend_db can load farms from it.
#include <memory>
#include <string>

#include "db/uvesk.h"
#include "num/xmatdefs.h"

// The result of `sql`; when the gateway gives none, raises "No se pudo leer " + que + " de la base de
// datos (" + sql + "): " + the connection's lastError.
std::unique_ptr<TResultadoQuery> ConsultarBD(TDBveskCon& conexion, const std::string& sql,
                                             const std::string& que);
// Runs `sql`; when it fails, prints one line "Aviso: falló la sentencia: " + sql + " — " + lastError and
// returns false (the caller goes on).
bool EjecutarBD(TDBveskCon& conexion, const std::string& sql);

// The composite nid of a merged farm (members 12 and 34 give 1234). Raises, before anything is
// written, when the list is empty or has more than 4 members, a member is outside 1 … 99 or repeated,
// or `nid_meteo` is not among the members.
int NidSuperparque(int nid_meteo, const TDAofNInt& nids);
