// The farm model's data, its .pmt model file and the normalisation run after every load.
#include "farm/uparques_modeloteorico.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

namespace {

// The first blank-delimited word of a line (numbers are read from the start of their line and the
// rest of the line is skipped).
std::string PrimeraPalabra(const std::string& linea) {
  // Skips leading blanks and tabs, then stops at the next blank or tab. For "  12  nid" it takes i
  // = 2 and j = 4 and returns "12". A blank line gives "", which the number converters then
  // refuse.
  size_t i = 0;
  while (i < linea.size() && (linea[i] == ' ' || linea[i] == '\t'))
    ++i;
  size_t j = i;
  while (j < linea.size() && linea[j] != ' ' && linea[j] != '\t')
    ++j;
  return linea.substr(i, j - i);
}

// Only the first word of the line is converted, so a trailing label after the number is ignored. A
// failed StrToInt goes to f.Error, which quotes the whole line and names the field.
int LeerEnteroDeLinea(TLectorTexto& f, const char* campo) {
  const std::string linea = f.LeerLinea();
  const std::string p = PrimeraPalabra(linea);
  try {
    return StrToInt(p);
  } catch (const Exception&) {
    f.Error(std::string("se esperaba un número entero (") + campo + ") y se encontró \"" +
            TextoParaMensaje(linea) + "\"");
  }
}

// A finite real: nan, inf and numbers beyond the double range are refused.
double LeerRealDeLinea(TLectorTexto& f, const char* campo) {
  const std::string linea = f.LeerLinea();
  const std::string p = PrimeraPalabra(linea);
  double x;
  if (!IntentarTextoANumero(p, x))
    f.Error(std::string("se esperaba un número real (") + campo + ") y se encontró \"" +
            TextoParaMensaje(linea) + "\"");
  // Kept apart from the conversion check, so the message tells a word that is not a number from
  // one that reads as nan or inf.
  if (!std::isfinite(x))
    f.Error(std::string("se esperaba un número real finito (") + campo + ") y se encontró \"" +
            TextoParaMensaje(linea) + "\"");
  return x;
}

// A value that no farm can have, refused at the line that holds it.
void ExigirDato(TLectorTexto& f, const char* campo, double x) {
  // The field name picks the rule in CondicionDatoParque. An empty condition means the value is
  // accepted. A name with no rule there is checked only for finiteness.
  const std::string condicion = CondicionDatoParque(campo, x);
  if (!condicion.empty()) f.Error(std::string(campo) + " = " + RealATextoGeneral(x) + ": " + condicion);
}

// Tokens separated by TAB, blank, comma, semicolon, CR or LF; empty tokens are skipped.
std::vector<std::string> Tokens(std::string s) {
  // s is taken by value, so SiguienteToken consumes a copy and the caller's line is untouched. The
  // loop stops at the first empty result, which marks the end of s.
  std::vector<std::string> t;
  for (;;) {
    std::string tok = SiguienteToken(s);
    if (tok.empty()) break;
    t.push_back(std::move(tok));
  }
  return t;
}

// A NUL, CR or LF written as a one-character field would break the line structure, so it is
// written as a blank instead. A blank zone then reads back through the three-token UTM path or the
// empty-zone test of the farm reader.
char CaracterEscribible(char c) {
  return (c == '\0' || c == '\r' || c == '\n') ? ' ' : c;
}

} // namespace

// --- TGrillaRotada ---

TGrillaRotada::TGrillaRotada(const TGrillaRotada& o) : nf_(o.nf_), nc_(o.nc_) {
  // Only the nf_·nc_ live cells are allocated and copied, so the copy's capacity is its size, not
  // the source's capacity. An empty source leaves datos_ and capacidad_ at their defaults.
  const size_t n = size_t(nf_) * size_t(nc_);
  if (n > 0) {
    datos_ = std::make_unique_for_overwrite<double[]>(n);
    capacidad_ = n;
    std::memcpy(datos_.get(), o.datos_.get(), n * sizeof(double));
  }
}

// Builds the whole copy before touching *this, so a failed allocation leaves the target grid as it
// was.
TGrillaRotada& TGrillaRotada::operator=(const TGrillaRotada& o) {
  if (this != &o) {
    TGrillaRotada c(o);
    *this = std::move(c);
  }
  return *this;
}

// Storage only grows. A smaller size keeps the buffer and its capacity, so 10×10, then 5×5, then
// 11×10 allocates 100 cells, reuses them, then allocates 110. Cell values are not kept or
// initialised, so callers must write every cell they read. Negative sizes count as 0.
void TGrillaRotada::Redimensionar(int nf, int nc) {
  const size_t n = size_t(std::max(nf, 0)) * size_t(std::max(nc, 0));
  if (n > capacidad_) {
    // Frees the old buffer before the new allocation, so only one buffer is held at a time.
    // capacidad_ is zeroed in between, so a failed allocation leaves an empty grid that is still
    // consistent.
    datos_.reset();
    capacidad_ = 0;
    datos_ = std::make_unique_for_overwrite<double[]>(n);
    capacidad_ = n;
  }
  nf_ = std::max(nf, 0);
  nc_ = std::max(nc, 0);
}

// --- TPosicion ---

TPosicion::TPosicion(double x_, double y_) : x(x_), y(y_) {}

// Sets only the UTM fields. x and y keep their defaults.
TPosicion TPosicion::Create_UTM(int huso_utm, char zona_utm, double xe, double yn) {
  TPosicion p;
  p.huso_utm = huso_utm;
  p.zona_utm = zona_utm;
  p.xe = xe;
  p.yn = yn;
  return p;
}

// A position takes two lines: the station-relative x, y, then the UTM huso, zona, xe, yn.
// SaveToText writes the same two lines.
TPosicion TPosicion::Create_LoadFromText(TLectorTexto& f) {
  TPosicion p;
  {
    const std::string linea = f.LeerLinea();
    const std::vector<std::string> t = Tokens(linea);
    try {
      // The empty Exception only routes every malformed first line to the single f.Error message
      // below.
      if (t.size() < 2) throw Exception("");
      p.x = TextoANumero(t[0]);
      p.y = TextoANumero(t[1]);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw Exception("");
    } catch (const Exception&) {
      f.Error("se esperaban las coordenadas x, y (números finitos) de un molino y se encontró \"" +
              TextoParaMensaje(linea) + "\"");
    }
  }
  const std::string linea = f.LeerLinea();
  const std::vector<std::string> t = Tokens(linea);
  // A blank band letter leaves only three tokens: huso, xe, yn.
  if (t.size() < 3)
    f.Error("se esperaba la posición UTM de un molino (huso, zona, xe, yn) y se encontró \"" +
            TextoParaMensaje(linea) + "\"");
  // With a blank zone, "19 \t1\t2" splits into three tokens, so xe and yn shift left by one.
  // Otherwise the zone is the first character of the second token.
  const bool sinZona = t.size() == 3;
  try {
    p.huso_utm = StrToInt(t[0]);
    p.zona_utm = sinZona ? ' ' : t[1][0];
    p.xe = StrToReal(t[sinZona ? 1 : 2]);
    p.yn = StrToReal(t[sinZona ? 2 : 3]);
  } catch (const Exception& e) {
    // A conversion error from StrToInt or StrToReal is reported with its own text.
    f.Error(std::string("posición UTM de un molino no válida: ") + e.what());
  }
  return p;
}

void TPosicion::SaveToText(TEscritorTexto& f) const {
  f.EscribirLinea(RealATexto(x) + "\t" + RealATexto(y));
  f.EscribirLinea(std::to_string(huso_utm) + "\t" + std::string(1, CaracterEscribible(zona_utm)) + "\t" +
                  RealATexto(xe) + "\t" + RealATexto(yn));
}

// --- TMolino ---

TMolino::TMolino(int nid_, int nid_curvaaero_, int nidcentral_, TCurvaAerogen curva_, TPosicion posicion_,
                 double etha_)
    : nid(nid_), nid_curvaaero(nid_curvaaero_), nidcentral(nidcentral_), curva(std::move(curva_)),
      etha(etha_), posicion(posicion_) {}

// Reads three integer lines, the two position lines, the curve block and etha, in the order
// TMolino::SaveToText writes them. ExigirDato holds etha above 0 and at most ETHA_MOLINO_MAXIMO.
TMolino TMolino::Create_LoadFromText(TLectorTexto& f) {
  const int nid = LeerEnteroDeLinea(f, "nid del molino");
  const int nid_curvaaero = LeerEnteroDeLinea(f, "nid_curvaaero");
  const int nidcentral = LeerEnteroDeLinea(f, "nidcentral");
  TPosicion pos = TPosicion::Create_LoadFromText(f);
  TCurvaAerogen curva = TCurvaAerogen::Create_LoadFromText(f);
  const double etha = LeerRealDeLinea(f, "etha");
  ExigirDato(f, "etha", etha);
  return TMolino(nid, nid_curvaaero, nidcentral, std::move(curva), pos, etha);
}

void TMolino::SaveToText(TEscritorTexto& f) const {
  f.EscribirEntero(nid);
  f.EscribirEntero(nid_curvaaero);
  f.EscribirEntero(nidcentral);
  posicion.SaveToText(f);
  curva.SaveToText(f);
  f.EscribirReal(etha);
}

// --- TParque_ModeloTeorico: construction, file, normalisation ---

TMatR MeteoEthaUnitaria() {
  // A 72-row, one-column table of ones, so interpolating it gives a station factor of 1 for every
  // direction and speed.
  TMatR m(72, 1);
  m.Unos();
  return m;
}

// Starts with the unit table, so a fresh farm passes CondicionTablaEstacion.
TParque_ModeloTeorico::TParque_ModeloTeorico() : meteo_etha(MeteoEthaUnitaria()) {}

// Relies on the copy constructors of the members, so the rotated grid's cells are copied as well.
std::unique_ptr<TParque_ModeloTeorico> TParque_ModeloTeorico::Create_Copia() const {
  return std::make_unique<TParque_ModeloTeorico>(*this);
}

std::unique_ptr<TParque_ModeloTeorico>
TParque_ModeloTeorico::Create_LoadFromArchi(const std::string& archivo) {
  TLectorTexto f(archivo);
  return Create_LoadFromText(f);
}

// Reads fields in file order and ends with Inicializar. The version is the text after the first 8
// characters of the header: "VERSION=3" gives 3. A header of 8 characters or fewer leaves an empty
// text, which StrToInt refuses.
std::unique_ptr<TParque_ModeloTeorico> TParque_ModeloTeorico::Create_LoadFromText(TLectorTexto& f) {
  TEnFormatosDB formatos;
  auto m = std::make_unique<TParque_ModeloTeorico>();
  const std::string cabecera = f.LeerLinea();
  int version = 0;
  try {
    version = StrToInt(cabecera.size() > 8 ? cabecera.substr(8) : std::string());
  } catch (const Exception& e) {
    f.Error(e.what());
  }
  m->nid_central = LeerEnteroDeLinea(f, "nid_central");
  m->nid_modelo = LeerEnteroDeLinea(f, "nid_modelo");
  m->nombre = f.LeerLinea();
  const int n = LeerEnteroDeLinea(f, "n_molinos");
  if (n < 0) f.Error("número de molinos negativo: " + std::to_string(n));
  // A turbine block takes at least 13 lines (one curve point): a count beyond the lines left is
  // refused before anything is allocated.
  if (13.0 * n > double(f.LineasRestantes()))
    f.Error("el archivo declara " + std::to_string(n) + " molinos y termina antes: le quedan " +
            std::to_string(f.LineasRestantes()) + " líneas (cada molino ocupa al menos 13)");
  m->n_sectores_dir = LeerEnteroDeLinea(f, "n_sectores_dir");
  ExigirDato(f, "n_sectores_dir", m->n_sectores_dir);
  m->alfa_terreno = LeerRealDeLinea(f, "alfa_terreno");
  ExigirDato(f, "alfa_terreno", m->alfa_terreno);
  m->gamma_atmosfera = LeerRealDeLinea(f, "gamma_atmosfera");
  ExigirDato(f, "gamma_atmosfera", m->gamma_atmosfera);
  m->fpv3pe = LeerRealDeLinea(f, "fpv3pe");
  ExigirDato(f, "fpv3pe", m->fpv3pe);
  m->factor_perdidas = LeerRealDeLinea(f, "factor_perdidas");
  ExigirDato(f, "factor_perdidas", m->factor_perdidas);
  m->potencia_autorizada_mw = LeerRealDeLinea(f, "potencia_autorizada_mw");
  ExigirDato(f, "potencia_autorizada_mw", m->potencia_autorizada_mw);
  // Files before version 2 have no rated-power line and take the authorised power instead. That
  // value is still checked like a read one.
  m->potencia_nominal = version < 2 ? m->potencia_autorizada_mw : LeerRealDeLinea(f, "potencia_nominal");
  ExigirDato(f, "potencia_nominal", m->potencia_nominal);
  if (version >= 3) {
    m->meteo_etha = TMatR::Create_LoadFromText(f, "meteo_etha");
  } else {
    // The value is read only to move past its line. The unit table replaces it.
    LeerRealDeLinea(f, "factor de la estación"); // single station factor of the old formats, not used
    m->meteo_etha = MeteoEthaUnitaria();
  }
  if (const std::string c = CondicionTablaEstacion(m->meteo_etha); !c.empty()) f.Error(c);
  m->grilla_rotada_dx = LeerRealDeLinea(f, "grilla_rotada_dx");
  ExigirDato(f, "grilla_rotada_dx", m->grilla_rotada_dx);
  m->grilla_rotada_dy = LeerRealDeLinea(f, "grilla_rotada_dy");
  ExigirDato(f, "grilla_rotada_dy", m->grilla_rotada_dy);
  m->grilla_rotada_margen_dx = LeerRealDeLinea(f, "grilla_rotada_margen_dx");
  ExigirDato(f, "grilla_rotada_margen_dx", m->grilla_rotada_margen_dx);
  // Reserved only after the count has been checked against the lines left.
  m->molinos.reserve(size_t(n));
  for (int i = 0; i < n; ++i)
    m->molinos.push_back(TMolino::Create_LoadFromText(f));
  m->n_molinos = n;
  // An empty zone line becomes a blank, the same character SaveToText writes for a missing zone.
  const std::string zona = f.LeerLinea();
  m->meteo_utm_zona = zona.empty() ? ' ' : zona[0];
  m->meteo_utm_huso = LeerEnteroDeLinea(f, "meteo_utm_huso");
  m->meteo_utm_xe = LeerRealDeLinea(f, "meteo_utm_xe");
  m->meteo_utm_yn = LeerRealDeLinea(f, "meteo_utm_yn");
  // Must come last: the loss coefficient and the farm curve depend on every field and turbine read
  // above.
  m->Inicializar();
  return m;
}

void TParque_ModeloTeorico::SaveToArchi(const std::string& archivo) const {
  TEscritorTexto f(archivo);
  SaveToText(f);
  // Closed explicitly, so closing errors surface here rather than in a destructor.
  f.Cerrar();
}

namespace {
// The first real of the farm's own lines that is not finite ("" when there is none); the tables and
// curves check theirs as they are written.
std::string CampoNoFinito(const TParque_ModeloTeorico& p) {
  // n_sectores_dir is missing from the list because it is an int, which is always finite.
  const std::pair<const char*, double> campos[] = {
      {"alfa_terreno", p.alfa_terreno},
      {"gamma_atmosfera", p.gamma_atmosfera},
      {"fpv3pe", p.fpv3pe},
      {"factor_perdidas", p.factor_perdidas},
      {"potencia_autorizada_mw", p.potencia_autorizada_mw},
      {"potencia_nominal", p.potencia_nominal},
      {"grilla_rotada_dx", p.grilla_rotada_dx},
      {"grilla_rotada_dy", p.grilla_rotada_dy},
      {"grilla_rotada_margen_dx", p.grilla_rotada_margen_dx},
      {"meteo_utm_xe", p.meteo_utm_xe},
      {"meteo_utm_yn", p.meteo_utm_yn},
  };
  for (const auto& [campo, valor] : campos)
    if (!std::isfinite(valor)) return campo;
  for (const TMolino& m : p.molinos) {
    const TPosicion& q = m.posicion;
    if (!std::isfinite(m.etha) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.xe) ||
        !std::isfinite(q.yn))
      return "un dato del molino " + std::to_string(m.nid) + " (etha o posición)";
  }
  return "";
}
} // namespace

void TParque_ModeloTeorico::SaveToText(TEscritorTexto& f) const {
  // Checked before the header, so a refused farm writes no lines.
  if (const std::string c = CampoNoFinito(*this); !c.empty())
    throw Exception("No se escribe " + f.Archivo() + ": " + c + " no es un número finito");
  TEnFormatosDB formatos;
  // Version 3 makes the reader expect potencia_nominal and the meteo_etha table block.
  f.EscribirLinea("VERSION=3");
  f.EscribirEntero(nid_central);
  f.EscribirEntero(nid_modelo);
  // A line break inside the name would shift every later line of the file.
  std::string n = nombre;
  std::replace(n.begin(), n.end(), '\r', ' ');
  std::replace(n.begin(), n.end(), '\n', ' ');
  f.EscribirLinea(n);
  // Writes molinos.size() rather than n_molinos, so the count always matches the blocks written
  // below.
  f.EscribirEntero(int(molinos.size()));
  f.EscribirEntero(n_sectores_dir);
  f.EscribirReal(alfa_terreno);
  f.EscribirReal(gamma_atmosfera);
  f.EscribirReal(fpv3pe);
  f.EscribirReal(factor_perdidas);
  f.EscribirReal(potencia_autorizada_mw);
  f.EscribirReal(potencia_nominal);
  meteo_etha.SaveToText(f, "meteo_etha");
  f.EscribirReal(grilla_rotada_dx);
  f.EscribirReal(grilla_rotada_dy);
  f.EscribirReal(grilla_rotada_margen_dx);
  for (const TMolino& m : molinos)
    m.SaveToText(f);
  f.EscribirLinea(std::string(1, CaracterEscribible(meteo_utm_zona)));
  f.EscribirEntero(meteo_utm_huso);
  f.EscribirReal(meteo_utm_xe);
  f.EscribirReal(meteo_utm_yn);
}

// Finiteness is checked first, so the range tests below never see NaN. Ranges are inclusive except
// for etha, whose lower bound is open: factor_perdidas = 1 passes, 1.01 fails, and etha = 0 fails.
// Names with no rule, such as meteo_utm_xe, return "" once finite.
std::string CondicionDatoParque(const std::string& campo, double valor) {
  if (!std::isfinite(valor)) return "debe ser un número finito";
  // Coefficients of the wake grid and the losses: a negative one turns a weight or a loss into a gain.
  struct TRango {
    const char* campo;
    double min, max;
    const char* condicion;
  };
  static const TRango rangos[] = {
      {"alfa_terreno", 0, 100, "el coeficiente de mezcla lateral debe estar entre 0 y 100"},
      {"gamma_atmosfera", 0, 100, "el coeficiente de recuperación debe estar entre 0 y 100"},
      {"fpv3pe", 0, 100, "el factor de estela debe estar entre 0 y 100"},
      {"factor_perdidas", 0, 1, "el factor de pérdidas debe estar entre 0 y 1"},
      {"etha", 0, ETHA_MOLINO_MAXIMO, "el factor del molino debe ser mayor que 0 y como mucho 10"},
      {"meteo_etha", 0, ETHA_ESTACION_MAXIMO, "el factor de la estación debe estar entre 0 y 100"},
  };
  for (const TRango& r : rangos)
    if (campo == r.campo) {
      const bool dentro =
          campo == "etha" ? valor > r.min && valor <= r.max : valor >= r.min && valor <= r.max;
      return dentro ? "" : r.condicion;
    }
  // Strict positivity. This keeps coef_perdidas from dividing by zero and keeps the grid cell
  // counts finite in Preparar.
  if (campo == "potencia_nominal" && !(valor > 0)) return "la potencia nominal debe ser mayor que 0 MW";
  if (campo == "n_sectores_dir" && !(valor > 0)) return "el número de sectores debe ser positivo";
  if (campo == "potencia_autorizada_mw" && !(valor > 0))
    return "la potencia autorizada debe ser mayor que 0 MW";
  if (campo == "grilla_rotada_dx" && !(valor > 0))
    return "el ancho de celda de la grilla debe ser mayor que 0 m";
  if (campo == "grilla_rotada_dy" && !(valor > 0))
    return "el largo de celda de la grilla debe ser mayor que 0 m";
  if (campo == "grilla_rotada_margen_dx" && !(valor >= 0))
    return "el margen de la grilla no puede ser negativo";
  return "";
}

// Returns the first failing cell with its 1-based row and column. The empty table is refused
// before the loop, because Preparar needs at least one row and one column to interpolate.
std::string CondicionTablaEstacion(const TMatR& meteo_etha) {
  if (meteo_etha.nf() < 1 || meteo_etha.nc() < 1)
    return "la tabla de factores de la estación (meteo_etha) de " + std::to_string(meteo_etha.nf()) + " x " +
           std::to_string(meteo_etha.nc()) + " no tiene celdas: necesita al menos una fila y una columna";
  for (int i = 1; i <= meteo_etha.nf(); ++i)
    for (int j = 1; j <= meteo_etha.nc(); ++j) {
      const double e = meteo_etha.e(i, j);
      // Tested apart from CondicionDatoParque only to name the cell in the message.
      if (!std::isfinite(e))
        return "meteo_etha (" + std::to_string(i) + ", " + std::to_string(j) + ") no es un número finito";
      if (const std::string c = CondicionDatoParque("meteo_etha", e); !c.empty())
        return "meteo_etha (" + std::to_string(i) + ", " + std::to_string(j) + ") = " + RealATextoGeneral(e) +
               ": " + c;
    }
  return "";
}

// Reports the first problem in a fixed order: the farm's own values, the station table, then each
// turbine in order, with its position, its etha and its curve.
std::string TParque_ModeloTeorico::DatoImposible() const {
  const std::pair<const char*, double> campos[] = {
      {"n_sectores_dir", n_sectores_dir},     {"alfa_terreno", alfa_terreno},
      {"gamma_atmosfera", gamma_atmosfera},   {"fpv3pe", fpv3pe},
      {"factor_perdidas", factor_perdidas},   {"potencia_autorizada_mw", potencia_autorizada_mw},
      {"potencia_nominal", potencia_nominal}, {"grilla_rotada_dx", grilla_rotada_dx},
      {"grilla_rotada_dy", grilla_rotada_dy}, {"grilla_rotada_margen_dx", grilla_rotada_margen_dx},
      {"meteo_utm_xe", meteo_utm_xe},         {"meteo_utm_yn", meteo_utm_yn},
  };
  for (const auto& [campo, valor] : campos) {
    const std::string c = CondicionDatoParque(campo, valor);
    if (!c.empty()) return std::string(campo) + " = " + RealATextoGeneral(valor) + ": " + c;
  }
  if (const std::string c = CondicionTablaEstacion(meteo_etha); !c.empty()) return c;
  for (const TMolino& t : molinos) {
    const std::string molino = "molino " + std::to_string(t.nid) + ": ";
    if (!std::isfinite(t.posicion.x) || !std::isfinite(t.posicion.y))
      return molino + "las coordenadas x, y deben ser números finitos";
    if (const std::string c = CondicionDatoParque("etha", t.etha); !c.empty())
      return molino + "etha = " + RealATextoGeneral(t.etha) + ": " + c;
    if (const std::string c = t.curva.DatoImposible(); !c.empty()) return molino + c;
  }
  return "";
}

// Recomputes the values derived from the data. It runs after every load and from Preparar.
void TParque_ModeloTeorico::Inicializar() {
  n_molinos = int(molinos.size());
  // The negated test also catches NaN. A positive authorised power keeps the cap in SimularDesde
  // positive and keeps P_hi − P_lo nonzero in VientoParaPotencia's first step.
  if (!(potencia_autorizada_mw > 1e-8)) potencia_autorizada_mw = 1e-8;
  // Used as Pnet = S − coef·S². For factor 0.05 and a rated power of 100 MW, coef = 0.0005, so S =
  // 80 MW gives 80 − 3.2 = 76.8 MW.
  coef_perdidas = factor_perdidas / potencia_nominal;
  if (molinos.empty()) {
    curva_parque = nullptr;
    return;
  }
  // The farm curve is a copy of the first turbine's curve, so SumarCurvas changes only the copy.
  // The other turbines' powers are then added at the same power densities.
  auto cp = std::make_unique<TCurvaAerogen>(TCurvaAerogen::Create_Copia(molinos[0].curva));
  if (molinos.size() > 1) {
    std::vector<const TCurvaAerogen*> otras;
    otras.reserve(molinos.size() - 1);
    for (size_t i = 1; i < molinos.size(); ++i)
      otras.push_back(&molinos[i].curva);
    cp->SumarCurvas(otras);
  }
  curva_parque = std::move(cp);
}

// Every column of the station table's first row, plus the loss factor last. The unit 72×1 table
// gives 2 parameters: 0 is meteo_etha(1,1) and 1 is factor_perdidas.
int TParque_ModeloTeorico::NParametrosCalibrables() const {
  return (meteo_etha.nf() >= 1 ? meteo_etha.nc() : 0) + 1;
}

namespace {
[[noreturn]] void ParametroFueraDeRango(int i, int n) {
  throw Exception("Índice de parámetro calibrable fuera de rango: " + std::to_string(i) + " (hay " +
                  std::to_string(n) + " parámetros)");
}
} // namespace

double TParque_ModeloTeorico::ParametroCalibrable(int i) const {
  const int n = NParametrosCalibrables();
  if (i < 0 || i >= n) ParametroFueraDeRango(i, n);
  // Index i maps to 1-based column i + 1 of row 1. Other rows are never exposed.
  return i == n - 1 ? factor_perdidas : meteo_etha.e(1, i + 1);
}

void TParque_ModeloTeorico::FijarParametroCalibrable(int i, double valor) {
  const int n = NParametrosCalibrables();
  if (i < 0 || i >= n) ParametroFueraDeRango(i, n);
  if (i == n - 1) {
    factor_perdidas = valor;
    // Kept in step here, because SimularDesde reads coef_perdidas directly. A station factor only
    // reaches campo.etha_meteo_dir at the next Preparar.
    coef_perdidas = factor_perdidas / potencia_nominal;
  } else {
    meteo_etha.pon_e(1, i + 1, valor);
  }
}

// Ordered by parameter index, the same order FijarParametroCalibrable takes.
TDAofNReal TParque_ModeloTeorico::ParametrosCalibrables() const {
  TDAofNReal p(static_cast<size_t>(NParametrosCalibrables()));
  for (int i = 0; i < int(p.size()); ++i)
    p[size_t(i)] = ParametroCalibrable(i);
  return p;
}
