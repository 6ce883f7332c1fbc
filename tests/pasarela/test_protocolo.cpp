// The gateway's answers over loopback, byte for byte, on whichever engine the suite runs against
// (SQLite in process, or the gateway of tools/con-pasarela.sh on SQLite or PostgreSQL).
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "cliente_prueba.h"
#include "pasarela/basedatos.h"

using namespace prueba;

namespace {

// Builds the exact body the gateway returns for a failed command: the start marker, "+error", the
// message on its own line and the end marker, each followed by a newline. For example,
// Error("query", "m") gives "+inicio_query\n+error\nm\n+fin_query\n".
std::string Error(const std::string& comando, const std::string& mensaje) {
  return "+inicio_" + comando + "\n+error\n" + mensaje + "\n+fin_" + comando + "\n";
}
// Body of a successful exec as the tests expect it: "+ok" followed by two zero counts. This is the
// same shape that query gives for a statement without result columns.
const std::string EXEC_OK = "+inicio_exec\n+ok\n0\n0\n+fin_exec\n";

// Lines of an answer body.
std::vector<std::string> Lineas(const std::string& s) {
  std::vector<std::string> v;
  size_t i = 0;
  // Splits on '\n' and keeps no empty piece after a final newline, while empty lines in the middle
  // survive; that is how NULL and empty-text cells show up. Trace for "a\n\nb\n": f=1 gives "a",
  // f=2 gives "", f=4 gives "b", then i=5 equals the size and the loop stops, giving {"a", "",
  // "b"}.
  while (i < s.size()) {
    size_t f = s.find('\n', i);
    // A last line without a newline is still taken, up to the end of the string.
    if (f == std::string::npos) f = s.size();
    v.push_back(s.substr(i, f - i));
    i = f + 1;
  }
  return v;
}

} // namespace

// Inserts rows whose text holds characters the line format must protect, then reads them back. The
// body is: row count 6, column count 3, the three type names, the three column names, then the
// cells row by row. NULL and empty text both come out as an empty line.
TEST(ProtocoloPasarela, QueryYExecByteAByteConNulosYCaracteresCodificados) {
  // Plain letters need no encoding, so the 600-character value must come back unchanged.
  const std::string largo(600, 'z');
  const char* filas[] = {
      "INSERT INTO curvas_aerogen (nid, modelo, diametro) VALUES (9001, 'a b+c&d=e%f', 1.5)",
      "INSERT INTO curvas_aerogen (nid, modelo, diametro) VALUES (9002, NULL, NULL)",
      "INSERT INTO curvas_aerogen (nid, modelo, diametro) VALUES (9003, 'l\xC3\xADnea 1\r\nl\xC3\xADnea 2', "
      "-0.25)",
      "INSERT INTO curvas_aerogen (nid, modelo, diametro) VALUES (9004, '+fin_query', 1e20)",
      "INSERT INTO curvas_aerogen (nid, modelo, diametro) VALUES (9005, '', 0.1)",
  };
  // Every insert must answer exactly EXEC_OK; the failing statement is printed with the mismatch.
  for (const char* f : filas)
    ASSERT_EQ(Exec(f), EXEC_OK) << f;
  ASSERT_EQ(Exec("INSERT INTO curvas_aerogen (nid, modelo, diametro) VALUES (9006, '" + largo + "', 3)"),
            EXEC_OK);
  // Traces: 'a b+c&d=e%f' becomes a%20b%2Bc%26d%3De%25f. CR, LF and non-ASCII bytes become %XX, so
  // a cell never spans lines. The text '+fin_query' becomes %2Bfin_query, so it cannot end the
  // answer early. The engine writes 1e20 as 1e+20, and its '+' is encoded too.
  EXPECT_EQ(
      Query("SELECT nid, modelo, diametro FROM curvas_aerogen WHERE nid BETWEEN 9001 AND 9006 ORDER BY nid"),
      "+inicio_query\n+ok\n6\n3\ninteger\ntext\ndouble precision\nnid\nmodelo\ndiametro\n"
      "9001\na%20b%2Bc%26d%3De%25f\n1.5\n"
      "9002\n\n\n"
      "9003\nl%C3%ADnea%201%0D%0Al%C3%ADnea%202\n-0.25\n"
      "9004\n%2Bfin_query\n1e%2B20\n"
      "9005\n\n0.1\n"
      "9006\n" +
          largo +
          "\n3\n"
          "+fin_query\n");
  // An empty result still carries the header: "0" rows, "1" column, its type and its name, and no
  // cells.
  EXPECT_EQ(Query("SELECT nid FROM curvas_aerogen WHERE nid > 99999999"),
            "+inicio_query\n+ok\n0\n1\ninteger\nnid\n+fin_query\n");
  // The statement without result columns answers with both counts at zero, also through query.
  EXPECT_EQ(Query("UPDATE curvas_aerogen SET diametro = 2 WHERE nid = 9006"),
            "+inicio_query\n+ok\n0\n0\n+fin_query\n");
  // Reading diametro back as 2 shows that the UPDATE sent through query really ran.
  EXPECT_EQ(Query("SELECT diametro FROM curvas_aerogen WHERE nid = 9006"),
            "+inicio_query\n+ok\n1\n1\ndouble precision\ndiametro\n2\n+fin_query\n");
}

// For a statement the engine rejects, only the frame is fixed: start marker, "+error" and end
// marker. The message must mention the missing table, because its wording comes from whichever
// engine runs.
TEST(ProtocoloPasarela, ErrorConElMensajeDeLaBaseDeDatos) {
  for (const std::string comando : {"query", "exec"}) {
    const std::string r =
        Enviar("xo=" + comando + "&sql=" + Codificar("SELECT * FROM tabla_que_no_existe")).cuerpo;
    const auto l = Lineas(r);
    ASSERT_GE(l.size(), 4u) << r;
    EXPECT_EQ(l[0], "+inicio_" + comando);
    EXPECT_EQ(l[1], "+error");
    EXPECT_NE(r.find("tabla_que_no_existe"), std::string::npos) << r;
    EXPECT_EQ(l.back(), "+fin_" + comando);
  }
  // The gateway's own messages are checked byte for byte. They cover a missing sql, an unknown xo
  // value (echoed in both markers and in the text) and a malformed percent escape.
  EXPECT_EQ(Enviar("xo=query").cuerpo, Error("query", "Falta el parámetro sql."));
  EXPECT_EQ(Enviar("xo=borrar_todo&sql=x").cuerpo,
            Error("borrar_todo", "Comando desconocido: borrar_todo (se admiten query, exec y next_nid)."));
  // "SELECT%2050%" ends in a '%' with no two hex digits after it, so the body is refused as badly
  // encoded rather than sent to the engine.
  EXPECT_EQ(Enviar("xo=query&sql=SELECT%2050%").cuerpo,
            Error("query",
                  "Cuerpo de la solicitud mal codificado: un '%' sin dos dígitos hexadecimales en el "
                  "parámetro sql"));
}

TEST(ProtocoloPasarela, NextNidEmpiezaSobreElMayorNidYSigue) {
  // On this table, which has no rows at this point, the first identifier handed out is 1.
  EXPECT_EQ(NextNid("centrales"), "+inicio_next_nid\n+ok\n1\n+fin_next_nid\n");
  ASSERT_EQ(Exec("INSERT INTO centrales (nid, centralgeneradora) VALUES (41, 'a')"), EXEC_OK);
  // After a row with nid 41 is inserted, the counter continues above the largest nid, giving 42.
  EXPECT_EQ(NextNid("centrales"), "+inicio_next_nid\n+ok\n42\n+fin_next_nid\n");
  // The table name is matched without regard to case, so "CENTRALES" shares the counter with
  // "centrales" and gets 43.
  EXPECT_EQ(NextNid("CENTRALES"), "+inicio_next_nid\n+ok\n43\n+fin_next_nid\n");
  // An identifier handed out and never used is not handed out again.
  EXPECT_EQ(NextNid("centrales"), "+inicio_next_nid\n+ok\n44\n+fin_next_nid\n");
  // Names that are not plain identifiers are refused, with the name quoted back between double
  // quotes. The cases are one with a space and a semicolon, one starting with a digit, and an
  // empty one.
  for (const std::string malo : {"molinos; DROP TABLE molinos", "1x", ""})
    EXPECT_EQ(Enviar("xo=next_nid&tabla=" + Codificar(malo)).cuerpo,
              Error("next_nid", "Nombre de tabla no válido para next_nid: \"" + malo + "\""));
  // Only the schema's data tables have identifiers; the counters' own table is not one of them.
  for (const std::string ajena : {"tabla_sin_crear", "contadores_nid", "sqlite_master"})
    EXPECT_EQ(NextNid(ajena), Error("next_nid", "next_nid solo da identificadores de las tablas de datos del "
                                                "esquema; \"" +
                                                    ajena + "\" no es una de ellas."));
  // Without the tabla parameter the answer is the gateway's own error, not a number.
  EXPECT_EQ(Enviar("xo=next_nid").cuerpo, Error("next_nid", "Falta el parámetro tabla."));
  // None of the next_nid calls added rows; only the row with nid 41 is counted.
  EXPECT_EQ(Query("SELECT count(*) AS n FROM centrales"),
            "+inicio_query\n+ok\n1\n1\nbigint\nn\n1\n+fin_query\n");
}

// Eight threads request 500 identifiers each from the same table at the same time. Each thread
// writes only its own slot of ids and fallos, so the vectors need no lock. They are read only
// after every join.
TEST(ProtocoloPasarela, OchoClientesPorQuinientosNextNidDanCuatroMilDistintos) {
  constexpr int clientes = 8, pedidos = 500;
  std::vector<std::vector<long long>> ids(clientes);
  std::vector<std::string> fallos(clientes);
  std::vector<std::thread> hilos;
  for (int c = 0; c < clientes; ++c)
    hilos.emplace_back([&, c] {
      for (int i = 0; i < pedidos; ++i) {
        const auto l = Lineas(NextNid("modelo_teorico"));
        if (l.size() != 4 || l[1] != "+ok") {
          fallos[c] = l.size() > 2 ? l[2] : "respuesta incompleta";
          return;
        }
        ids[c].push_back(std::stoll(l[2]));
      }
    });
  for (auto& h : hilos)
    h.join();
  // The set drops duplicates, so 4000 elements means no identifier was handed out twice.
  std::set<long long> todos;
  for (int c = 0; c < clientes; ++c) {
    EXPECT_EQ(fallos[c], "") << "cliente " << c;
    todos.insert(ids[c].begin(), ids[c].end());
  }
  // Other tests of the suite may have taken some before: the 4 000 are consecutive.
  EXPECT_EQ(todos.size(), 4000u);
  // With 4000 distinct values, max minus min equal to 3999 means they leave no gaps; for example,
  // 17 through 4016.
  EXPECT_EQ(*todos.rbegin() - *todos.begin(), 3999);
}

// Sends bodies sized at the limit, one byte over it, and five times it. The SQL ends in a "--"
// comment, so the 'x' padding is ignored by the engine and the request within the limit is a valid
// insert.
TEST(ProtocoloPasarela, CuerpoDeMasDeUnMegabyteRechazadoSinEjecutar) {
  const std::string cabeza = "xo=exec&sql=" + Codificar("INSERT INTO curvas_aerogen (nid) VALUES (9201) -- ");
  struct Caso {
    size_t largo;
    int estado;
  } casos[] = {{1u << 20, 200}, {(1u << 20) + 1, 413}, {5u << 20, 413}};
  for (const auto& c : casos) {
    // The padding is c.largo minus the header size, so the whole body is exactly c.largo bytes.
    const Respuesta r = Enviar(cabeza + std::string(c.largo - cabeza.size(), 'x'));
    EXPECT_EQ(r.estado, c.estado) << c.largo;
    if (c.estado == 200)
      EXPECT_EQ(r.cuerpo, EXEC_OK);
    else
      EXPECT_EQ(r.cuerpo,
                Error("exec", "La solicitud tiene " + std::to_string(c.largo) +
                                  " bytes; la pasarela acepta hasta 1048576 bytes por solicitud. No se "
                                  "ejecutó nada."));
  }
  // Only the request within the limit ran, and the gateway goes on answering.
  EXPECT_EQ(Query("SELECT count(*) AS n FROM curvas_aerogen WHERE nid = 9201"),
            "+inicio_query\n+ok\n1\n1\nbigint\nn\n1\n+fin_query\n");
}

// Several statements in one text run as one transaction: all of them, or none.
TEST(ProtocoloPasarela, UnLoteCorreEnteroONoCorre) {
  // All rows of this test share nidcentral 9100, so this count shows which inserts survived.
  const std::string contar = "SELECT count(*) AS n FROM molinos WHERE nidcentral = 9100";
  auto cuenta = [](int n) {
    return "+inicio_query\n+ok\n1\n1\nbigint\nn\n" + std::to_string(n) + "\n+fin_query\n";
  };
  auto insertar = [](int nid) {
    // zona_utm holds 'H;<nid>', a semicolon inside quotes, which the last check of the test reads
    // back.
    return "INSERT INTO molinos (nid, nidcentral, zona_utm) VALUES (" + std::to_string(nid) + ", 9100, 'H;" +
           std::to_string(nid) + "')";
  };
  // The answer of a batch is the answer of its last statement.
  EXPECT_EQ(Query(insertar(910001) + "; " + insertar(910002) + ";\n" + contar + ";"), cuenta(2));
  // Two more inserts, followed by a trailing comment, bring the total to 4. Every case below must
  // leave that count unchanged.
  EXPECT_EQ(Exec(insertar(910003) + ";" + insertar(910004) + "; -- fin"), EXEC_OK);
  // Each case inserts nid 910005 first; the test requires that the row never remains. In the first
  // case the second insert repeats nid 910001, which already exists.
  struct Caso {
    std::string sql;
    std::string mensaje; // empty: the engine's own message
  } casos[] = {
      // A failing statement undoes the ones before it.
      {insertar(910005) + "; " + insertar(910001), ""},
      {insertar(910005) + "; SELECT * FROM tabla_que_no_existe", ""},
      // Transaction control is refused before anything runs.
      {insertar(910005) + "; COMMIT; " + insertar(910001), pasarela::MENSAJE_TRANSACCION},
      {"BEGIN; " + insertar(910005), pasarela::MENSAJE_TRANSACCION},
      {"SAVEPOINT s; " + insertar(910005) + "; RELEASE s", pasarela::MENSAJE_TRANSACCION},
      {insertar(910005) + "; ROLLBACK", pasarela::MENSAJE_TRANSACCION},
      {insertar(910005) + "; END", pasarela::MENSAJE_TRANSACCION},
  };
  // Errors raised by the engine are checked only for "+error" on their second line. Refusals by
  // the gateway are compared byte for byte with the exec error body.
  for (const auto& c : casos) {
    const std::string r = Exec(c.sql);
    if (c.mensaje.empty())
      EXPECT_EQ(Lineas(r).at(1), "+error") << c.sql << "\n" << r;
    else
      EXPECT_EQ(r, Error("exec", c.mensaje)) << c.sql;
    // A count still at 4 after every case shows that no part of a refused or failed batch was
    // kept.
    EXPECT_EQ(Query(contar), cuenta(4)) << c.sql;
  }
  // A semicolon inside a quoted text does not cut the statement.
  EXPECT_EQ(Query("SELECT zona_utm FROM molinos WHERE nid = 910003"),
            "+inicio_query\n+ok\n1\n1\ntext\nzona_utm\nH%3B910003\n+fin_query\n");
}

// BEGIN alone is refused with the transaction message.
TEST(ProtocoloPasarela, UnaTransaccionNoQuedaAbiertaEntreSolicitudes) {
  EXPECT_EQ(Exec("BEGIN"), Error("exec", pasarela::MENSAJE_TRANSACCION));
  // The insert that follows must succeed, and the ten queries below must each see it once.
  ASSERT_EQ(Exec("INSERT INTO curvas_aerogen (nid) VALUES (9301)"), EXEC_OK);
  // Were the transaction still open on some connection, the row above would be invisible or lost.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Query("SELECT count(*) AS n FROM curvas_aerogen WHERE nid = 9301"),
              "+inicio_query\n+ok\n1\n1\nbigint\nn\n1\n+fin_query\n");
}

// Five rows are inserted by five separate exec requests, each using now() for both timestamps.
TEST(ProtocoloPasarela, NowConMicrosegundosDistingueFilasDelMismoSegundo) {
  for (int i = 1; i <= 5; ++i)
    ASSERT_EQ(Exec("INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion )  VALUES ( " +
                   std::to_string(9400 + i) + ", " + std::to_string(9400 + i) + ", now(), now() )"),
              EXEC_OK);
  // Shared tail of the queries below; rows 9401 to 9405 use the same number as both nid and
  // central.
  const std::string estos = " FROM modelo_teorico WHERE central BETWEEN 9401 AND 9405";
  // The newest dt_creacion belongs to 9405, the last row inserted, so now() moved forward from one
  // request to the next.
  EXPECT_EQ(Query("SELECT nid" + estos + " ORDER BY dt_creacion DESC LIMIT 1"),
            "+inicio_query\n+ok\n1\n1\ninteger\nnid\n9405\n+fin_query\n");
  // Five distinct values mean no two requests got the same instant. Requests that fall within one
  // second need a sub-second part for this to hold.
  EXPECT_EQ(Query("SELECT count(DISTINCT dt_creacion) AS n" + estos),
            "+inicio_query\n+ok\n1\n1\nbigint\nn\n5\n+fin_query\n");
  // Within one statement now() is one instant.
  EXPECT_EQ(Query("SELECT count(*) AS n" + estos + " AND dt_creacion = dt_actualizacion"),
            "+inicio_query\n+ok\n1\n1\nbigint\nn\n5\n+fin_query\n");
  // A one-row, one-column answer has eight lines: start, +ok, 1, 1, the type (l[4]), the name, the
  // value (l[6]) and the end marker.
  const auto l = Lineas(Query("SELECT dt_creacion FROM modelo_teorico WHERE nid = 9401"));
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[4], "timestamp");
  // The timestamp arrives percent-encoded: the space becomes %20 and each ':' becomes %3A. An
  // optional fraction of one to six digits may follow.
  EXPECT_TRUE(std::regex_match(l[6], std::regex(R"(\d{4}-\d\d-\d\d%20\d\d%3A\d\d%3A\d\d(\.\d{1,6})?)")))
      << l[6];
}

// For each table, the expected header is built from two comma lists: "0" rows, the column count,
// all the types and then all the names.
TEST(ProtocoloPasarela, EsquemaConLasColumnasQueLeeElPrograma) {
  struct Caso {
    const char* tabla;
    const char* columnas;
    const char* tipos;
  } casos[] = {
      {"centrales",
       "nid,centralgeneradora,potencia_autorizada_mw,meteo_utm_zona,meteo_utm_huso,meteo_utm_xe,meteo_utm_yn,"
       "meteo_cota,"
       "factor_smec_scada",
       "integer,text,double precision,text,integer,double precision,double precision,double precision,double "
       "precision"},
      {"curvas_aerogen", "nid,modelo,diametro,curva_v,curva_p", "integer,text,double precision,text,text"},
      {"molinos", "nid,nid_curvaaero,nidcentral,nro,etha,zona_utm,xe,yn,huso_utm",
       "integer,integer,integer,integer,double precision,text,double precision,double precision,integer"},
      {"modelo_teorico",
       "nid,central,dt_creacion,dt_actualizacion,n_sectores_dir,alfa_terreno,gamma_atmosfera,fpv3pe,factor_"
       "perdidas,"
       "potencia_autorizada_mw,potencia_nominal,meteo_etha,grilla_rotada_dx,grilla_rotada_dy,grilla_rotada_"
       "margen_dx,"
       "meteo_utm_zona,meteo_utm_huso,meteo_utm_xe,meteo_utm_yn,meteo_cota",
       "integer,integer,timestamp,timestamp,integer,double precision,double precision,double "
       "precision,double "
       "precision,double precision,double precision,text,double precision,double precision,double "
       "precision,text,"
       "integer,double precision,double precision,double precision"},
      {"modelo_teorico_etha_molinos", "nid_modelo,nid_molino,etha", "integer,integer,double precision"},
  };
  // Splits on commas. When find returns npos, substr with that length runs to the end, so the last
  // piece is kept; "a,b" gives {"a", "b"}.
  auto lista = [](const std::string& s) {
    std::vector<std::string> v;
    size_t i = 0;
    for (;;) {
      const size_t f = s.find(',', i);
      v.push_back(s.substr(i, f - i));
      if (f == std::string::npos) return v;
      i = f + 1;
    }
  };
  for (const auto& c : casos) {
    const auto cols = lista(c.columnas), tipos = lista(c.tipos);
    std::string esperado = "+inicio_query\n+ok\n0\n" + std::to_string(cols.size()) + "\n";
    for (const auto& t : tipos)
      esperado += t + "\n";
    for (const auto& n : cols)
      esperado += n + "\n";
    esperado += "+fin_query\n";
    // The statements of the program name the columns in any case ("Meteo_UTM_xe", "curva_P").
    EXPECT_EQ(Query(std::string("SELECT * FROM ") + c.tabla + " WHERE 1 = 0"), esperado) << c.tabla;
  }
  // Mixed-case names in the query come back lowercase in the header, in select order, across the
  // two tables.
  EXPECT_EQ(Query("SELECT Meteo_UTM_xe, curva_P FROM centrales, curvas_aerogen WHERE 1 = 0"),
            "+inicio_query\n+ok\n0\n2\ndouble precision\ntext\nmeteo_utm_xe\ncurva_p\n+fin_query\n");
}

TEST(ProtocoloPasarela, OtrasRutasYMetodosNoEjecutanNada) {
  const Url& u = PasarelaDePrueba();
  Url otra = u;
  // The rejected paths are another file, one differing from the usual path by a single character,
  // and the real path with "/x" appended.
  std::vector<std::string> rutas = {"/otra.php", "/scripts/veskXphp", u.ruta + "/x"};
  // Behind a secret path the usual one leads nowhere.
  if (u.ruta != "/scripts/vesk.php") rutas.push_back("/scripts/vesk.php");
  for (const std::string& ruta : rutas) {
    otra.ruta = ruta;
    EXPECT_EQ(Intercambiar(otra, PeticionCliente(otra, "xo=query&sql=SELECT%201")).estado, 404) << ruta;
  }
  // A GET to the right path, with the parameters in the query string, is also answered 404, so the
  // method matters as well as the path.
  EXPECT_EQ(Intercambiar(u, "GET " + u.ruta + "?xo=query&sql=SELECT%201 HTTP/1.0\n\n").estado, 404);
  // A POST to the right path without xo gets 400.
  EXPECT_EQ(Enviar("sql=SELECT%201").estado, 400);
}

// A general HTTP client built with cpp-httplib, instead of the suite's own request text, must get
// the same body. Its form body uses '+' for spaces.
TEST(ProtocoloPasarela, UnClienteHttpCorrienteTambienEsAtendido) {
  const Url& u = PasarelaDePrueba();
  httplib::Client cli(u.host, u.puerto);
  // A 30-second read timeout keeps a stalled gateway from hanging the test.
  cli.set_read_timeout(30, 0);
  const auto r =
      cli.Post(u.ruta.c_str(), "xo=query&sql=SELECT+1+AS+uno", "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The type name of SELECT 1 depends on the engine: "integer" on PostgreSQL, "bigint" otherwise.
  const std::string tipo = Motor() == "postgresql" ? "integer" : "bigint";
  EXPECT_EQ(r->body, "+inicio_query\n+ok\n1\n1\n" + tipo + "\nuno\n1\n+fin_query\n");
}

TEST(ProtocoloPasarela, RespuestaGrandeLlegaEnteraAUnClienteLento) {
  const std::string t(2000, 'y');
  // One row of 2000 characters is doubled nine times. Each insert copies every row above 100000
  // with its nid shifted by their count: 100001 yields 100002, those two yield 100003 and 100004,
  // and so on up to 2^9 = 512 rows.
  ASSERT_EQ(Exec("INSERT INTO curvas_aerogen (nid, modelo) VALUES (100001, '" + t + "')"), EXEC_OK);
  for (int i = 0; i < 9; ++i)
    ASSERT_EQ(
        Exec("INSERT INTO curvas_aerogen (nid, modelo) SELECT nid + (SELECT count(*) FROM curvas_aerogen "
             "WHERE nid > 100000), modelo FROM curvas_aerogen WHERE nid > 100000"),
        EXEC_OK);
  // 512 rows of 2 000 characters: about 1 MB that the client reads in small pieces, slowly.
  const Url& u = PasarelaDePrueba();
  // A raw socket is used instead of a client, so that the receive buffer can be shrunk and the
  // reading paced.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  int pequeno = 4096;
  // Asking for a 4096-byte receive buffer fills the window quickly, so the gateway's sends of
  // about 1 MB block and complete in parts.
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(u.puerto));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const std::string pet = PeticionCliente(
      u, "xo=query&sql=" + Codificar("SELECT nid, modelo FROM curvas_aerogen WHERE nid > 100000 "
                                     "ORDER BY nid"));
  // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in the
  // test process.
  ASSERT_EQ(::send(s, pet.data(), pet.size(), MSG_NOSIGNAL), static_cast<ssize_t>(pet.size()));
  std::string todo;
  char buf[255];
  int vueltas = 0;
  // Reads 255 bytes at a time until the gateway closes the connection. After every 400 reads,
  // about 100 KB, it pauses 5 ms.
  for (;;) {
    const ssize_t n = ::recv(s, buf, sizeof buf, 0);
    if (n <= 0) break;
    todo.append(buf, static_cast<size_t>(n));
    if (++vueltas % 400 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(s);
  // The body starts after the blank line that ends the header, "\r\n\r\n".
  const size_t fin_cabecera = todo.find("\r\n\r\n");
  ASSERT_NE(fin_cabecera, std::string::npos);
  const auto l = Lineas(todo.substr(fin_cabecera + 4));
  // The expected line count is 1033. That is start and +ok (2), two counts (2), two types (2), two
  // names (2), 512 rows of two cells each, and the end marker.
  ASSERT_EQ(l.size(), 2u + 2u + 2u + 2u + 512u * 2u + 1u);
  EXPECT_EQ(l[2], "512");
  EXPECT_EQ(l[9], t);
  EXPECT_EQ(l.back(), "+fin_query");
}

// Only the program's kind of SQL runs: each class of statement that could reach beyond the schema's
// rows (files, other databases, the schema itself, the engine's settings, programs) is refused, and
// nothing of it is left behind.
TEST(ProtocoloPasarela, SoloSentenciasDeDatosSobreLasTablasDelEsquema) {
  const bool pg = Motor() == "postgresql";
  // The process id in the path keeps concurrent runs apart. After each case the file must not
  // exist, which shows that no statement wrote it.
  const std::string archivo = "/tmp/aurvend-prueba-escrito-" + std::to_string(::getpid());
  const std::string solo_dml = pasarela::MENSAJE_SOLO_DML;
  struct Caso {
    std::string sql;
    std::string sqlite; // the expected message on each engine; empty: any error
    std::string postgresql;
  } casos[] = {
      {"ATTACH DATABASE '" + archivo + "' AS otra",
       "La pasarela no admite ATTACH ni DETACH; no se ejecutó nada.", ""},
      {"VACUUM INTO '" + archivo + "'", solo_dml, ""},
      {"VACUUM", solo_dml, solo_dml},
      {"CREATE TABLE otra (a integer)", solo_dml, solo_dml},
      {"CREATE TEMP TABLE centrales (a integer)", solo_dml, solo_dml},
      {"DROP TABLE molinos", solo_dml, solo_dml},
      {"ALTER TABLE molinos ADD COLUMN otra integer", solo_dml, solo_dml},
      {"CREATE INDEX otro ON molinos (nro)", solo_dml, solo_dml},
      {"PRAGMA query_only = 1", "La pasarela no admite PRAGMA; no se ejecutó nada.", ""},
      {"SELECT load_extension('/tmp/x')",
       "La pasarela no admite la función load_extension en las sentencias; "
       "no se ejecutó nada.",
       ""},
      {"SELECT name FROM sqlite_master",
       "La pasarela solo lee las tablas del esquema; no se ejecutó nada (tabla "
       "sqlite_master).",
       ""},
      {"SELECT * FROM pragma_table_info('molinos')", "", ""},
      {"EXPLAIN SELECT * FROM molinos", solo_dml, solo_dml},
      {"COPY centrales TO '" + archivo + "'", "", solo_dml},
      {"COPY (SELECT 1) TO PROGRAM 'touch " + archivo + "'", "", solo_dml},
      {"SET search_path = pg_catalog", "", solo_dml},
      {"SELECT pg_read_file('/etc/passwd')", "", ""},
      {"DO $$ BEGIN EXECUTE 'DROP TABLE molinos'; END $$", "", solo_dml},
      {"INSERT INTO molinos (nid) VALUES (920001); DROP TABLE molinos", solo_dml, solo_dml},
      {"SELECT 1 AS a INTO TEMP centrales", "", ""},
      {"SELECT nid INTO otra FROM molinos", "", ""},
  };
  // The expected text is taken for the engine under test. If it is empty, only "+error" is
  // checked; otherwise the full exec error body must match.
  for (const auto& c : casos) {
    const std::string r = Exec(c.sql);
    const std::string& esperado = pg ? c.postgresql : c.sqlite;
    if (esperado.empty()) {
      EXPECT_EQ(Lineas(r).at(1), "+error") << c.sql << "\n" << r;
    } else {
      EXPECT_EQ(r, Error("exec", esperado)) << c.sql;
    }
    EXPECT_FALSE(std::filesystem::exists(archivo)) << c.sql;
  }
  // On SQLite a direct write to the counters' table is refused by name.
  if (!pg) { // PostgreSQL's next_nid needs the gateway's role to write the counters
    EXPECT_EQ(Exec("UPDATE contadores_nid SET ultimo = 0"),
              Error("exec", "La pasarela solo escribe en las tablas de datos del esquema; no se ejecutó nada "
                            "(tabla contadores_nid)."));
  }
  // The schema is intact and nothing of the refused statements ran.
  EXPECT_EQ(Query("SELECT count(*) AS n FROM molinos WHERE nid = 920001"),
            "+inicio_query\n+ok\n1\n1\nbigint\nn\n0\n+fin_query\n");
  // The column count line of molinos, l[3], still reads 9, so ALTER TABLE ADD COLUMN did not run.
  EXPECT_EQ(Lineas(Query("SELECT * FROM molinos WHERE 1 = 0")).at(3), "9");
}

// No request changes what a later one sees: settings and temporary objects do not outlive a request.
TEST(ProtocoloPasarela, NadaPasaDeUnaSolicitudALaSiguiente) {
  // Both statements are refused. The loop below then shows that neither left anything behind: a
  // temporary centrales would hide the real table's nine columns.
  ASSERT_EQ(Lineas(Exec("PRAGMA query_only = 1")).at(1), "+error");
  ASSERT_EQ(Lineas(Exec("CREATE TEMP TABLE centrales (x integer)")).at(1), "+error");
  if (Motor() == "postgresql") {
    // A setting changed from inside a statement lasts only until the end of the request.
    EXPECT_EQ(Lineas(Query("SELECT set_config('TimeZone', 'America/Santiago', false) AS z")).at(1), "+ok");
    EXPECT_EQ(Lineas(Query("SELECT set_config('search_path', 'pg_catalog', false) AS z")).at(1), "+ok");
    // A session lock taken by one request is not held for the next.
    EXPECT_EQ(Lineas(Query("SELECT pg_advisory_lock(42) AS z")).at(1), "+ok");
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Exec("INSERT INTO curvas_aerogen (nid) VALUES (" + std::to_string(9601 + i) + ")"), EXEC_OK);
    // centrales still shows its nine real columns, on each of four requests.
    EXPECT_EQ(Lineas(Query("SELECT * FROM centrales WHERE 1 = 0")).at(3), "9");
    if (Motor() == "postgresql") {
      // On each request the time zone reads UTC again and no advisory lock is held.
      EXPECT_EQ(Query("SELECT current_setting('TimeZone') AS z"),
                "+inicio_query\n+ok\n1\n1\ntext\nz\nUTC\n+fin_query\n");
      EXPECT_EQ(Query("SELECT count(*) AS n FROM pg_locks WHERE locktype = 'advisory'"),
                "+inicio_query\n+ok\n1\n1\nbigint\nn\n0\n+fin_query\n");
    }
  }
}

namespace {

// A request with the client's bytes but other header lines.
std::string ConCabeceras(const Url& u, const std::string& cabeceras, const std::string& cuerpo) {
  // Writes an HTTP/1.0 request line with bare "\n" line ends, then the given headers, then
  // Content-Type and the blank line before the body.
  return "POST " + u.ruta + " HTTP/1.0\n" + cabeceras +
         "Content-Type: application/x-www-form-urlencoded\n\n" + cuerpo;
}

} // namespace

// What a web page or a forged request carries, and the program's client never does, is refused before
// anything runs; every form of the gateway's own names is served.
TEST(ProtocoloPasarela, CabecerasQueElClienteNoEnviaSeRechazan) {
  const Url& u = PasarelaDePrueba();
  const std::string puerto = std::to_string(u.puerto);
  const std::string cuerpo = "xo=exec&sql=" + Codificar("INSERT INTO curvas_aerogen (nid) VALUES (9650)");
  // One Content-Length line with the body's true size, shared by the cases. Some cases repeat it
  // or add a conflicting one.
  const std::string largo = "Content-Length: " + std::to_string(cuerpo.size()) + "\n";
  struct Caso {
    std::string cabeceras;
    int estado;
  } casos[] = {
      {"Host: 127.0.0.1\nOrigin: http://pagina.example\n" + largo, 403},
      {"Host: localhost:" + puerto + "\nOrigin: null\n" + largo, 403},
      {"Host: pagina.example\n" + largo, 403},
      {"Host: pagina.example:" + puerto + "\n" + largo, 403},
      {"Host: 127.0.0.1.pagina.example\n" + largo, 403},
      {"Host: localhost\n" + largo + largo, 400},
      {"Host: localhost\n" + largo + "Content-Length: 5\n", 400},
      {"Host: localhost\nHost: 127.0.0.1\n" + largo, 400},
      {"Host: localhost\nTransfer-Encoding: chunked\n" + largo, 400},
  };
  for (const auto& c : casos) {
    // Each refusal carries a body starting "+error". The status is 403 for a foreign Origin
    // (including "null") or a foreign Host, including one that only begins with 127.0.0.1. It is
    // 400 for a repeated or conflicting Content-Length, a repeated Host, or Transfer-Encoding.
    const Respuesta r = Intercambiar(u, ConCabeceras(u, c.cabeceras, cuerpo));
    EXPECT_EQ(r.estado, c.estado) << c.cabeceras;
    EXPECT_EQ(Lineas(r.cuerpo).at(0), "+error") << c.cabeceras;
  }
  // The insert carried in the body ran in none of the refused cases.
  EXPECT_EQ(Query("SELECT count(*) AS n FROM curvas_aerogen WHERE nid = 9650"),
            "+inicio_query\n+ok\n1\n1\nbigint\nn\n0\n+fin_query\n");
  const std::string consulta =
      "xo=query&sql=" + Codificar("SELECT count(*) AS n FROM curvas_aerogen WHERE nid = 9650");
  // Hosts that must be served: bare localhost, mixed case with a port, IPv4 with a port, bracketed
  // IPv6 with a port, bare "::1", and the host the suite itself connects to.
  for (const std::string& host : std::vector<std::string>{
           "localhost", "LocalHost:" + puerto, "127.0.0.1:" + puerto, "[::1]:" + puerto, "::1", u.host})
    EXPECT_EQ(Intercambiar(u, ConCabeceras(u,
                                           "Host: " + host +
                                               "\nContent-Length: " + std::to_string(consulta.size()) + "\n",
                                           consulta))
                  .estado,
              200)
        << host;
}
