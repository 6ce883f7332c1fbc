#pragma once
// Workflows of the central database, shared by the main window and aurvend-cli: download a farm's
// model, write a model back, create and delete merged farms (supercentrales), read a farm's SMEC/SCADA
// factor, and put a farm model file into the database.
//
// Every workflow takes the one gateway connection of its caller. A gateway query that fails ends the
// workflow with a message naming what was being read and the gateway's last error; nothing is
// written after such a failure. Every write of several rows (import, a new model, write-back, deletion)
// is one batch that the gateway runs whole or not at all (db/usql.h); a batch that fails raises with
// the gateway's reason and leaves the database as it was. Console lines go to the standard output.
//
// The statements themselves are built and run by the database library (db/ucentrales_bd.h,
// db/uparques_bd.h): a workflow here orders the steps, asks for confirmation, writes the files and the
// console lines, and checks what the user typed.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calibration/ucalcrestriccionesoperativas.h"
#include "db/ucentrales_bd.h"
#include "db/uvesk.h"
#include "farm/uparques_modeloteorico.h"
#include "num/xmatdefs.h"

// A connection to the gateway at `url` ("http://host:port/path"), or, when `url` is empty, at the URL
// of AURVEND_PASARELA, or, when the process installed a base of its own (TBaseDeTrabajoInstalada in
// workflows/wpasarela_embebida.h), at its embedded gateway (started here at first use), or at the
// default (localhost, port 80, "/scripts/vesk.php").
std::unique_ptr<TDBveskCon> ConexionPasarela(const std::string& url = "");

struct TResultadoBajada {
  std::unique_ptr<TParque_ModeloTeorico> parque;
  std::string archivo; // the .pmt written
};

// "Bajar Parque MT From DB": the farm's row of centrales, the model built from the database (its rows
// created on the first download), saved as the farm's .pmt. Console: "... espere por favor ...
// conectando a la DB" before, "... el Parque fue guardado en disco: " + file after. A farm that is not
// in centrales raises "La central <nid> no existe en la tabla centrales."
TResultadoBajada BajarParque(TDBveskCon& con, int nidCentral);

// "Update MT in DB": UpdateInDB of the model; the rows written (the model row and one per turbine).
// Raises, with nothing written, when the gateway fails or the model is not in the database (see
// EscribirModeloEnBD in db/uparques_bd.h).
int ActualizarMTenDB(TDBveskCon& con, const TParque_ModeloTeorico& parque);

struct TResultadoSupercentral {
  std::unique_ptr<TParque_ModeloTeorico> parque;
  std::string archivoPMT;
  std::string archivoCLP; // empty when the merged farm has no ten-minute series yet
};

// "Crear supercentral": the merged model (rows created when missing; refused before anything is
// written when the members do not fit), saved as its .pmt; then the calibrator from the merged farm's
// ten-minute series with the S-curve percentages, saved as its .clp. Without that series the
// calibrator is not built and a console line says so. A composite nid that is an ordinary farm's (a row
// in centrales or turbines in molinos) is refused before anything is written or saved.
TResultadoSupercentral CrearSupercentral(TDBveskCon& con, int nidMeteo, const TDAofNInt& nids,
                                         int porcentajeInf, int porcentajeSup);

// Asked before a deletion: caption and question; true to go on.
using TConfirmar = std::function<bool(const std::string& titulo, const std::string& pregunta)>;

struct TResultadoBorrado {
  bool borrada = false;
  std::string mensaje; // "La supercentral: n no existe", "La supercentral n ha sido borrada", or empty (No)
};

// "Borrar supercentral": its newest model row, the confirmation ("ATENCIÓN!", "¿Está seguro que desea
// borrar la supercentral: n ?"), then its model rows and that model's etha rows deleted in one batch.
// Raises before the confirmation when n is an ordinary farm (ComprobarQueEsSupercentral), and when the
// deletion fails (nothing deleted).
TResultadoBorrado BorrarSupercentral(TDBveskCon& con, int nid, const TConfirmar& confirmar);

// The SMEC/SCADA factor of the farm (0 when the field is empty). A query that fails or a farm that
// is not in centrales raises a message naming the farm and the gateway's last error; a stored factor
// outside (0, 2] raises naming the farm and the stored value.
double LeerFactorSMEC(TDBveskCon& con, int nidCentral);
// The factor source of the restriction workflows reading it from the database: LeerFactorSMEC, and a
// farm without a factor (empty field) raises naming the farm.
TFuenteFactorSMEC FactorDeBD(TDBveskCon& con);

// The new model's identifier, and the curves and turbines written.
using TResultadoImportacion = TAltaDeCentral;

// Puts the farm model file into the database as farm `nid`: its centrales row (name `nombre`, or the
// file's name when empty; factor NULL when not given), one curvas_aerogen row per distinct curve, one
// molinos row per turbine and the model's rows with the file's parameters, identifiers from next_nid.
// Refuses a nid that is not positive, a factor outside (0, 2], and a nid that has a row in centrales,
// a model or turbines. Every row goes in one batch after the identifiers: when it fails, nothing was
// written and the gateway's error is raised.
TResultadoImportacion ImportarPMT(TDBveskCon& con, const std::string& archivoPMT, int nid,
                                  const std::string& nombre, std::optional<double> factorSMEC);

// The farm has its row in centrales.
bool ExisteCentral(TDBveskCon& con, int nidCentral);
// A farm set up from files (its .pmt in its folder, no row in centrales) put into the database from
// that file with its SMEC/SCADA factor (ImportarPMT). Raises naming the farm and the file when the
// farm has no model file.
TResultadoImportacion AltaDesdeArchivos(TDBveskCon& con, int nidCentral, double factorSMEC);
