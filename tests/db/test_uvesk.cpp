// The gateway client against a scripted loopback server: request bytes, answer framing, encodings,
// failures and time-outs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/servidor_guion.h"
#include "db/uvesk.h"
#include "num/uauxiliares.h"

namespace {

// Every test connects to the scripted server's port at the script path "/scripts/vesk.php".
TDBveskCon Conexion(const TServidorGuion& s) {
  return TDBveskCon("", "localhost", s.Puerto(), "/scripts/vesk.php");
}

// A result of one field "v" per value (descriptor "text").
std::string Resultado(const std::string& comando, const std::vector<std::string>& valores) {
  // Example: Resultado("query", {"1"}) gives "+inicio_query\n+ok\n1\n1\ntext\nV\n1\n+fin_query\n":
  // 1 record, 1 field, descriptor, name, then one line per value.
  std::string r = "+inicio_" + comando + "\n+ok\n" + std::to_string(valores.size()) + "\n1\ntext\nV\n";
  for (const auto& v : valores)
    r += v + "\n";
  return r + "+fin_" + comando + "\n";
}

} // namespace

TEST(Vesk, PedidoExactoConSQLCodificado) {
  TServidorGuion srv(RespuestaHTTP(Resultado("query", {"1"})));
  TDBveskCon con = Conexion(srv);
  // The SQL mixes reserved characters (quote, &, =, %, +, ~), a line feed and a two-byte UTF-8
  // character, so every kind of encoding is exercised.
  const std::string sql = "SELECT 'a b' & x=1 % \xC3\xB1\n-._~+";
  auto rs = con.query(sql);
  ASSERT_TRUE(rs) << con.lastError;
  // Each byte outside letters, digits and "-._" becomes %XX in uppercase hex. Space becomes %20,
  // not "+", and "+" itself becomes %2B.
  const std::string cuerpo = "xo=query&sql=SELECT%20%27a%20b%27%20%26%20x%3D1%20%25%20%C3%B1%0A-._%7E%2B";
  ASSERT_EQ(srv.Pedidos().size(), 1u);
  // The request is HTTP/1.0 with bare line-feed line endings. The body is followed by one line
  // feed that Content-Length does not count.
  EXPECT_EQ(srv.Pedidos()[0], "POST /scripts/vesk.php HTTP/1.0\nHost: localhost\nUser-Agent: PostIt\n"
                              "Content-Type: application/x-www-form-urlencoded\nContent-Length: " +
                                  std::to_string(cuerpo.size()) + "\n\n" + cuerpo + "\n");
}

TEST(Vesk, NextNidYCommandCodificanElValor) {
  TServidorGuion srv({{RespuestaHTTP("+inicio_next_nid\n+ok\n42\n+fin_next_nid\n")},
                      {RespuestaHTTP("+inicio_eco\n+ok\nuno\ndos\n+fin_eco\n")}});
  TDBveskCon con = Conexion(srv);
  EXPECT_EQ(con.nextNid("modelo_teorico"), 42);
  // command sends the named parameters a and b with their values encoded. The call returns "uno",
  // the first line after +ok.
  EXPECT_EQ(con.command("eco", {"a", "b"}, {"x y", "1&2"}), "uno");
  const auto p = srv.Pedidos();
  ASSERT_EQ(p.size(), 2u);
  // Content-Length 32 is the length of "xo=next_nid&tabla=modelo_teorico": 11 + 7 + 14.
  EXPECT_NE(p[0].find("Content-Length: 32\n\nxo=next_nid&tabla=modelo_teorico\n"), std::string::npos) << p[0];
  EXPECT_NE(p[1].find("\n\nxo=eco&a=x%20y&b=1%262\n"), std::string::npos) << p[1];
}

TEST(Vesk, ResultadoConDescriptoresNombresEnMinusculaYValoresDecodificados) {
  // Two records and two fields, then the descriptors int4 and text, the names NID and Nombre, and
  // four values, one per line.
  TServidorGuion srv(RespuestaHTTP("+inicio_query\n+ok\n2\n2\nint4\ntext\nNID\nNombre\n"
                                   "7\na%20b%0Ac\n8\n1+2%zz\n+fin_query\n"));
  TDBveskCon con = Conexion(srv);
  auto rs = con.query("SELECT nid, nombre FROM t");
  ASSERT_TRUE(rs) << con.lastError;
  ASSERT_EQ(rs->RecordCount(), 2);
  ASSERT_EQ(rs->FieldCount(), 2);
  EXPECT_EQ(rs->Descripciones()[0].infoCampo, "int4");
  EXPECT_EQ(rs->Descripciones()[1].nombreCampo, "nombre");
  // The field name is found in any case, and "a%20b%0Ac" is decoded to "a b\nc".
  EXPECT_EQ(rs->FieldByName("Nombre").AsString(), "a b\nc");
  rs->Next();
  EXPECT_EQ(rs->FieldByName("nid").AsInteger(0), 8);
  // "+" stays as it is: DecodificarURL turns "1+2%2B" into "1+2+".
  EXPECT_EQ(rs->FieldByName("nombre").AsString(), "") << "un % sin dos dígitos hexadecimales vacía el valor";
  EXPECT_EQ(DecodificarURL("1+2%2B"), "1+2+");
}

// Answers that are not plain results, with what query/exec make of them.
TEST(Vesk, RespuestasDeBorde) {
  struct TCaso {
    const char* nombre;
    std::string comando; // query or exec
    std::string respuesta;
    std::string error;     // expected lastError ("" = success)
    int registros, campos; // of a successful query
  };
  const std::string linea600(600, 'x');
  // The edge cases: a marker after many headers and junk, missing markers, an +error text, CR LF
  // line endings, absent counts, and counts the lines do not fill. Two billion records without
  // fields must fail on the index check, not allocate. A 600-character value and a CR that falls
  // at byte 255 (254 'y' + CR) are covered too.
  const std::vector<TCaso> casos = {
      {"marcador después de muchas cabeceras", "query",
       "HTTP/1.0 200 OK\r\n" + std::string(40, 'h') + ": 1\r\nA: b\r\n\r\nbasura\r\n" +
           Resultado("query", {"1"}),
       "", 1, 1},
      {"sin marcador de inicio", "query", RespuestaHTTP("nada\n+fin_query\n"),
       "TResultadoQuery.vesk: error, no se recibió +inicio_query", 0, 0},
      {"+error con su texto", "exec",
       RespuestaHTTP("+inicio_exec\r\n+error\r\nERROR: no existe la tabla x\r\n+fin_exec\r\n"),
       "TResultadoQuery.vesk: ERROR: no existe la tabla x\r\n", 0, 0},
      {"+error sin marcador final", "exec", RespuestaHTTP("+inicio_exec\n+error\nuno\ndos"),
       "TResultadoQuery.vesk: uno\r\ndos\r\n", 0, 0},
      {"cuentas 0 y 0", "query", RespuestaHTTP("+inicio_query\n+ok\n0\n0\n+fin_query\n"), "", 0, 0},
      {"sin cuentas", "query", RespuestaHTTP("+inicio_query\n+ok\n+fin_query\n"), "", 0, 0},
      {"sin marcador final", "query", RespuestaHTTP("+inicio_query\nok\n1\n1\ntext\nv\n5\n"), "", 1, 1},
      {"último valor sin salto de línea", "query", RespuestaHTTP("+inicio_query\nok\n1\n1\ntext\nv\n5"), "",
       1, 1},
      {"menos líneas que las anunciadas", "query",
       RespuestaHTTP("+inicio_query\nok\n2\n1\ntext\nv\n5\n+fin_query\n"), "List index out of bounds (5)", 0,
       0},
      // Found by fuzzing: two thousand million records without fields asked for 64 GB.
      {"registros sin campos", "query", RespuestaHTTP("+inicio_query\nok\n2000000000\n0\n+fin_query\n"),
       "List index out of bounds (2000000000)", 0, 0},
      {"cuenta que no es entero", "query", RespuestaHTTP("+inicio_query\nok\ndos\n1\n+fin_query\n"),
       "\"dos\" no es un número entero válido", 0, 0},
      {"línea de 600 caracteres", "query", RespuestaHTTP(Resultado("query", {linea600})), "", 1, 1},
      {"CR al final de un trozo de 255 bytes", "query",
       RespuestaHTTP("+inicio_query\nok\n1\n1\ntext\nv\n" + std::string(254, 'y') + "\r\n+fin_query\n"), "",
       1, 1},
  };
  for (const TCaso& c : casos) {
    TServidorGuion srv(c.respuesta);
    TDBveskCon con = Conexion(srv);
    // exec returns 0 on success and -1 on failure, with the reason left in lastError.
    if (c.comando == "exec") {
      EXPECT_EQ(con.exec("UPDATE x SET a = 1"), c.error.empty() ? 0 : -1) << c.nombre;
      EXPECT_EQ(con.lastError, c.error) << c.nombre;
      continue;
    }
    auto rs = con.query("SELECT 1");
    EXPECT_EQ(con.lastError, c.error) << c.nombre;
    // A failed query returns no result set, so only the error text is compared.
    if (!c.error.empty()) {
      EXPECT_FALSE(rs) << c.nombre;
      continue;
    }
    ASSERT_TRUE(rs) << c.nombre;
    EXPECT_EQ(rs->RecordCount(), c.registros) << c.nombre;
    EXPECT_EQ(rs->FieldCount(), c.campos) << c.nombre;
  }
}

TEST(Vesk, ValoresLargosYTrozosDe255Bytes) {
  const std::string linea600(600, 'x');
  // Two records: a 600-character value longer than one chunk, and 254 'y' followed by CR LF, whose
  // CR must be dropped.
  TServidorGuion srv(RespuestaHTTP("+inicio_query\nok\n2\n1\ntext\nv\n" + linea600 + "\n" +
                                   std::string(254, 'y') + "\r\n+fin_query\n"));
  TDBveskCon con = Conexion(srv);
  auto rs = con.query("SELECT 1");
  ASSERT_TRUE(rs) << con.lastError;
  EXPECT_EQ(rs->FieldAt(0).AsString(), linea600);
  rs->Next();
  EXPECT_EQ(rs->FieldAt(0).AsString(), std::string(254, 'y'));
}

TEST(Vesk, ErrorQueNoSeBorraConElExito) {
  // Three answers in order: an +error, one record with an empty value, and no records.
  TServidorGuion srv({{RespuestaHTTP("+inicio_query\n+error\nmal\n+fin_query\n")},
                      {RespuestaHTTP(Resultado("query", {""}))},
                      {RespuestaHTTP(Resultado("query", {}))}});
  TDBveskCon con = Conexion(srv);
  // On an +error answer, queryInt returns its default.
  EXPECT_EQ(con.queryInt("SELECT a", -1), -1);
  EXPECT_EQ(con.lastError, "TResultadoQuery.vesk: mal\r\n");
  EXPECT_EQ(RealATexto(con.queryFloat("SELECT b", 2.5)), RealATexto(2.5))
      << "valor vacío: el valor por omisión";
  EXPECT_EQ(con.queryText("SELECT c", "nada"), "nada") << "sin registros: el valor por omisión";
  // Two successful queries later, lastError still holds the first failure's text.
  EXPECT_EQ(con.lastError, "TResultadoQuery.vesk: mal\r\n");
}

TEST(Vesk, ConexionRechazadaNombraDireccionYPuerto) {
  // A port that was just free: nothing listens on it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 lets the system pick a free port. Closing the socket right after leaves that
  // port with no listener.
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  const int puerto = ntohs(sa.sin_port);
  ::close(fd);
  TDBveskCon con("", "localhost", puerto, "/scripts/vesk.php");
  // A refused connection makes exec return -1 instead of throwing.
  EXPECT_EQ(con.exec("SELECT 1"), -1);
  const std::string esperado =
      "No pude abrir el socket. El servidor: 127.0.0.1 en el puerto: " + std::to_string(puerto) +
      " no contesto la solicitud. Ultimo Error: cliOpen: Error conectando socket, "
      "WSAGetLastError= 111, socket= ";
  EXPECT_EQ(con.lastError.substr(0, esperado.size()), esperado) << con.lastError;
  // 54 is the length of the prefix "cliOpen: Error conectando socket, WSAGetLastError= 111".
  EXPECT_EQ(UltimoErrorSocket().substr(0, 54), "cliOpen: Error conectando socket, WSAGetLastError= 111");
  // Unlike exec, nextNid lets the connection error propagate as an Exception.
  EXPECT_THROW(con.nextNid("t"), Exception) << "nextNid no atrapa el error";
}

TEST(Vesk, NombreQueNoSeResuelve) {
  // The .invalid top-level name is reserved and never resolves, so the name lookup fails before
  // any connection.
  TDBveskCon con("", "no-existe.invalid", 80, "/scripts/vesk.php");
  EXPECT_EQ(con.exec("SELECT 1"), -1);
  EXPECT_EQ(
      con.lastError.rfind("GetIpByName: error en GetHostByName(no-existe.invalid). WSAGetLastError= ", 0), 0u)
      << con.lastError;
}

TEST(Vesk, PasarelaQueNoContestaVenceElTiempoDeEspera) {
  // retener = true: the server accepts and reads the request but never writes, keeping the
  // connection open until it is destroyed.
  TServidorGuion srv(std::vector<TServidorGuion::TRespuesta>{{"", true}});
  TDBveskCon con = Conexion(srv);
  // The 300 ms set here appears in the expected message. The 5000 ms bound only checks that the
  // client does not wait indefinitely.
  con.timeoutRecepcionMs = 300;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(con.exec("SELECT 1"), -1);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 5000) << "el cliente no debe esperar para siempre";
  const std::string esperado =
      "No pude abrir el socket. El servidor: 127.0.0.1 en el puerto: " + std::to_string(srv.Puerto()) +
      " no contesto la solicitud. Ultimo Error: cliRecv: "
      "tiempo de espera agotado esperando la respuesta (300 ms)";
  EXPECT_EQ(con.lastError.substr(0, esperado.size()), esperado) << con.lastError;
}

TEST(Vesk, DireccionDeLaPasarela) {
  const TDireccionPasarela d = LeerURLPasarela("http://127.0.0.1:8642/scripts/vesk.php");
  EXPECT_EQ(d.host, "127.0.0.1");
  EXPECT_EQ(d.puerto, 8642);
  EXPECT_EQ(d.script, "/scripts/vesk.php");
  const TDireccionPasarela e = LeerURLPasarela("servidor");
  EXPECT_EQ(e.host, "servidor");
  EXPECT_EQ(e.puerto, 80);
  EXPECT_EQ(e.script, "/scripts/vesk.php");
  // Rejected in turn: a scheme other than http, an empty host, a non-numeric port, and a port
  // above 65535.
  for (const char* mala : {"ftp://x/y", "http://:80/", "http://h:puerto/", "http://h:70000/"})
    EXPECT_THROW(LeerURLPasarela(mala), Exception) << mala;
  // Bytes are encoded as they are: 0xFF becomes %FF, "=" becomes %3D and "%" becomes %25.
  EXPECT_EQ(CodificarURL("a b=%\xff"), "a%20b%3D%25%FF");
}

// A gateway that dies in the middle of an answer: the client reports an error instead of waiting.
TEST(Vesk, PasarelaQueMuereAMitadDeLaRespuesta) {
  // abortar = true: three records are announced but only one value is sent, then the connection is
  // reset.
  TServidorGuion srv(std::vector<TServidorGuion::TRespuesta>{
      {RespuestaHTTP("+inicio_query\n+ok\n3\n1\ntext\nv\nuno\n"), false, true}});
  TDBveskCon con = Conexion(srv);
  // The receive time-out is long, so the failure must come from the reset, not from waiting out
  // the time-out.
  con.timeoutRecepcionMs = 5000;
  auto rs = con.query("SELECT v FROM t");
  EXPECT_FALSE(rs);
  EXPECT_EQ(con.lastError, "List index out of bounds (5)") << "las líneas anunciadas no llegaron";
}

// A server whose accept queue is full never completes the handshake: connecting gives up after the
// connect time-out with the socket message naming address and port.
TEST(Vesk, ConexionQueNoSeCompletaVenceElTiempoDeEspera) {
  int srv = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  // A backlog of 0 keeps the accept queue as small as the system allows, and nothing ever calls
  // accept.
  ASSERT_EQ(::listen(srv, 0), 0);
  socklen_t len = sizeof sa;
  getsockname(srv, reinterpret_cast<sockaddr*>(&sa), &len);
  // Fill the accept queue (nobody accepts).
  std::vector<int> relleno;
  // Four non-blocking connects fill the queue. Their results are ignored, since they only need to
  // occupy it.
  for (int i = 0; i < 4; ++i) {
    int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    relleno.push_back(c);
  }
  // The pause gives those connects time to reach the queue before the client under test tries its
  // own.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  TDBveskCon con("127.0.0.1", "localhost", ntohs(sa.sin_port), "/scripts/vesk.php");
  // The 300 ms connect time-out is the value named in the expected message.
  con.timeoutConexionMs = 300;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(con.exec("SELECT 1"), -1);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 5000);
  const std::string esperado =
      "No pude abrir el socket. El servidor: 127.0.0.1 en el puerto: " + std::to_string(ntohs(sa.sin_port)) +
      " no contesto la solicitud. Ultimo Error: cliOpen: tiempo de espera agotado conectando "
      "socket (300 ms), socket= ";
  EXPECT_EQ(con.lastError.substr(0, esperado.size()), esperado) << con.lastError;
  for (int c : relleno)
    ::close(c);
  ::close(srv);
}
