// A farm's SCADA export imported as its ten-minute series file.
#include "workflows/wimportar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"
#include "series/uescritorseries.h"
#include "series/ufechastexto.h"
#include "series/ulectorcsv.h"
#include "series/uvaloresimposibles.h"
#include "workflows/wimportar_zona.h"

namespace {

constexpr long long kMinutosMuestra = 10;
// A grid longer than this (about 190 years of ten-minute samples) is a stamp typed wrong.
constexpr long long kMaxMuestras = 10'000'000;
// A longer span is imported only when asked for explicitly (a stamp typed wrong is the usual cause).
constexpr long long kMaxAniosSinPermiso = 50;

int IndiceCanal(const std::string& clave) {
  const auto& c = ClavesCanalesSCADA();
  for (int k = 0; k < N_CANALES; ++k)
    if (clave == c[k]) return k;
  return -1;
}

// "clave=valor,clave=valor" into pairs; raises naming the option.
std::vector<std::pair<std::string, std::string>> ParesClaveValor(const std::string& texto, const char* opcion,
                                                                 bool clavesEnMinusculas = true) {
  std::vector<std::pair<std::string, std::string>> pares;
  size_t i = 0;
  while (i <= texto.size()) {
    size_t j = texto.find(',', i);
    if (j == std::string::npos) j = texto.size();
    const std::string par(SinBlancosExtremos(std::string_view(texto).substr(i, j - i)));
    if (!par.empty()) {
      const size_t igual = par.find('=');
      if (igual == std::string::npos)
        throw Exception(std::string("Opción --") + opcion + ": se espera clave=valor en \"" +
                        CeldaParaMensaje(par) + "\"");
      std::string clave(SinBlancosExtremos(std::string_view(par).substr(0, igual)));
      pares.emplace_back(clavesEnMinusculas ? MinusculasAscii(std::move(clave)) : std::move(clave),
                         std::string(SinBlancosExtremos(std::string_view(par).substr(igual + 1))));
    }
    i = j + 1;
  }
  return pares;
}

char UnCaracter(const std::string& s, const char* opcion) {
  if (s == "\\t" || s == "tab") return '\t';
  if (s.size() != 1)
    throw Exception(std::string("Opción --") + opcion + ": se espera un solo carácter, no \"" +
                    CeldaParaMensaje(s) + "\"");
  return s[0];
}

// The --utc-offset option as minutes east of UTC.
long long MinutosOffset(const std::string& t) {
  long long minutos = 0;
  if (!LeerDesplazamientoUTC(t, minutos))
    throw Exception("Opción --utc-offset: desplazamiento no válido \"" + t +
                    "\" (se espera +HH:MM, p. ej. +01:00)");
  return minutos;
}

// Everything the two passes share, fixed from the options and the header line.
struct TPlanImportacion {
  char sep = ',', dec = '.';
  std::vector<std::string> formatos;
  long long offset = 0;
  int colFecha = -1;
  int colHora = -1; // "fecha=FECHA+HORA": the date and the time in two columns, joined by a blank
  std::array<int, N_CANALES> col{}; // 0-based column, -1 none
  std::array<std::string, N_CANALES> nombreCol;
  std::string nombreFecha;          // header name(s) of the stamp column(s), for messages
  std::array<bool, N_CANALES> kw{}; // read in kW, written in MW
  std::array<bool, N_CANALES> constante{};
  std::array<double, N_CANALES> valorConstante{};
  size_t camposCabecera = 0; // every data row has this many fields
  bool omitirFilasMalas = false;
  double potenciaAutorizada = 0;            // MW, for the physical range of power and setpoint (0: unknown)
  std::shared_ptr<const TZonaHoraria> zona; // the stamps' zone; none: the fixed offset
  // Per-turbine exports.
  enum TDisposicion { Parque, Largo, Ancho } disposicion = Parque;
  std::vector<std::string> molinos;             // layout ids, in layout order
  std::vector<double> nominal;                  // rated power of each turbine, MW
  std::map<std::string, int> indiceMolino;      // export name -> turbine index (long layout)
  int colMolino = -1;                           // long layout: the turbine column
  std::array<bool, N_CANALES> porMolino{};      // channel read per turbine
  std::vector<std::array<int, N_CANALES>> colM; // wide layout: column of each turbine's channel
  std::vector<std::string> nombreExport;        // each turbine's name in the export
  std::vector<std::string> cabecera;            // the header's names, for messages
  std::set<std::string> codigosDisponible;      // status codes meaning available (disp per turbine)
  bool consignasAparte = false;                 // the setpoint comes from its own file
  bool EstrictaEnGrilla() const { return zona != nullptr || disposicion != Parque; }
};

// The reading settings: separator, decimal, stamp formats, offset from UTC, authorised power.
void PlanificarLectura(const TOpcionesImportacionSCADA& o, TPlanImportacion& p) {
  p.sep = UnCaracter(o.separador, "separador");
  p.dec = UnCaracter(o.decimal, "decimal");
  if (p.dec != '.' && p.dec != ',') throw Exception("Opción --decimal: se espera \".\" o \",\"");
  if (p.sep == p.dec) throw Exception("El separador de campos y el decimal no pueden ser el mismo carácter");
  if (o.formatoFecha.empty())
    p.formatos = {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M",       "%Y-%m-%d %H:%M:%S%z",
                  "%Y-%m-%d %H:%M%z",  "%Y-%m-%d %H:%M:%S %z", "%Y-%m-%d %H:%M %z"};
  else
    p.formatos = {o.formatoFecha};
  p.offset = MinutosOffset(o.utcOffset);
  if (!o.zona.empty()) {
    if (!o.utcOffset.empty())
      throw Exception("Las opciones --zona y --utc-offset se excluyen: indique solo una de las dos");
    p.zona = std::make_shared<const TZonaHoraria>(o.zona);
  }
  if (o.potenciaAutorizada < 0 || !std::isfinite(o.potenciaAutorizada))
    throw Exception("Opción --potencia-autorizada: se espera un número mayor que 0 (MW)");
  p.potenciaAutorizada = o.potenciaAutorizada;
  p.omitirFilasMalas = o.omitirFilasMalas;
}

// The column of the header an option names: a header name (exact, else in any case) or a 1-based
// column number. A header name found twice cannot say which column is meant and is refused.
class TColumnasCabecera {
public:
  TColumnasCabecera(const std::vector<std::string>& cabecera, const std::string& archivo)
      : cabecera_(cabecera), archivo_(archivo) {}

  int Columna(const std::string& clave, const std::string& ref) const {
    if (const int j = Unica(clave, ref, true); j >= 0) return j;
    if (const int j = Unica(clave, ref, false); j >= 0) return j;
    int n = 0;
    auto r = std::from_chars(ref.data(), ref.data() + ref.size(), n);
    if (r.ec == std::errc() && r.ptr == ref.data() + ref.size() && n >= 1 &&
        n <= static_cast<int>(cabecera_.size()))
      return n - 1;
    throw Exception("Opción --columnas: la columna \"" + CeldaParaMensaje(ref) + "\" de " + clave +
                    " no está en la cabecera de " + archivo_ + " (" + std::to_string(cabecera_.size()) +
                    " columnas)");
  }

private:
  int Unica(const std::string& clave, const std::string& ref, bool exacta) const {
    std::vector<int> js;
    for (size_t j = 0; j < cabecera_.size(); ++j)
      if (exacta ? cabecera_[j] == ref : MinusculasAscii(cabecera_[j]) == MinusculasAscii(ref))
        js.push_back(static_cast<int>(j));
    if (js.size() > 1)
      throw Exception("Opción --columnas: la columna \"" + CeldaParaMensaje(ref) + "\" de " + clave +
                      " es ambigua: la cabecera de " + archivo_ + " la tiene en las columnas " +
                      std::to_string(js[0] + 1) + " y " + std::to_string(js[1] + 1) +
                      " (indíquela por su número)");
    return js.empty() ? -1 : js[0];
  }

  const std::vector<std::string>& cabecera_;
  const std::string& archivo_;
};

// Wide layout: "{molino}" in a column name stands for each turbine's name in the export.
constexpr const char* kMarcaMolino = "{molino}";

void PlanificarColumnasMolinos(const TColumnasCabecera& columnas, const std::string& clave, int k,
                               const std::string& patron, TPlanImportacion& p) {
  p.porMolino[k] = true;
  p.nombreCol[k] = patron;
  for (size_t t = 0; t < p.molinos.size(); ++t) {
    std::string nombre = patron;
    for (size_t i = nombre.find(kMarcaMolino); i != std::string::npos; i = nombre.find(kMarcaMolino, i))
      nombre.replace(i, std::strlen(kMarcaMolino), p.nombreExport[t]), i += p.nombreExport[t].size();
    try {
      p.colM[t][k] = columnas.Columna(clave, nombre);
    } catch (const Exception&) {
      throw Exception("Opción --columnas: falta la columna \"" + CeldaParaMensaje(nombre) + "\" de " + clave +
                      " del molino " + p.molinos[t] + " (patrón \"" + CeldaParaMensaje(patron) + "\")");
    }
  }
}

// --columnas: the stamp column(s) and the column of each channel given.
void PlanificarColumnas(const TOpcionesImportacionSCADA& o, const std::vector<std::string>& cabecera,
                        TPlanImportacion& p) {
  const TColumnasCabecera columnas(cabecera, o.archivoCsv);
  if (o.columnas.empty()) throw Exception("Falta la opción obligatoria --columnas");
  for (const auto& [clave, ref] : ParesClaveValor(o.columnas, "columnas")) {
    if (ref.empty()) throw Exception("Opción --columnas: falta la columna de " + clave);
    if (clave == "molino") {
      if (p.disposicion != TPlanImportacion::Largo)
        throw Exception(
            "Opción --columnas: la columna del molino (molino=COL) solo vale con --por-molino largo");
      p.colMolino = columnas.Columna(clave, ref);
      continue;
    }
    if (clave == "fecha") {
      const size_t mas = ref.find('+');
      if (mas != std::string::npos && mas > 0 && mas + 1 < ref.size()) {
        p.colFecha = columnas.Columna(clave, ref.substr(0, mas));
        p.colHora = columnas.Columna(clave, ref.substr(mas + 1));
      } else {
        p.colFecha = columnas.Columna(clave, ref);
      }
      continue;
    }
    const int k = IndiceCanal(clave);
    if (k < 0)
      throw Exception("Opción --columnas: canal desconocido \"" + CeldaParaMensaje(clave) +
                      "\" (fecha, vel, dir, pe, temp, pres, hr, cgm, disp, extra)");
    if (p.col[k] >= 0 || p.porMolino[k])
      throw Exception("Opción --columnas: el canal " + clave + " aparece dos veces");
    if (p.disposicion == TPlanImportacion::Ancho && ref.find(kMarcaMolino) != std::string::npos) {
      if (k == C_CGM || k == C_EXTRA)
        throw Exception("Opción --columnas: " + clave + " es del parque, no de cada molino (sin {molino})");
      PlanificarColumnasMolinos(columnas, clave, k, ref, p);
      continue;
    }
    p.col[k] = columnas.Columna(clave, ref);
    p.nombreCol[k] = cabecera[p.col[k]];
    // Long layout: every channel but the setpoint and the ninth is the row's turbine's.
    if (p.disposicion == TPlanImportacion::Largo && k != C_CGM && k != C_EXTRA) p.porMolino[k] = true;
  }
  if (p.disposicion == TPlanImportacion::Largo && p.colMolino < 0)
    throw Exception("Opción --columnas: falta la columna del molino (molino=COL) de --por-molino largo");
  if (p.disposicion != TPlanImportacion::Parque)
    for (const int k : {C_VEL, C_PE})
      if (!p.porMolino[k] && !(k == C_VEL && p.col[k] >= 0))
        throw Exception(std::string("Opción --columnas: falta la columna de cada molino para ") +
                        ClavesCanalesSCADA()[k] +
                        (p.disposicion == TPlanImportacion::Ancho ? " (un nombre con {molino})" : ""));
  if (p.colFecha < 0) throw Exception("Opción --columnas: falta la columna de la fecha (fecha=COL)");
  p.nombreFecha = cabecera[p.colFecha] + (p.colHora >= 0 ? "+" + cabecera[p.colHora] : "");
}

// --constantes: channels without a column, filled with a possible value.
void PlanificarConstantes(const TOpcionesImportacionSCADA& o, TPlanImportacion& p) {
  for (const auto& [clave, valor] : ParesClaveValor(o.constantes, "constantes")) {
    const int k = IndiceCanal(clave);
    if (k < 0) throw Exception("Opción --constantes: canal desconocido \"" + CeldaParaMensaje(clave) + "\"");
    if (p.col[k] >= 0 || p.porMolino[k])
      throw Exception("Opción --constantes: el canal " + clave + " ya tiene columna en --columnas");
    double x = 0;
    if (!LeerRealCelda(valor, '.', x))
      throw Exception("Opción --constantes: valor no válido para " + clave + ": \"" +
                      CeldaParaMensaje(valor) + "\"");
    if (ValorImposible(static_cast<TCanalSerie>(k), x, p.potenciaAutorizada))
      throw Exception("Opción --constantes: valor imposible para " + clave + ": " + CeldaParaMensaje(valor) +
                      " (fuera del rango " + RangoFisico(static_cast<TCanalSerie>(k), p.potenciaAutorizada) +
                      ")");
    p.constante[k] = true;
    p.valorConstante[k] = x;
  }
}

// --kw, a plain list ("pe,cgm"): channels with a column read in kW.
void PlanificarKW(const TOpcionesImportacionSCADA& o, TPlanImportacion& p) {
  size_t i = 0;
  const std::string& t = o.kw;
  while (i <= t.size() && !t.empty()) {
    size_t j = t.find(',', i);
    if (j == std::string::npos) j = t.size();
    const std::string clave =
        MinusculasAscii(std::string(SinBlancosExtremos(std::string_view(t).substr(i, j - i))));
    if (!clave.empty()) {
      const int k = IndiceCanal(clave);
      if (k < 0) throw Exception("Opción --kw: canal desconocido \"" + CeldaParaMensaje(clave) + "\"");
      if (p.col[k] < 0 && !p.porMolino[k] && !(k == C_CGM && p.consignasAparte))
        throw Exception("Opción --kw: el canal " + clave + " no tiene columna en --columnas");
      p.kw[k] = true;
    }
    i = j + 1;
  }
}

// Every channel needs a column or a constant, but the carried ninth one (0 unless given). A constant
// standing for a measured channel is a warning.
void ExigirCanalesCompletos(TPlanImportacion& p, std::vector<std::string>& avisos) {
  std::string faltan;
  for (int k = 0; k < N_CANALES; ++k) {
    const std::string clave = ClavesCanalesSCADA()[k];
    if (p.col[k] >= 0 || p.porMolino[k]) continue;
    if (k == C_CGM && p.consignasAparte) continue;
    // Per-turbine exports: availability and the reporting turbines are counted.
    if (p.disposicion != TPlanImportacion::Parque && (k == C_DISP || k == C_EXTRA)) continue;
    if (k == C_EXTRA && !p.constante[k]) {
      p.constante[k] = true;
      p.valorConstante[k] = 0;
      continue;
    }
    if (!p.constante[k]) {
      faltan += (faltan.empty() ? "" : ", ") + clave;
      continue;
    }
    avisos.push_back("Aviso: el canal " + std::string(NombresCanalesSerie()[k]) +
                     " no está en el archivo; se llena con la constante " +
                     RealATextoGeneral(p.valorConstante[k]));
  }
  if (!faltan.empty())
    throw Exception("Canales sin columna ni constante: " + faltan +
                    " (indíquelos en --columnas o con un valor en --constantes)");
}

// A plain list "a,b,c" without blanks at the ends of its items (empty items dropped).
std::vector<std::string> Lista(const std::string& t) {
  std::vector<std::string> l;
  size_t i = 0;
  while (i <= t.size() && !t.empty()) {
    size_t j = t.find(',', i);
    if (j == std::string::npos) j = t.size();
    const std::string x(SinBlancosExtremos(std::string_view(t).substr(i, j - i)));
    if (!x.empty()) l.push_back(x);
    i = j + 1;
  }
  return l;
}

// --por-molino: the layout's turbines (ids, rated powers) and their names in the export.
void PlanificarMolinos(const TOpcionesImportacionSCADA& o, TPlanImportacion& p) {
  if (o.porMolino.empty()) {
    if (!o.nombresMolinos.empty() || !o.archivoPmt.empty() || !o.codigosDisponible.empty())
      throw Exception("Las opciones --pmt, --nombres-molinos y --codigos-disponible son de las exportaciones "
                      "por molino (--por-molino largo o ancho)");
    return;
  }
  if (o.porMolino == "largo")
    p.disposicion = TPlanImportacion::Largo;
  else if (o.porMolino == "ancho")
    p.disposicion = TPlanImportacion::Ancho;
  else
    throw Exception("Opción --por-molino: se espera largo o ancho, no \"" + CeldaParaMensaje(o.porMolino) +
                    "\"");
  const std::string pmt = o.archivoPmt.empty() ? ArchiModeloMT(o.nid) : o.archivoPmt;
  std::unique_ptr<TParque_ModeloTeorico> parque;
  try {
    parque = TParque_ModeloTeorico::Create_LoadFromArchi(pmt);
  } catch (const std::exception& e) {
    throw Exception("Opción --pmt: no se puede leer la disposición de molinos de " + pmt + " (" + e.what() +
                    "; impórtela con mt importar)");
  }
  for (const TMolino& m : parque->molinos) {
    p.molinos.push_back(std::to_string(m.nid));
    p.nominal.push_back(m.curva.potencia_max);
  }
  if (p.molinos.empty()) throw Exception("El parque de " + pmt + " no tiene molinos");
  p.nombreExport = p.molinos;
  std::set<int> renombrados;
  for (const auto& [nombre, id] : ParesClaveValor(o.nombresMolinos, "nombres-molinos", false)) {
    const auto it = std::find(p.molinos.begin(), p.molinos.end(), id);
    if (it == p.molinos.end())
      throw Exception("Opción --nombres-molinos: el molino " + CeldaParaMensaje(id) + " de \"" +
                      CeldaParaMensaje(nombre) + "=" + CeldaParaMensaje(id) + "\" no está en el parque de " +
                      pmt);
    const int t = static_cast<int>(it - p.molinos.begin());
    if (!renombrados.insert(t).second)
      throw Exception("Opción --nombres-molinos: el molino " + id + " tiene dos nombres");
    p.nombreExport[t] = nombre;
  }
  for (size_t t = 0; t < p.molinos.size(); ++t)
    if (!p.indiceMolino.emplace(p.nombreExport[t], static_cast<int>(t)).second)
      throw Exception("Opción --nombres-molinos: el nombre " + CeldaParaMensaje(p.nombreExport[t]) +
                      " se da a dos molinos");
  p.colM.assign(p.molinos.size(), {});
  for (auto& c : p.colM)
    c.fill(-1);
  for (const std::string& c : Lista(o.codigosDisponible))
    p.codigosDisponible.insert(c);
}

// The plan of an import from its options and the export's header line.
TPlanImportacion Planificar(const TOpcionesImportacionSCADA& o, const std::vector<std::string_view>& cab,
                            std::vector<std::string>& avisos) {
  TPlanImportacion p;
  PlanificarLectura(o, p);
  p.col.fill(-1);
  std::vector<std::string> cabecera;
  for (auto c : cab)
    cabecera.emplace_back(SinBlancosExtremos(c));
  p.camposCabecera = cab.size();
  p.cabecera = cabecera;
  p.consignasAparte = !o.archivoConsignas.empty();
  PlanificarMolinos(o, p);
  PlanificarColumnas(o, cabecera, p);
  PlanificarConstantes(o, p);
  PlanificarKW(o, p);
  if (p.consignasAparte && (p.col[C_CGM] >= 0 || p.constante[C_CGM]))
    throw Exception("Opción --consignas: la consigna (cgm) ya tiene columna o constante");
  ExigirCanalesCompletos(p, avisos);
  if (!p.codigosDisponible.empty() && !p.porMolino[C_DISP])
    throw Exception("Opción --codigos-disponible: falta la columna de estado de cada molino (disp=COL)");
  if (p.porMolino[C_DISP] && p.codigosDisponible.empty())
    throw Exception("Opción --codigos-disponible: indique los códigos de estado de disp que cuentan como "
                    "molino disponible (p. ej. --codigos-disponible \"1,2\")");
  return p;
}

// Whether a data row has as many fields as the header. One that has not is refused naming its line,
// or, with omitirFilasMalas, left out (false) for the caller to count.
bool FilaCompleta(const TPlanImportacion& p, const std::vector<std::string_view>& campos,
                  const std::string& archivo, long long linea) {
  if (campos.size() == p.camposCabecera) return true;
  if (p.omitirFilasMalas) return false;
  throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ": la fila tiene " +
                  std::to_string(campos.size()) + " campos y la cabecera " +
                  std::to_string(p.camposCabecera) +
                  " (revise el separador; --omitir-filas-malas descarta y cuenta esas filas)");
}

// The rows of the hours repeated in autumn seen in one pass, per day and turbine, and how they were
// read. In file order the hour runs first in summer time, then again in winter time: a stamp seen
// again, or earlier than the last one read, starts the winter run. Holds only those stamps.
struct THorasRepetidas {
  struct THora {
    std::set<long long> verano, invierno; // local minutes read in each run
    long long ultimo = 0;
    bool enInvierno = false;
  };
  std::map<std::pair<long long, int>, THora> horas; // (local day, turbine)
  long long porOrden = 0, porDesfase = 0;
};

// A local stamp (with its offset when it carries one) as UTC minutes: with a fixed offset, or through
// the zone (see TOpcionesImportacionSCADA::zona). `clave` tells apart the turbines of a long layout.
long long LocalAUTC(const TPlanImportacion& p, const TSelloLeido& s, int clave, THorasRepetidas& rep,
                    const std::string& donde, std::string_view texto) {
  if (!p.zona) return s.minutos - (s.conZona ? s.zona : p.offset);
  const TZonaHoraria& z = *p.zona;
  const TLecturaLocal l = z.Leer(s.minutos);
  const std::string fecha = "la fecha \"" + CeldaParaMensaje(std::string(texto)) + "\"";
  if (s.conZona) {
    const bool casa = (l.tipo != TLecturaLocal::Inexistente && s.zona == l.desfasePrimera) ||
                      (l.tipo == TLecturaLocal::Ambigua && s.zona == l.desfaseSegunda);
    if (!casa)
      throw Exception(
          donde + ": el desfase " + TextoDesfase(s.zona) + " de " + fecha + " contradice la zona " +
          z.Nombre() +
          (l.tipo == TLecturaLocal::Inexistente
               ? std::string(" (esa hora local no existe: se salta al adelantar el reloj)")
               : " (a esa hora local su desfase es " + TextoDesfase(l.desfasePrimera) +
                     (l.tipo == TLecturaLocal::Ambigua ? " o " + TextoDesfase(l.desfaseSegunda) : "") + ")"));
    if (l.tipo == TLecturaLocal::Ambigua) ++rep.porDesfase;
    return s.minutos - s.zona;
  }
  switch (l.tipo) {
  case TLecturaLocal::Unica:
    break;
  case TLecturaLocal::Inexistente:
    throw Exception(donde + ": " + fecha + " no existe en la zona " + z.Nombre() +
                    " (es la hora que se salta al adelantar el reloj)");
  case TLecturaLocal::Ambigua: {
    THorasRepetidas::THora& h = rep.horas[{s.minutos / 1440, clave}];
    if (!h.enInvierno && (h.verano.count(s.minutos) > 0 || (!h.verano.empty() && s.minutos < h.ultimo)))
      h.enInvierno = true;
    if (h.enInvierno && !h.invierno.insert(s.minutos).second)
      throw Exception(donde + ": " + fecha + " aparece por tercera vez" +
                      (p.disposicion == TPlanImportacion::Largo ? " para el mismo molino" : "") +
                      "; la hora que se repite al atrasar el reloj aparece dos veces (primero " +
                      l.abrevPrimera + ", luego " + l.abrevSegunda + ")");
    ++rep.porOrden;
    if (h.enInvierno) return l.segunda;
    h.verano.insert(s.minutos);
    h.ultimo = s.minutos;
    return l.primera;
  }
  }
  return l.primera;
}

// The stamp of a row in UTC minutes: its own offset when the text carries one (%z), else the stated one
// or the zone's. Raises naming the line and column when it cannot be read.
long long MinutosUTC(const TPlanImportacion& p, const std::vector<std::string_view>& campos,
                     const std::string& archivo, long long linea, int& segundos, int clave,
                     THorasRepetidas& rep) {
  const int ultima = std::max(p.colFecha, p.colHora);
  if (ultima >= static_cast<int>(campos.size()))
    throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) +
                    ": falta la columna de la fecha (la línea tiene " + std::to_string(campos.size()) +
                    " campos)");
  std::string unida; // only for a date and a time in two columns
  std::string_view texto = SinBlancosExtremos(campos[p.colFecha]);
  if (p.colHora >= 0) {
    unida = std::string(texto) + " " + std::string(SinBlancosExtremos(campos[p.colHora]));
    texto = unida;
  }
  TSelloLeido sello;
  for (const auto& f : p.formatos)
    if (LeerSello(texto, f, sello)) {
      segundos = sello.segundos;
      const long long m = LocalAUTC(p, sello, clave, rep,
                                    "Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                                        CeldaParaMensaje(p.nombreFecha) + " (fecha)",
                                    texto);
      if (p.EstrictaEnGrilla() && !(segundos == 0 && m % kMinutosMuestra == 0))
        throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                        CeldaParaMensaje(p.nombreFecha) + " (fecha): la fecha \"" +
                        CeldaParaMensaje(std::string(texto)) +
                        "\" no está en la grilla de 10 minutos (minutos múltiplos de 10, sin segundos)");
      return m;
    }
  throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                  CeldaParaMensaje(p.nombreFecha) + " (fecha): no se puede leer la fecha \"" +
                  CeldaParaMensaje(std::string(texto)) + "\" con el formato \"" +
                  CeldaParaMensaje(p.formatos.front()) + "\"");
}

// The nine values of a row, scaled; gaps as HUECO_SERIES, and so are physically impossible
// values (ValorImposible), counted per channel in `imposibles` when given. Raises on an unreadable cell.
// The value of channel k in column c of a row: HUECO_SERIES for an empty cell and for an impossible
// value (counted in `imposibles` when given). Raises naming the line and column when unreadable.
double ValorCelda(const TPlanImportacion& p, const std::vector<std::string_view>& campos, int c, int k,
                  const std::string& archivo, long long linea, std::array<long long, N_CANALES>* imposibles) {
  if (c < 0) return HUECO_SERIES; // a channel given otherwise (a setpoint file)
  const std::string_view s =
      c < static_cast<int>(campos.size()) ? SinBlancosExtremos(campos[c]) : std::string_view();
  if (EsCeldaHueco(s)) return HUECO_SERIES;
  double x = 0;
  if (!LeerRealCelda(s, p.dec, x, p.kw[k]))
    throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                    CeldaParaMensaje(p.cabecera[c]) + " (" + ClavesCanalesSCADA()[k] +
                    "): no se puede leer el valor \"" + CeldaParaMensaje(std::string(s)) + "\" (decimal \"" +
                    std::string(1, p.dec) + "\")");
  if (ValorImposible(static_cast<TCanalSerie>(k), x, p.potenciaAutorizada)) {
    if (imposibles) ++(*imposibles)[k];
    return HUECO_SERIES;
  }
  return x;
}

void ValoresFila(const TPlanImportacion& p, const std::vector<std::string_view>& campos,
                 const std::string& archivo, long long linea, std::array<double, N_CANALES>& v,
                 std::array<long long, N_CANALES>* imposibles = nullptr) {
  for (int k = 0; k < N_CANALES; ++k)
    v[k] =
        p.constante[k] ? p.valorConstante[k] : ValorCelda(p, campos, p.col[k], k, archivo, linea, imposibles);
}

// The farm's sums at one stamp of a per-turbine export.
struct TSumasMuestra {
  double pe = 0, vel = 0, sen = 0, cos = 0, temp = 0, pres = 0, hr = 0;
  int informan = 0, nDir = 0, nTemp = 0, nPres = 0, nHr = 0, disponibles = 0;
  std::array<double, N_CANALES> parque; // farm columns: the first value read at the stamp
  TSumasMuestra() { parque.fill(HUECO_SERIES); }
};

// The turbine of a long-layout row, by its name in the export; an unknown name refuses the import.
int MolinoDeFila(const TPlanImportacion& p, const std::vector<std::string_view>& campos,
                 const std::string& archivo, long long linea) {
  const std::string nombre(SinBlancosExtremos(campos[p.colMolino]));
  const auto it = p.indiceMolino.find(nombre);
  if (it != p.indiceMolino.end()) return it->second;
  std::string nombres;
  for (size_t t = 0; t < p.nombreExport.size() && t < 12; ++t)
    nombres += (t ? ", " : "") + p.nombreExport[t];
  if (p.nombreExport.size() > 12) nombres += "…";
  throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                  CeldaParaMensaje(p.cabecera[p.colMolino]) + " (molino): el molino \"" +
                  CeldaParaMensaje(nombre) + "\" no está en el parque (molinos: " + nombres +
                  "; --nombres-molinos asigna los nombres de la exportación)");
}

// One turbine's cells of a row added to the stamp's sums (see TOpcionesImportacionSCADA::porMolino);
// every cell is read, so a pass over the export checks them all.
void SumarMolino(const TPlanImportacion& p, const std::vector<std::string_view>& campos, int t,
                 const std::array<int, N_CANALES>& col, const std::string& archivo, long long linea,
                 std::array<long long, N_CANALES>* imposibles, TSumasMuestra& s) {
  std::array<double, N_CANALES> v;
  v.fill(HUECO_SERIES);
  for (int k = 0; k < N_CANALES; ++k)
    if (p.porMolino[k] && k != C_DISP && !p.constante[k])
      v[k] = ValorCelda(p, campos, col[k], k, archivo, linea, imposibles);
  const bool informa = v[C_PE] != HUECO_SERIES && (!p.porMolino[C_VEL] || v[C_VEL] != HUECO_SERIES);
  if (!informa) return;
  ++s.informan;
  s.pe += v[C_PE];
  s.vel += v[C_VEL];
  if (v[C_DIR] != HUECO_SERIES) {
    const double a = v[C_DIR] * M_PI / 180.0;
    s.sen += std::sin(a);
    s.cos += std::cos(a);
    ++s.nDir;
  }
  auto media = [](double x, double& suma, int& n) {
    if (x == HUECO_SERIES) return;
    suma += x;
    ++n;
  };
  media(v[C_TEMP], s.temp, s.nTemp);
  media(v[C_PRE], s.pres, s.nPres);
  media(v[C_HUM], s.hr, s.nHr);
  bool disponible = false;
  if (p.porMolino[C_DISP]) {
    disponible = p.codigosDisponible.count(std::string(SinBlancosExtremos(campos[col[C_DISP]]))) > 0;
  } else {
    const double vel = p.porMolino[C_VEL] ? v[C_VEL] : s.parque[C_VEL];
    disponible = !(vel != HUECO_SERIES && vel >= 5.0 && v[C_PE] < 0.02 * p.nominal[t]);
  }
  if (disponible) ++s.disponibles;
}

// The cells of a per-turbine row added to its stamp's sums: the farm columns first (their first
// value at the stamp is kept), then the row's turbine (long layout) or every turbine (wide layout).
void SumarFila(const TPlanImportacion& p, const std::vector<std::string_view>& campos, int t,
               const std::string& archivo, long long linea, std::array<long long, N_CANALES>* imposibles,
               TSumasMuestra& s) {
  for (int k = 0; k < N_CANALES; ++k)
    if (p.col[k] >= 0 && !p.porMolino[k] && !p.constante[k]) {
      const double x = ValorCelda(p, campos, p.col[k], k, archivo, linea, imposibles);
      if (s.parque[k] == HUECO_SERIES) s.parque[k] = x;
    }
  if (p.disposicion == TPlanImportacion::Largo)
    SumarMolino(p, campos, t, p.col, archivo, linea, imposibles, s);
  else
    for (size_t m = 0; m < p.molinos.size(); ++m)
      SumarMolino(p, campos, static_cast<int>(m), p.colM[m], archivo, linea, imposibles, s);
}

// The farm's record of a stamp from its sums (see TOpcionesImportacionSCADA::porMolino).
void RegistroDeSumas(const TPlanImportacion& p, const TSumasMuestra& s, std::array<double, N_CANALES>& v) {
  auto media = [](double suma, int n) { return n > 0 ? suma / n : HUECO_SERIES; };
  double dir = HUECO_SERIES;
  if (s.nDir > 0 && (s.sen != 0 || s.cos != 0)) {
    dir = std::atan2(s.sen, s.cos) * 180.0 / M_PI;
    if (dir < 0) dir += 360.0;
    if (!(dir > 0 && dir < 360.0)) dir = 0;
  }
  const std::array<double, N_CANALES> porMolino = {media(s.vel, s.informan),
                                                   dir,
                                                   s.informan > 0 ? s.pe : HUECO_SERIES,
                                                   media(s.temp, s.nTemp),
                                                   media(s.pres, s.nPres),
                                                   media(s.hr, s.nHr),
                                                   HUECO_SERIES,
                                                   static_cast<double>(s.disponibles) /
                                                       static_cast<double>(p.molinos.size()),
                                                   static_cast<double>(s.informan)};
  for (int k = 0; k < N_CANALES; ++k) {
    if (p.constante[k])
      v[k] = p.valorConstante[k];
    else if (p.porMolino[k] || (p.col[k] < 0 && (k == C_DISP || k == C_EXTRA)))
      v[k] = porMolino[k];
    else
      v[k] = s.parque[k];
  }
  if (s.informan == 0)
    for (const int k : {C_VEL, C_DIR, C_PE, C_TEMP})
      if (!p.constante[k]) v[k] = HUECO_SERIES;
}

// The header of the series written: a farm's ten-minute series from the first stamp (UTC minutes) on.
TCabeceraSeries CabeceraImportada(long long primera, long long nMuestras) {
  int anio = 0, mes = 0, dia = 0;
  DecodificarFecha(static_cast<double>(primera / 1440), anio, mes, dia);
  return CabeceraSerieParque(anio, mes, dia, static_cast<int>(primera % 1440 / 60),
                             static_cast<int>(primera % 60), static_cast<int>(nMuestras));
}

// The data rows of the export in one pass: blank lines skipped, each row split; a row with another
// number of fields than the header is refused naming its line, or (omitirFilasMalas) left out.
class TFilasExportacion {
public:
  explicit TFilasExportacion(const std::string& archivo) : archivo_(archivo), f_(archivo) {}

  // The header line split on `sep`; raises when the file is empty. Read once, before the rows.
  const std::vector<std::string_view>& Cabecera(char sep) {
    if (!f_.Linea(linea_)) throw Exception("El archivo " + archivo_ + " está vacío (falta la cabecera)");
    PartirLineaCsv(linea_, sep, campos_, almacen_);
    return campos_;
  }
  void SaltarCabecera() { f_.Linea(linea_); }

  // Moves to the next row with as many fields as the header; false at the end of the export. Rows left
  // out are counted in `omitidas` when given.
  bool Siguiente(const TPlanImportacion& p, long long* omitidas = nullptr) {
    while (f_.Linea(linea_)) {
      if (SinBlancosExtremos(linea_).empty()) continue;
      PartirLineaCsv(linea_, p.sep, campos_, almacen_);
      if (FilaCompleta(p, campos_, archivo_, f_.NumLinea())) return true;
      if (omitidas) ++*omitidas;
    }
    return false;
  }

  long long Linea() const { return f_.NumLinea(); }
  // The row's stamp in UTC minutes, its seconds in `segundos`.
  long long MinutosUTC(const TPlanImportacion& p, int& segundos, int clave = 0) {
    return ::MinutosUTC(p, campos_, archivo_, f_.NumLinea(), segundos, clave, repetidas_);
  }
  const THorasRepetidas& Repetidas() const { return repetidas_; }
  const std::vector<std::string_view>& Campos() const { return campos_; }
  const std::string& Archivo() const { return archivo_; }
  // The row's nine values (see ValoresFila).
  void Valores(const TPlanImportacion& p, std::array<double, N_CANALES>& v,
               std::array<long long, N_CANALES>* imposibles = nullptr) const {
    ValoresFila(p, campos_, archivo_, f_.NumLinea(), v, imposibles);
  }

private:
  const std::string& archivo_;
  TLectorCsv f_;
  std::string linea_;
  std::vector<std::string_view> campos_;
  std::vector<std::string> almacen_;
  THorasRepetidas repetidas_;
};

bool EnGrilla(long long minutos, int segundos) {
  return segundos == 0 && minutos % kMinutosMuestra == 0;
}

// The ten-minute grid the series is written on: from the earliest to the latest stamp on it (UTC
// minutes), with the lines they were read from.
struct TGrilla {
  long long minimo = 0, maximo = 0, lineaMinimo = 0, lineaMaximo = 0;
  bool hay = false; // a stamp on the grid was seen

  void Agregar(long long m, long long linea) {
    if (!hay || m < minimo) {
      minimo = m;
      lineaMinimo = linea;
    }
    if (!hay || m > maximo) {
      maximo = m;
      lineaMaximo = linea;
    }
    hay = true;
  }
  long long Muestras() const { return (maximo - minimo) / kMinutosMuestra + 1; }
  long long Indice(long long m) const { return (m - minimo) / kMinutosMuestra; } // 0-based sample
};

// First pass: the plan from the header line, every cell of every row checked, the grid's span.
// A long-layout row's turbine (-1 in the other layouts).
int MolinoDeFila(const TPlanImportacion& p, const TFilasExportacion& f) {
  return p.disposicion == TPlanImportacion::Largo ? MolinoDeFila(p, f.Campos(), f.Archivo(), f.Linea()) : -1;
}

// First pass: the plan from the header line, every cell of every row checked, the grid's span; the
// stamps of the repeated hours in `repetidas`. A layout turbine absent from a long export is refused.
TGrilla ComprobarExportacion(const TOpcionesImportacionSCADA& o, TPlanImportacion& p,
                             TResumenImportacionSCADA& r, THorasRepetidas& repetidas) {
  TFilasExportacion f(o.archivoCsv);
  p = Planificar(o, f.Cabecera(UnCaracter(o.separador, "separador")), r.avisos);
  TGrilla g;
  std::array<double, N_CANALES> v{};
  std::vector<bool> conFilas(p.molinos.size(), false);
  while (f.Siguiente(p, &r.filasMalas)) {
    int seg = 0;
    const int t = MolinoDeFila(p, f);
    const long long m = f.MinutosUTC(p, seg, std::max(t, 0));
    if (p.disposicion == TPlanImportacion::Parque) {
      f.Valores(p, v);
    } else {
      TSumasMuestra s;
      SumarFila(p, f.Campos(), t, f.Archivo(), f.Linea(), nullptr, s);
      if (t >= 0) conFilas[t] = true;
    }
    ++r.filasLeidas;
    if (EnGrilla(m, seg)) g.Agregar(m, f.Linea());
  }
  if (!g.hay)
    throw Exception("El archivo " + o.archivoCsv +
                    " no tiene ninguna fila con fecha en la grilla de 10 minutos");
  std::string faltan;
  if (p.disposicion == TPlanImportacion::Largo)
    for (size_t t = 0; t < p.molinos.size(); ++t)
      if (!conFilas[t]) faltan += (faltan.empty() ? "" : ", ") + p.nombreExport[t];
  if (!faltan.empty())
    throw Exception("Molinos del parque sin ninguna fila en " + o.archivoCsv + ": " + faltan +
                    " (--nombres-molinos asigna los nombres de la exportación)");
  repetidas = f.Repetidas();
  return g;
}

// A span of more than 50 years (a stamp typed wrong, as a rule) only when asked for; never more than
// kMaxMuestras samples.
void ExigirSpanCreible(const TOpcionesImportacionSCADA& o, const TGrilla& g) {
  const long long N = g.Muestras();
  if (!o.masDe50Anios && N > kMaxAniosSinPermiso * 52596) // 52 596 ten-minute samples in 365.25 days
    throw Exception("Las fechas de " + o.archivoCsv + " van de " + TextoDeMinutos(g.minimo) + " (línea " +
                    std::to_string(g.lineaMinimo) + ") a " + TextoDeMinutos(g.maximo) + " (línea " +
                    std::to_string(g.lineaMaximo) + "): más de " + std::to_string(kMaxAniosSinPermiso) +
                    " años de muestras de 10 minutos (" + std::to_string(N) +
                    "); si es correcto, use --mas-de-50-anios");
  if (N > (o.maxMuestras > 0 ? std::min(o.maxMuestras, kMaxMuestras) : kMaxMuestras))
    throw Exception("Las fechas de " + o.archivoCsv + " van de " + TextoDeMinutos(g.minimo) + " a " +
                    TextoDeMinutos(g.maximo) + ": demasiadas muestras (" + std::to_string(N) + ")");
}

// Second pass, over the stamps only: rows off the grid, duplicates (the first row of a stamp is kept)
// and whether the export is in time order. Returns which samples have a row (one bit per sample).
std::vector<bool> MarcarFechas(const TOpcionesImportacionSCADA& o, const TPlanImportacion& p,
                               const TGrilla& g, TResumenImportacionSCADA& r) {
  std::vector<bool> visto(static_cast<size_t>(g.Muestras()), false);
  TFilasExportacion f(o.archivoCsv);
  f.SaltarCabecera();
  long long ultimo = -1;
  while (f.Siguiente(p)) {
    int seg = 0;
    const long long m = f.MinutosUTC(p, seg);
    if (!EnGrilla(m, seg)) {
      ++r.fueraDeGrilla;
      continue;
    }
    const long long i = g.Indice(m);
    if (visto[i]) {
      ++r.duplicadas;
      continue;
    }
    visto[i] = true;
    if (i < ultimo) r.ordenado = false;
    ultimo = i;
  }
  for (const bool v : visto)
    if (!v) ++r.sinFila;
  return visto;
}

// Third pass: the records written, one per sample of the grid; a sample without a row is a gap on every
// recorded channel (constants kept). An export in time order is written as it is read; one out of
// order is placed through a table of the nine values of each sample first.
void EscribirSerie(const TOpcionesImportacionSCADA& o, const TPlanImportacion& p, const TGrilla& g,
                   std::vector<bool>& visto, const std::vector<double>& consignas,
                   TResumenImportacionSCADA& r) {
  const long long N = g.Muestras();
  TEscritorSeries w(r.archivoSas, CabeceraImportada(g.minimo, N), "UTC");
  long long escritos = 0; // records are written in sample order
  auto escribir = [&](const double* x) {
    std::array<double, N_CANALES> y;
    std::copy(x, x + N_CANALES, y.begin());
    if (p.consignasAparte) y[C_CGM] = consignas[static_cast<size_t>(escritos)];
    ++escritos;
    for (int k = 0; k < N_CANALES; ++k)
      if (y[k] == HUECO_SERIES) ++r.huecos[k];
    w.EscribirRegistro(y);
  };
  std::array<double, N_CANALES> hueco;
  for (int k = 0; k < N_CANALES; ++k)
    hueco[k] = p.constante[k] ? p.valorConstante[k] : HUECO_SERIES;
  std::array<double, N_CANALES> v{};
  TFilasExportacion f(o.archivoCsv);
  f.SaltarCabecera();
  if (r.ordenado) {
    long long siguiente = 0;
    while (f.Siguiente(p)) {
      int seg = 0;
      const long long m = f.MinutosUTC(p, seg);
      if (!EnGrilla(m, seg)) continue;
      const long long i = g.Indice(m);
      if (i < siguiente) continue; // a duplicate of a stamp already written
      f.Valores(p, v, &r.imposibles);
      for (; siguiente < i; ++siguiente)
        escribir(hueco.data());
      escribir(v.data());
      siguiente = i + 1;
    }
    for (; siguiente < N; ++siguiente)
      escribir(hueco.data());
  } else {
    std::vector<double> tabla(static_cast<size_t>(N) * N_CANALES, 0.0);
    std::fill(visto.begin(), visto.end(), false);
    while (f.Siguiente(p)) {
      int seg = 0;
      const long long m = f.MinutosUTC(p, seg);
      if (!EnGrilla(m, seg)) continue;
      const long long i = g.Indice(m);
      if (visto[i]) continue;
      visto[i] = true;
      f.Valores(p, v, &r.imposibles);
      std::copy(v.begin(), v.end(), tabla.begin() + i * N_CANALES);
    }
    for (long long i = 0; i < N; ++i)
      escribir(visto[i] ? tabla.data() + i * N_CANALES : hueco.data());
  }
  w.Cerrar();
}

// Per-turbine second pass: every row's cells added to its stamp's sums, one table entry per sample.
// A turbine twice at one stamp (a wide-layout stamp twice) is refused naming the line.
std::vector<TSumasMuestra> SumarMuestras(const TOpcionesImportacionSCADA& o, const TPlanImportacion& p,
                                         const TGrilla& g, std::vector<bool>& conFila,
                                         TResumenImportacionSCADA& r) {
  const size_t N = static_cast<size_t>(g.Muestras());
  const size_t T = p.disposicion == TPlanImportacion::Largo ? p.molinos.size() : 1;
  std::vector<TSumasMuestra> sumas(N);
  std::vector<bool> visto(N * T, false);
  conFila.assign(N, false);
  TFilasExportacion f(o.archivoCsv);
  f.SaltarCabecera();
  while (f.Siguiente(p)) {
    int seg = 0;
    const int t = MolinoDeFila(p, f);
    const long long m = f.MinutosUTC(p, seg, std::max(t, 0));
    const size_t i = static_cast<size_t>(g.Indice(m));
    const size_t b = i * T + static_cast<size_t>(std::max(t, 0));
    if (visto[b])
      throw Exception("Archivo " + o.archivoCsv + ", línea " + std::to_string(f.Linea()) + ": " +
                      (t >= 0 ? "el molino " + p.nombreExport[t] + " aparece dos veces en la fecha "
                              : std::string("la fecha aparece dos veces: ")) +
                      TextoDeMinutos(m) + " UTC");
    visto[b] = true;
    conFila[i] = true;
    SumarFila(p, f.Campos(), t, f.Archivo(), f.Linea(), &r.imposibles, sumas[i]);
  }
  return sumas;
}

// Per-turbine third step: the farm's records written from the sums; a sample without rows has no
// turbine reporting.
void EscribirSerieMolinos(const TPlanImportacion& p, const TGrilla& g,
                          const std::vector<TSumasMuestra>& sumas, const std::vector<bool>& conFila,
                          const std::vector<double>& consignas, TResumenImportacionSCADA& r) {
  TEscritorSeries w(r.archivoSas, CabeceraImportada(g.minimo, g.Muestras()), "UTC");
  const TSumasMuestra ninguna;
  std::array<double, N_CANALES> v{};
  for (size_t i = 0; i < sumas.size(); ++i) {
    const TSumasMuestra& s = conFila[i] ? sumas[i] : ninguna;
    if (!conFila[i]) ++r.sinFila;
    if (s.informan == 0) ++r.sinMolinos;
    RegistroDeSumas(p, s, v);
    if (p.consignasAparte) v[C_CGM] = consignas[i];
    for (int k = 0; k < N_CANALES; ++k)
      if (v[k] == HUECO_SERIES) ++r.huecos[k];
    w.EscribirRegistro(v);
  }
  w.Cerrar();
}

// The setpoint file (--consignas): a header, then a stamp and a setpoint per row, read with the
// export's separator, decimal, stamp format, clock and kW list. The setpoint of each sample of the
// grid (gaps where the file has none); stamps outside the grid are left out and counted; a stamp off
// the ten-minute grid, one seen twice, or a cell that cannot be read refuses the import naming the line.
std::vector<double> LeerConsignas(const TOpcionesImportacionSCADA& o, const TPlanImportacion& p,
                                  const TGrilla& g, TResumenImportacionSCADA& r) {
  std::vector<double> consignas;
  if (!p.consignasAparte) return consignas;
  const std::string& archivo = o.archivoConsignas;
  TLectorCsv f(archivo);
  std::string linea;
  std::vector<std::string_view> campos;
  std::vector<std::string> almacen;
  if (!f.Linea(linea)) throw Exception("El archivo " + archivo + " está vacío (falta la cabecera)");
  PartirLineaCsv(linea, p.sep, campos, almacen);
  TPlanImportacion q = p; // the export's reading settings, this file's columns
  q.cabecera.clear();
  for (auto c : campos)
    q.cabecera.emplace_back(SinBlancosExtremos(c));
  q.camposCabecera = campos.size();
  q.disposicion = TPlanImportacion::Parque;
  q.colHora = -1;
  q.colFecha = -1;
  q.col.fill(-1);
  const TColumnasCabecera columnas(q.cabecera, archivo);
  for (const auto& [clave, ref] : ParesClaveValor(
           o.columnasConsignas.empty() ? "fecha=1,cgm=2" : o.columnasConsignas, "columnas-consignas")) {
    if (clave == "fecha")
      q.colFecha = columnas.Columna(clave, ref);
    else if (clave == "cgm")
      q.col[C_CGM] = columnas.Columna(clave, ref);
    else
      throw Exception("Opción --columnas-consignas: se esperan fecha y cgm, no \"" + CeldaParaMensaje(clave) +
                      "\"");
  }
  if (q.colFecha < 0 || q.col[C_CGM] < 0)
    throw Exception("Opción --columnas-consignas: faltan las columnas fecha y cgm");
  q.nombreFecha = q.cabecera[q.colFecha];
  consignas.assign(static_cast<size_t>(g.Muestras()), HUECO_SERIES);
  std::vector<bool> vista(consignas.size(), false);
  THorasRepetidas repetidas;
  while (f.Linea(linea)) {
    if (SinBlancosExtremos(linea).empty()) continue;
    PartirLineaCsv(linea, q.sep, campos, almacen);
    const std::string donde = "Archivo " + archivo + ", línea " + std::to_string(f.NumLinea());
    if (campos.size() != q.camposCabecera)
      throw Exception(donde + ": la fila tiene " + std::to_string(campos.size()) + " campos y la cabecera " +
                      std::to_string(q.camposCabecera));
    int seg = 0;
    const long long m = MinutosUTC(q, campos, archivo, f.NumLinea(), seg, 0, repetidas);
    if (!EnGrilla(m, seg))
      throw Exception(donde + ": la fecha " + TextoDeMinutos(m) + " UTC no está en la grilla de 10 minutos");
    const double x = ValorCelda(q, campos, q.col[C_CGM], C_CGM, archivo, f.NumLinea(), &r.imposibles);
    if (m < g.minimo || m > g.maximo) {
      ++r.consignasFuera;
      continue;
    }
    const size_t i = static_cast<size_t>(g.Indice(m));
    if (vista[i]) throw Exception(donde + ": la fecha " + TextoDeMinutos(m) + " UTC aparece dos veces");
    vista[i] = true;
    consignas[i] = x;
  }
  return consignas;
}

// The summary's lines on the zone: each change of offset crossed by the series, and how the rows of
// a repeated hour were told apart.
std::vector<std::string> LineasCambiosHora(const TPlanImportacion& p, const TGrilla& g,
                                           const THorasRepetidas& rep) {
  std::vector<std::string> l;
  for (const TCambioHora& c : p.zona->Cambios(g.minimo, g.maximo)) {
    const auto hora = [](long long m) { return TextoDeMinutos(m).substr(11); };
    std::string t = "Cambio de hora el " + TextoDeMinutos(c.instante + c.antes).substr(0, 10) + ": a las " +
                    hora(c.instante + c.antes) + " (" + c.abrevAntes + ", " + TextoDesfase(c.antes) +
                    ") el reloj pasa a las " + hora(c.instante + c.despues) + " (" + c.abrevDespues + ", " +
                    TextoDesfase(c.despues) + "); ";
    const long long desde = std::min(c.instante + c.antes, c.instante + c.despues);
    const long long hasta = std::max(c.instante + c.antes, c.instante + c.despues) - 1;
    const std::string franja = "de " + hora(desde) + " a " + hora(hasta);
    if (c.despues > c.antes)
      t += "la hora local " + franja + " no existe (no hay fechas en ella)";
    else if (rep.porOrden == 0 && rep.porDesfase == 0)
      t += "la hora local " + franja + " se repite (sin filas en ella)";
    else if (rep.porOrden == 0)
      t += "la hora local " + franja + " se repite: cada fecha leída con su desfase";
    else
      t += "la hora local " + franja + " se repite: la primera aparición de cada fecha leída como " +
           c.abrevAntes + " y la segunda como " + c.abrevDespues +
           (rep.porDesfase > 0 ? " (las que traen desfase, con el suyo)" : "");
    l.push_back(t);
  }
  return l;
}

// The warnings of the summary: rows left out, impossible values written as gaps.
void AnotarAvisos(const TPlanImportacion& p, TResumenImportacionSCADA& r) {
  if (r.duplicadas > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.duplicadas) +
                       " filas con fecha repetida descartadas (se conserva la primera)");
  if (r.fueraDeGrilla > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.fueraDeGrilla) +
                       " filas con fecha fuera de la grilla de 10 minutos descartadas");
  if (r.consignasFuera > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.consignasFuera) +
                       " consignas con fecha fuera del período de la exportación descartadas");
  if (r.filasMalas > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.filasMalas) + " filas con otro número de campos que la " +
                       "cabecera descartadas (--omitir-filas-malas)");
  for (int k = 0; k < N_CANALES; ++k)
    if (r.imposibles[k] > 0)
      r.avisos.push_back("Aviso: " + std::to_string(r.imposibles[k]) +
                         (r.imposibles[k] == 1 ? " valor imposible de " : " valores imposibles de ") +
                         NombreCanal(static_cast<TCanalSerie>(k)) + " (fuera del rango " +
                         RangoFisico(static_cast<TCanalSerie>(k), p.potenciaAutorizada) +
                         (r.imposibles[k] == 1 ? ") escrito como hueco" : ") escritos como hueco"));
}

} // namespace

const std::array<const char*, N_CANALES>& ClavesCanalesSCADA() {
  static constexpr const char* kClaves[] = {"vel", "dir", "pe", "temp", "pres", "hr", "cgm", "disp", "extra"};
  static_assert(std::size(kClaves) == N_CANALES, "one key per channel of TCanalSerie");
  static const std::array<const char*, N_CANALES> c = std::to_array(kClaves);
  return c;
}

TResumenImportacionSCADA ImportarSCADA(const TOpcionesImportacionSCADA& o) {
  auto avisar = [&](const std::string& l) {
    if (o.progreso) o.progreso(l);
  };
  TResumenImportacionSCADA r;
  TPlanImportacion p;
  THorasRepetidas repetidas;
  avisar("Comprobando los valores de " + o.archivoCsv + " ...");
  const TGrilla g = ComprobarExportacion(o, p, r, repetidas);
  ExigirSpanCreible(o, g);
  r.archivoSas = o.archivoSas.empty() ? ArchiCentral(o.nid, SUFIJO_SERIES10MIN) : o.archivoSas;
  r.muestras = g.Muestras();
  r.primera = static_cast<double>(g.minimo) / 1440.0;
  r.ultima = static_cast<double>(g.maximo) / 1440.0;
  r.constante = p.constante;
  r.valorConstante = p.valorConstante;
  if (p.zona) {
    r.zona = p.zona->Nombre();
    r.cambiosHora = LineasCambiosHora(p, g, repetidas);
  }
  if (p.disposicion == TPlanImportacion::Parque) {
    avisar("Buscando fechas repetidas en " + std::to_string(r.filasLeidas) + " filas ...");
    std::vector<bool> visto = MarcarFechas(o, p, g, r);
    const std::vector<double> consignas = LeerConsignas(o, p, g, r);
    avisar("Escribiendo " + std::to_string(r.muestras) + " muestras en " + r.archivoSas + " ...");
    EscribirSerie(o, p, g, visto, consignas, r);
  } else {
    r.molinos = static_cast<int>(p.molinos.size());
    avisar("Sumando los molinos de " + std::to_string(r.filasLeidas) + " filas ...");
    std::vector<bool> conFila;
    const std::vector<TSumasMuestra> sumas = SumarMuestras(o, p, g, conFila, r);
    const std::vector<double> consignas = LeerConsignas(o, p, g, r);
    avisar("Escribiendo " + std::to_string(r.muestras) + " muestras en " + r.archivoSas + " ...");
    EscribirSerieMolinos(p, g, sumas, conFila, consignas, r);
  }
  AnotarAvisos(p, r);
  // The farm's own series: its clock kept beside it (none with a fixed offset or UTC stamps).
  if (o.archivoSas.empty()) {
    GuardarZonaDelParque(o.nid, r.zona);
    if (!r.zona.empty()) r.archivoZona = ArchivoZonaDelParque(o.nid);
  }
  return r;
}

std::vector<std::string> LineasResumenImportacion(const TResumenImportacionSCADA& r) {
  std::vector<std::string> l;
  auto fecha = [](double t) { return FormatearFechaHora("yyyy-mm-dd hh:nn", t); };
  l.push_back("Serie escrita: " + r.archivoSas);
  l.push_back("Filas leídas: " + std::to_string(r.filasLeidas));
  l.push_back("Período (UTC): " + fecha(r.primera) + " a " + fecha(r.ultima));
  l.push_back("Muestras de 10 minutos: " + std::to_string(r.muestras));
  l.push_back("Fechas ausentes (escritas como hueco): " + std::to_string(r.sinFila));
  l.push_back("Fechas duplicadas (descartadas): " + std::to_string(r.duplicadas));
  l.push_back("Fechas fuera de la grilla de 10 minutos (descartadas): " + std::to_string(r.fueraDeGrilla));
  if (!r.ordenado) l.push_back("Fechas fuera de orden: ordenadas al escribir");
  if (!r.zona.empty()) {
    l.push_back("Zona horaria de las fechas: " + r.zona + " (hora local convertida a UTC)");
    if (!r.archivoZona.empty()) l.push_back("Zona horaria guardada con el parque: " + r.archivoZona);
    for (const auto& c : r.cambiosHora)
      l.push_back(c);
  }
  if (r.molinos > 0) {
    l.push_back("Molinos sumados: " + std::to_string(r.molinos) + " (disponibilidad en p.u.: molinos " +
                "disponibles / " + std::to_string(r.molinos) + "; canal Extra: molinos que informan)");
    l.push_back("Muestras sin ningún molino que informe: " + std::to_string(r.sinMolinos));
  }
  l.push_back("Huecos por canal:");
  for (int k = 0; k < N_CANALES; ++k) {
    std::string t = std::string("  ") + NombresCanalesSerie()[k] + ": ";
    if (r.constante[k])
      t += "constante " + RealATextoGeneral(r.valorConstante[k]);
    else
      t += std::to_string(r.huecos[k]);
    l.push_back(t);
  }
  for (const auto& a : r.avisos)
    l.push_back(a);
  return l;
}
