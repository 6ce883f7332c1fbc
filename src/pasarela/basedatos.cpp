// Helpers shared by the database engines.
#include "pasarela/basedatos.h"

#include <cctype>

namespace pasarela {

std::string NombreTablaValido(const std::string& tabla) {
  bool valido = !tabla.empty() && tabla.size() <= 63 && !std::isdigit(static_cast<unsigned char>(tabla[0]));
  std::string s;
  for (char c : tabla) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_') || u >= 128) valido = false;
    s.push_back(static_cast<char>(std::tolower(u)));
  }
  if (!valido) throw ErrorBaseDeDatos("Nombre de tabla no válido para next_nid: \"" + UnaLinea(tabla) + "\"");
  return s;
}

bool SoloRelleno(std::string_view cola) {
  size_t i = 0;
  while (i < cola.size()) {
    const char c = cola[i];
    if (c == ';' || std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (cola.substr(i, 2) == "--") {
      const size_t fin = cola.find('\n', i);
      i = fin == std::string_view::npos ? cola.size() : fin + 1;
    } else if (cola.substr(i, 2) == "/*") {
      const size_t fin = cola.find("*/", i + 2);
      if (fin == std::string_view::npos) return false;
      i = fin + 2;
    } else {
      return false;
    }
  }
  return true;
}

} // namespace pasarela
