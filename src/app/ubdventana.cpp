/*
 * Builds the window's database operations: each role is a closure that gets a connection from a
 * getter at call time, runs the matching workflow and copies the result's extra fields into the
 * caller's out-parameters. The OperacionesBD overloads differ in where the getter takes the
 * connection from, either a fixed gateway connection or the work database's own, and in which
 * owner the set keeps alive. When the default work database cannot be constructed, every operation
 * raises that construction error's message instead.
 */
#include "app/ubdventana.h"

#include "db/uvesk.h"
#include "farm/uparques_modeloteorico.h"
#include "workflows/wbasedatos.h"
#include "workflows/wpasarela_embebida.h"

namespace {

// Each lambda calls falla, which always throws, so the return after it is never reached and only
// satisfies the lambda's declared return type.
TOperacionesBD SinBaseDeDatos(const std::string& motivo) {
  // The message is captured by value, so the operations keep it after the exception that carried
  // it is gone.
  auto falla = [motivo]() -> void { throw Exception(motivo); };
  TOperacionesBD o;
  o.BajarParque = [falla](int, std::string&) -> std::unique_ptr<TParque_ModeloTeorico> {
    falla();
    return nullptr;
  };
  o.CrearSupercentral = [falla](int, const TDAofNInt&, int, int,
                                std::string&) -> std::unique_ptr<TParque_ModeloTeorico> {
    falla();
    return nullptr;
  };
  o.BorrarSupercentral = [falla](int, const TConfirmarBD&, std::string&) -> bool {
    falla();
    return false;
  };
  o.FactorSMEC = [falla](int) -> double {
    falla();
    return 0;
  };
  o.ExisteCentral = [falla](int) -> bool {
    falla();
    return false;
  };
  o.AltaDesdeArchivos = [falla](int, double) { falla(); };
  o.ActualizarMT = [falla](const TParque_ModeloTeorico&) { falla(); };
  return o;
}

// The operations, each over the connection `c` gives when it runs.
TOperacionesBD Operaciones(const std::function<TDBveskCon&()>& c) {
  TOperacionesBD o;
  // The workflow result is unpacked: the file name goes to the out-parameter and the model is
  // moved out, so the caller owns it.
  o.BajarParque = [c](int nid, std::string& archivo) {
    TResultadoBajada r = BajarParque(c(), nid);
    archivo = r.archivo;
    return std::move(r.parque);
  };
  o.CrearSupercentral = [c](int nidMeteo, const TDAofNInt& nids, int inf, int sup, std::string& archivoCLP) {
    TResultadoSupercentral r = CrearSupercentral(c(), nidMeteo, nids, inf, sup);
    archivoCLP = r.archivoCLP;
    return std::move(r.parque);
  };
  // mensaje is filled whatever the answer; the return says only whether the farm was deleted.
  o.BorrarSupercentral = [c](int n, const TConfirmarBD& confirmar, std::string& mensaje) {
    const TResultadoBorrado r = BorrarSupercentral(c(), n, confirmar);
    mensaje = r.mensaje;
    return r.borrada;
  };
  o.FactorSMEC = [c](int nid) { return LeerFactorSMEC(c(), nid); };
  o.ExisteCentral = [c](int nid) { return ExisteCentral(c(), nid); };
  o.AltaDesdeArchivos = [c](int nid, double factor) { AltaDesdeArchivos(c(), nid, factor); };
  o.ActualizarMT = [c](const TParque_ModeloTeorico& p) { ActualizarMTenDB(c(), p); };
  return o;
}

} // namespace

// With a work database, its currently open connection is returned; otherwise the held gateway
// connection, or null when there is none.
TDBveskCon* TOperacionesBD::Conexion() const {
  if (base) return base->ConexionAbierta();
  return con.get();
}

std::string TOperacionesBD::Descripcion() const {
  if (base) return base->Descripcion();
  if (con) return "pasarela http://" + con->Host() + ":" + std::to_string(con->Puerto()) + con->Script();
  return "ninguna";
}

TOperacionesBD OperacionesBD(std::shared_ptr<TDBveskCon> con) {
  // The closure captures only the raw pointer; storing the shared pointer in o.con keeps the
  // connection alive as long as the set.
  TDBveskCon* c = con.get();
  TOperacionesBD o = Operaciones([c]() -> TDBveskCon& { return *c; });
  o.con = std::move(con);
  return o;
}

TOperacionesBD OperacionesBD(std::shared_ptr<TBaseDeTrabajo> base) {
  TBaseDeTrabajo* b = base.get();
  // The connection is asked of the base at every call, not once here, so a gateway the base starts
  // later is the one used.
  TOperacionesBD o = Operaciones([b]() -> TDBveskCon& { return b->Conexion(); });
  o.base = std::move(base);
  return o;
}

TOperacionesBD OperacionesBD() {
  // Only the construction of the work database is guarded; a failure there yields operations that
  // each raise its message, not a failure of the window.
  try {
    return OperacionesBD(std::make_shared<TBaseDeTrabajo>());
  } catch (const std::exception& e) {
    return SinBaseDeDatos(e.what());
  }
}
