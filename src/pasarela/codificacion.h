#pragma once
// Texts of the gateway protocol: decoding of the form body, the answer framed by "+inicio_<command>"
// and "+fin_<command>", and the text forms of values.
//
// Invariants:
// - Every value line of an answer holds only letters, digits, '-', '.', '_' and "%XX" escapes
//   (upper-case hexadecimal), so no value can contain a line end, a marker line or a bare '%', and
//   the client's decoding ("%" and two hexadecimal digits give a byte, every other character is
//   copied) gives back every byte exactly. A plus sign is sent as %2B because the client copies '+'.
// - Lines of an answer end with a single line feed. Field names, descriptor texts and error lines are
//   sent as they are (the client does not decode them), with any carriage return or line feed inside
//   them replaced by a blank, so each stays one line.
// - A NULL value is the empty line.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pasarela {

// Result of one statement: field names and descriptor texts in field order, values record after
// record (none = NULL).
struct Resultado {
  std::vector<std::string> nombres;
  std::vector<std::string> tipos;
  std::vector<std::optional<std::string>> valores;
  long long afectadas = -1; // rows changed by a statement without result columns; -1 when unknown
  long long Registros() const {
    return nombres.empty() ? 0 : static_cast<long long>(valores.size() / nombres.size());
  }
};

// Percent-encoding of one value (see the invariants above).
std::string CodificarValor(std::string_view valor);
// The length of CodificarValor(valor), without building it.
size_t LargoCodificado(std::string_view valor);

// Decoding of one application/x-www-form-urlencoded component: "+" is a blank, "%XX" a byte.
// None when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> DecodificarComponente(std::string_view texto);

// The pairs name=value of a form body, decoded; the first occurrence of a name wins.
// None, with the reason in *motivo, when a component is badly encoded.
std::optional<std::map<std::string, std::string>> LeerFormulario(std::string_view cuerpo,
                                                                 std::string* motivo);

// The command word of a body that was too long to be read whole: the value of a leading "xo=".
std::string ComandoDelPrefijo(std::string_view prefijo);

// One line of text that the client does not decode: CR and LF become blanks.
std::string UnaLinea(std::string_view texto);

// Answer with data: marker, "+ok", record count, field count, descriptors, names, values, end marker.
std::string RespuestaDatos(const std::string& comando, const Resultado& r);
// Answer with a list of plain data lines (next_nid).
std::string RespuestaLineas(const std::string& comando, const std::vector<std::string>& lineas);
// Answer with an error: marker, "+error", the message's lines, end marker. An empty message is
// replaced by a generic one so that the client always has a text to show.
std::string RespuestaError(const std::string& comando, std::string_view mensaje);

// A real in the shortest text that reads back to the same double, written the way PostgreSQL
// writes double precision values: fixed notation for decimal exponents -4 … 14, otherwise
// scientific with a signed exponent of at least two digits ("1e+15", "1e-05"); "NaN",
// "Infinity", "-Infinity".
std::string TextoReal(double x);

// An instant (microseconds since 1970-01-01 UTC) as "YYYY-MM-DD HH:MM:SS" followed by the fraction
// of the second without trailing zeros (no fraction when it is zero), the form PostgreSQL gives a
// timestamp. Such texts sort in the order of their instants.
std::string TextoInstante(long long microsegundos);

// An instant for now(), strictly later than every instant this process handed out before, so two
// rows stamped one after the other never share their time.
long long InstanteUnico();

} // namespace pasarela
