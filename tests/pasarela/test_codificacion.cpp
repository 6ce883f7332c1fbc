// Texts of the gateway protocol, without a server.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pasarela/basedatos.h"
#include "pasarela/codificacion.h"
#include "pasarela/pasarela.h"

using namespace pasarela;

namespace {

// The program's client reading a value line: "%" and two hexadecimal digits give a byte, every other
// character is copied; a "%" without two hexadecimal digits makes the whole value empty.
std::string DecodificarComoElCliente(const std::string& linea) {
  // Returns the value 0–15 of a hexadecimal digit in either case, or -1 for any other character.
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string s;
  for (size_t i = 0; i < linea.size(); ++i) {
    if (linea[i] != '%') {
      s.push_back(linea[i]);
      continue;
    }
    // Two characters must follow the '%'. "%4" at the end of the line, or "%G1", empties the whole
    // result. For "a%41", i=1 reads '4' and '1' as 4*16+1 = 65 ('A'), and i then skips both
    // digits.
    if (i + 2 >= linea.size() || hex(linea[i + 1]) < 0 || hex(linea[i + 2]) < 0) return "";
    s.push_back(static_cast<char>(hex(linea[i + 1]) * 16 + hex(linea[i + 2])));
    i += 2;
  }
  return s;
}

} // namespace

// All 256 byte values, a marker-like text, '+', ' ' and '%', a long value, UTF-8 with CR LF, and
// the empty string must each round-trip through the client's decoder. Their encoding may hold only
// letters, digits, '%', '-', '.' and '_', so no line end or '+' marker can reach the answer.
TEST(CodificacionPasarela, CadaByteVuelveIgualYNingunaLineaLlevaFinesNiMarcadores) {
  std::string todos;
  for (int b = 0; b < 256; ++b)
    todos.push_back(static_cast<char>(b));
  for (const std::string& v : {todos, std::string("+fin_query"), std::string("a+b c%41"),
                               std::string(600, 'x'), std::string("l\xC3\xADnea\r\n"), std::string()}) {
    const std::string linea = CodificarValor(v);
    EXPECT_EQ(DecodificarComoElCliente(linea), v);
    for (char c : linea)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '%' || c == '-' || c == '.' || c == '_')
          << "carácter " << int(c) << " en " << linea;
  }
  // Space and '+' both become %XX, never '+': "a b+c" gives "a%20b%2Bc".
  EXPECT_EQ(CodificarValor("a b+c"), "a%20b%2Bc");
}

TEST(CodificacionPasarela, ComponentesDelFormulario) {
  struct Caso {
    const char* texto;
    std::optional<std::string> esperado;
  } casos[] = {
      {"SELECT%20%2A%20FROM%20t", "SELECT * FROM t"},
      {"a+b", "a b"},
      {"%e2%82%ac", "\xE2\x82\xAC"},
      {"100%", std::nullopt},
      {"%4", std::nullopt},
      {"%G1", std::nullopt},
      {"", ""},
  };
  // Unlike the value decoder above, DecodificarComponente returns nullopt for a bad escape instead
  // of an empty text, accepts lowercase hexadecimal, and reads '+' as a space.
  for (const auto& c : casos)
    EXPECT_EQ(DecodificarComponente(c.texto), c.esperado) << c.texto;
  std::string motivo;
  // A repeated key keeps its first value: "xo" stays "query" although "xo=exec" follows. A key
  // with nothing after '=' maps to "".
  auto f = LeerFormulario("xo=query&sql=SELECT%201&xo=exec&vacio=", &motivo);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->at("xo"), "query");
  EXPECT_EQ(f->at("sql"), "SELECT 1");
  EXPECT_EQ(f->at("vacio"), "");
  // One malformed component fails the whole form, and the reason names its key.
  EXPECT_FALSE(LeerFormulario("xo=query&sql=50%", &motivo));
  EXPECT_NE(motivo.find("sql"), std::string::npos);
  // The command is read only from a leading xo pair: "sql=x&xo=query" gives "".
  EXPECT_EQ(ComandoDelPrefijo("xo=next_nid&tabla=x"), "next_nid");
  EXPECT_EQ(ComandoDelPrefijo("sql=x&xo=query"), "");
}

TEST(CodificacionPasarela, RealesComoLosEscribePostgreSQL) {
  struct Caso {
    double x;
    const char* texto;
  } casos[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-0.25, "-0.25"},
      {100.0, "100"},
      {560000.0, "560000"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1e+15"},
      {1234567890123456.0, "1.234567890123456e+15"},
      {1e20, "1e+20"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1.5e-300, "1.5e-300"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::nan(""), "NaN"},
  };
  // Finite values take the shortest digits that round-trip (0.1+0.2 needs 17). They are printed in
  // fixed notation for decimal exponents −4 to 14 and in scientific notation outside that range:
  // 123456789012345.0 stays plain, while 1e15 and 0.00001 switch. Infinities and NaN use
  // PostgreSQL's spelling.
  for (const auto& c : casos)
    EXPECT_EQ(TextoReal(c.x), c.texto);
}

TEST(CodificacionPasarela, InstantesSinCerosFinalesYOrdenados) {
  // The argument is microseconds since the Unix epoch, shown in UTC; trailing zeros of the
  // fraction are dropped, so 120000 µs gives ".12".
  EXPECT_EQ(TextoInstante(0), "1970-01-01 00:00:00");
  EXPECT_EQ(TextoInstante(1700000000123456LL), "2023-11-14 22:13:20.123456");
  EXPECT_EQ(TextoInstante(1700000000120000LL), "2023-11-14 22:13:20.12");
  EXPECT_EQ(TextoInstante(1700000000000000LL), "2023-11-14 22:13:20");
  // Texts sort like their instants, with or without fraction.
  const long long t[] = {1700000000000000LL, 1700000000000001LL, 1700000000100000LL,
                         1700000000120000LL, 1700000000500000LL, 1700000001000000LL};
  // Lexical order must still match time order: "…:20" sorts before "…:20.000001" because it is a
  // prefix, and "…:20.5" sorts before "…:21" at the seconds digit.
  for (size_t i = 1; i < std::size(t); ++i)
    EXPECT_LT(TextoInstante(t[i - 1]), TextoInstante(t[i]));
  // Each of 1000 back-to-back calls must return a value strictly greater than the previous one.
  long long previo = InstanteUnico();
  for (int i = 0; i < 1000; ++i) {
    const long long a = InstanteUnico();
    EXPECT_GT(a, previo);
    previo = a;
  }
}

TEST(CodificacionPasarela, RespuestasConMarcadores) {
  Resultado r;
  r.nombres = {"nid", "nombre"};
  r.tipos = {"integer", "text"};
  r.valores = {std::string("1"), std::nullopt, std::string("2"), std::string("a\nb")};
  // The layout is the start marker, "+ok", the row count (2), the column count (2), the types, the
  // names, then the values row by row. A null value is an empty line, and "a\nb" is encoded as
  // "a%0Ab".
  EXPECT_EQ(RespuestaDatos("query", r),
            "+inicio_query\n+ok\n2\n2\ninteger\ntext\nnid\nnombre\n1\n\n2\na%0Ab\n+fin_query\n");
  EXPECT_EQ(RespuestaLineas("next_nid", {"17"}), "+inicio_next_nid\n+ok\n17\n+fin_next_nid\n");
  // Error text is written unencoded, with CR LF turned into LF and the final line end not doubled;
  // an empty message is replaced by a fixed text.
  EXPECT_EQ(RespuestaError("exec", "ERROR:  falla\r\nLINE 1: x\n"),
            "+inicio_exec\n+error\nERROR:  falla\nLINE 1: x\n+fin_exec\n");
  EXPECT_EQ(RespuestaError("exec", ""),
            "+inicio_exec\n+error\nError sin mensaje de la base de datos\n+fin_exec\n");
}

TEST(CodificacionPasarela, RellenoTrasUnaSentenciaYNombresDeTabla) {
  // Whitespace, semicolons and complete comments count as filler; an unclosed block comment does
  // not.
  EXPECT_TRUE(SoloRelleno(""));
  EXPECT_TRUE(SoloRelleno(" ; -- fin\n /* nota */ ;\n"));
  EXPECT_FALSE(SoloRelleno("; SELECT 2"));
  EXPECT_FALSE(SoloRelleno("/* sin cerrar"));
  // Valid names are lowercased. An empty name, a leading digit, spaces or punctuation, and
  // non-ASCII letters are all rejected with ErrorBaseDeDatos.
  EXPECT_EQ(NombreTablaValido("Molinos"), "molinos");
  for (const char* malo : {"", "1tabla", "molinos; DROP TABLE molinos", "a b", "tabla\xC3\xB1"})
    EXPECT_THROW(NombreTablaValido(malo), ErrorBaseDeDatos) << malo;
}

// A batch is cut only at the semicolons that end statements, in PostgreSQL's lexical rules.
TEST(CodificacionPasarela, SentenciasDeUnLoteYSuPrimeraPalabra) {
  struct Caso {
    const char* sql;
    std::vector<std::string> partes;
    std::vector<std::string> palabras;
  } casos[] = {
      {"SELECT 1", {"SELECT 1"}, {"select"}},
      {" ; -- nada\n ;", {}, {}},
      {"INSERT INTO t VALUES ('a;b', \"c;d\"); update t SET x = 1;",
       {"INSERT INTO t VALUES ('a;b', \"c;d\")", " update t SET x = 1"},
       {"insert", "update"}},
      {"SELECT 'it''s;'; DELETE FROM t", {"SELECT 'it''s;'", " DELETE FROM t"}, {"select", "delete"}},
      {"SELECT E'\\';' ; COMMIT", {"SELECT E'\\';' ", " COMMIT"}, {"select", "commit"}},
      {"SELECT $$;$$, $x$ $$; $x$; BEGIN", {"SELECT $$;$$, $x$ $$; $x$", " BEGIN"}, {"select", "begin"}},
      {"SELECT $1; SELECT a$b; x", {"SELECT $1", " SELECT a$b", " x"}, {"select", "select", "x"}},
      {"/* a; /* b; */ c; */ (SELECT 1); -- ; \n savepoint s",
       {"/* a; /* b; */ c; */ (SELECT 1)", " -- ; \n savepoint s"},
       {"select", "savepoint"}},
      {"SELECT 'sin cerrar; COMMIT", {"SELECT 'sin cerrar; COMMIT"}, {"select"}},
  };
  // Semicolons inside quotes, doubled quotes, E'' escapes, tagged dollar quotes and nested block
  // comments do not split. "$1" and "a$b" are not dollar quotes. Empty statements are dropped, and
  // an unclosed quote leaves the rest as one statement. Each part keeps its leading space, which
  // PrimeraPalabra skips together with comments and '(' before lowercasing the word.
  for (const auto& c : casos) {
    EXPECT_EQ(PartirSentencias(c.sql), c.partes) << c.sql;
    std::vector<std::string> palabras;
    for (const auto& p : PartirSentencias(c.sql))
      palabras.push_back(PrimeraPalabra(p));
    EXPECT_EQ(palabras, c.palabras) << c.sql;
  }
  // Every word that opens, ends or marks a transaction counts; ordinary statements and the empty
  // word do not.
  for (const char* t : {"begin", "start", "commit", "end", "rollback", "abort", "savepoint", "release"})
    EXPECT_TRUE(EsControlDeTransaccion(t)) << t;
  for (const char* t : {"select", "insert", "update", "delete", "with", ""})
    EXPECT_FALSE(EsControlDeTransaccion(t)) << t;
}

TEST(CodificacionPasarela, DireccionesDeEscucha) {
  struct Caso {
    const char* texto;
    const char* direccion;
    int puerto;
    bool local;
  } casos[] = {
      {"127.0.0.1:8642", "127.0.0.1", 8642, true}, {"127.10.0.3:0", "127.10.0.3", 0, true},
      {"localhost:80", "localhost", 80, true},     {"[::1]:9000", "::1", 9000, true},
      {"0.0.0.0:8642", "0.0.0.0", 8642, false},    {"192.168.1.20:8642", "192.168.1.20", 8642, false},
  };
  for (const auto& c : casos) {
    std::string d;
    int p = -1;
    // The text is split at its last ':', and brackets are removed from an IPv6 host. Port 0 is
    // accepted, and 127/8, "localhost" and ::1 count as local.
    LeerDireccion(c.texto, d, p);
    EXPECT_EQ(d, c.direccion);
    EXPECT_EQ(p, c.puerto);
    EXPECT_EQ(EsDireccionLocal(d), c.local) << c.texto;
  }
  for (const char* malo : {"8642", "127.0.0.1:", "127.0.0.1:puerto", "127.0.0.1:70000", ":8642"}) {
    std::string d;
    int p;
    // A missing host or port, a non-numeric port, or a port above 65535 throws
    // std::invalid_argument.
    EXPECT_THROW(LeerDireccion(malo, d, p), std::invalid_argument) << malo;
  }
}

// Who may connect: loopback always, other addresses only inside a --permitir network.
TEST(CodificacionPasarela, DireccionesPermitidasYRedes) {
  const std::vector<Red> redes = {LeerRed("192.168.1.0/24"), LeerRed("10.1.2.3"), LeerRed("fd00::/8"),
                                  LeerRed("172.16.0.0/12")};
  struct Caso {
    const char* ip;
    bool sin_redes, con_redes;
  } casos[] = {
      {"127.0.0.1", true, true},        {"127.9.8.7", true, true},     {"::1", true, true},
      {"::ffff:127.0.0.1", true, true}, {"192.168.1.77", false, true}, {"::ffff:192.168.1.77", false, true},
      {"192.168.2.1", false, false},    {"10.1.2.3", false, true},     {"10.1.2.4", false, false},
      {"fd12:3456::1", false, true},    {"fe80::1", false, false},     {"172.31.255.255", false, true},
      {"172.32.0.1", false, false},     {"0.0.0.0", false, false},     {"no es una dirección", false, false},
  };
  for (const auto& c : casos) {
    // Loopback, including its IPv4-mapped IPv6 form, is allowed with no networks at all. Other
    // addresses, mapped ones included, need a listed network. Unparsable text is refused.
    EXPECT_EQ(DireccionPermitida(c.ip, {}), c.sin_redes) << c.ip;
    EXPECT_EQ(DireccionPermitida(c.ip, redes), c.con_redes) << c.ip;
  }
  // A prefix beyond 32 or 128 bits, a short IPv4 address, a missing or negative prefix, and an
  // empty text all throw.
  for (const char* mala :
       {"192.168.1.0/33", "fd00::/129", "192.168.1/24", "red", "10.0.0.0/", "10.0.0.0/-1", ""})
    EXPECT_THROW(LeerRed(mala), std::invalid_argument) << mala;
}

// The names a Host header may carry: the gateway's own, with or without a port, in any case.
TEST(CodificacionPasarela, NombresPropiosDeLaPasarela) {
  const std::vector<std::string> propios = {"Servidor-Eolico", "192.168.1.5", "fd00::5"};
  struct Caso {
    const char* host;
    bool propio;
  } casos[] = {
      {"localhost", true},
      {"LOCALHOST:8642", true},
      {"127.0.0.1", true},
      {"127.0.0.1:80", true},
      {"[::1]:8642", true},
      {"::1", true},
      {"[::1]", true},
      {"servidor-eolico", true},
      {"servidor-eolico:8642", true},
      {"192.168.1.5:8642", true},
      {"[fd00::5]:8642", true},
      {"pagina.example", false},
      {"localhost.example", false},
      {"127.0.0.1.example", false},
      {"localhost:80x", false},
      {"[::1]x", false},
      {"", false},
      {"servidor-eolico.example", false},
  };
  // Names match case-insensitively with an optional numeric port; IPv6 names are accepted with or
  // without brackets. The loopback names count even though they are not listed, while a suffix
  // such as ".example" or trailing characters after the name reject it.
  for (const auto& c : casos)
    EXPECT_EQ(NombrePropio(c.host, propios), c.propio) << c.host;
}
