// The aurvend-pasarela program: its first line, its log, its options, a clean stop on SIGTERM and a
// database that keeps its rows from one start to the next.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "cliente_prueba.h"

using namespace prueba;
namespace fs = std::filesystem;

namespace {

// A running aurvend-pasarela with its standard output and error in pipes; killed if still running
// when destroyed.
class Programa {
public:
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
    carpeta_ = fs::temp_directory_path() / ("pasarela-programa-" + std::to_string(::getpid()));
    fs::remove_all(carpeta_);
    fs::create_directories(carpeta_);
  }
  void TearDown() override { fs::remove_all(carpeta_); }
  fs::path carpeta_;
};

std::string Consultar(const std::string& url, const std::string& sql, const std::string& comando = "query") {
  const Url u = LeerUrl(url);
  return Intercambiar(u, PeticionCliente(u, "xo=" + comando + "&sql=" + Codificar(sql))).cuerpo;
}

const std::regex
    LINEA_INICIO(R"(Pasarela escuchando en (http://127\.0\.0\.1:[1-9][0-9]*/scripts/vesk\.php))");

} // namespace

TEST_F(ProgramaPasarela, CreaLaBaseEnLaCarpetaBaseLaConservaYSeDetieneConSigterm) {
  const std::string base = (carpeta_ / "base nueva").string(); // missing: the program creates it
  {
    Programa p({"--escuchar", "127.0.0.1:0"}, base);
    std::smatch m;
    const std::string linea = p.PrimeraLinea();
    ASSERT_TRUE(std::regex_match(linea, m, LINEA_INICIO)) << linea << "\n" << p.Errores();
    const std::string url = m[1];
    EXPECT_EQ(
        Consultar(
            url,
            "INSERT INTO centrales (nid, centralgeneradora, factor_smec_scada) VALUES (20, 'Aurora', 0.98)",
            "exec"),
        "+inicio_exec\n+ok\n0\n0\n+fin_exec\n");
    EXPECT_EQ(p.Detener(SIGTERM), 0);
    const std::string err = p.Errores();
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
  };
  for (const auto& c : casos) {
    Programa p(c.args, carpeta_.string());
    EXPECT_EQ(p.Esperar(), 2) << c.mensaje;
    EXPECT_NE(p.Errores().find(c.mensaje), std::string::npos) << p.Errores();
  }
}

TEST_F(ProgramaPasarela, BaseQueNoSePuedeAbrirTerminaConMensaje) {
  Programa p({"--escuchar", "127.0.0.1:0", "--db", (carpeta_ / "no" / "existe" / "x.db").string()},
             carpeta_.string());
  EXPECT_EQ(p.Esperar(), 1);
  EXPECT_NE(p.Errores().find("No puedo abrir la base de datos SQLite"), std::string::npos) << p.Errores();
}
