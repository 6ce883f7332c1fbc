// Texts of the gateway protocol.
#include "pasarela/codificacion.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pasarela {

namespace {

// Returns the digit's value for 0-9, A-F or a-f, and -1 for anything else, which
// DecodificarComponente treats as a bad escape.
int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes CodificarValor copies unchanged; LargoCodificado uses the same test, so the two always
// agree on the length.
bool SinCodificar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

void AgregarLinea(std::string& s, std::string_view linea) {
  s.append(linea);
  s.push_back('\n');
}

} // namespace

// Every other byte becomes '%' plus two upper-case hex digits, high nibble first: '+' (0x2B) gives
// 2 and 11, so "%2B"; a blank gives "%20".
std::string CodificarValor(std::string_view valor) {
  static const char hex[] = "0123456789ABCDEF";
  std::string s;
  // Only a lower bound: each escaped byte adds two more characters.
  s.reserve(valor.size());
  for (unsigned char c : valor) {
    if (SinCodificar(c)) {
      s.push_back(static_cast<char>(c));
    } else {
      s.push_back('%');
      s.push_back(hex[c >> 4]);
      s.push_back(hex[c & 15]);
    }
  }
  return s;
}

// Counts one character per copied byte and three per escaped one: "a b" gives 1 + 3 + 1 = 5.
size_t LargoCodificado(std::string_view valor) {
  size_t n = 0;
  for (unsigned char c : valor)
    n += SinCodificar(c) ? 1 : 3;
  return n;
}

std::optional<std::string> DecodificarComponente(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '+') {
      s.push_back(' ');
    } else if (c == '%') {
      // Needs two characters after the '%'. "%4" (i = 0, size 2) is refused; "%41" is accepted.
      if (i + 2 >= texto.size()) return std::nullopt;
      const int a = ValorHex(texto[i + 1]), b = ValorHex(texto[i + 2]);
      if (a < 0 || b < 0) return std::nullopt;
      // "%41" gives 4 * 16 + 1 = 65.
      s.push_back(static_cast<char>(a * 16 + b));
      i += 2;
    } else {
      s.push_back(c);
    }
  }
  return s;
}

std::optional<std::map<std::string, std::string>> LeerFormulario(std::string_view cuerpo,
                                                                 std::string* motivo) {
  std::map<std::string, std::string> pares;
  size_t inicio = 0;
  // The <= also handles the segment after the last '&'. An empty body yields one empty segment,
  // which is skipped, so the map is empty.
  while (inicio <= cuerpo.size()) {
    size_t fin = cuerpo.find('&', inicio);
    if (fin == std::string_view::npos) fin = cuerpo.size();
    const std::string_view par = cuerpo.substr(inicio, fin - inicio);
    if (!par.empty()) {
      const size_t igual = par.find('=');
      const std::string_view nombre = par.substr(0, igual);
      // A pair without '=' gets an empty value.
      const std::string_view valor =
          igual == std::string_view::npos ? std::string_view() : par.substr(igual + 1);
      auto n = DecodificarComponente(nombre);
      auto v = DecodificarComponente(valor);
      if (!n || !v) {
        if (motivo != nullptr) {
          // The name in the message is still encoded, cut to 40 characters.
          const std::string_view nom = nombre.size() > 40 ? nombre.substr(0, 40) : nombre;
          *motivo =
              "Cuerpo de la solicitud mal codificado: un '%' sin dos dígitos hexadecimales en el parámetro " +
              UnaLinea(nom);
        }
        return std::nullopt;
      }
      // emplace never overwrites, so a repeated name keeps its first value.
      pares.emplace(std::move(*n), std::move(*v));
    }
    inicio = fin + 1;
  }
  return pares;
}

std::string ComandoDelPrefijo(std::string_view prefijo) {
  // Anything not starting with "xo=" has no command. The value runs to the first '&', which can
  // only come after those three characters.
  if (prefijo.substr(0, 3) != "xo=") return {};
  const size_t fin = prefijo.find('&');
  auto c = DecodificarComponente(
      prefijo.substr(3, fin == std::string_view::npos ? std::string_view::npos : fin - 3));
  // A badly encoded command also gives the empty string.
  return c ? *c : std::string();
}

std::string UnaLinea(std::string_view texto) {
  std::string s(texto);
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string RespuestaDatos(const std::string& comando, const Resultado& r) {
  std::string s;
  AgregarLinea(s, "+inicio_" + UnaLinea(comando));
  AgregarLinea(s, "+ok");
  // The record count comes from Registros, so values must hold a whole number of records; values
  // are then sent flat, record after record.
  AgregarLinea(s, std::to_string(r.Registros()));
  AgregarLinea(s, std::to_string(r.nombres.size()));
  for (const auto& t : r.tipos)
    AgregarLinea(s, UnaLinea(t));
  for (const auto& n : r.nombres)
    AgregarLinea(s, UnaLinea(n));
  for (const auto& v : r.valores)
    AgregarLinea(s, v ? CodificarValor(*v) : std::string());
  AgregarLinea(s, "+fin_" + UnaLinea(comando));
  return s;
}

std::string RespuestaLineas(const std::string& comando, const std::vector<std::string>& lineas) {
  std::string s;
  AgregarLinea(s, "+inicio_" + UnaLinea(comando));
  AgregarLinea(s, "+ok");
  for (const auto& l : lineas)
    AgregarLinea(s, UnaLinea(l));
  AgregarLinea(s, "+fin_" + UnaLinea(comando));
  return s;
}

std::string RespuestaError(const std::string& comando, std::string_view mensaje) {
  std::string s;
  AgregarLinea(s, "+inicio_" + UnaLinea(comando));
  AgregarLinea(s, "+error");
  // One line per line of the message; carriage returns and empty trailing lines are dropped.
  std::string_view m = mensaje;
  // Trailing blanks are trimmed too, so a message of only line ends and blanks gets the generic
  // text below.
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r' || m.back() == ' '))
    m.remove_suffix(1);
  if (m.empty()) m = "Error sin mensaje de la base de datos";
  size_t inicio = 0;
  // Blank lines inside the message are kept; a CR before each LF is dropped.
  while (inicio <= m.size()) {
    size_t fin = m.find('\n', inicio);
    if (fin == std::string_view::npos) fin = m.size();
    std::string_view linea = m.substr(inicio, fin - inicio);
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
    AgregarLinea(s, UnaLinea(linea));
    inicio = fin + 1;
  }
  AgregarLinea(s, "+fin_" + UnaLinea(comando));
  return s;
}

std::string TextoReal(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Zero is answered here, keeping its sign: -0.0 gives "-0".
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  // Shortest round-trip digits and the decimal exponent, from the scientific form "d.ddde±XX".
  char buf[64];
  // Scientific form without a precision gives the shortest digits that read back to x, e.g. 1234.5
  // gives "1.2345e+03".
  auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  (void)ec;
  std::string sci(buf, fin);
  const bool negativo = sci[0] == '-';
  if (negativo) sci.erase(0, 1);
  const size_t e = sci.find('e');
  std::string digitos = sci.substr(0, e);
  digitos.erase(std::remove(digitos.begin(), digitos.end(), '.'), digitos.end());
  // std::stoi accepts the exponent's '+' sign: "+03" gives 3.
  const int exponente = std::stoi(sci.substr(e + 1));
  std::string s = negativo ? "-" : "";
  // 1e15 has exponent 15 and stays scientific; "%02d" pads 1e-5 to "1e-05".
  if (exponente < -4 || exponente >= 15) {
    s += digitos[0];
    if (digitos.size() > 1) {
      s += '.';
      s += digitos.substr(1);
    }
    char ex[16];
    std::snprintf(ex, sizeof ex, "e%c%02d", exponente < 0 ? '-' : '+', std::abs(exponente));
    s += ex;
  } else if (exponente < 0) {
    // 0.001 has exponent -3: "0." plus two zeros plus "1".
    s += "0.";
    s.append(static_cast<size_t>(-exponente - 1), '0');
    s += digitos;
  } else {
    const size_t enteros = static_cast<size_t>(exponente) + 1;
    // 100 gives digits "1" and exponent 2, padded with zeros to "100". For 1234.5, four integer
    // digits and then ".5".
    if (digitos.size() <= enteros) {
      s += digitos;
      s.append(enteros - digitos.size(), '0');
    } else {
      s += digitos.substr(0, enteros);
      s += '.';
      s += digitos.substr(enteros);
    }
  }
  return s;
}

std::string TextoInstante(long long microsegundos) {
  long long seg = microsegundos / 1000000, us = microsegundos % 1000000;
  // Division truncates toward zero, so a negative instant is moved down one second: -1 gives
  // seconds -1 and 999999, that is 1969-12-31 23:59:59.999999.
  if (us < 0) {
    us += 1000000;
    --seg;
  }
  const std::time_t t = static_cast<std::time_t>(seg);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string s = buf;
  if (us != 0) {
    char frac[16];
    std::snprintf(frac, sizeof frac, ".%06lld", us);
    std::string f = frac;
    // 500000 microseconds give ".500000", trimmed to ".5"; the loop stops at the final '5'.
    while (f.back() == '0')
      f.pop_back();
    s += f;
  }
  return s;
}

long long InstanteUnico() {
  static std::atomic<long long> ultimo{0};
  const long long ahora = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  long long previo = ultimo.load();
  long long elegido;
  do {
    // When the clock has not moved past the last instant handed out, or has gone back, the last
    // one plus one is used: last 1000, clock 1000 gives 1001.
    elegido = ahora > previo ? ahora : previo + 1;
  } while (!ultimo.compare_exchange_weak(previo, elegido));
  return elegido;
}

} // namespace pasarela
