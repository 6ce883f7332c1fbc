// SCADA export and turbine layout import.
#include "workflows/wimportar.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>

#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"
#include "series/uvaloresimposibles.h"

namespace {

constexpr long long kMinutosMuestra = 10;
// Days from 30 December 1899 to 1 January 1970.
constexpr long long kDias1970 = 25569;
// A grid longer than this (about 190 years of ten-minute samples) is a stamp typed wrong.
constexpr long long kMaxMuestras = 10'000'000;
// A longer span is imported only when asked for explicitly (a stamp typed wrong is the usual cause).
constexpr long long kMaxAniosSinPermiso = 50;

std::string Minusculas(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string_view RecortarVista(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// One CSV line split on `sep`; a field opened by a double quote runs to its closing quote (a doubled
// quote inside is one quote). Fields are views into `linea` or into `almacen` for unquoted copies.
void PartirLinea(const std::string& linea, char sep, std::vector<std::string_view>& campos,
                 std::vector<std::string>& almacen) {
  campos.clear();
  size_t nAlmacen = 0;
  size_t i = 0;
  const size_t n = linea.size();
  while (true) {
    if (i < n && linea[i] == '"') {
      std::string& s = nAlmacen < almacen.size() ? almacen[nAlmacen] : almacen.emplace_back();
      ++nAlmacen;
      s.clear();
      ++i;
      while (i < n) {
        if (linea[i] == '"') {
          if (i + 1 < n && linea[i + 1] == '"') {
            s += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        s += linea[i++];
      }
      while (i < n && linea[i] != sep) // text after the closing quote is kept out
        ++i;
      campos.push_back(s);
    } else {
      const size_t j = linea.find(sep, i);
      const size_t fin = j == std::string::npos ? n : j;
      campos.emplace_back(linea.data() + i, fin - i);
      i = fin;
    }
    if (i >= n) break;
    ++i; // the separator
    if (i == n) {
      campos.emplace_back();
      break;
    }
  }
}

// Texts that mark a missing value in common exports.
bool EsHueco(std::string_view s) {
  if (s.empty()) return true;
  static const char* marcas[] = {"nan", "na", "n/a", "#n/a", "null", "-", "--"};
  if (s.size() > 4) return false;
  std::string m(s);
  m = Minusculas(m);
  for (const char* x : marcas)
    if (m == x) return true;
  return false;
}

// A cell as a number with the stated decimal separator; false when it cannot be read. With `milesimas`
// the value is read a thousand times smaller (kW as MW) by shifting the decimal exponent of the text,
// so 1200.5 kW gives the double nearest to 1.2005 MW.
bool LeerNumero(std::string_view s, char decimal, double& x, bool milesimas = false) {
  char buf[72];
  if (s.size() >= 64) return false;
  size_t n = 0;
  for (char c : s) {
    if (c == decimal)
      c = '.';
    else if (c == '.' || c == ',') // the other separator: a thousands mark or a wrong setting
      return false;
    buf[n++] = c;
  }
  const char* ini = buf;
  if (n > 0 && buf[0] == '+') ++ini;
  const bool conExponente =
      std::find_if(buf, buf + n, [](char c) { return c == 'e' || c == 'E'; }) != buf + n;
  if (milesimas && !conExponente && n > 0) {
    buf[n++] = 'e';
    buf[n++] = '-';
    buf[n++] = '3';
  }
  const auto r = std::from_chars(ini, buf + n, x);
  if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(x)) {
    return false;
  }
  if (milesimas && conExponente) x /= 1000.0;
  return true;
}

// Minutes since 30 December 1899 00:00; false when the date does not exist.
bool MinutosDeFecha(int anio, int mes, int dia, int hora, int minuto, long long& m) {
  using namespace std::chrono;
  const year_month_day ymd{year{anio}, month{static_cast<unsigned>(mes)}, day{static_cast<unsigned>(dia)}};
  if (!ymd.ok() || anio < 1900 || anio > 9999 || hora < 0 || hora > 23 || minuto < 0 || minuto > 59)
    return false;
  const long long dias = sys_days{ymd}.time_since_epoch().count() + kDias1970;
  m = dias * 1440 + hora * 60 + minuto;
  return true;
}

// Parses `s` with a strftime-like format; false when it does not match.
// %z reads "Z", "+HH:MM", "+HHMM" or "+HH" into `zona` (minutes east of UTC) and sets `conZona`.
bool LeerFechaConFormato(std::string_view s, std::string_view formato, long long& minutos, int& segundos,
                         long long& zona, bool& conZona) {
  int anio = -1, mes = -1, dia = -1, hora = 0, minuto = 0;
  segundos = 0;
  conZona = false;
  size_t i = 0;
  auto numero = [&](int maxDigitos, int& v) {
    size_t j = i;
    while (j < s.size() && j - i < static_cast<size_t>(maxDigitos) &&
           std::isdigit(static_cast<unsigned char>(s[j])))
      ++j;
    if (j == i) return false;
    v = 0;
    for (size_t k = i; k < j; ++k)
      v = v * 10 + (s[k] - '0');
    i = j;
    return true;
  };
  for (size_t f = 0; f < formato.size(); ++f) {
    const char c = formato[f];
    if (c == '%' && f + 1 < formato.size()) {
      const char d = formato[++f];
      bool ok = true;
      switch (d) {
      case 'Y':
        ok = numero(4, anio);
        break;
      case 'y':
        ok = numero(2, anio);
        anio += anio < 70 ? 2000 : 1900;
        break;
      case 'm':
        ok = numero(2, mes);
        break;
      case 'd':
        ok = numero(2, dia);
        break;
      case 'H':
        ok = numero(2, hora);
        break;
      case 'M':
        ok = numero(2, minuto);
        break;
      case 'S':
        ok = numero(2, segundos);
        break;
      case 'z': {
        if (i < s.size() && s[i] == 'Z') {
          ++i;
          zona = 0;
        } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
          const int signo = s[i++] == '-' ? -1 : 1;
          int hh = 0, mm = 0;
          ok = numero(2, hh);
          if (ok && i < s.size() && s[i] == ':') ++i;
          if (ok && i < s.size()) ok = numero(2, mm);
          ok = ok && hh <= 14 && mm <= 59;
          zona = signo * (hh * 60LL + mm);
        } else {
          ok = false;
        }
        conZona = ok;
        break;
      }
      case '%':
        ok = i < s.size() && s[i++] == '%';
        break;
      default:
        return false;
      }
      if (!ok) return false;
    } else if (c == ' ') {
      if (i >= s.size() || (s[i] != ' ' && s[i] != 'T')) return false;
      while (i < s.size() && s[i] == ' ')
        ++i;
      if (i < s.size() && s[i] == 'T') ++i;
    } else {
      if (i >= s.size() || s[i] != c) return false;
      ++i;
    }
  }
  if (i != s.size() || anio < 0 || mes < 0 || dia < 0 || segundos > 59) return false;
  return MinutosDeFecha(anio, mes, dia, hora, minuto, minutos);
}

std::string TextoMinutos(long long m) {
  const double t = static_cast<double>(m) / 1440.0;
  return FormatearFechaHora("yyyy-mm-dd hh:nn", t);
}

int IndiceCanal(const std::string& clave) {
  const auto& c = ClavesCanalesSCADA();
  for (int k = 0; k < N_CANALES_SCADA; ++k)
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
    const std::string par(RecortarVista(std::string_view(texto).substr(i, j - i)));
    if (!par.empty()) {
      const size_t igual = par.find('=');
      if (igual == std::string::npos)
        throw Exception(std::string("Opción --") + opcion + ": se espera clave=valor en \"" +
                        CeldaParaMensaje(par) + "\"");
      pares.emplace_back(Minusculas(std::string(RecortarVista(std::string_view(par).substr(0, igual)))),
                         std::string(RecortarVista(std::string_view(par).substr(igual + 1))));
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

// "+01:00", "-0300", "+1", "0" as minutes.
long long MinutosOffset(const std::string& t) {
  if (t.empty()) return 0;
  std::string s = t;
  int signo = 1;
  if (s[0] == '+' || s[0] == '-') {
    signo = s[0] == '-' ? -1 : 1;
    s = s.substr(1);
  }
  int h = 0, m = 0;
  bool ok = false;
  const size_t dos = s.find(':');
  auto entero = [](const std::string& x, int& v) {
    if (x.empty() || x.size() > 2) return false;
    auto r = std::from_chars(x.data(), x.data() + x.size(), v);
    return r.ec == std::errc() && r.ptr == x.data() + x.size();
  };
  if (dos != std::string::npos)
    ok = entero(s.substr(0, dos), h) && entero(s.substr(dos + 1), m);
  else if (s.size() == 4)
    ok = entero(s.substr(0, 2), h) && entero(s.substr(2), m);
  else
    ok = entero(s, h);
  if (!ok || h > 14 || m > 59)
    throw Exception("Opción --utc-offset: desplazamiento no válido \"" + t +
                    "\" (se espera +HH:MM, p. ej. +01:00)");
  return signo * (h * 60LL + m);
}

// Everything the two passes share, fixed from the options and the header line.
struct TPlanImportacion {
  char sep = ',', dec = '.';
  std::vector<std::string> formatos;
  long long offset = 0;
  int colFecha = -1;
  int colHora = -1; // "fecha=FECHA+HORA": the date and the time in two columns, joined by a blank
  std::array<int, N_CANALES_SCADA> col{}; // 0-based column, -1 none
  std::array<std::string, N_CANALES_SCADA> nombreCol;
  std::string nombreFecha;                // header name(s) of the stamp column(s), for messages
  std::array<bool, N_CANALES_SCADA> kw{}; // read in kW, written in MW
  std::array<bool, N_CANALES_SCADA> constante{};
  std::array<double, N_CANALES_SCADA> valorConstante{};
  int camposMin = 0;
  size_t camposCabecera = 0; // every data row has this many fields
  bool omitirFilasMalas = false;
  double potenciaAutorizada = 0; // MW, for the physical range of power and setpoint (0: unknown)
};

class TLectorCsv {
public:
  explicit TLectorCsv(const std::string& archivo) : buf_(1 << 20) {
    f_.rdbuf()->pubsetbuf(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    f_.open(archivo, std::ios::binary);
    if (!f_) throw Exception("No puedo abrir el archivo: " + archivo);
  }
  bool Linea(std::string& l) {
    if (!std::getline(f_, l)) return false;
    ++linea_;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (linea_ == 1 && l.size() >= 3 && l.compare(0, 3, "\xEF\xBB\xBF") == 0) l.erase(0, 3);
    return true;
  }
  long long NumLinea() const { return linea_; }

private:
  std::vector<char> buf_;
  std::ifstream f_;
  long long linea_ = 0;
};

TPlanImportacion Planificar(const TOpcionesImportacionSCADA& o, const std::vector<std::string_view>& cab,
                            std::vector<std::string>& avisos) {
  TPlanImportacion p;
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
  p.col.fill(-1);

  std::vector<std::string> cabecera;
  for (auto c : cab)
    cabecera.emplace_back(RecortarVista(c));
  p.camposCabecera = cab.size();
  p.omitirFilasMalas = o.omitirFilasMalas;
  // A header name found twice cannot say which column is meant.
  auto unica = [&](const std::string& clave, const std::string& ref, bool exacta) {
    std::vector<int> js;
    for (size_t j = 0; j < cabecera.size(); ++j)
      if (exacta ? cabecera[j] == ref : Minusculas(cabecera[j]) == Minusculas(ref))
        js.push_back(static_cast<int>(j));
    if (js.size() > 1)
      throw Exception("Opción --columnas: la columna \"" + CeldaParaMensaje(ref) + "\" de " + clave +
                      " es ambigua: la cabecera de " + o.archivoCsv + " la tiene en las columnas " +
                      std::to_string(js[0] + 1) + " y " + std::to_string(js[1] + 1) +
                      " (indíquela por su número)");
    return js.empty() ? -1 : js[0];
  };
  auto columna = [&](const std::string& clave, const std::string& ref) {
    if (const int j = unica(clave, ref, true); j >= 0) return j;
    if (const int j = unica(clave, ref, false); j >= 0) return j;
    int n = 0;
    auto r = std::from_chars(ref.data(), ref.data() + ref.size(), n);
    if (r.ec == std::errc() && r.ptr == ref.data() + ref.size() && n >= 1 &&
        n <= static_cast<int>(cabecera.size()))
      return n - 1;
    throw Exception("Opción --columnas: la columna \"" + CeldaParaMensaje(ref) + "\" de " + clave +
                    " no está en la cabecera de " + o.archivoCsv + " (" + std::to_string(cabecera.size()) +
                    " columnas)");
  };
  if (o.columnas.empty()) throw Exception("Falta la opción obligatoria --columnas");
  for (const auto& [clave, ref] : ParesClaveValor(o.columnas, "columnas")) {
    if (ref.empty()) throw Exception("Opción --columnas: falta la columna de " + clave);
    if (clave == "fecha") {
      const size_t mas = ref.find('+');
      if (mas != std::string::npos && mas > 0 && mas + 1 < ref.size()) {
        p.colFecha = columna(clave, ref.substr(0, mas));
        p.colHora = columna(clave, ref.substr(mas + 1));
      } else {
        p.colFecha = columna(clave, ref);
      }
      continue;
    }
    const int k = IndiceCanal(clave);
    if (k < 0)
      throw Exception("Opción --columnas: canal desconocido \"" + CeldaParaMensaje(clave) +
                      "\" (fecha, vel, dir, pe, temp, pres, hr, cgm, disp, extra)");
    if (p.col[k] >= 0) throw Exception("Opción --columnas: el canal " + clave + " aparece dos veces");
    p.col[k] = columna(clave, ref);
    p.nombreCol[k] = cabecera[p.col[k]];
  }
  if (p.colFecha < 0) throw Exception("Opción --columnas: falta la columna de la fecha (fecha=COL)");
  p.nombreFecha = cabecera[p.colFecha] + (p.colHora >= 0 ? "+" + cabecera[p.colHora] : "");
  for (const auto& [clave, valor] : ParesClaveValor(o.constantes, "constantes")) {
    const int k = IndiceCanal(clave);
    if (k < 0) throw Exception("Opción --constantes: canal desconocido \"" + CeldaParaMensaje(clave) + "\"");
    if (p.col[k] >= 0)
      throw Exception("Opción --constantes: el canal " + clave + " ya tiene columna en --columnas");
    double x = 0;
    if (!LeerNumero(valor, '.', x))
      throw Exception("Opción --constantes: valor no válido para " + clave + ": \"" +
                      CeldaParaMensaje(valor) + "\"");
    if (ValorImposible(static_cast<TCanalSerie>(k), x, p.potenciaAutorizada))
      throw Exception("Opción --constantes: valor imposible para " + clave + ": " + CeldaParaMensaje(valor) +
                      " (fuera del rango " + RangoFisico(static_cast<TCanalSerie>(k), p.potenciaAutorizada) +
                      ")");
    p.constante[k] = true;
    p.valorConstante[k] = x;
  }
  {
    // --kw is a plain list: "pe,cgm".
    size_t i = 0;
    const std::string& t = o.kw;
    while (i <= t.size() && !t.empty()) {
      size_t j = t.find(',', i);
      if (j == std::string::npos) j = t.size();
      const std::string clave = Minusculas(std::string(RecortarVista(std::string_view(t).substr(i, j - i))));
      if (!clave.empty()) {
        const int k = IndiceCanal(clave);
        if (k < 0) throw Exception("Opción --kw: canal desconocido \"" + CeldaParaMensaje(clave) + "\"");
        if (p.col[k] < 0)
          throw Exception("Opción --kw: el canal " + clave + " no tiene columna en --columnas");
        p.kw[k] = true;
      }
      i = j + 1;
    }
  }
  std::string faltan;
  for (int k = 0; k < N_CANALES_SCADA; ++k) {
    const std::string clave = ClavesCanalesSCADA()[k];
    if (p.col[k] >= 0) continue;
    if (k == N_CANALES_SCADA - 1 && !p.constante[k]) {
      p.constante[k] = true; // the carried ninth channel: 0 unless given
      p.valorConstante[k] = 0;
      continue;
    }
    if (!p.constante[k]) {
      faltan += (faltan.empty() ? "" : ", ") + clave;
      continue;
    }
    avisos.push_back("Aviso: el canal " + std::string(NombresCanalesSCADA()[k]) +
                     " no está en el archivo; se llena con la constante " +
                     RealATextoGeneral(p.valorConstante[k]));
  }
  if (!faltan.empty())
    throw Exception("Canales sin columna ni constante: " + faltan +
                    " (indíquelos en --columnas o con un valor en --constantes)");
  p.camposMin = std::max(p.colFecha, p.colHora);
  for (int k = 0; k < N_CANALES_SCADA; ++k)
    p.camposMin = std::max(p.camposMin, p.col[k]);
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
  std::string_view texto = RecortarVista(campos[p.colFecha]);
  if (p.colHora >= 0) {
    unida = std::string(texto) + " " + std::string(RecortarVista(campos[p.colHora]));
    texto = unida;
  }
  long long m = 0, zona = 0;
  bool conZona = false;
  for (const auto& f : p.formatos)
    if (LeerFechaConFormato(texto, f, m, segundos, zona, conZona)) return m - (conZona ? zona : p.offset);
  throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                  CeldaParaMensaje(p.nombreFecha) + " (fecha): no se puede leer la fecha \"" +
                  CeldaParaMensaje(std::string(texto)) + "\" con el formato \"" +
                  CeldaParaMensaje(p.formatos.front()) + "\"");
}

// The nine values of a row, scaled; gaps as VALOR_HUECO_IMPORTADO, and so are physically impossible
// values (ValorImposible), counted per channel in `imposibles` when given. Raises on an unreadable cell.
void ValoresFila(const TPlanImportacion& p, const std::vector<std::string_view>& campos,
                 const std::string& archivo, long long linea, std::array<double, N_CANALES_SCADA>& v,
                 std::array<long long, N_CANALES_SCADA>* imposibles = nullptr) {
  for (int k = 0; k < N_CANALES_SCADA; ++k) {
    if (p.constante[k]) {
      v[k] = p.valorConstante[k];
      continue;
    }
    const int c = p.col[k];
    const std::string_view s =
        c < static_cast<int>(campos.size()) ? RecortarVista(campos[c]) : std::string_view();
    if (EsHueco(s)) {
      v[k] = VALOR_HUECO_IMPORTADO;
      continue;
    }
    double x = 0;
    if (!LeerNumero(s, p.dec, x, p.kw[k]))
      throw Exception("Archivo " + archivo + ", línea " + std::to_string(linea) + ", columna " +
                      CeldaParaMensaje(p.nombreCol[k]) + " (" + ClavesCanalesSCADA()[k] +
                      "): no se puede leer el valor \"" + CeldaParaMensaje(std::string(s)) +
                      "\" (decimal \"" + std::string(1, p.dec) + "\")");
    if (ValorImposible(static_cast<TCanalSerie>(k), x, p.potenciaAutorizada)) {
      v[k] = VALOR_HUECO_IMPORTADO;
      if (imposibles) ++(*imposibles)[k];
      continue;
    }
    v[k] = x;
  }
}

void AgregarReal(std::string& linea, double x) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  linea.append(buf, r.ptr);
}

} // namespace

const std::array<const char*, N_CANALES_SCADA>& ClavesCanalesSCADA() {
  static const std::array<const char*, N_CANALES_SCADA> c = {"vel", "dir", "pe",   "temp", "pres",
                                                             "hr",  "cgm", "disp", "extra"};
  return c;
}

const std::array<const char*, N_CANALES_SCADA>& NombresCanalesSCADA() {
  static const std::array<const char*, N_CANALES_SCADA> c = {"Vel",    "Dir", "PE",    "Temp", "Pre",
                                                             "HumRel", "CGM", "fDisp", "Extra"};
  return c;
}

TResumenImportacionSCADA ImportarSCADA(const TOpcionesImportacionSCADA& o) {
  TResumenImportacionSCADA r;
  std::vector<std::string_view> campos;
  std::vector<std::string> almacen;
  std::string linea;
  TPlanImportacion p;
  std::array<double, N_CANALES_SCADA> v{};

  auto avisar = [&](const std::string& l) {
    if (o.progreso) o.progreso(l);
  };
  // Pass 1: every cell checked, the span, duplicates and order found.
  long long minimo = 0, maximo = 0, lineaMinimo = 0, lineaMaximo = 0;
  bool hay = false;
  avisar("Comprobando los valores de " + o.archivoCsv + " ...");
  {
    TLectorCsv f(o.archivoCsv);
    if (!f.Linea(linea)) throw Exception("El archivo " + o.archivoCsv + " está vacío (falta la cabecera)");
    PartirLinea(linea, UnCaracter(o.separador, "separador"), campos, almacen);
    p = Planificar(o, campos, r.avisos);
    while (f.Linea(linea)) {
      if (RecortarVista(linea).empty()) continue;
      PartirLinea(linea, p.sep, campos, almacen);
      if (!FilaCompleta(p, campos, o.archivoCsv, f.NumLinea())) {
        ++r.filasMalas;
        continue;
      }
      int seg = 0;
      const long long m = MinutosUTC(p, campos, o.archivoCsv, f.NumLinea(), seg);
      ValoresFila(p, campos, o.archivoCsv, f.NumLinea(), v);
      ++r.filasLeidas;
      if (seg != 0 || m % kMinutosMuestra != 0) continue;
      if (!hay || m < minimo) {
        minimo = m;
        lineaMinimo = f.NumLinea();
      }
      if (!hay || m > maximo) {
        maximo = m;
        lineaMaximo = f.NumLinea();
      }
      hay = true;
    }
  }
  if (!hay)
    throw Exception("El archivo " + o.archivoCsv +
                    " no tiene ninguna fila con fecha en la grilla de 10 minutos");
  const long long N = (maximo - minimo) / kMinutosMuestra + 1;
  if (!o.masDe50Anios && N > kMaxAniosSinPermiso * 52596) // 52 596 ten-minute samples in 365.25 days
    throw Exception("Las fechas de " + o.archivoCsv + " van de " + TextoMinutos(minimo) + " (línea " +
                    std::to_string(lineaMinimo) + ") a " + TextoMinutos(maximo) + " (línea " +
                    std::to_string(lineaMaximo) + "): más de " + std::to_string(kMaxAniosSinPermiso) +
                    " años de muestras de 10 minutos (" + std::to_string(N) +
                    "); si es correcto, use --mas-de-50-anios");
  if (N > kMaxMuestras)
    throw Exception("Las fechas de " + o.archivoCsv + " van de " + TextoMinutos(minimo) + " a " +
                    TextoMinutos(maximo) + ": demasiadas muestras (" + std::to_string(N) + ")");
  // Second look at the stamps only: duplicates and order (one bit per sample).
  std::vector<bool> visto(static_cast<size_t>(N), false);
  avisar("Buscando fechas repetidas en " + std::to_string(r.filasLeidas) + " filas ...");
  {
    TLectorCsv f(o.archivoCsv);
    f.Linea(linea);
    long long ultimo = -1;
    while (f.Linea(linea)) {
      if (RecortarVista(linea).empty()) continue;
      PartirLinea(linea, p.sep, campos, almacen);
      if (!FilaCompleta(p, campos, o.archivoCsv, f.NumLinea())) continue;
      int seg = 0;
      const long long m = MinutosUTC(p, campos, o.archivoCsv, f.NumLinea(), seg);
      if (seg != 0 || m % kMinutosMuestra != 0) {
        ++r.fueraDeGrilla;
        continue;
      }
      const long long i = (m - minimo) / kMinutosMuestra;
      if (visto[i]) {
        ++r.duplicadas;
        continue;
      }
      visto[i] = true;
      if (i < ultimo) r.ordenado = false;
      ultimo = i;
    }
  }
  for (long long i = 0; i < N; ++i)
    if (!visto[i]) ++r.sinFila;

  // Pass 2: the records written.
  r.archivoSas = o.archivoSas.empty() ? ArchiCentral(o.nid, SUFIJO_SERIES10MIN) : o.archivoSas;
  r.muestras = N;
  r.primera = static_cast<double>(minimo) / 1440.0;
  r.ultima = static_cast<double>(maximo) / 1440.0;
  r.constante = p.constante;
  r.valorConstante = p.valorConstante;

  avisar("Escribiendo " + std::to_string(N) + " muestras en " + r.archivoSas + " ...");
  TEscritorTexto w(r.archivoSas);
  {
    const long long dias = minimo / 1440, resto = minimo % 1440;
    int anio = 0, mes = 0, dia = 0;
    DecodificarFecha(static_cast<double>(dias), anio, mes, dia);
    w.EscribirLinea("VERSION_FORMATO_SERIES 1");
    w.EscribirLinea(std::to_string(N_CANALES_SCADA) + "\tseries");
    w.EscribirLinea(std::to_string(anio) + " " + std::to_string(mes) + " " + std::to_string(dia) + " " +
                    std::to_string(resto / 60) + " " + std::to_string(resto % 60) +
                    " 0\tprimera muestra (UTC)");
    w.EscribirLinea("1/6\thoras entre muestras");
    w.EscribirLinea(std::to_string(N) + "\tmuestras");
    w.EscribirLinea("144\tmuestras por ciclo");
    std::string tipos, nombres;
    for (int k = 0; k < N_CANALES_SCADA; ++k) {
      tipos += k == 2 ? 'x' : 'e';
      if (k > 0) nombres += '\t';
      nombres += NombresCanalesSCADA()[k];
    }
    w.EscribirLinea(tipos);
    w.EscribirLinea(nombres);
  }
  std::string salida;
  auto escribir = [&](long long i, const double* x) {
    salida.clear();
    salida += std::to_string(i + 1);
    for (int k = 0; k < N_CANALES_SCADA; ++k) {
      salida += '\t';
      if (x[k] == VALOR_HUECO_IMPORTADO) ++r.huecos[k];
      AgregarReal(salida, x[k]);
    }
    w.EscribirLinea(salida);
  };
  // A stamp absent from the export: every recorded channel a gap, constants kept.
  std::array<double, N_CANALES_SCADA> hueco;
  for (int k = 0; k < N_CANALES_SCADA; ++k)
    hueco[k] = p.constante[k] ? p.valorConstante[k] : VALOR_HUECO_IMPORTADO;
  {
    TLectorCsv f(o.archivoCsv);
    f.Linea(linea);
    std::vector<double> tabla; // only for an export out of time order
    if (!r.ordenado) {
      tabla.assign(static_cast<size_t>(N) * N_CANALES_SCADA, 0.0);
      std::fill(visto.begin(), visto.end(), false);
    }
    long long siguiente = 0;
    while (f.Linea(linea)) {
      if (RecortarVista(linea).empty()) continue;
      PartirLinea(linea, p.sep, campos, almacen);
      if (!FilaCompleta(p, campos, o.archivoCsv, f.NumLinea())) continue;
      int seg = 0;
      const long long m = MinutosUTC(p, campos, o.archivoCsv, f.NumLinea(), seg);
      if (seg != 0 || m % kMinutosMuestra != 0) continue;
      const long long i = (m - minimo) / kMinutosMuestra;
      if (r.ordenado) {
        if (i < siguiente) continue; // a duplicate of a stamp already written
        ValoresFila(p, campos, o.archivoCsv, f.NumLinea(), v, &r.imposibles);
        for (; siguiente < i; ++siguiente)
          escribir(siguiente, hueco.data());
        escribir(i, v.data());
        siguiente = i + 1;
      } else {
        if (visto[i]) continue;
        visto[i] = true;
        ValoresFila(p, campos, o.archivoCsv, f.NumLinea(), v, &r.imposibles);
        std::copy(v.begin(), v.end(), tabla.begin() + i * N_CANALES_SCADA);
      }
    }
    if (r.ordenado) {
      for (; siguiente < N; ++siguiente)
        escribir(siguiente, hueco.data());
    } else {
      for (long long i = 0; i < N; ++i)
        escribir(i, visto[i] ? tabla.data() + i * N_CANALES_SCADA : hueco.data());
    }
  }
  w.Cerrar();
  if (r.duplicadas > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.duplicadas) +
                       " filas con fecha repetida descartadas (se conserva la primera)");
  if (r.fueraDeGrilla > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.fueraDeGrilla) +
                       " filas con fecha fuera de la grilla de 10 minutos descartadas");
  if (r.filasMalas > 0)
    r.avisos.push_back("Aviso: " + std::to_string(r.filasMalas) + " filas con otro número de campos que la " +
                       "cabecera descartadas (--omitir-filas-malas)");
  for (int k = 0; k < N_CANALES_SCADA; ++k)
    if (r.imposibles[k] > 0)
      r.avisos.push_back("Aviso: " + std::to_string(r.imposibles[k]) +
                         (r.imposibles[k] == 1 ? " valor imposible de " : " valores imposibles de ") +
                         NombreCanal(static_cast<TCanalSerie>(k)) + " (fuera del rango " +
                         RangoFisico(static_cast<TCanalSerie>(k), p.potenciaAutorizada) +
                         (r.imposibles[k] == 1 ? ") escrito como hueco" : ") escritos como hueco"));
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
  for (int k = 0; k < N_CANALES_SCADA; ++k) {
    std::string t = std::string("  ") + NombresCanalesSCADA()[k] + ": ";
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

// ---------------------------------------------------------------------------------------------
// Layout import

namespace {

// A small CSV file with a header, read whole; fields found by header name (any case, any order).
class TTablaCsv {
public:
  TTablaCsv(const std::string& archivo, const std::vector<std::string>& obligatorios,
            const std::vector<std::string>& opcionales)
      : archivo_(archivo) {
    TLectorCsv f(archivo);
    std::string linea;
    std::vector<std::string_view> campos;
    std::vector<std::string> almacen;
    if (!f.Linea(linea)) throw Exception("El archivo " + archivo + " está vacío (falta la cabecera)");
    PartirLinea(linea, ',', campos, almacen);
    std::vector<std::string> cab;
    for (auto c : campos)
      cab.push_back(Minusculas(std::string(RecortarVista(c))));
    auto buscar = [&](const std::string& n) {
      int hallada = -1;
      for (size_t j = 0; j < cab.size(); ++j)
        if (cab[j] == n) {
          if (hallada >= 0)
            throw Exception("Archivo " + archivo + ", línea 1: la columna \"" + n +
                            "\" es ambigua: la cabecera la tiene en las columnas " +
                            std::to_string(hallada + 1) + " y " + std::to_string(j + 1));
          hallada = static_cast<int>(j);
        }
      return hallada;
    };
    for (const auto& n : obligatorios) {
      const int j = buscar(n);
      if (j < 0)
        throw Exception("Archivo " + archivo + ", línea 1: falta la columna \"" + n + "\" en la cabecera");
      columnas_[n] = j;
    }
    for (const auto& n : opcionales)
      if (const int j = buscar(n); j >= 0) columnas_[n] = j;
    while (f.Linea(linea)) {
      if (RecortarVista(linea).empty()) continue;
      PartirLinea(linea, ',', campos, almacen);
      if (campos.size() != cab.size())
        throw Exception("Archivo " + archivo + ", línea " + std::to_string(f.NumLinea()) +
                        ": la fila tiene " + std::to_string(campos.size()) + " campos y la cabecera " +
                        std::to_string(cab.size()));
      std::vector<std::string> fila;
      for (auto c : campos)
        fila.emplace_back(RecortarVista(c));
      filas_.push_back(std::move(fila));
      lineas_.push_back(f.NumLinea());
    }
  }
  size_t Filas() const { return filas_.size(); }
  long long Linea(size_t i) const { return lineas_[i]; }
  bool Tiene(const std::string& campo) const { return columnas_.count(campo) > 0; }
  std::string Texto(size_t i, const std::string& campo) const {
    const int j = columnas_.at(campo);
    if (j >= static_cast<int>(filas_[i].size())) Error(i, campo, "falta el valor");
    return filas_[i][j];
  }
  double Real(size_t i, const std::string& campo) const {
    const std::string t = Texto(i, campo);
    double x = 0;
    if (!LeerNumero(t, '.', x)) Error(i, campo, "no es un número: \"" + CeldaParaMensaje(t) + "\"");
    return x;
  }
  int Entero(size_t i, const std::string& campo) const {
    const std::string t = Texto(i, campo);
    int x = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), x);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
      Error(i, campo, "no es un entero: \"" + CeldaParaMensaje(t) + "\"");
    return x;
  }
  [[noreturn]] void Error(size_t i, const std::string& campo, const std::string& m) const {
    throw Exception("Archivo " + archivo_ + ", línea " + std::to_string(lineas_[i]) + ", campo " + campo +
                    ": " + m);
  }
  const std::string& Archivo() const { return archivo_; }

private:
  std::string archivo_;
  std::map<std::string, int> columnas_;
  std::vector<std::vector<std::string>> filas_;
  std::vector<long long> lineas_;
};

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
           LeerNumero(tok[2], '.', xe) && LeerNumero(tok[3], '.', yn) && LeerNumero(tok[4], '.', cota);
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
