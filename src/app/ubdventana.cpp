#include "app/ubdventana.h"

#include "db/uvesk.h"
#include "farm/uparques_modeloteorico.h"
#include "workflows/wbasedatos.h"

namespace {

TOperacionesBD SinBaseDeDatos(const std::string& motivo) {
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
  o.ActualizarMT = [falla](const TParque_ModeloTeorico&) { falla(); };
  return o;
}

} // namespace

TOperacionesBD OperacionesBD(std::shared_ptr<TDBveskCon> con) {
  TOperacionesBD o;
  o.con = con;
  TDBveskCon* c = con.get();
  o.BajarParque = [c](int nid, std::string& archivo) {
    TResultadoBajada r = BajarParque(*c, nid);
    archivo = r.archivo;
    return std::move(r.parque);
  };
  o.CrearSupercentral = [c](int nidMeteo, const TDAofNInt& nids, int inf, int sup, std::string& archivoCLP) {
    TResultadoSupercentral r = CrearSupercentral(*c, nidMeteo, nids, inf, sup);
    archivoCLP = r.archivoCLP;
    return std::move(r.parque);
  };
  o.BorrarSupercentral = [c](int n, const TConfirmarBD& confirmar, std::string& mensaje) {
    const TResultadoBorrado r = BorrarSupercentral(*c, n, confirmar);
    mensaje = r.mensaje;
    return r.borrada;
  };
  o.FactorSMEC = [c](int nid) { return LeerFactorSMEC(*c, nid); };
  o.ActualizarMT = [c](const TParque_ModeloTeorico& p) { ActualizarMTenDB(*c, p); };
  return o;
}

TOperacionesBD OperacionesBD() {
  try {
    return OperacionesBD(std::shared_ptr<TDBveskCon>(ConexionPasarela()));
  } catch (const std::exception& e) {
    return SinBaseDeDatos(e.what());
  }
}
