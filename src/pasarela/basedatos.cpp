// Helpers shared by the database engines.
#include "pasarela/basedatos.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace pasarela {

// Accepts 1 to 63 ASCII letters, digits and underscores, not starting with a digit, and returns
// the name in lowercase. For example, "Foo_1" becomes "foo_1" and must then be one of the schema's
// tables. contadores_nid is always refused.
std::string NombreTablaValido(const std::string& tabla) {
  bool valido = !tabla.empty() && tabla.size() <= 63 && !std::isdigit(static_cast<unsigned char>(tabla[0]));
  std::string s;
  for (char c : tabla) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_') || u >= 128) valido = false;
    s.push_back(static_cast<char>(std::tolower(u)));
  }
  if (!valido) throw ErrorBaseDeDatos("Nombre de tabla no válido para next_nid: \"" + UnaLinea(tabla) + "\"");
  const auto& tablas = TablasDelEsquema();
  if (s == "contadores_nid" || std::find(tablas.begin(), tablas.end(), s) == tablas.end())
    throw ErrorBaseDeDatos("next_nid solo da identificadores de las tablas de datos del esquema; \"" +
                           UnaLinea(tabla) + "\" no es una de ellas.");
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

namespace {

bool CaracterDeNombre(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // Bytes of 128 and above count as name characters, so a non-ASCII identifier is never split. '$'
  // counts too, so "a$b$" is not read as a dollar quote.
  return std::isalnum(u) || c == '_' || c == '$' || u >= 128;
}

// Where the comment, quoted text or blank that starts at `i` ends; `i` itself when none starts there.
size_t SaltarElemento(std::string_view s, size_t i) {
  const size_t n = s.size();
  const char c = s[i];
  if (s.substr(i, 2) == "--") {
    const size_t fin = s.find('\n', i);
    return fin == std::string_view::npos ? n : fin + 1;
  }
  if (s.substr(i, 2) == "/*") {
    int nivel = 0;
    size_t j = i;
    while (j < n) {
      if (s.substr(j, 2) == "/*") {
        ++nivel;
        j += 2;
      } else if (s.substr(j, 2) == "*/") {
        j += 2;
        if (--nivel == 0) return j;
      } else {
        ++j;
      }
    }
    return n;
  }
  if (c == '\'' || c == '"') {
    // E'…' texts take backslash escapes.
    const bool barras =
        c == '\'' && i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && (i < 2 || !CaracterDeNombre(s[i - 2]));
    size_t j = i + 1;
    while (j < n) {
      if (barras && s[j] == '\\') {
        j += 2;
      } else if (s[j] == c) {
        // A doubled quote stays inside the text: 'it''s' is one element.
        if (j + 1 < n && s[j + 1] == c) {
          j += 2;
        } else {
          return j + 1;
        }
      } else {
        ++j;
      }
    }
    return n;
  }
  // A dollar quote runs from $tag$ to the next identical $tag$, and "$$" works as an empty tag. A
  // '$' that follows a name character, or a $1 parameter, is not a quote. An unclosed quote runs
  // to the end.
  if (c == '$' && (i == 0 || !CaracterDeNombre(s[i - 1]))) {
    size_t j = i + 1;
    if (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) return i; // $1: a parameter
    while (j < n && s[j] != '$' && CaracterDeNombre(s[j]))
      ++j;
    if (j >= n || s[j] != '$') return i;
    const std::string_view etiqueta = s.substr(i, j + 1 - i);
    const size_t fin = s.find(etiqueta, j + 1);
    return fin == std::string_view::npos ? n : fin + etiqueta.size();
  }
  return i;
}

} // namespace

void MedidaRespuesta::Fila() {
  // Raises on the row after the limit: with maximo_filas 1000, the 1001st call raises.
  if (++filas_ > limites_.maximo_filas)
    throw ErrorBaseDeDatos("La respuesta supera el máximo de " + std::to_string(limites_.maximo_filas) +
                           " filas de la pasarela; no se envió ni se cambió nada (acote la consulta con "
                           "WHERE o LIMIT).");
}

void MedidaRespuesta::Valor(const std::optional<std::string>& v) {
  // Every value adds one byte on top of its encoded length, so a null value adds 1.
  bytes_ += (v ? LargoCodificado(*v) : 0) + 1;
  if (bytes_ > limites_.maximo_bytes)
    throw ErrorBaseDeDatos("La respuesta supera el máximo de " + std::to_string(limites_.maximo_bytes) +
                           " bytes de la pasarela; no se envió ni se cambió nada (acote la consulta con "
                           "WHERE o LIMIT).");
}

std::string MensajeTiempoAgotado(int segundos) {
  return "La solicitud superó el tiempo máximo de " + std::to_string(segundos) +
         " s de la pasarela y se canceló; no se cambió nada.";
}

const std::vector<std::string>& TablasDelEsquema() {
  // Built once, on first use, by scanning EsquemaSql for each marker. The name after a marker
  // (letters, digits, underscore) is lowercased.
  static const std::vector<std::string> tablas = [] {
    std::vector<std::string> v;
    const std::string esquema = EsquemaSql();
    const std::string marca = "CREATE TABLE IF NOT EXISTS ";
    for (size_t i = esquema.find(marca); i != std::string::npos; i = esquema.find(marca, i)) {
      i += marca.size();
      std::string nombre;
      while (i < esquema.size() &&
             (std::isalnum(static_cast<unsigned char>(esquema[i])) || esquema[i] == '_'))
        nombre.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(esquema[i++]))));
      v.push_back(nombre);
    }
    return v;
  }();
  return tablas;
}

// Splits at semicolons outside comments, quotes and dollar quotes. The pieces keep their original
// text without the ';', and pieces that are only filler are dropped. "SELECT 1; -- x\n;SELECT ';'"
// gives {"SELECT 1", "SELECT ';'"}.
std::vector<std::string> PartirSentencias(std::string_view sql) {
  std::vector<std::string> partes;
  size_t inicio = 0, i = 0;
  auto cerrar = [&](size_t fin) {
    const std::string_view parte = sql.substr(inicio, fin - inicio);
    if (!SoloRelleno(parte)) partes.emplace_back(parte);
  };
  while (i < sql.size()) {
    const size_t j = SaltarElemento(sql, i);
    if (j != i) {
      i = j;
    } else if (sql[i] == ';') {
      cerrar(i);
      inicio = ++i;
    } else {
      ++i;
    }
  }
  cerrar(sql.size());
  return partes;
}

std::string PrimeraPalabra(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t j = SaltarElemento(s, i);
    if (j != i && (s[i] == '-' || s[i] == '/')) {
      i = j;
    } else if (s[i] == '(' || std::isspace(static_cast<unsigned char>(s[i]))) {
      ++i;
    } else {
      break;
    }
  }
  std::string palabra;
  // Letters only: "WITH1" gives "with". An empty result means the first thing found was not a
  // letter.
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])))
    palabra.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++]))));
  return palabra;
}

bool EsControlDeTransaccion(const std::string& p) {
  // Compares the lowercase word given by PrimeraPalabra.
  for (const char* t : {"begin", "start", "commit", "end", "rollback", "abort", "savepoint", "release"})
    if (p == t) return true;
  return false;
}

std::string MensajeModelosRepetidos(const ModelosRepetidos& repetidos) {
  std::string lista;
  for (const auto& [central, n] : repetidos)
    lista += (lista.empty() ? "" : ", ") + std::to_string(central) + " (" + std::to_string(n) + " modelos)";
  return "La tabla modelo_teorico tiene más de un modelo para las centrales " + lista +
         "; cada central admite uno solo. Conserve el más reciente de cada una (mayor dt_creacion), borre "
         "los demás y sus filas de modelo_teorico_etha_molinos (el README, sección de despliegue, da las "
         "sentencias) y arranque de nuevo. No se cambió nada en la base de datos.";
}

} // namespace pasarela
