// Reading the date stamps of exports.
#include "series/ufechastexto.h"

#include <cctype>
#include <charconv>
#include <chrono>

#include "num/uauxiliares.h"

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr long long kDias1970 = 25569;

} // namespace

bool MinutosDeFecha(int anio, int mes, int dia, int hora, int minuto, long long& m) {
  using namespace std::chrono;
  // ok() refuses dates that do not exist, such as 30 February or 29 February in a non-leap year.
  const year_month_day ymd{year{anio}, month{static_cast<unsigned>(mes)}, day{static_cast<unsigned>(dia)}};
  if (!ymd.ok() || anio < 1900 || anio > 9999 || hora < 0 || hora > 23 || minuto < 0 || minuto > 59)
    return false;
  // sys_days counts days from 1 January 1970, and kDias1970 moves the origin to 30 December 1899.
  // So 1 January 1970 at 06:30 gives dias 25569 and m = 25569 * 1440 + 390 = 36819750.
  const long long dias = sys_days{ymd}.time_since_epoch().count() + kDias1970;
  m = dias * 1440 + hora * 60 + minuto;
  return true;
}

bool LeerSello(std::string_view s, std::string_view formato, TSelloLeido& sello) {
  // Year, month and day start at -1 so the final check can tell they were never read; hour and
  // minute default to 0, so a format with no time reads midnight.
  int anio = -1, mes = -1, dia = -1, hora = 0, minuto = 0;
  // The stamp is reset first, so a failed read leaves no seconds or zone from an earlier call.
  sello = TSelloLeido{};
  size_t i = 0;
  // Reads one digit up to maxDigitos digits at i and advances i past them; the limit lets adjacent
  // fields work, so "%H%M" on "0930" reads 09 and then 30.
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
    // A '%' that ends the format is matched as a literal character.
    if (c == '%' && f + 1 < formato.size()) {
      const char d = formato[++f];
      bool ok = true;
      switch (d) {
      case 'Y':
        ok = numero(4, anio);
        break;
      case 'y':
        ok = numero(2, anio);
        // Below 70 means 20xx: 69 gives 2069 and 70 gives 1970.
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
        ok = numero(2, sello.segundos);
        break;
      case 'z': {
        if (i < s.size() && s[i] == 'Z') {
          ++i;
          sello.zona = 0;
        } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
          const int signo = s[i++] == '-' ? -1 : 1;
          int hh = 0, mm = 0;
          ok = numero(2, hh);
          // The colon is optional. When other text follows the hours, it must start the minutes,
          // so a bare "+HH" is accepted only at the end of the text.
          if (ok && i < s.size() && s[i] == ':') ++i;
          if (ok && i < s.size()) ok = numero(2, mm);
          // Hours up to 14 and minutes up to 59; "-03:30" gives zona -210.
          ok = ok && hh <= 14 && mm <= 59;
          sello.zona = signo * (hh * 60LL + mm);
        } else {
          ok = false;
        }
        sello.conZona = ok;
        break;
      }
      case '%':
        ok = i < s.size() && s[i++] == '%';
        break;
      default:
        // An unknown directive makes the whole format unreadable.
        return false;
      }
      if (!ok) return false;
    } else if (c == ' ') {
      // A blank in the format needs at least one blank or a "T". It then takes any run of blanks
      // and one optional "T", so "a b", "a  b" and "aTb" all match.
      if (i >= s.size() || (s[i] != ' ' && s[i] != 'T')) return false;
      while (i < s.size() && s[i] == ' ')
        ++i;
      if (i < s.size() && s[i] == 'T') ++i;
    } else {
      if (i >= s.size() || s[i] != c) return false;
      ++i;
    }
  }
  // The whole text must be consumed. Seconds are limited here because numero accepts up to 99;
  // hour and minute limits are left to MinutosDeFecha.
  if (i != s.size() || anio < 0 || mes < 0 || dia < 0 || sello.segundos > 59) return false;
  return MinutosDeFecha(anio, mes, dia, hora, minuto, sello.minutos);
}

bool LeerDesplazamientoUTC(const std::string& t, long long& minutos) {
  minutos = 0;
  // An empty text means no offset.
  if (t.empty()) return true;
  std::string s = t;
  int signo = 1;
  if (s[0] == '+' || s[0] == '-') {
    signo = s[0] == '-' ? -1 : 1;
    s = s.substr(1);
  }
  int h = 0, m = 0;
  bool ok = false;
  // Three shapes: "H:MM" with a colon, exactly four characters as "HHMM", or hours alone. For
  // example, "-0300" leaves "0300", which gives h 3, m 0 and minutos -180.
  const size_t dos = s.find(':');
  // A part must be one or two characters that from_chars reads completely.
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
  if (!ok || h > 14 || m > 59) return false;
  minutos = signo * (h * 60LL + m);
  return true;
}

std::string TextoDeMinutos(long long minutos) {
  // Dividing by 1440 gives the date-time in days that FormatearFechaHora takes; for example,
  // 36819750 minutes is about 25569.27 days.
  return FormatearFechaHora("yyyy-mm-dd hh:nn", static_cast<double>(minutos) / 1440.0);
}
