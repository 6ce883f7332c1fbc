/*
 * Builds the literal parts of statements and sends batches. Quoting and number formatting refuse
 * input that cannot be stored, and a batch becomes one text sent with a single exec.
 */
#include "db/usql.h"

#include <charconv>
#include <cmath>

#include "num/uauxiliares.h"

// Example: it's becomes 'it''s'. The error message quotes at most the first 40 bytes before the
// NUL.
std::string TextoSQL(const std::string& s) {
  if (s.find('\0') != std::string::npos)
    throw Exception("El texto \"" + s.substr(0, std::min<size_t>(s.find('\0'), 40)) +
                    "…\" contiene un byte nulo y no puede guardarse en la base de datos.");
  std::string r = "'";
  r.reserve(s.size() + 2);
  for (char c : s) {
    if (c == '\'') r += '\'';
    r += c;
  }
  return r + "'";
}

std::string RealSQL(double x, const std::string& campo) {
  if (!std::isfinite(x))
    throw Exception("El valor de " + campo + " no es un número finito (" + RealATextoGeneral(x) +
                    "); no se escribe en la base de datos.");
  TEnFormatosDB formatos;
  std::string texto;
  // Tries 15, then 16, then 17 digits, and stops at the first text that parses whole back to
  // exactly x. When none does, the 17-digit text is returned.
  for (int digitos = 15; digitos <= 17; ++digitos) {
    texto = RealATextoGeneral(x, digitos);
    double leido = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), leido);
    if (r.ec == std::errc() && r.ptr == texto.data() + texto.size() && leido == x) break;
  }
  return texto;
}

std::string TLoteSQL::Texto() const {
  std::string r;
  for (size_t i = 0; i < sentencias_.size(); ++i) {
    // Separators go only between statements: a, b and c give "a;", a line feed, "b;", a line feed,
    // then "c", with nothing after the last one.
    if (i > 0) r += ";\n";
    r += sentencias_[i];
  }
  return r;
}

bool TLoteSQL::Ejecutar(TDBveskCon& con) const {
  if (sentencias_.empty()) return true;
  return con.exec(Texto()) == 0;
}

void TLoteSQL::EjecutarOFallar(TDBveskCon& con, const std::string& que) const {
  if (!Ejecutar(con))
    throw Exception("No se pudo " + que +
                    " en la base de datos (no se escribió nada): " + UltimoErrorEnUnaLinea(con));
}

std::string UltimoErrorEnUnaLinea(const TDBveskCon& con) {
  std::string error = con.lastError;
  // Example: x CR LF y LF loses its trailing LF first. The loop below then drops the CR and turns
  // the inner LF into a blank, which gives "x y".
  while (!error.empty() && (error.back() == '\n' || error.back() == '\r' || error.back() == ' '))
    error.pop_back();
  std::string r;
  for (char c : error) {
    if (c == '\r') continue;
    r += c == '\n' ? ' ' : c;
  }
  return r;
}
