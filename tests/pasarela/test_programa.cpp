// The aurvend-pasarela program: its first line, its log, its options, a clean stop on SIGTERM and a
// database that keeps its rows from one start to the next.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "cliente_prueba.h"
#include "pasarela/pasarela.h"

using namespace prueba;
namespace fs = std::filesystem;

namespace {

// A running aurvend-pasarela with its standard output and error in pipes; killed if still running
// when destroyed.
class Programa {
public:
  // The child points its standard output and error at the pipes, sets AURVEND_BASE, and execs the
  // program; _exit(127) keeps a failed exec from running the rest of the test in the child. The
  // parent closes the write ends so reads see end of file once the child exits. Standard error is
  // made non-blocking, so Errores drains only what is already there.
  explicit Programa(std::vector<std::string> args, const std::string& base) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::close(out[0]);
      ::close(err[0]);
      ::setenv("AURVEND_BASE", base.c_str(), 1);
      std::vector<char*> argv;
      // execv needs mutable char*, so argv points into std::string buffers that live until the
      // call.
      static std::string bin = AURVEND_PASARELA_BIN;
      argv.push_back(bin.data());
      for (auto& a : args)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
    ::fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  // A child that Esperar has not reaped is killed and reaped, so no program outlives its test.
  ~Programa() {
    if (pid_ > 0 && !terminado_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }
  // The first line of standard output (empty if the program ends first or after 20 s).
  std::string PrimeraLinea() {
    // The loop polls 100 ms at a time within 20 s and reads one byte at a time, so nothing after
    // the first line is consumed. End of file or a read error returns what was read so far.
    std::string s;
    char c;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limite) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(out_, &c, 1) != 1) break;
      if (c == '\n') return s;
      s.push_back(c);
    }
    return s;
  }
  // Sends a signal and waits for the exit status (-1 if it does not end within 10 s).
  int Detener(int senal) {
    ::kill(pid_, senal);
    return Esperar();
  }
  // waitpid is polled every 10 ms for up to 1000 rounds (about 10 s). Death by a signal is
  // reported as 128 plus the signal number, as a shell does.
  int Esperar() {
    for (int i = 0; i < 1000; ++i) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        terminado_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  // Output is kept in errores_, so each call returns everything read so far. On the non-blocking
  // pipe, read returns -1 once the pipe is empty, which ends the loop.
  std::string Errores() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err_, buf, sizeof buf)) > 0)
      errores_.append(buf, static_cast<size_t>(n));
    return errores_;
  }

private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool terminado_ = false;
  std::string errores_;
};

class ProgramaPasarela : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder carries the pid, so parallel runs don't share it; it is emptied before and after
    // each test.
    carpeta_ = fs::temp_directory_path() / ("pasarela-programa-" + std::to_string(::getpid()));
    fs::remove_all(carpeta_);
    fs::create_directories(carpeta_);
  }
  void TearDown() override { fs::remove_all(carpeta_); }
  fs::path carpeta_;
};

// Only the answer's body is returned; the status line and headers are dropped.
std::string Consultar(const std::string& url, const std::string& sql, const std::string& comando = "query") {
  const Url u = LeerUrl(url);
  return Intercambiar(u, PeticionCliente(u, "xo=" + comando + "&sql=" + Codificar(sql))).cuerpo;
}

// The group captures the URL. The port must be non-zero, so with port 0 requested the line has to
// report the port actually bound.
const std::regex
    LINEA_INICIO(R"(Pasarela escuchando en (http://127\.0\.0\.1:[1-9][0-9]*/scripts/vesk\.php))");

} // namespace

TEST_F(ProgramaPasarela, CreaLaBaseEnLaCarpetaBaseLaConservaYSeDetieneConSigterm) {
  // The program is started twice on one base folder. The first start creates the folder and its
  // database, stores a row and stops on SIGTERM. The second must find the row, and it also checks
  // --ruta.
  const std::string base = (carpeta_ / "base nueva").string(); // missing: the program creates it
  {
    Programa p({"--escuchar", "127.0.0.1:0"}, base);
    std::smatch m;
    const std::string linea = p.PrimeraLinea();
    ASSERT_TRUE(std::regex_match(linea, m, LINEA_INICIO)) << linea << "\n" << p.Errores();
    const std::string url = m[1];
    // An exec answer has no rows and no columns, hence "0\n0".
    EXPECT_EQ(
        Consultar(
            url,
            "INSERT INTO centrales (nid, centralgeneradora, factor_smec_scada) VALUES (20, 'Aurora', 0.98)",
            "exec"),
        "+inicio_exec\n+ok\n0\n0\n+fin_exec\n");
    EXPECT_EQ(p.Detener(SIGTERM), 0);
    const std::string err = p.Errores();
    // A log line holds a UTC timestamp with milliseconds, the client's address and port, the
    // command, the duration and the affected rows.
    EXPECT_TRUE(std::regex_search(
        err,
        std::regex(
            R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.1:\d+ exec \d+\.\d ms 1 fila afectada)")))
        << err;
    EXPECT_NE(err.find("Pasarela detenida."), std::string::npos) << err;
  }
  ASSERT_TRUE(fs::exists(fs::path(base) / "aurvend.db"));
  {
    Programa p({"--escuchar", "127.0.0.1:0", "--ruta", "/vesk"}, base);
    const std::string linea = p.PrimeraLinea();
    ASSERT_TRUE(std::regex_match(linea, std::regex(R"(Pasarela escuchando en http://127\.0\.0\.1:\d+/vesk)")))
        << linea;
    const std::string url = linea.substr(linea.find("http://"));
    EXPECT_EQ(Consultar(url, "SELECT factor_smec_scada from centrales where nid=20"),
              "+inicio_query\n+ok\n1\n1\ndouble precision\nfactor_smec_scada\n0.98\n+fin_query\n");
    // SIGINT also ends the program with status 0.
    EXPECT_EQ(p.Detener(SIGINT), 0);
  }
}

TEST_F(ProgramaPasarela, OpcionesNoValidasTerminanConMensajeYCodigoDos) {
  struct Caso {
    std::vector<std::string> args;
    const char* mensaje;
  } casos[] = {
      {{"--escuchar", "127.0.0.1"}, "Dirección no válida"},
      {{"--escuchar", "127.0.0.1:99999"}, "Puerto no válido"},
      {{"--hilos", "0"}, "Valor no válido para --hilos"},
      {{"--db", "x.db", "--pg", "host=127.0.0.1"}, "se excluyen"},
      {{"--puerto", "8642"}, "Opción desconocida: --puerto"},
      {{"--db"}, "Falta el valor de la opción --db"},
      {{"--permitir", "192.168.1.0/33"}, "Red no válida: \"192.168.1.0/33\""},
      {{"--maximo-filas", "0"}, "Valor no válido para --maximo-filas"},
      {{"--crear-esquema", "aurvend_pasarela"}, "--crear-esquema prepara una base PostgreSQL"},
  };
  // Each invalid option must end the program with status 2 before it listens, with the expected
  // text on standard error.
  for (const auto& c : casos) {
    Programa p(c.args, carpeta_.string());
    EXPECT_EQ(p.Esperar(), 2) << c.mensaje;
    EXPECT_NE(p.Errores().find(c.mensaje), std::string::npos) << p.Errores();
  }
}

TEST_F(ProgramaPasarela, BaseQueNoSePuedeAbrirTerminaConMensaje) {
  Programa p({"--escuchar", "127.0.0.1:0", "--db", (carpeta_ / "no" / "existe" / "x.db").string()},
             carpeta_.string());
  // A database that cannot be opened gives status 1, distinct from the 2 of a bad option.
  EXPECT_EQ(p.Esperar(), 1);
  EXPECT_NE(p.Errores().find("No puedo abrir la base de datos SQLite"), std::string::npos) << p.Errores();
}

// A database made before a farm could hold only one model: the gateway names the farms with several
// and changes nothing.
TEST_F(ProgramaPasarela, BaseConVariosModelosDeUnaCentralNoArrancaYLasNombra) {
  // The old layout is built by hand: farm 7 has two models, farm 8 one and farm 9 three. The
  // message must list only 7 and 9, with their counts.
  const fs::path archivo = carpeta_ / "vieja.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archivo.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE modelo_teorico (nid integer PRIMARY KEY, central integer, dt_creacion "
                     "timestamp); INSERT INTO modelo_teorico VALUES (1, 7, '2020-01-01'), (2, 7, "
                     "'2021-01-01'), (3, 8, '2021-01-01'), (4, 9, '2020-01-01'), (5, 9, '2022-01-01'), "
                     "(6, 9, '2023-01-01')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  Programa p({"--escuchar", "127.0.0.1:0", "--db", archivo.string()}, carpeta_.string());
  EXPECT_EQ(p.Esperar(), 1);
  const std::string err = p.Errores();
  EXPECT_NE(err.find("más de un modelo para las centrales 7 (2 modelos), 9 (3 modelos); cada central admite "
                     "uno solo"),
            std::string::npos)
      << err;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(archivo.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // sqlite_master still holds only the one table, so nothing was created before the refusal.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1) << "el esquema no debía aplicarse";
  sqlite3_finalize(st);
  sqlite3_close(db);
}

namespace {

// An in-process gateway with its own settings, on an SQLite file in `carpeta`.
struct PasarelaPropia {
  // The members are built in declaration order: the gateway first, then the thread that serves it,
  // then the URL read after Enlazar. The destructor stops and joins before the members are
  // destroyed.
  PasarelaPropia(const fs::path& carpeta, pasarela::ConfiguracionPasarela cfg)
      : p(cfg, pasarela::AbrirSqlite((carpeta / "propia.db").string(), cfg.hilos), nullptr) {
    p.Enlazar();
    hilo = std::thread([this] { p.Atender(); });
    url = LeerUrl(p.Url());
  }
  ~PasarelaPropia() {
    p.Detener();
    hilo.join();
  }
  pasarela::Pasarela p;
  std::thread hilo;
  Url url;
};

// The connection always goes to IPv4 loopback on the URL's port, whatever its host; the result is
// -1 when connect fails.
int Conectar(const Url& u) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(u.puerto));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

} // namespace

TEST_F(ProgramaPasarela, ClientesQueNoTerminanSuSolicitudNoBloqueanLaPasarela) {
  pasarela::ConfiguracionPasarela cfg;
  cfg.puerto = 0;
  // With two threads and a 1 s read time-out, a and b occupy every thread, so a third request can
  // be served only after the time-out frees one.
  cfg.hilos = 2;
  cfg.espera_lectura_s = 1;
  PasarelaPropia g(carpeta_, cfg);
  // Two clients take both threads and stall: one inside the headers, one inside the body.
  const int a = Conectar(g.url), b = Conectar(g.url);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  const std::string medio = "POST " + g.url.ruta + " HTTP/1.0\nHost: x\n";
  // The first 120 bytes of a complete request are sent with nothing after them.
  const std::string cuerpo_corto = PeticionCliente(g.url, "xo=query&sql=SELECT%201").substr(0, 120);
  ::send(a, medio.data(), medio.size(), MSG_NOSIGNAL);
  ::send(b, cuerpo_corto.data(), cuerpo_corto.size(), MSG_NOSIGNAL);
  // A complete request is answered once the read time-out has freed a thread.
  const Respuesta r = Intercambiar(g.url, PeticionCliente(g.url, "xo=query&sql=SELECT%201%20AS%20x"));
  EXPECT_EQ(r.cuerpo, "+inicio_query\n+ok\n1\n1\nbigint\nx\n1\n+fin_query\n");
  // The stalled connections were closed by the gateway.
  for (int s : {a, b}) {
    char c;
    timeval tv{20, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ssize_t n;
    std::string resto;
    while ((n = ::recv(s, &c, 1, 0)) > 0)
      resto.push_back(c);
    EXPECT_EQ(n, 0) << "la conexión sigue abierta";
    ::close(s);
  }
}

TEST_F(ProgramaPasarela, DetenerAntesDeAtenderNoDejaLaPasarelaColgada) {
  pasarela::ConfiguracionPasarela cfg;
  cfg.puerto = 0;
  pasarela::Pasarela p(cfg, pasarela::AbrirSqlite((carpeta_ / "x.db").string(), 1), nullptr);
  p.Enlazar();
  // Detener is called before Atender starts, and Atender must still return.
  p.Detener();
  std::thread t([&] { p.Atender(); });
  t.join(); // returns at once
  SUCCEED();
}

namespace {

// A port counts as closed when a loopback connection to it fails.
bool PuertoCerrado(int puerto) {
  Url u;
  u.puerto = puerto;
  const int s = Conectar(u);
  if (s >= 0) ::close(s);
  return s < 0;
}

// Returns the first line of the file, or "" if it is missing.
std::string Leer(const fs::path& f) {
  std::ifstream in(f);
  std::string s;
  std::getline(in, s);
  return s;
}

} // namespace

// tools/con-pasarela.sh stops the gateway (and the cluster) however the command ends. Run only by the
// in-process suite: inside the script these would start gateways within a gateway's run.
TEST_F(ProgramaPasarela, ElGuionConPasarelaDetieneTodoEnCadaSalida) {
  const char* e = std::getenv("AURVEND_PASARELA");
  // Inside an external gateway's run, the test is skipped.
  if (e != nullptr && *e != '\0') GTEST_SKIP() << "solo en la ejecución sin tools/con-pasarela.sh";
  struct Caso {
    bool pg;
    const char* orden; // after writing the URL (and for PostgreSQL the connection string) to files
    bool senal_al_guion;
    int codigo;
  } casos[] = {
      {false, "exit 3", false, 3},
      {false, "kill -SEGV $$", false, 128 + SIGSEGV},
      {false, "exec sleep 60", true, 128 + SIGTERM},
      {true, "kill -SEGV $$", false, 128 + SIGSEGV},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.orden);
    const fs::path url_f = carpeta_ / "url", pg_f = carpeta_ / "pg";
    fs::remove(url_f);
    fs::remove(pg_f);
    // The command writes the PostgreSQL connection string first and the URL last, so a non-empty
    // URL file means both are written before the case's own command runs.
    const std::string orden = "printf '%s\\n' \"$AURVEND_PASARELA_CONEXION\" > '" + pg_f.string() +
                              "'; printf '%s\\n' \"$AURVEND_PASARELA\" > '" + url_f.string() + "'; " +
                              c.orden;
    // The child runs the script with AURVEND_PASARELA_BIN pointing at the built program. "--" ends
    // the script's options, and "sh -c" runs the command.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("AURVEND_PASARELA_BIN", AURVEND_PASARELA_BIN, 1);
      std::vector<std::string> a = {AURVEND_CON_PASARELA};
      if (c.pg) a.push_back("--pg");
      for (std::string x : {"--", "sh", "-c"})
        a.push_back(x);
      a.push_back(orden);
      std::vector<char*> argv;
      for (auto& x : a)
        argv.push_back(x.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // Wait until the command runs (the URL file is written last).
    for (int i = 0; i < 600 && Leer(url_f).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string url = Leer(url_f);
    ASSERT_FALSE(url.empty());
    // In the case whose command is "exec sleep 60", the script itself receives SIGTERM and is
    // expected to end with 128+SIGTERM.
    if (c.senal_al_guion) ::kill(pid, SIGTERM);
    int st = 0, codigo = -1;
    // The test waits up to 30 s. A script still running then is killed, so the loop can go on; its
    // code stays -1 and the check fails.
    for (int i = 0; i < 600; ++i) {
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        codigo = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (codigo == -1) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(codigo, c.codigo);
    // However the script ended, the gateway's port must refuse connections; for PostgreSQL, the
    // cluster's port from "port=" must refuse them too.
    EXPECT_TRUE(PuertoCerrado(LeerUrl(url).puerto)) << url;
    if (c.pg) {
      const std::string con = Leer(pg_f);
      const size_t p = con.find("port=");
      ASSERT_NE(p, std::string::npos) << con;
      EXPECT_TRUE(PuertoCerrado(std::stoi(con.substr(p + 5)))) << con;
    }
  }
}

TEST_F(ProgramaPasarela, UnaSolicitudQueLlegaGotaAGotaSeCortaAlAgotarSuTiempo) {
  pasarela::ConfiguracionPasarela cfg;
  cfg.puerto = 0;
  // Each byte arrives within the 2 s read time-out, so only the 2 s limit on the whole request can
  // cut this client.
  cfg.espera_lectura_s = 2;
  cfg.espera_solicitud_s = 2;
  PasarelaPropia g(carpeta_, cfg);
  const int s = Conectar(g.url);
  ASSERT_GE(s, 0);
  const std::string pet = PeticionCliente(g.url, "xo=query&sql=SELECT%201");
  // One byte every 200 ms (never silent for a whole read time-out) would take about 30 s.
  bool cortada = false;
  std::string recibido;
  const auto inicio = std::chrono::steady_clock::now();
  for (size_t i = 0; i < pet.size() && !cortada; ++i) {
    if (::send(s, &pet[i], 1, MSG_NOSIGNAL) != 1) cortada = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char buf[512];
    const ssize_t n = ::recv(s, buf, sizeof buf, MSG_DONTWAIT);
    // With MSG_DONTWAIT, EAGAIN only means nothing has arrived yet; 0 means the gateway closed,
    // and other errors count as cut too.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) cortada = true;
    if (n > 0) recibido.append(buf, static_cast<size_t>(n));
  }
  ::close(s);
  EXPECT_TRUE(cortada);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
  // Whatever came before the cut must not be an answer to the query.
  EXPECT_EQ(recibido.find("+inicio_query"), std::string::npos) << recibido;
}

namespace {

// The database of the engine under test for a program of the test's own: an SQLite file in `carpeta`,
// or the PostgreSQL database of tools/con-pasarela.sh as the gateway's role.
std::vector<std::string> BaseDelMotor(const fs::path& carpeta) {
  // The database is PostgreSQL only when the engine is postgresql and a connection string is
  // exported; otherwise it is an SQLite file in the test's folder.
  const char* conexion = std::getenv("AURVEND_PASARELA_CONEXION");
  if (Motor() == "postgresql" && conexion != nullptr) return {"--pg", conexion};
  return {"--db", (carpeta / "propia.db").string()};
}

// 1 024 turbines of farm 9700, each with a 100-character zone text (once per database).
void CargarMolinos(const std::string& url) {
  // The rows are loaded once per database: a count of 1024 already present returns at once.
  if (Consultar(url, "SELECT count(*) AS n FROM molinos WHERE nidcentral = 9700") ==
      "+inicio_query\n+ok\n1\n1\nbigint\nn\n1024\n+fin_query\n")
    return;
  std::string lote = "INSERT INTO molinos (nid, nidcentral, zona_utm) VALUES (970001, 9700, '" +
                     std::string(100, 'z') + "')";
  // One row is doubled ten times, giving 2^10 = 1024 rows. Each copy adds the current count to
  // nid: after row 970001 come 970002, then 970003–970004, ending at 971024.
  for (int i = 0; i < 10; ++i)
    lote +=
        "; INSERT INTO molinos (nid, nidcentral, zona_utm) SELECT nid + (SELECT count(*) FROM molinos WHERE "
        "nidcentral = 9700), 9700, zona_utm FROM molinos WHERE nidcentral = 9700";
  ASSERT_EQ(Consultar(url, lote, "exec"), "+inicio_exec\n+ok\n0\n0\n+fin_exec\n");
}

// Counts 1 024³ combinations: far longer than any limit of these tests.
const char* const SENTENCIA_LARGA =
    "SELECT count(*) AS n FROM molinos a, molinos b, molinos c WHERE a.nidcentral = "
    "9700 AND b.nidcentral = 9700 AND c.nidcentral = 9700";

// Builds the expected error answer for a command, in the layout of RespuestaError.
std::string Error(const std::string& comando, const std::string& mensaje) {
  return "+inicio_" + comando + "\n+error\n" + mensaje + "\n+fin_" + comando + "\n";
}

// Sockets closed on every exit path.
struct Sockets {
  std::vector<int> v;
  ~Sockets() {
    for (int s : v)
      ::close(s);
  }
};

// A connection from a given loopback address.
int ConectarDesde(const Url& u, const char* origen) {
  // The local end is bound to origen before connecting, so the gateway sees that address as the
  // client.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in o{};
  o.sin_family = AF_INET;
  inet_pton(AF_INET, origen, &o.sin_addr);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(u.puerto));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&o), sizeof o) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

} // namespace

// Names given with --nombre are served in the Host header like the loopback ones; other names are not.
TEST_F(ProgramaPasarela, NombresDadosConLaOpcionNombre) {
  // "Eolico.example" is given in mixed case but sent as "eolico.example" with the port, and it
  // must still match. Names not listed get 403. These requests lack User-Agent, Content-Type and
  // the final line end.
  Programa p({"--escuchar", "127.0.0.1:0", "--nombre", "servidor-eolico,Eolico.example", "--permitir",
              "192.168.0.0/16,fd00::/8"},
             carpeta_.string());
  const std::string linea = p.PrimeraLinea();
  ASSERT_NE(linea.find("http://"), std::string::npos) << p.Errores();
  const Url u = LeerUrl(linea.substr(linea.find("http://")));
  const std::string cuerpo = "xo=query&sql=SELECT%201%20AS%20x";
  struct Caso {
    std::string host;
    int estado;
  } casos[] = {{"servidor-eolico", 200},
               {"eolico.example:" + std::to_string(u.puerto), 200},
               {"localhost", 200},
               {"otro-servidor", 403},
               {"servidor-eolico.example", 403}};
  for (const auto& c : casos) {
    const std::string pet = "POST " + u.ruta + " HTTP/1.0\nHost: " + c.host +
                            "\nContent-Length: " + std::to_string(cuerpo.size()) + "\n\n" + cuerpo;
    EXPECT_EQ(Intercambiar(u, pet).estado, c.estado) << c.host;
  }
  EXPECT_EQ(p.Detener(SIGTERM), 0);
}

// Each limit answers "+error" with its reason and undoes the request; the gateway goes on serving.
TEST_F(ProgramaPasarela, LimitesDeFilasBytesYTiempoDeUnaSolicitud) {
  // The limits are 100 rows, 5000 bytes and 1 s per statement, against the 1024 rows of farm 9700.
  std::vector<std::string> args = BaseDelMotor(carpeta_);
  for (const char* a : {"--escuchar", "127.0.0.1:0", "--maximo-filas", "100", "--maximo-bytes", "5000",
                        "--espera-sentencia", "1"})
    args.push_back(a);
  Programa p(args, carpeta_.string());
  const std::string linea = p.PrimeraLinea();
  ASSERT_NE(linea.find("http://"), std::string::npos) << p.Errores();
  const std::string url = linea.substr(linea.find("http://"));
  CargarMolinos(url);
  const std::string filas = "La respuesta supera el máximo de 100 filas de la pasarela; no se envió ni se "
                            "cambió nada (acote la consulta con WHERE o LIMIT).";
  struct Caso {
    std::string sql;
    std::string respuesta;
  } casos[] = {
      {"SELECT nid FROM molinos WHERE nidcentral = 9700", Error("query", filas)},
      {"INSERT INTO molinos (nid, nidcentral) VALUES (979999, 9701); SELECT nid FROM molinos WHERE "
       "nidcentral = "
       "9700",
       Error("query", filas)},
      {"SELECT nid, zona_utm FROM molinos WHERE nidcentral = 9700 LIMIT 90",
       Error("query",
             "La respuesta supera el máximo de 5000 bytes de la pasarela; no se envió ni se cambió nada "
             "(acote la consulta con WHERE o LIMIT).")},
      {"SELECT count(*) AS n FROM molinos WHERE nidcentral = 9701",
       "+inicio_query\n+ok\n1\n1\nbigint\nn\n0\n+fin_query\n"},
      {SENTENCIA_LARGA, Error("query", pasarela::MensajeTiempoAgotado(1))},
  };
  for (const auto& c : casos) {
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(Consultar(url, c.sql), c.respuesta) << c.sql;
    // Every case, the time-out included, must answer within 4 s.
    EXPECT_LT(Segundos(inicio), 4.0) << c.sql;
  }
  const auto l = Consultar(url, "SELECT nid, zona_utm FROM molinos WHERE nidcentral = 9700 LIMIT 10");
  // The first 22 bytes are the marker, "+ok", 10 rows and 2 columns, which shows the gateway still
  // serves after the limits.
  EXPECT_EQ(l.substr(0, 22), "+inicio_query\n+ok\n10\n2") << l;
  EXPECT_EQ(p.Detener(SIGTERM), 0);
}

// SIGTERM stops the gateway within a few seconds although a statement runs and clients stall.
TEST_F(ProgramaPasarela, SigtermDetieneSentenciasEnCursoYClientesLentos) {
  std::vector<std::string> args = BaseDelMotor(carpeta_);
  args.push_back("--escuchar");
  args.push_back("127.0.0.1:0");
  Programa p(args, carpeta_.string());
  const std::string linea = p.PrimeraLinea();
  ASSERT_NE(linea.find("http://"), std::string::npos) << p.Errores();
  const std::string url = linea.substr(linea.find("http://"));
  CargarMolinos(url);
  const Url u = LeerUrl(url);
  // Two clients stop inside their headers, and a long statement runs on another thread. SIGTERM is
  // sent 700 ms later, and the program must exit 0 in under 5 s.
  Sockets lentos;
  for (int i = 0; i < 2; ++i) {
    const int s = ConectarDesde(u, "127.0.0.1");
    ASSERT_GE(s, 0);
    lentos.v.push_back(s);
    const std::string medio = "POST " + u.ruta + " HTTP/1.0\nHost: localhost\n";
    ::send(s, medio.data(), medio.size(), MSG_NOSIGNAL);
  }
  std::string respuesta;
  // Consultar blocks, so it runs on its own thread, which is joined only after the stop so that
  // its answer can be checked.
  std::thread larga([&] { respuesta = Consultar(url, SENTENCIA_LARGA); });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const auto inicio = std::chrono::steady_clock::now();
  const int codigo = p.Detener(SIGTERM);
  const double tardanza = Segundos(inicio);
  larga.join();
  EXPECT_EQ(codigo, 0);
  EXPECT_LT(tardanza, 5.0);
  // The running request was cancelled: an error, or a connection closed without an answer.
  EXPECT_TRUE(respuesta.empty() || respuesta == Error("query", pasarela::MENSAJE_DETENIENDO)) << respuesta;
}

// Clients of one address that send their request a byte at a time hold at most eight threads; the
// ninth and later are refused at once, and other clients are served without delay.
TEST_F(ProgramaPasarela, ClientesLentosDeUnaDireccionNoRetrasanALosDemas) {
  pasarela::ConfiguracionPasarela cfg;
  cfg.puerto = 0;
  PasarelaPropia g(carpeta_, cfg);
  Sockets lentos;
  const std::string pet = PeticionCliente(g.url, "xo=query&sql=SELECT%201");
  for (int i = 0; i < 10; ++i) {
    const int s = ConectarDesde(g.url, "127.0.0.2");
    ASSERT_GE(s, 0);
    lentos.v.push_back(s);
    ::send(s, pet.data(), 1, MSG_NOSIGNAL);
  }
  const std::string consulta = "xo=query&sql=" + Codificar("SELECT count(*) AS n FROM molinos");
  for (size_t byte = 1; byte < 4; ++byte) {
    const auto inicio = std::chrono::steady_clock::now();
    const Respuesta r = Intercambiar(g.url, PeticionCliente(g.url, consulta));
    EXPECT_LT(Segundos(inicio), 1.0);
    EXPECT_EQ(r.cuerpo, "+inicio_query\n+ok\n1\n1\nbigint\nn\n0\n+fin_query\n");
    for (int s : lentos.v)
      ::send(s, &pet[byte], 1, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  int rechazados = 0;
  for (int s : lentos.v) {
    char buf[512];
    // A non-blocking read counts a connection only if its answer starts with a 429 status line; 2
    // refused out of 10 leaves 8 holding threads.
    const ssize_t n = ::recv(s, buf, sizeof buf - 1, MSG_DONTWAIT);
    if (n > 0 && std::string(buf, static_cast<size_t>(n)).rfind("HTTP/1.0 429", 0) == 0) ++rechazados;
  }
  EXPECT_EQ(rechazados, 2);
}

// On PostgreSQL the gateway logs in only as a role that owns nothing; the owner prepares the schema.
TEST_F(ProgramaPasarela, PostgresSoloConUnRolSinPropiedades) {
  const char* e = std::getenv("AURVEND_PASARELA_CONEXION");
  if (Motor() != "postgresql" || e == nullptr) GTEST_SKIP() << "solo con tools/con-pasarela.sh --pg";
  const std::string conexion = e;
  const size_t u = conexion.find("user=aurvend_pasarela");
  ASSERT_NE(u, std::string::npos) << conexion;
  // Keeps everything before "user=aurvend_pasarela" and names another role in its place.
  auto como = [&](const std::string& rol) { return conexion.substr(0, u) + "user=" + rol; };
  struct Caso {
    std::vector<std::string> args;
    int codigo;
    const char* mensaje;
  } casos[] = {
      {{"--pg", como("aurvend")}, 1, "no se conecta como superusuario (rol aurvend)"},
      {{"--pg", como("aurvend_dueno")},
       1,
       "no se conecta como dueña de las tablas del esquema (el rol aurvend_dueno"},
      {{"--pg", como("aurvend_dueno"), "--crear-esquema", "aurvend"}, 1, "El rol aurvend es superusuario"},
      {{"--pg", como("aurvend_dueno"), "--crear-esquema", "nadie"}, 1, "El rol nadie no existe"},
      {{"--pg", como("aurvend_dueno"), "--crear-esquema", "aurvend_dueno"}, 1, "debe ser distinto del dueño"},
      {{"--pg", como("aurvend_dueno"), "--crear-esquema", "aurvend_pasarela"}, 0, ""},
  };
  // Each case must end with the given status and text. With the owner's role and --crear-esquema
  // naming the gateway's role, the program prepares the schema and exits 0.
  for (const auto& c : casos) {
    std::vector<std::string> args = c.args;
    args.push_back("--escuchar");
    args.push_back("127.0.0.1:0");
    Programa p(args, carpeta_.string());
    EXPECT_EQ(p.Esperar(), c.codigo) << c.args[1];
    EXPECT_NE(p.Errores().find(c.mensaje), std::string::npos) << p.Errores();
  }
  // A role that may create temporary tables could hide a schema table from later requests.
  auto como_superusuario = [&](const std::string& sql) {
    PGconn* pg = PQconnectdb(como("aurvend").c_str());
    PGresult* r = PQexec(pg, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(pg);
    return ok;
  };
  // Once the gateway's role may create temporary tables, both starting the gateway and preparing
  // the schema must refuse with status 1. The grant is revoked afterwards.
  ASSERT_TRUE(como_superusuario("GRANT TEMPORARY ON DATABASE aurvend TO aurvend_pasarela"));
  for (const auto& args :
       {std::vector<std::string>{"--pg", conexion, "--escuchar", "127.0.0.1:0"},
        std::vector<std::string>{"--pg", como("aurvend_dueno"), "--crear-esquema", "aurvend_pasarela"}}) {
    Programa p(args, carpeta_.string());
    EXPECT_EQ(p.Esperar(), 1) << args[2];
    EXPECT_NE(p.Errores().find("puede crear tablas (TEMP en la base"), std::string::npos) << p.Errores();
  }
  EXPECT_TRUE(como_superusuario("REVOKE TEMPORARY ON DATABASE aurvend FROM aurvend_pasarela"));
}
