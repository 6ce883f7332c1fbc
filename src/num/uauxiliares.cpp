// Number and date settings, number and date text forms, and the tokenising helpers.
#include "num/uauxiliares.h"

#include "num/utexto_archivos.h"

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "num/uevaluador.h"

namespace {

// The settings are per thread: a worker reading a file inside the database style never changes the
// style another thread is formatting with. A new thread starts from the settings last read or set
// and from the user's saved settings, with the counter at 0.
std::mutex mutexGlobales;
// Settings that each thread copies into its own state when it first calls Estado(); FijarFormatos
// replaces them.
TFormatosNumFecha formatosIniciales;
// Saved user settings that a new thread copies into its `usuario`; only GuardarFormatosUsuario
// writes them.
TFormatosNumFecha formatosUsuarioGuardados;

// Per-thread settings. `actuales` drives every formatter and parser in this file. `usuario` is
// what FormatosDB_Salir restores. `nivel` counts the FormatosDB_Entrar calls not yet closed.
struct TEstadoFormatos {
  TFormatosNumFecha actuales;
  TFormatosNumFecha usuario;
  int nivel = 0;
  // Takes mutexGlobales, so it must not run while the calling thread already holds that mutex:
  // std::mutex is not recursive.
  TEstadoFormatos() {
    std::lock_guard<std::mutex> l(mutexGlobales);
    actuales = formatosIniciales;
    usuario = formatosUsuarioGuardados;
  }
};

// The thread_local is built on the thread's first call, so a thread picks up the global settings
// as they are at that moment, not as they were when the thread started.
TEstadoFormatos& Estado() {
  thread_local TEstadoFormatos estado;
  return estado;
}

// A null name counts as C, and names such as "C.UTF-8" match through the "C." prefix. Only other
// locales bring their own conventions.
bool EsLocaleC(const char* nombre) {
  if (nombre == nullptr) return true;
  std::string n(nombre);
  return n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0;
}

// Right-aligns with leading spaces to `ancho`. A longer text, or ancho <= 0, returns s unchanged
// and never truncated.
std::string Rellenar(const std::string& s, int ancho) {
  if (ancho > 0 && static_cast<int>(s.size()) < ancho) return std::string(ancho - s.size(), ' ') + s;
  return s;
}

// Decimal digits and exponent of x rounded to `digitos` significant digits (correctly rounded, and
// independent of the C library's locale).
void Descomponer(double x, int digitos, bool& negativo, std::string& cifras, int& exponente) {
  char buf[64];
  // With digitos 5, x = -0.00012345 is written "-1.2345e-04": the loop below keeps "12345" and the
  // exponent parses to -4. With digitos 1 there is no point, as in "1e+03".
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digitos - 1);
  const char* p = buf;
  negativo = (*p == '-');
  if (negativo) ++p;
  cifras.clear();
  for (; *p != 'e'; ++p)
    if (*p != '.') cifras += *p;
  ++p;
  const bool expNegativo = (*p == '-');
  if (*p == '+' || *p == '-') ++p;
  int e = 0;
  std::from_chars(p, r.ptr, e);
  exponente = expNegativo ? -e : e;
}

// Used by the general and fixed forms; RealATexto writes its own spellings "Nan", "-Inf" and
// "+Inf".
std::string TextoNoFinito(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

// Replaces "." by the current decimal separator.
std::string ConSeparadorDecimal(std::string s) {
  // Only the first '.' is replaced; the texts passed in hold at most one.
  const std::string& sep = Estado().actuales.separadorDecimal;
  if (sep == ".") return s;
  size_t p = s.find('.');
  if (p != std::string::npos) s.replace(p, 1, sep);
  return s;
}

// Indexed by month - 1, so mes must be 1..12.
const char* const kMesesCortos[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                      "jul", "ago", "sep", "oct", "nov", "dic"};
const char* const kMesesLargos[12] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                      "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
// Indexed by the DiaDeLaSemana result, with Sunday = 0.
const char* const kDiasCortos[7] = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
const char* const kDiasLargos[7] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
long long DiasDesdeCivil(long long y, unsigned m, unsigned d) {
  // Counts each year from March so the leap day falls at its end: months 1 and 2 belong to the
  // previous year. The day of that shifted year comes from 153-day blocks of five months; for
  // example, m = 1 gives (153·10 + 2)/5 = 306 days since March.
  y -= m <= 2;
  // Floor division into 400-year eras of 146097 days, so negative years also land in the right
  // era.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilDesdeDias(long long z, int& anio, int& mes, int& dia) {
  // Moves the origin back by the same 719468 days that DiasDesdeCivil subtracts, so this function
  // undoes that one: CivilDesdeDias(DiasDesdeCivil(y, m, d)) returns y, m and d.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Year within the era, worked out from the day within the era by correcting for the leap days of
  // the 4-, 100- and 400-year rules.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Months 1 and 2 were counted in the previous shifted year, so they belong to the following
  // calendar year.
  anio = static_cast<int>(y + (mes <= 2));
}

// Day 0 of the date-time values here lies 25569 days before day 0 of DiasDesdeCivil.
// CodificarFecha adds this offset and DecodificarFecha subtracts it.
constexpr long long kDias1899a1970 = 25569; // days from 1899-12-30 to 1970-01-01
constexpr long long kMsPorDia = 86400000;

// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool EsBisiesto(int a) {
  return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
}
// m must be 1..12 because it indexes the table directly.
int DiasDelMes(int a, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && EsBisiesto(a) ? 29 : d[m - 1];
}

// Splits a date-time into whole days and milliseconds of the day. The day is the integer part toward
// zero and the time the absolute fraction (so -1.25 is 29 December 1899, 06:00); a fraction that rounds
// to a whole day moves on to the next day.
void PartirFechaHora(double t, long long& dias, long long& ms) {
  // trunc rather than floor, so a negative value keeps the day nearer zero and takes its fraction
  // as a positive time.
  double entero = std::trunc(t);
  dias = static_cast<long long>(entero);
  ms = std::llround(std::fabs(t - entero) * static_cast<double>(kMsPorDia));
  // For t = 2.9999999999, ms = llround(86399999.99) = 86400000. That becomes day 3 at ms 0, so a
  // time never reads 24:00:00.000.
  if (ms >= kMsPorDia) {
    ms -= kMsPorDia;
    dias += (t < 0 ? -1 : 1);
  }
}

// Two digits with a leading zero; a value of 100 or more keeps all its digits.
std::string DosCifras(int v) {
  return EnteroConCeros(v, 2);
}

bool EsSeparadorDe(char c, const std::string& separadores) {
  return separadores.find(c) != std::string::npos;
}

} // namespace

// --- Settings ---

const TFormatosNumFecha& FormatosActuales() {
  // A reference into this thread's state; FijarFormatos in another thread does not change it.
  return Estado().actuales;
}
// Sets this thread's settings and makes them the starting point for threads that first use the
// settings later. Threads that already have their state keep it.
void FijarFormatos(const TFormatosNumFecha& f) {
  // Estado() runs before the lock: on this thread's first use, its constructor takes mutexGlobales
  // itself, and locking twice would deadlock.
  Estado().actuales = f;
  std::lock_guard<std::mutex> l(mutexGlobales);
  formatosIniciales = f;
}

// Turns strftime-style conversions into the letter codes FormatearFechaHora reads, dropping any it
// does not know. For example, "%I:%M:%S %p" becomes "hh:nn:ss ", and the final trim leaves
// "hh:nn:ss".
std::string TraducirFormatoC(const std::string& formatoC) {
  std::string r;
  for (size_t i = 0; i < formatoC.size(); ++i) {
    char c = formatoC[i];
    // Ordinary characters, and a '%' at the very end, pass through unchanged.
    if (c != '%' || i + 1 >= formatoC.size()) {
      r += c;
      continue;
    }
    char e = formatoC[++i];
    // "%Ey" and "%Od" are read as "%y" and "%d".
    if ((e == 'E' || e == 'O') && i + 1 < formatoC.size()) e = formatoC[++i]; // alternative forms
    switch (e) {
    case 'd':
      r += "dd";
      break;
    case 'e':
      r += "d";
      break;
    case 'm':
      r += "mm";
      break;
    case 'Y':
      r += "yyyy";
      break;
    case 'y':
      r += "yy";
      break;
    case 'b':
    case 'h':
      r += "mmm";
      break;
    case 'B':
      r += "mmmm";
      break;
    case 'a':
      r += "ddd";
      break;
    case 'A':
      r += "dddd";
      break;
    case 'D':
      r += "mm/dd/yy";
      break;
    case 'F':
      r += "yyyy-mm-dd";
      break;
    case 'H':
    case 'I':
    case 'k':
    case 'l':
      r += "hh";
      break;
    case 'M':
      // Minutes map to "n" because "mm" would be read as the month.
      r += "nn";
      break;
    case 'S':
      r += "ss";
      break;
    case 'T':
      r += "hh:nn:ss";
      break;
    case 'R':
      r += "hh:nn";
      break;
    case 'r':
      r += "hh:nn:ss";
      break;
    case 'p':
    case 'P':
      break; // 24-hour times: the AM/PM marker is not used
    case '%':
      r += '%';
      break;
    default:
      break;
    }
  }
  // Trims the blank left behind by a dropped conversion such as %p.
  return Recortar(r);
}

// Changes the C library's locale for the whole process. Threads that should follow the system must
// first use the settings after this runs.
void LeerFormatosDelSistema() {
  TFormatosNumFecha f; // defaults: the C/POSIX settings
  // In the C locale, numbers use "," for thousands and the struct's defaults for everything else.
  f.separadorMiles = ",";
  // Adopts the environment's locale for every category, then reads its conventions through
  // nl_langinfo.
  if (std::setlocale(LC_ALL, "") != nullptr) {
    if (!EsLocaleC(std::setlocale(LC_NUMERIC, nullptr))) {
      std::string radix = nl_langinfo(RADIXCHAR);
      std::string miles = nl_langinfo(THOUSEP);
      if (!radix.empty()) f.separadorDecimal = radix;
      // A locale with no thousands separator gets a space.
      f.separadorMiles = miles.empty() ? " " : miles;
    }
    if (!EsLocaleC(std::setlocale(LC_TIME, nullptr))) {
      std::string corta = TraducirFormatoC(nl_langinfo(D_FMT));
      std::string hora = TraducirFormatoC(nl_langinfo(T_FMT));
      // The date separator is the first non-letter in the translated short format: "%d.%m.%Y"
      // gives "dd.mm.yyyy" and ".". A format made only of letters keeps "/".
      if (!corta.empty()) {
        f.formatoFechaCorta = corta;
        f.separadorFecha = "/";
        for (char c : corta)
          if (!std::isalpha(static_cast<unsigned char>(c))) {
            f.separadorFecha = std::string(1, c);
            break;
          }
      }
      if (!hora.empty()) f.formatoHoraLarga = hora;
      // Built from whatever short date and long time formats f holds at this point, defaults
      // included.
      f.formatoFechaLarga = f.formatoFechaCorta + " " + f.formatoHoraLarga;
    }
  }
  // The program parses and prints numbers itself; the C library's numeric conventions stay "C".
  std::setlocale(LC_NUMERIC, "C");
  // Makes the system settings current in this thread and the start for new threads. The saved user
  // settings stay as they are until GuardarFormatosUsuario.
  FijarFormatos(f);
}

// Snapshots this thread's current settings as the ones FormatosDB_Salir returns to, and publishes
// them for new threads.
void GuardarFormatosUsuario() {
  Estado().usuario = Estado().actuales;
  const std::string& corta = Estado().usuario.formatoFechaCorta;
  // The date separator becomes "/" or "-" when the short format contains one, with "/" checked
  // first; otherwise the current separator is kept.
  if (corta.find('/') != std::string::npos)
    Estado().usuario.separadorFecha = "/";
  else if (corta.find('-') != std::string::npos)
    Estado().usuario.separadorFecha = "-";
  else
    Estado().usuario.separadorFecha = Estado().actuales.separadorFecha;
  // The counter restarts at 0, whatever levels were open.
  Estado().nivel = 0;
  // Locked only after the Estado() calls, for the same reason as in FijarFormatos.
  std::lock_guard<std::mutex> l(mutexGlobales);
  formatosUsuarioGuardados = Estado().usuario;
}

// Calls nest: each one adds a level and sets the database style (space for thousands, '.', '-' and
// year-month-day dates). The long time format is left unchanged.
void FormatosDB_Entrar() {
  ++Estado().nivel;
  Estado().actuales.separadorMiles = " ";
  Estado().actuales.separadorDecimal = ".";
  Estado().actuales.separadorFecha = "-";
  Estado().actuales.formatoFechaCorta = "yyyy-MM-dd";
  Estado().actuales.formatoFechaLarga = "yyyy-MM-dd HH:mm:ss";
}

// Only the call that closes the outermost level restores anything. It restores the five fields
// from the saved user settings, not the values that were in use before FormatosDB_Entrar.
void FormatosDB_Salir() {
  --Estado().nivel;
  if (Estado().nivel == 0) {
    Estado().actuales.separadorMiles = Estado().usuario.separadorMiles;
    Estado().actuales.separadorDecimal = Estado().usuario.separadorDecimal;
    Estado().actuales.separadorFecha = Estado().usuario.separadorFecha;
    Estado().actuales.formatoFechaCorta = Estado().usuario.formatoFechaCorta;
    Estado().actuales.formatoFechaLarga = Estado().usuario.formatoFechaLarga;
  }
}

// Number of database-style levels still open in this thread.
int NivelFormatosDB() {
  return Estado().nivel;
}

// --- Reals to text ---

std::string RealATexto(double x) {
  // Non-finite values are right-aligned to 24 characters, the width of every finite result.
  if (!std::isfinite(x)) {
    std::string s = std::isnan(x) ? "Nan" : (x < 0 ? "-Inf" : "+Inf");
    return Rellenar(s, 24);
  }
  bool negativo;
  std::string cifras;
  int exponente;
  // 17 significant digits are enough for every double to read back as the same value.
  Descomponer(x, 17, negativo, cifras, exponente);
  std::string r;
  // A space stands in for the plus sign, so positive and negative values have the same width.
  r += negativo ? '-' : ' ';
  r += cifras[0];
  r += '.';
  r.append(cifras, 1);
  r += 'E';
  r += exponente < 0 ? '-' : '+';
  // For 1.5 the result is " 1.5000000000000000E+000": sign, 17 digits with the point, E, exponent
  // sign and three exponent digits, 24 characters in all. Double exponents always fit in three
  // digits.
  r += EnteroConCeros(std::abs(exponente), 3);
  return r;
}

// Shortest general form: at most `digitos` significant digits with trailing zeros dropped, using
// the current decimal separator. It switches to scientific when the exponent is below -4 or not
// below digitos.
std::string RealATextoGeneral(double x, int digitos, int digitosExp) {
  if (!std::isfinite(x)) return TextoNoFinito(x);
  if (x == 0) return "0";
  // digitos is clamped to 1..17, the range Descomponer handles.
  if (digitos < 1) digitos = 1;
  if (digitos > 17) digitos = 17;
  bool negativo;
  std::string cifras;
  int exponente;
  Descomponer(x, digitos, negativo, cifras, exponente);
  while (cifras.size() > 1 && cifras.back() == '0')
    cifras.pop_back();
  const std::string& sep = Estado().actuales.separadorDecimal;
  std::string r = negativo ? "-" : "";
  // With digitos 3, 1234.5 rounds to "123" with exponent 3 and prints "1.23E3", or "1.23E03" with
  // digitosExp 2. A positive exponent gets no sign.
  if (exponente < -4 || exponente >= digitos) {
    r += cifras[0];
    if (cifras.size() > 1) r += sep + cifras.substr(1);
    r += 'E';
    if (exponente < 0) r += '-';
    std::string e = std::to_string(std::abs(exponente));
    if (static_cast<int>(e.size()) < digitosExp) e = std::string(digitosExp - e.size(), '0') + e;
    r += e;
  } else if (exponente < 0) {
    // 0.00012345 has exponent -4 and prints "0.00012345", with three zeros after the separator.
    r += "0" + sep + std::string(-exponente - 1, '0') + cifras;
  } else {
    const size_t enteros = static_cast<size_t>(exponente) + 1;
    // 1200 with 15 digits keeps "12" after trimming, needs 4 integer digits, and prints "1200"
    // with no separator.
    if (cifras.size() <= enteros) {
      r += cifras + std::string(enteros - cifras.size(), '0');
    } else {
      r += cifras.substr(0, enteros) + sep + cifras.substr(enteros);
    }
  }
  return r;
}

// Fixed notation with `decimales` decimals and the current decimal separator, right-aligned to
// `ancho`. Non-finite values print as "NAN", "INF" or "-INF".
std::string RealATextoFijo(double x, int decimales, int ancho) {
  if (!std::isfinite(x)) return Rellenar(TextoNoFinito(x), ancho);
  if (decimales < 0) decimales = 0;
  // Sized as in RealFijoPunto. A terminating zero is written after the digits so the buffer reads
  // as a C string.
  std::vector<char> buf(static_cast<size_t>(decimales) + 340);
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimales);
  *r.ptr = '\0';
  return Rellenar(ConSeparadorDecimal(buf.data()), ancho);
}

// Unlike RealATextoFijo, this keeps '.' whatever the settings, and infinities come out as to_chars
// writes them.
std::string RealFijoPunto(double x, int decimales) {
  if (std::isnan(x)) return "nan";
  if (decimales < 0) decimales = 0;
  // 309 digits before the point at most, a sign, the point and the decimals.
  std::vector<char> buf(static_cast<size_t>(decimales) + 340);
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimales);
  return std::string(buf.data(), r.ptr);
}

// Right-aligned to ancho with spaces; a longer number is not cut.
std::string EnteroATexto(long long i, int ancho) {
  return Rellenar(std::to_string(i), ancho);
}

// The minus sign counts towards the width: -5 with ancho 3 gives "-05", and 5 gives "005".
std::string EnteroConCeros(long long i, int ancho) {
  const bool negativo = i < 0;
  // The magnitude as unsigned: the most negative value has no positive counterpart.
  const unsigned long long m =
      negativo ? 0ULL - static_cast<unsigned long long>(i) : static_cast<unsigned long long>(i);
  std::string cifras = std::to_string(m);
  const int digitos = ancho - (negativo ? 1 : 0);
  if (static_cast<int>(cifras.size()) < digitos) cifras.insert(0, size_t(digitos) - cifras.size(), '0');
  return negativo ? "-" + cifras : cifras;
}

// Upper-case hex digits, padded with zeros to ancho; the do-while gives "0" for 0. For example,
// 255 with ancho 4 gives "00FF".
std::string HexadecimalConCeros(unsigned long long i, int ancho) {
  std::string r;
  do {
    r.insert(r.begin(), "0123456789ABCDEF"[i % 16]);
    i /= 16;
  } while (i != 0);
  if (static_cast<int>(r.size()) < ancho) r.insert(0, size_t(ancho) - r.size(), '0');
  return r;
}

// --- Text to numbers ---

bool IntentarTextoANumero(const std::string& texto, double& x) {
  // Blank or whitespace-only text is not a number.
  std::string s = Recortar(texto);
  if (s.empty()) return false;
  const std::string& sep = Estado().actuales.separadorDecimal;
  // The separator is swapped for '.' only when the text holds no '.'. With separator ",", "3,5"
  // reads as 3.5, but "1.234,5" keeps its ',' and fails.
  if (sep != "." && s.find('.') == std::string::npos) {
    size_t p = s.find(sep);
    if (p != std::string::npos) s.replace(p, sep.size(), ".");
  }
  const char* ini = s.data();
  const char* fin = s.data() + s.size();
  bool negativo = false;
  // from_chars accepts no '+', so the sign is read here and applied at the end. A second sign, as
  // in "--5", fails.
  if (*ini == '+' || *ini == '-') {
    negativo = (*ini == '-');
    ++ini;
    if (ini < fin && (*ini == '+' || *ini == '-')) return false;
  }
  auto r = std::from_chars(ini, fin, x, std::chars_format::general);
  // A long double may still hold the value. If not, the exponent's sign decides: "1e-5000" reads
  // as 0 and "1e5000" as infinity.
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the double range: overflow reads as infinite, underflow as zero.
    long double v = 0;
    auto rl = std::from_chars(ini, fin, v, std::chars_format::general);
    if (rl.ec == std::errc()) {
      x = static_cast<double>(v);
    } else {
      const char* e = std::find_if(ini, fin, [](char c) { return c == 'e' || c == 'E'; });
      x = (e + 1 < fin && e[1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
    }
    r.ptr = rl.ec == std::errc::invalid_argument ? ini : fin;
  } else if (r.ec != std::errc()) {
    return false;
  }
  // Trailing characters make the whole text invalid, so "12abc" is not a number.
  if (r.ptr != fin) return false;
  if (negativo) x = -x;
  return true;
}

// Same as IntentarTextoANumero, but throws with the offending text quoted.
double TextoANumero(const std::string& s) {
  double x;
  if (!IntentarTextoANumero(s, x)) throw Exception("\"" + s + "\" no es un número real válido");
  return x;
}

// Reads decimal, or hexadecimal after "$" or "0x", with an optional sign before either. For
// example, "-$10" gives -16 and "0x1F" gives 31.
int StrToInt(const std::string& texto) {
  std::string s = Recortar(texto);
  const char* p = s.data();
  const char* fin = p + s.size();
  bool negativo = false;
  if (p < fin && (*p == '+' || *p == '-')) negativo = (*p++ == '-');
  int base = 10;
  if (p < fin && *p == '$') {
    base = 16;
    ++p;
  } else if (fin - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  long long v = 0;
  auto r = std::from_chars(p, fin, v, base);
  // The value is read into a long long so the int range can be checked afterwards: "3000000000" is
  // refused rather than wrapped.
  if (p == fin || r.ec != std::errc() || r.ptr != fin || (negativo ? -v < INT_MIN : v > INT_MAX))
    throw Exception("\"" + TextoParaMensaje(texto) + "\" no es un número entero válido");
  return static_cast<int>(negativo ? -v : v);
}

double StrToReal(const std::string& s) {
  return TextoAReal(s);
}

// --- Dates ---

bool FechaValida(int anio, int mes, int dia) {
  // Years 1..9999 and a day that exists in that month; day 29 of month 2 only in leap years.
  return anio >= 1 && anio <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= DiasDelMes(anio, mes);
}

// Whole days counted from day 0 as set by kDias1899a1970; an invalid date throws.
double CodificarFecha(int anio, int mes, int dia) {
  if (!FechaValida(anio, mes, dia))
    throw Exception("Fecha no válida: año " + std::to_string(anio) + ", mes " + std::to_string(mes) +
                    ", día " + std::to_string(dia));
  return static_cast<double>(DiasDesdeCivil(anio, static_cast<unsigned>(mes), static_cast<unsigned>(dia)) +
                             kDias1899a1970);
}

// Fraction of a day: 12:00:00.000 gives 0.5 and 06:00 gives 0.25.
double CodificarHora(int hora, int minuto, int segundo, int milisegundo) {
  if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || milisegundo < 0 ||
      milisegundo > 999)
    throw Exception("Hora no válida: " + std::to_string(hora) + ":" + std::to_string(minuto) + ":" +
                    std::to_string(segundo) + "." + std::to_string(milisegundo));
  return static_cast<double>(hora * 3600000LL + minuto * 60000LL + segundo * 1000LL + milisegundo) /
         static_cast<double>(kMsPorDia);
}

// Uses the day part after rounding, so a value that rounds to midnight yields the next day.
void DecodificarFecha(double t, int& anio, int& mes, int& dia) {
  long long dias, ms;
  PartirFechaHora(t, dias, ms);
  CivilDesdeDias(dias - kDias1899a1970, anio, mes, dia);
}

// Time from the rounded milliseconds; a negative value's fraction is taken as a positive time.
void DecodificarHora(double t, int& hora, int& minuto, int& segundo, int& milisegundo) {
  long long dias, ms;
  PartirFechaHora(t, dias, ms);
  hora = static_cast<int>(ms / 3600000);
  minuto = static_cast<int>(ms / 60000 % 60);
  segundo = static_cast<int>(ms / 1000 % 60);
  milisegundo = static_cast<int>(ms % 1000);
}

int DiaDeLaSemana(double t) {
  long long dias, ms;
  PartirFechaHora(t, dias, ms);
  // 30 December 1899 was a Saturday (6, counting from Sunday = 0).
  return static_cast<int>(((dias + 6) % 7 + 7) % 7);
}

// A run of one letter, case ignored, forms a field, and the run's length picks its form. "yy" is a
// two-digit year and "yyy" or more four digits. "m"/"mm" is the month number, "mmm" the short and
// longer runs the long name. "d"/"dd" is the day, "ddd"/"dddd" the weekday, and five or more the
// whole short date. Other characters are copied.
std::string FormatearFechaHora(const std::string& formato, double t) {
  int anio, mes, dia, hora, minuto, segundo, ms;
  DecodificarFecha(t, anio, mes, dia);
  DecodificarHora(t, hora, minuto, segundo, ms);
  std::string r;
  // In "hh:mm" the ':' leaves the flag set, so "mm" prints minutes; in "mm/dd" it prints the
  // month.
  bool trasHora = false; // the last field written was the hour: "m" then means minutes
  size_t i = 0;
  while (i < formato.size()) {
    const char c = formato[i];
    const char u = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t n = 1;
    while (i + n < formato.size() &&
           std::tolower(static_cast<unsigned char>(formato[i + n])) == static_cast<unsigned char>(u))
      ++n;
    // Text between matching quotes is copied without the quotes; an unclosed quote copies the rest
    // of the format.
    if (c == '"' || c == '\'') { // quoted literal text
      size_t cierre = formato.find(c, i + 1);
      if (cierre == std::string::npos) cierre = formato.size();
      r += formato.substr(i + 1, cierre - i - 1);
      i = cierre + 1;
      continue;
    }
    switch (u) {
    case 'y':
      // anio % 100 keeps only the last two digits.
      if (n <= 2)
        r += DosCifras(anio % 100);
      else {
        r += EnteroConCeros(anio, 4);
      }
      trasHora = false;
      break;
    case 'm':
      // Only one or two letters count as minutes; "mmm" after the hour still names the month.
      if (trasHora && n <= 2) {
        r += n == 1 ? std::to_string(minuto) : DosCifras(minuto);
      } else if (n == 1) {
        r += std::to_string(mes);
      } else if (n == 2) {
        r += DosCifras(mes);
      } else {
        r += n == 3 ? kMesesCortos[mes - 1] : kMesesLargos[mes - 1];
      }
      trasHora = false;
      break;
    case 'd':
      if (n == 1)
        r += std::to_string(dia);
      else if (n == 2)
        r += DosCifras(dia);
      else if (n == 3)
        r += kDiasCortos[DiaDeLaSemana(t)];
      else if (n == 4)
        r += kDiasLargos[DiaDeLaSemana(t)];
      else
        r += FormatearFechaHora(Estado().actuales.formatoFechaCorta, t);
      trasHora = false;
      break;
    case 'h':
      r += n == 1 ? std::to_string(hora) : DosCifras(hora);
      trasHora = true;
      break;
    case 'n':
      r += n == 1 ? std::to_string(minuto) : DosCifras(minuto);
      trasHora = false;
      break;
    case 's':
      r += n == 1 ? std::to_string(segundo) : DosCifras(segundo);
      trasHora = false;
      break;
    // One or two z give unpadded milliseconds; three or more pad them to three digits.
    case 'z': {
      r += n >= 3 ? EnteroConCeros(ms, 3) : std::to_string(ms);
      trasHora = false;
      break;
    }
    // Full date and time, with the time added only when it is not midnight.
    case 'c':
      r += FechaHoraATexto(t);
      trasHora = false;
      break;
    // Each '/' writes the current date separator, so "dd/mm/yyyy" follows the settings.
    case '/':
      for (size_t k = 0; k < n; ++k)
        r += Estado().actuales.separadorFecha;
      break;
    default:
      r += formato.substr(i, n);
      break;
    }
    i += n;
  }
  return r;
}

std::string FechaATexto(double t) {
  return FormatearFechaHora(Estado().actuales.formatoFechaCorta, t);
}
std::string HoraATexto(double t) {
  return FormatearFechaHora(Estado().actuales.formatoHoraLarga, t);
}

// The time is added only when the rounded milliseconds are nonzero.
std::string FechaHoraATexto(double t) {
  long long dias, ms;
  PartirFechaHora(t, dias, ms);
  std::string r = FechaATexto(t);
  if (ms != 0) r += " " + HoraATexto(t);
  return r;
}

// Accepts only "yyyy-mm-dd", optionally followed by a space or 'T' and then "hh:nn" or "hh:nn:ss",
// with exactly these digit counts. The separators in the settings play no part.
double TextoAFecha(const std::string& texto) {
  std::string s = Recortar(texto);
  int anio = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
  // Reads exactly `cifras` digits at p and advances p only on success.
  auto numero = [&](size_t& p, size_t cifras, int& v) {
    if (p + cifras > s.size()) return false;
    v = 0;
    for (size_t k = 0; k < cifras; ++k) {
      char c = s[p + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    p += cifras;
    return true;
  };
  auto literal = [&](size_t& p, char c) {
    if (p >= s.size() || s[p] != c) return false;
    ++p;
    return true;
  };
  size_t p = 0;
  bool ok =
      numero(p, 4, anio) && literal(p, '-') && numero(p, 2, mes) && literal(p, '-') && numero(p, 2, dia);
  if (ok && p < s.size()) { // optional time of day "hh:nn" or "hh:nn:ss"
    ok =
        (literal(p, ' ') || literal(p, 'T')) && numero(p, 2, hora) && literal(p, ':') && numero(p, 2, minuto);
    if (ok && p < s.size()) ok = literal(p, ':') && numero(p, 2, segundo);
    // Any characters left after the time make the text fail.
    ok = ok && p == s.size() && hora <= 23 && minuto <= 59 && segundo <= 59;
  }
  if (!ok || !FechaValida(anio, mes, dia))
    throw Exception("Fecha no válida: \"" + texto + "\" (se esperaba AAAA-MM-DD o AAAA-MM-DD hh:nn:ss)");
  // The time adds to the whole-day count as its fraction.
  return CodificarFecha(anio, mes, dia) + CodificarHora(hora, minuto, segundo);
}

// --- Tokenising ---

std::string SiguienteTokenSep(std::string& s, const std::string& separadores) {
  // Leading separators are skipped.
  size_t ini = 0;
  while (ini < s.size() && EsSeparadorDe(s[ini], separadores))
    ++ini;
  // When s holds nothing but separators, it is emptied and the token is "".
  if (ini >= s.size()) {
    s.clear();
    return "";
  }
  size_t fin = ini;
  while (fin < s.size() && !EsSeparadorDe(s[fin], separadores))
    ++fin;
  std::string token = s.substr(ini, fin - ini);
  // Removes the token and the single separator that ended it. With separators " ,", s = " 12, 7"
  // yields "12" and leaves " 7".
  s.erase(0, fin < s.size() ? fin + 1 : fin);
  return token;
}

std::string SiguienteToken(std::string& s) {
  // Tab, newline, carriage return, space, comma and semicolon.
  return SiguienteTokenSep(s, std::string("\t\n\r ,;"));
}

int SiguienteTokenEnt(std::string& s) {
  return StrToInt(SiguienteToken(s));
}

double SiguienteTokenReal(std::string& s) {
  return StrToReal(SiguienteToken(s));
}

// Splits on a single separator character and converts each piece with StrToInt, so "1;2;$A" with
// ';' gives 1, 2 and 10. A bad piece throws.
TDAofNInt StrToDAofNInt(const std::string& texto, char separador) {
  TDAofNInt r;
  r.reserve(100);
  std::string s = texto;
  const std::string sep(1, separador);
  while (!s.empty()) {
    std::string token = SiguienteTokenSep(s, sep);
    // An empty token comes back only once s is empty, so this ends the loop.
    if (token.empty()) continue;
    // Beyond the first hundred items, the reserve grows ten items at a time.
    if (r.size() == r.capacity()) r.reserve(r.size() + 10);
    r.push_back(StrToInt(token));
  }
  r.shrink_to_fit();
  return r;
}

// Every byte up to ' ' counts as blank, control characters included.
std::string Recortar(const std::string& s) {
  size_t ini = 0, fin = s.size();
  while (ini < fin && static_cast<unsigned char>(s[ini]) <= ' ')
    ++ini;
  while (fin > ini && static_cast<unsigned char>(s[fin - 1]) <= ' ')
    --fin;
  return s.substr(ini, fin - ini);
}
