#include "app/ubdventana.h"

#include <cstdlib>

#include "farm/uparques_modeloteorico.h"

namespace {

[[noreturn]] void SinBaseDeDatos() {
  throw Exception("La conexión con la base de datos central no está disponible en esta versión de "
                  "Aurvend.");
}

} // namespace

TDireccionPasarela DireccionPasarela() {
  TDireccionPasarela d;
  if (const char* e = std::getenv("AURVEND_PASARELA"); e != nullptr && *e != '\0') {
    const std::string s = e;
    const auto p = s.rfind(':');
    if (p == std::string::npos) {
      d.host = s;
    } else {
      d.host = s.substr(0, p);
      d.puerto = std::atoi(s.c_str() + p + 1);
    }
  }
  return d;
}

TOperacionesBD OperacionesBD(const TDireccionPasarela&) {
  TOperacionesBD o;
  o.BajarParque = [](int, std::string&) -> std::unique_ptr<TParque_ModeloTeorico> { SinBaseDeDatos(); };
  o.CrearSuperparque = [](int, const TDAofNInt&) -> std::unique_ptr<TParque_ModeloTeorico> {
    SinBaseDeDatos();
  };
  o.BorrarSuperparque = [](int, const std::function<bool()>&) -> TResultadoBorrado { SinBaseDeDatos(); };
  o.FactorSMEC = [](int) -> double { SinBaseDeDatos(); };
  o.ActualizarMT = [](const TParque_ModeloTeorico&) { SinBaseDeDatos(); };
  return o;
}
