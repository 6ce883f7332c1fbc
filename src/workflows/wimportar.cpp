// A farm's SCADA export imported as its ten-minute series file.
#include "workflows/wimportar.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"
#include "series/uescritorseries.h"
#include "series/ufechastexto.h"
#include "series/ulectorcsv.h"
#include "series/uvaloresimposibles.h"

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
std::vector<std::pair<std::string, std::string>> ParesClaveValor(const std::string& texto,
                                                                 const char* opcion) {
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
      pares.emplace_back(
          MinusculasAscii(std::string(SinBlancosExtremos(std::string_view(par).substr(0, igual)))),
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
  double potenciaAutorizada = 0; // MW, for the physical range of power and setpoint (0: unknown)
};

// The reading settings: separator, decimal, stamp formats, offset from UTC, authorised power.
void PlanificarLectura(const TOpcionesImportacionSCADA& o, TPlanImportacion& p) {
  p.sep = UnCaracter(o.separador, "separador");
  p.dec = UnCaracter(o.decimal, "decimal");
  if (p.dec != '.' && p.dec != ',') throw Exception("Opción --decimal: se espera \".\" o \",\"");
  if (p.sep == p.dec) throw Exception("El separador de campos y el decimal no pueden ser el mismo carácter");
  if (o.formatoFecha.empty())
    p.formatos = {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d %H:%M:%S%z", "%Y-%m-%d %H:%M%z"};
  else
    p.formatos = {o.formatoFecha};
  p.offset = MinutosOffset(o.utcOffset);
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

// --columnas: the stamp column(s) and the column of each channel given.
void PlanificarColumnas(const TOpcionesImportacionSCADA& o, const std::vector<std::string>& cabecera,
                        TPlanImportacion& p) {
  const TColumnasCabecera columnas(cabecera, o.archivoCsv);
  if (o.columnas.empty()) throw Exception("Falta la opción obligatoria --columnas");
  for (const auto& [clave, ref] : ParesClaveValor(o.columnas, "columnas")) {
    if (ref.empty()) throw Exception("Opción --columnas: falta la columna de " + clave);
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
    if (p.col[k] >= 0) throw Exception("Opción --columnas: el canal " + clave + " aparece dos veces");
    p.col[k] = columnas.Columna(clave, ref);
    p.nombreCol[k] = cabecera[p.col[k]];
  }
  if (p.colFecha < 0) throw Exception("Opción --columnas: falta la columna de la fecha (fecha=COL)");
  p.nombreFecha = cabecera[p.colFecha] + (p.colHora >= 0 ? "+" + cabecera[p.colHora] : "");
}

// --constantes: channels without a column, filled with a possible value.
void PlanificarConstantes(const TOpcionesImportacionSCADA& o, TPlanImportacion& p) {
  for (const auto& [clave, valor] : ParesClaveValor(o.constantes, "constantes")) {
    const int k = IndiceCanal(clave);
    if (k < 0) throw Exception("Opción --constantes: canal desconocido \"" + CeldaParaMensaje(clave) + "\"");
    if (p.col[k] >= 0)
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
      if (p.col[k] < 0) throw Exception("Opción --kw: el canal " + clave + " no tiene columna en --columnas");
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
    if (p.col[k] >= 0) continue;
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
  PlanificarColumnas(o, cabecera, p);
  PlanificarConstantes(o, p);
  PlanificarKW(o, p);
  ExigirCanalesCompletos(p, avisos);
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

// The stamp of a row in UTC minutes: its own offset when the text carries one (%z), else the stated one.
// Raises naming the line and column when it cannot be read.
long long MinutosUTC(const TPlanImportacion& p, const std::vector<std::string_view>& campos,
                     const std::string& archivo, long long linea, int& segundos) {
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
      return sello.minutos - (sello.conZona ? sello.zona : p.offset);
    }
  throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                  CeldaParaMensaje(p.nombreFecha) + " (fecha): no se puede leer la fecha \"" +
                  CeldaParaMensaje(std::string(texto)) + "\" con el formato \"" +
                  CeldaParaMensaje(p.formatos.front()) + "\"");
}

// The nine values of a row, scaled; gaps as HUECO_SERIES, and so are physically impossible
// values (ValorImposible), counted per channel in `imposibles` when given. Raises on an unreadable cell.
void ValoresFila(const TPlanImportacion& p, const std::vector<std::string_view>& campos,
                 const std::string& archivo, long long linea, std::array<double, N_CANALES>& v,
                 std::array<long long, N_CANALES>* imposibles = nullptr) {
  for (int k = 0; k < N_CANALES; ++k) {
    if (p.constante[k]) {
      v[k] = p.valorConstante[k];
      continue;
    }
    const int c = p.col[k];
    const std::string_view s =
        c < static_cast<int>(campos.size()) ? SinBlancosExtremos(campos[c]) : std::string_view();
    if (EsCeldaHueco(s)) {
      v[k] = HUECO_SERIES;
      continue;
    }
    double x = 0;
    if (!LeerRealCelda(s, p.dec, x, p.kw[k]))
      throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                      CeldaParaMensaje(p.nombreCol[k]) + " (" + ClavesCanalesSCADA()[k] +
                      "): no se puede leer el valor \"" + CeldaParaMensaje(std::string(s)) +
                      "\" (decimal \"" + std::string(1, p.dec) + "\")");
    if (ValorImposible(static_cast<TCanalSerie>(k), x, p.potenciaAutorizada)) {
      v[k] = HUECO_SERIES;
      if (imposibles) ++(*imposibles)[k];
      continue;
    }
    v[k] = x;
  }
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
  long long MinutosUTC(const TPlanImportacion& p, int& segundos) const {
    return ::MinutosUTC(p, campos_, archivo_, f_.NumLinea(), segundos);
  }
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
TGrilla ComprobarExportacion(const TOpcionesImportacionSCADA& o, TPlanImportacion& p,
                             TResumenImportacionSCADA& r) {
  TFilasExportacion f(o.archivoCsv);
  p = Planificar(o, f.Cabecera(UnCaracter(o.separador, "separador")), r.avisos);
  TGrilla g;
  std::array<double, N_CANALES> v{};
  while (f.Siguiente(p, &r.filasMalas)) {
    int seg = 0;
    const long long m = f.MinutosUTC(p, seg);
    f.Valores(p, v);
    ++r.filasLeidas;
    if (EnGrilla(m, seg)) g.Agregar(m, f.Linea());
  }
  if (!g.hay)
    throw Exception("El archivo " + o.archivoCsv +
                    " no tiene ninguna fila con fecha en la grilla de 10 minutos");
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
  if (N > kMaxMuestras)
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
                   std::vector<bool>& visto, TResumenImportacionSCADA& r) {
  const long long N = g.Muestras();
  TEscritorSeries w(r.archivoSas, CabeceraImportada(g.minimo, N), "UTC");
  auto escribir = [&](const double* x) {
    for (int k = 0; k < N_CANALES; ++k)
      if (x[k] == HUECO_SERIES) ++r.huecos[k];
    w.EscribirRegistro(std::span<const double>(x, N_CANALES));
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

// The warnings of the summary: rows left out, impossible values written as gaps.
void AnotarAvisos(const TPlanImportacion& p, TResumenImportacionSCADA& r) {
  if (r.duplicadas > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.duplicadas) +
                       " filas con fecha repetida descartadas (se conserva la primera)");
  if (r.fueraDeGrilla > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.fueraDeGrilla) +
                       " filas con fecha fuera de la grilla de 10 minutos descartadas");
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
  avisar("Comprobando los valores de " + o.archivoCsv + " ...");
  const TGrilla g = ComprobarExportacion(o, p, r);
  ExigirSpanCreible(o, g);
  avisar("Buscando fechas repetidas en " + std::to_string(r.filasLeidas) + " filas ...");
  std::vector<bool> visto = MarcarFechas(o, p, g, r);

  r.archivoSas = o.archivoSas.empty() ? ArchiCentral(o.nid, SUFIJO_SERIES10MIN) : o.archivoSas;
  r.muestras = g.Muestras();
  r.primera = static_cast<double>(g.minimo) / 1440.0;
  r.ultima = static_cast<double>(g.maximo) / 1440.0;
  r.constante = p.constante;
  r.valorConstante = p.valorConstante;
  avisar("Escribiendo " + std::to_string(r.muestras) + " muestras en " + r.archivoSas + " ...");
  EscribirSerie(o, p, g, visto, r);
  AnotarAvisos(p, r);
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
