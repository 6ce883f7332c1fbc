#pragma once
// The farm model in the central database: the database members of the farm classes, and the helpers
// the loaders and the database workflows share.
//
// Declared with the farm, defined here: TParque_ModeloTeorico::Create_FromDB, Create_Superparque and
// UpdateInDB, TMolino::Create_FromDB and TCurvaAerogen::Create_FromDB are members of the farm classes,
// but their bodies are in this library (src/db/uparques_bd.cpp), which links the farm library; the farm
// library neither calls nor defines them and needs no database. A caller includes this header (which
// includes the farm's) and links Aurvend::db; src/db/CMakeLists.txt records the same on the farm target.
//
// Every SQL text of the program is built in this library: the model's statements here, the farm's own
// rows (its row of centrales, its SMEC/SCADA factor, an import) in db/ucentrales_bd.h.
//
// Integrity of the stored model (every write of several statements is one batch, db/usql.h):
// - The first load sends the model row, one factor row per turbine (factor 1) and the default
//   parameters as one batch, after the model has passed DatoImposible. When that batch fails because
//   another load created the farm's model meanwhile (the schema allows one model row per farm), the
//   model is read again and loaded as an existing one.
// - A stored model without parameters (n_sectores_dir empty or 0) or turbines without a factor row,
//   as an interrupted write of an older version left them, is completed in one batch with the first
//   load's values, and a console line says so. Factor rows of turbines the farm does not have (an
//   import that was cut, or another farm's model) make the load fail naming the farm.
// - UpdateInDB (EscribirModeloEnBD) writes the factors and the parameters as one batch and raises when
//   it cannot: gateway unreachable, model not in the database or of another farm, a turbine without a
//   factor row. It never leaves part of the write behind.
//
// A new model's parameters are those of a farm built by TParque_ModeloTeorico's constructor (the one
// place they are written), with the authorised power and the station of the farm's row.
#include <memory>
#include <string>

#include "db/usql.h"
#include "db/uvesk.h"
#include "farm/uparques_modeloteorico.h"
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
// True when `nid` can be a merged farm's: two to four members of 1 … 99 joined (no "00" pair).
bool EsNidDeSupercentral(int nid);
// Raises, naming the farm and what it has, unless `nid` can be a merged farm's and is no ordinary
// farm (no row in centrales, no turbines in molinos).
void ComprobarQueEsSupercentral(TDBveskCon& conexion, int nid);

// The write-back of `m` (UpdateInDB): the turbines' factors and the model row in one batch. Returns the
// rows written (the model row and one per turbine). Raises, with nothing written, when the model has no
// row in the database (or it is another farm's), a turbine has no factor row, a value is not finite,
// or the gateway fails.
int EscribirModeloEnBD(TDBveskCon& conexion, const TParque_ModeloTeorico& m);
// Appends the write-back's statements of `m` to `lote`, the station height included (a new model's
// rows: the model row must be inserted before them in the same batch).
void AgregarActualizacionDelModelo(TLoteSQL& lote, const TParque_ModeloTeorico& m);

// The newest model row of farm `nid_central` (its row of modelo_teorico with the latest dt_creacion),
// before its first row; no row when the farm has no model. `que` names it when the query fails (see
// ConsultarBD).
std::unique_ptr<TResultadoQuery> ConsultarModeloMasReciente(TDBveskCon& conexion, int nid_central,
                                                            const std::string& que);

// Deletes merged farm `nid`'s model rows and the factor rows of its model `nid_modelo` in one batch.
// Raises "No se pudo borrar la supercentral <nid> en la base de datos (no se escribió nada): " + the
// gateway's reason when the batch fails.
void BorrarModeloDeSupercentral(TDBveskCon& conexion, int nid, int nid_modelo);

// The statements that create a model's rows: its row of modelo_teorico (created and updated now) and
// a turbine's factor row holding `etha` (an SQL number).
std::string SentenciaInsertarModelo(int nid_modelo, int nid_central);
std::string SentenciaInsertarEtha(int nid_modelo, int nid_molino, const std::string& etha);
