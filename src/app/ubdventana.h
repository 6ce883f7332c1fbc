#pragma once
// What the window asks of the central database, one function per role: download a farm's model,
// create and delete a merged farm, read a farm's SMEC/SCADA factor, put a farm set up from files into
// the database and write a model back. The window holds one set for its whole life, over its one
// database: the configured gateway, or the embedded one (started at the first database action and
// stopped when the set is released).
#include <functional>
#include <memory>
#include <string>

#include "num/xmatdefs.h"

class TParque_ModeloTeorico;
class TDBveskCon;
class TBaseDeTrabajo;

// Asked before a deletion: caption and question; true to go on.
using TConfirmarBD = std::function<bool(const std::string& titulo, const std::string& pregunta)>;

struct TOperacionesBD {
  // The one gateway connection the operations share (none when it could not be set up, or before the
  // embedded gateway's first use: then Conexion gives it).
  std::shared_ptr<TDBveskCon> con;
  // The database the operations work on (null with a given connection); owns the embedded gateway.
  std::shared_ptr<TBaseDeTrabajo> base;
  // The connection in use now (null when none is set up).
  TDBveskCon* Conexion() const;
  // Which database the operations use, in words.
  std::string Descripcion() const;
  // The farm's model built from the database and saved as its .pmt file (`archivo` receives the
  // name); the console lines of the download are written by the operation.
  std::function<std::unique_ptr<TParque_ModeloTeorico>(int nid, std::string& archivo)> BajarParque;
  // The merged farm of `nids` with the station of `nidMeteo`, saved as its .pmt file, and its
  // calibrator built with the S-curve percentages and saved (`archivoCLP`, empty when the merged farm
  // has no series yet).
  std::function<std::unique_ptr<TParque_ModeloTeorico>(int nidMeteo, const TDAofNInt& nids, int inf, int sup,
                                                       std::string& archivoCLP)>
      CrearSupercentral;
  // Deletes merged farm n after `confirmar` answers true; `mensaje` receives the text to show (empty
  // when the user answered No). True when it was deleted.
  std::function<bool(int n, const TConfirmarBD& confirmar, std::string& mensaje)> BorrarSupercentral;
  // factor_smec_scada of farm nid.
  std::function<double(int nid)> FactorSMEC;
  // Farm nid has its row in centrales.
  std::function<bool(int nid)> ExisteCentral;
  // Farm nid, set up from files (its .pmt in its folder), put into the database with its factor.
  std::function<void(int nid, double factor)> AltaDesdeArchivos;
  // Writes the model's parameters back.
  std::function<void(const TParque_ModeloTeorico&)> ActualizarMT;
};

// The operations over the central database at AURVEND_PASARELA, or, when it is unset, over the embedded
// database of the base folder (its gateway started at the first operation). No request is sent until
// an operation runs. An address that cannot be read gives operations that each raise its message.
TOperacionesBD OperacionesBD();
// The operations over the given connection.
TOperacionesBD OperacionesBD(std::shared_ptr<TDBveskCon> con);
// The operations over the given database.
TOperacionesBD OperacionesBD(std::shared_ptr<TBaseDeTrabajo> base);
