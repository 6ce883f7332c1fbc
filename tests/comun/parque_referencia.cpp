// The reference farm of the tests and the small farms built on its turbine.
#include "comun/parque_referencia.h"

#include <filesystem>

#include "generador/generador_series.h"
#include "num/matreal.h"

namespace prueba {

TCurvaAerogen CurvaReferencia(int nid, const std::string& modelo, double diametro) {
  // Passes the arguments straight to the generator's reference turbine.
  return CurvaMolinoReferencia(nid, modelo, diametro);
}

std::unique_ptr<TParque_ModeloTeorico> ParqueReferencia() {
  auto p = std::make_unique<TParque_ModeloTeorico>();
  p->nid_central = 1;
  p->nid_modelo = 1;
  p->nombre = "Parque de referencia";
  p->potencia_autorizada_mw = 50;
  p->potencia_nominal = 50;
  p->meteo_utm_huso = 21;
  p->meteo_utm_zona = 'H';
  p->meteo_utm_xe = 560000;
  p->meteo_utm_yn = 6180000;
  const TCurvaAerogen curva = CurvaReferencia();
  for (int fila = 0; fila < 5; ++fila)  // south to north
    for (int col = 0; col < 5; ++col) { // west to east
      // Coordinates are relative to the station. For example, fila 2 and col 3 give x = 500 + 1200
      // = 1700 and y = 1200, for turbine 101 + 10 + 3 = 114.
      const double x = 500.0 + 400.0 * col, y = 600.0 * fila;
      // Create_UTM fills the absolute position. x and y are then overwritten with the
      // station-relative offsets the model works in.
      TPosicion pos = TPosicion::Create_UTM(21, 'H', p->meteo_utm_xe + x, p->meteo_utm_yn + y);
      pos.x = x;
      pos.y = y;
      p->molinos.emplace_back(101 + 5 * fila + col, 7, 1, curva, pos, 1.0);
    }
  p->n_molinos = 25;
  // Called after n_molinos is set, so it sees all 25 turbines.
  p->Inicializar();
  return p;
}

std::string ArchivoParqueReferencia() {
  // AURVEND_DATA_DIR is a compile-time macro, not an environment variable.
  return std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";
}

std::unique_ptr<TParque_ModeloTeorico> ParqueCon(const std::vector<std::pair<double, double>>& xy,
                                                 double potencia, double diametro) {
  auto p = std::make_unique<TParque_ModeloTeorico>();
  p->nid_central = 1;
  p->nombre = "Parque de prueba";
  p->potencia_autorizada_mw = potencia;
  p->potencia_nominal = potencia;
  int nid = 1;
  // Turbines are numbered from 1 in the order of `xy`. Each turbine gets its own copy of the curve
  // with identifier 1 and model "Ref 2 MW".
  for (const auto& [x, y] : xy)
    p->molinos.emplace_back(nid++, 1, 1, CurvaReferencia(1, "Ref 2 MW", diametro), TPosicion(x, y));
  p->n_molinos = int(p->molinos.size());
  p->Inicializar();
  return p;
}

std::unique_ptr<TParque_ModeloTeorico> ParqueReferenciaDeArchivo() {
  const std::string archivo = ArchivoParqueReferencia();
  if (std::filesystem::exists(archivo)) return TParque_ModeloTeorico::Create_LoadFromArchi(archivo);
  std::vector<std::pair<double, double>> xy;
  for (int fila = 0; fila < 5; ++fila)
    for (int col = 0; col < 5; ++col)
      xy.emplace_back(500 + 400 * col, 600 * fila);
  // The fallback has the same positions as ParqueReferencia. Its turbine nids, curve identifier,
  // model name and station coordinates differ.
  return ParqueCon(xy);
}

double SimularViento(TParque_ModeloTeorico& p, double dir, double v) {
  // The power density for speed `v` at the standard density feeds both Preparar and ResolverMeteo.
  // The authorised power is passed as the third argument of ResolverMeteo.
  const double dp = DensidadPotencia(v, RHO_ESTANDAR);
  p.Preparar(false, dir, dp, RHO_ESTANDAR);
  return p.ResolverMeteo(RHO_ESTANDAR, dp, p.potencia_autorizada_mw);
}

} // namespace prueba
