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

// Builds a farm's theoretical model from a turbines CSV, a power-curves CSV and a station position
// string, checking everything before any model object exists. ModeloDesdeLayout checks the name
// and authorised power, parses the station, then reads and builds every curve keyed by its id.
// Only after that does it fill the farm's station fields and append one turbine per row, each with
// its own copy of its curve and a position measured from the station. ImportarLayout adds the file
// choice of ArchivoModeloLayout and writes the model. The curve map must be complete first, since
// each turbine looks up its curve there.
void ExigirNombreYPotencia(const TOpcionesImportacionLayout& o) {
  if (o.nombre.empty()) throw Exception("Falta el nombre del parque (--nombre)");
  if (o.nombre.size() > kMaxNombreParque)
    throw Exception("El nombre del parque (--nombre) tiene " + std::to_string(o.nombre.size()) +
                    " bytes; el máximo es " + std::to_string(kMaxNombreParque) +
                    " (el nombre forma parte de nombres de archivo): \"" + CeldaParaMensaje(o.nombre) + "\"");
  // Written as !(x > 0) so that NaN is rejected too, which x <= 0 would let through.
  if (!(o.potenciaAutorizada > 0))
    throw Exception("La potencia autorizada (--potencia-autorizada) debe ser mayor que 0 MW");
}

// The station's UTM position: zone number and letter (upper case), easting and northing, height (m).
struct TEstacion {
  int huso = 0;
  char zona = 0;
  double xe = 0, yn = 0, cota = 0;
};

// --estacion "HUSO ZONA XE YN COTA".
TEstacion LeerEstacion(const std::string& texto) {
  std::string resto = texto;
  std::vector<std::string> tok;
  // Tokens are taken from the copy `resto` until SiguienteToken returns an empty one, so `texto`
  // stays whole for the error message.
  for (std::string t = SiguienteToken(resto); !t.empty(); t = SiguienteToken(resto))
    tok.push_back(t);
  TEstacion e;
  bool ok = tok.size() == 5;
  if (ok) {
    auto r = std::from_chars(tok[0].data(), tok[0].data() + tok[0].size(), e.huso);
    // from_chars must consume the whole token: "21x" parses 21 but stops short, so it fails. The
    // zone must be 1–60 and the letter a single alphabetic character, so "21 H 560000 6180000 120"
    // gives huso 21 and letter 'H'.
    ok = r.ec == std::errc() && r.ptr == tok[0].data() + tok[0].size() && e.huso >= 1 && e.huso <= 60 &&
         tok[1].size() == 1 && std::isalpha(static_cast<unsigned char>(tok[1][0])) &&
         LeerRealCelda(tok[2], '.', e.xe) && LeerRealCelda(tok[3], '.', e.yn) &&
         LeerRealCelda(tok[4], '.', e.cota);
  }
  if (!ok)
    throw Exception("Opción --estacion: se espera \"HUSO ZONA XE YN COTA\" (p. ej. \"21 H 560000 6180000 "
                    "120\"), no \"" +
                    CeldaParaMensaje(texto) + "\"");
  // Upper-cased only after validation, so "21 h …" stores 'H'.
  e.zona = static_cast<char>(std::toupper(static_cast<unsigned char>(tok[1][0])));
  return e;
}

// The points gathered for one curve id while reading. primeraFila is the row named in errors about
// the whole curve, since no other point's row is kept.
struct TCurvaLeida {
  std::string modelo;
  double diametro = 0;
  std::vector<double> v, p;
  size_t primeraFila = 0;
};

// The curves file: one row per point, grouped by curve id in file order; each curve checked as the
// model file's reader checks it, and built.
std::map<int, TCurvaAerogen> LeerCurvas(const std::string& archivo) {
  TTablaCsv tc(archivo, {"curva", "modelo", "diametro", "v", "p"}, {});
  std::map<int, TCurvaLeida> curvas;
  for (size_t i = 0; i < tc.Filas(); ++i) {
    const int id = tc.Entero(i, "curva");
    const std::string modelo = tc.Texto(i, "modelo");
    const double diametro = tc.Real(i, "diametro");
    const double v = tc.Real(i, "v"), P = tc.Real(i, "p");
    // The first row of an id creates an empty entry and fixes its model and diameter; later rows
    // must agree with them. Rows of different ids may be interleaved, and each id's points keep
    // file order.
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
      // An exact comparison: every row of a curve must read to the same diameter value.
      if (diametro != c.diametro)
        tc.Error(i, "diametro",
                 "la curva " + std::to_string(id) + " ya tiene el diámetro " + RealATextoGeneral(c.diametro) +
                     " m");
      // c.v is never empty here, because the row that created the entry pushed its point. Speeds
      // must be strictly increasing, so 3, 4, 4 fails on the second 4.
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
  // The map yields curves in ascending id order, so errors about whole curves come in that order
  // too.
  for (const auto& [id, c] : curvas) {
    if (c.v.size() < 2)
      tc.Error(c.primeraFila, "v", "la curva " + std::to_string(id) + " tiene un solo punto");
    // Copied into TVectR with positions k + 1, so the first point sits at index 1.
    TVectR v(static_cast<int>(c.v.size())), P(static_cast<int>(c.p.size()));
    for (size_t k = 0; k < c.v.size(); ++k) {
      v.pon_e(static_cast<int>(k) + 1, c.v[k]);
      P.pon_e(static_cast<int>(k) + 1, c.p[k]);
    }
    // The same test as the model file's reader and the database load (a point's row is not kept, so
    // the curve's first row is named).
    if (const std::string m = TCurvaAerogen::ProblemaPotencias(v, P, c.diametro); !m.empty())
      tc.Error(c.primeraFila, "p", "curva " + std::to_string(id) + ": " + m);
    // A constructor exception is raised again through tc.Error at the curve's first row, so the
    // message names the file and line.
    try {
      construidas.emplace(id, TCurvaAerogen(id, c.modelo, c.diametro, std::move(v), std::move(P)));
    } catch (const Exception& e) {
      tc.Error(c.primeraFila, "curva",
               "la curva " + std::to_string(id) + " no se puede construir: " + e.what());
    }
  }
  return construidas;
}

// The turbines file: one row per turbine (id, curve, UTM position, optional etha), placed relative
// to the station.
void AgregarMolinos(const TOpcionesImportacionLayout& o, const TEstacion& e,
                    const std::map<int, TCurvaAerogen>& construidas, TParque_ModeloTeorico& parque) {
  TTablaCsv tm(o.archivoMolinos, {"id", "curva", "xe", "yn"}, {"etha"});
  if (tm.Filas() == 0) throw Exception("El archivo " + o.archivoMolinos + " no tiene molinos");
  std::set<int> ids;
  for (size_t i = 0; i < tm.Filas(); ++i) {
    const int id = tm.Entero(i, "id");
    // The set catches a repeated turbine id wherever it appears in the file.
    if (!ids.insert(id).second) tm.Error(i, "id", "molino repetido: " + std::to_string(id));
    const int curva = tm.Entero(i, "curva");
    const auto it = construidas.find(curva);
    if (it == construidas.end())
      tm.Error(i, "curva", "la curva " + std::to_string(curva) + " no está en " + o.archivoCurvas);
    const double mxe = tm.Real(i, "xe"), myn = tm.Real(i, "yn");
    // etha stays 1 when the column is absent. When the column is present, every row's value must
    // be positive and pass CondicionDatoParque.
    double etha = 1.0;
    if (tm.Tiene("etha")) {
      etha = tm.Real(i, "etha");
      if (!(etha > 0)) tm.Error(i, "etha", "el factor etha debe ser mayor que 0");
      if (const std::string m = CondicionDatoParque("etha", etha); !m.empty()) tm.Error(i, "etha", m);
    }
    // Every turbine takes the station's zone. x and y are then replaced by offsets from the
    // station: a turbine at 560250, 6180100 with the station at 560000, 6180000 gets x = 250 and y
    // = 100.
    TPosicion pos = TPosicion::Create_UTM(e.huso, e.zona, mxe, myn);
    pos.x = mxe - e.xe;
    pos.y = myn - e.yn;
    // Create_Copia gives each turbine its own curve object, so the turbines do not depend on
    // `construidas`, which dies with the caller.
    parque.molinos.emplace_back(id, curva, o.nid, TCurvaAerogen::Create_Copia(it->second), pos, etha);
  }
}

} // namespace

// All reading and checking (name, station, curves) happens before the model is allocated, and the
// turbines are read last.
std::unique_ptr<TParque_ModeloTeorico> ModeloDesdeLayout(const TOpcionesImportacionLayout& o) {
  ExigirNombreYPotencia(o);
  const TEstacion e = LeerEstacion(o.estacion);
  const std::map<int, TCurvaAerogen> curvas = LeerCurvas(o.archivoCurvas);
  auto parque = std::make_unique<TParque_ModeloTeorico>();
  parque->nid_central = o.nid;
  parque->nid_modelo = 0;
  parque->nombre = o.nombre;
  parque->potencia_autorizada_mw = o.potenciaAutorizada;
  // The nominal power is set equal to the authorised power.
  parque->potencia_nominal = o.potenciaAutorizada;
  parque->meteo_utm_huso = e.huso;
  parque->meteo_utm_zona = e.zona;
  parque->meteo_utm_xe = e.xe;
  parque->meteo_utm_yn = e.yn;
  parque->meteo_cota = e.cota;
  AgregarMolinos(o, e, curvas, *parque);
  // Taken from the list after every turbine has been appended, and before Inicializar is called.
  parque->n_molinos = static_cast<int>(parque->molinos.size());
  parque->Inicializar();
  return parque;
}

std::string ArchivoModeloLayout(const TOpcionesImportacionLayout& o) {
  return o.archivoPmt.empty() ? ArchiModeloMT(o.nid) : o.archivoPmt;
}

std::string ImportarLayout(const TOpcionesImportacionLayout& o) {
  auto parque = ModeloDesdeLayout(o);
  const std::string archivo = ArchivoModeloLayout(o);
  // Written only after ModeloDesdeLayout has returned, so a reading error leaves no file behind.
  parque->SaveToArchi(archivo);
  return archivo;
}
