#include "app/ubdventana.h"

#include "farm/uparques_modeloteorico.h"

namespace {

[[noreturn]] void SinBaseDeDatos() {
  throw Exception("La conexión con la base de datos central no está disponible en esta versión de "
                  "Aurvend.");
}

} // namespace

TOperacionesBD OperacionesBD() {
  TOperacionesBD o;
  o.BajarParque = [](int, std::string&) -> std::unique_ptr<TParque_ModeloTeorico> { SinBaseDeDatos(); };
  o.CrearSupercentral = [](int, const TDAofNInt&, int, int,
                           std::string&) -> std::unique_ptr<TParque_ModeloTeorico> { SinBaseDeDatos(); };
  o.BorrarSupercentral = [](int, const TConfirmarBD&, std::string&) -> bool { SinBaseDeDatos(); };
  o.FactorSMEC = [](int) -> double { SinBaseDeDatos(); };
  o.ActualizarMT = [](const TParque_ModeloTeorico&) { SinBaseDeDatos(); };
  return o;
}
