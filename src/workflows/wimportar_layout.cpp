// A farm's turbine layout imported as its theoretical model.
#include "workflows/wimportar_layout.h"

#include <cctype>
#include <charconv>
#include <map>
#include <set>

#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"
#include "series/ulectorcsv.h"

namespace {

struct TCurvaLeida {
  std::string modelo;
  double diametro = 0;
  std::vector<double> v, p;
  size_t primeraFila = 0;
};

} // namespace

std::unique_ptr<TParque_ModeloTeorico> ModeloDesdeLayout(const TOpcionesImportacionLayout& o) {
  if (o.nombre.empty()) throw Exception("Falta el nombre del parque (--nombre)");
  if (o.nombre.size() > kMaxNombreParque)
    throw Exception("El nombre del parque (--nombre) tiene " + std::to_string(o.nombre.size()) +
                    " bytes; el máximo es " + std::to_string(kMaxNombreParque) +
                    " (el nombre forma parte de nombres de archivo): \"" + CeldaParaMensaje(o.nombre) + "\"");
  if (!(o.potenciaAutorizada > 0))
    throw Exception("La potencia autorizada (--potencia-autorizada) debe ser mayor que 0 MW");

  // Station: "HUSO ZONA XE YN COTA".
  std::string resto = o.estacion;
  std::vector<std::string> tok;
  for (std::string t = SiguienteToken(resto); !t.empty(); t = SiguienteToken(resto))
    tok.push_back(t);
  int huso = 0;
  double xe = 0, yn = 0, cota = 0;
  {
    bool ok = tok.size() == 5;
    if (ok) {
      auto r = std::from_chars(tok[0].data(), tok[0].data() + tok[0].size(), huso);
      ok = r.ec == std::errc() && r.ptr == tok[0].data() + tok[0].size() && huso >= 1 && huso <= 60 &&
           tok[1].size() == 1 && std::isalpha(static_cast<unsigned char>(tok[1][0])) &&
           LeerRealCelda(tok[2], '.', xe) && LeerRealCelda(tok[3], '.', yn) &&
           LeerRealCelda(tok[4], '.', cota);
    }
    if (!ok)
      throw Exception("Opción --estacion: se espera \"HUSO ZONA XE YN COTA\" (p. ej. \"21 H 560000 6180000 "
                      "120\"), no \"" +
                      CeldaParaMensaje(o.estacion) + "\"");
  }
  const char zona = static_cast<char>(std::toupper(static_cast<unsigned char>(tok[1][0])));

  // Curves: one row per point, grouped by curve id in file order.
  TTablaCsv tc(o.archivoCurvas, {"curva", "modelo", "diametro", "v", "p"}, {});
  std::map<int, TCurvaLeida> curvas;
  for (size_t i = 0; i < tc.Filas(); ++i) {
    const int id = tc.Entero(i, "curva");
    const std::string modelo = tc.Texto(i, "modelo");
    const double diametro = tc.Real(i, "diametro");
    const double v = tc.Real(i, "v"), P = tc.Real(i, "p");
    auto [it, nueva] = curvas.try_emplace(id);
    TCurvaLeida& c = it->second;
    if (nueva) {
      c.modelo = modelo;
      c.diametro = diametro;
      c.primeraFila = i;
      if (!(diametro > 0)) tc.Error(i, "diametro", "el diámetro del rotor debe ser mayor que 0 m");
      if (const std::string m = TCurvaAerogen::ProblemaDiametro(diametro); !m.empty())
        tc.Error(i, "diametro", m);
    } else {
      if (modelo != c.modelo)
        tc.Error(i, "modelo",
                 "la curva " + std::to_string(id) + " ya tiene el modelo \"" + CeldaParaMensaje(c.modelo) +
                     "\"");
      if (diametro != c.diametro)
        tc.Error(i, "diametro",
                 "la curva " + std::to_string(id) + " ya tiene el diámetro " + RealATextoGeneral(c.diametro) +
                     " m");
      if (!(v > c.v.back()))
        tc.Error(i, "v",
                 "las velocidades de la curva " + std::to_string(id) + " deben ser crecientes (" +
                     RealATextoGeneral(v) + " después de " + RealATextoGeneral(c.v.back()) + ")");
    }
    if (v < 0) tc.Error(i, "v", "velocidad negativa");
    if (P < 0) tc.Error(i, "p", "potencia negativa");
    c.v.push_back(v);
    c.p.push_back(P);
  }
  std::map<int, TCurvaAerogen> construidas;
  for (const auto& [id, c] : curvas) {
    if (c.v.size() < 2)
      tc.Error(c.primeraFila, "v", "la curva " + std::to_string(id) + " tiene un solo punto");
    TVectR v(static_cast<int>(c.v.size())), P(static_cast<int>(c.p.size()));
    for (size_t k = 0; k < c.v.size(); ++k) {
      v.pon_e(static_cast<int>(k) + 1, c.v[k]);
      P.pon_e(static_cast<int>(k) + 1, c.p[k]);
    }
    // The same test as the model file's reader and the database load (a point's row is not kept, so
    // the curve's first row is named).
    if (const std::string m = TCurvaAerogen::ProblemaPotencias(v, P, c.diametro); !m.empty())
      tc.Error(c.primeraFila, "p", "curva " + std::to_string(id) + ": " + m);
    try {
      construidas.emplace(id, TCurvaAerogen(id, c.modelo, c.diametro, std::move(v), std::move(P)));
    } catch (const Exception& e) {
      tc.Error(c.primeraFila, "curva",
               "la curva " + std::to_string(id) + " no se puede construir: " + e.what());
    }
  }

  // Turbines.
  TTablaCsv tm(o.archivoMolinos, {"id", "curva", "xe", "yn"}, {"etha"});
  if (tm.Filas() == 0) throw Exception("El archivo " + o.archivoMolinos + " no tiene molinos");
  auto parque = std::make_unique<TParque_ModeloTeorico>();
  parque->nid_central = o.nid;
  parque->nid_modelo = 0;
  parque->nombre = o.nombre;
  parque->potencia_autorizada_mw = o.potenciaAutorizada;
  parque->potencia_nominal = o.potenciaAutorizada;
  parque->meteo_utm_huso = huso;
  parque->meteo_utm_zona = zona;
  parque->meteo_utm_xe = xe;
  parque->meteo_utm_yn = yn;
  parque->meteo_cota = cota;
  std::set<int> ids;
  for (size_t i = 0; i < tm.Filas(); ++i) {
    const int id = tm.Entero(i, "id");
    if (!ids.insert(id).second) tm.Error(i, "id", "molino repetido: " + std::to_string(id));
    const int curva = tm.Entero(i, "curva");
    const auto it = construidas.find(curva);
    if (it == construidas.end())
      tm.Error(i, "curva", "la curva " + std::to_string(curva) + " no está en " + o.archivoCurvas);
    const double mxe = tm.Real(i, "xe"), myn = tm.Real(i, "yn");
    double etha = 1.0;
    if (tm.Tiene("etha")) {
      etha = tm.Real(i, "etha");
      if (!(etha > 0)) tm.Error(i, "etha", "el factor etha debe ser mayor que 0");
      if (const std::string m = CondicionDatoParque("etha", etha); !m.empty()) tm.Error(i, "etha", m);
    }
    TPosicion pos = TPosicion::Create_UTM(huso, zona, mxe, myn);
    pos.x = mxe - xe;
    pos.y = myn - yn;
    parque->molinos.emplace_back(id, curva, o.nid, TCurvaAerogen::Create_Copia(it->second), pos, etha);
  }
  parque->n_molinos = static_cast<int>(parque->molinos.size());
  parque->Inicializar();
  return parque;
}

std::string ImportarLayout(const TOpcionesImportacionLayout& o) {
  auto parque = ModeloDesdeLayout(o);
  const std::string archivo = o.archivoPmt.empty() ? ArchiModeloMT(o.nid) : o.archivoPmt;
  parque->SaveToArchi(archivo);
  return archivo;
}
