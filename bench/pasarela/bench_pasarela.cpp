// Requests per second of the gateway on loopback against SQLite: query with 1 and 8 concurrent
// clients, each request on a new connection with the program's client bytes (HTTP/1.0), next_nid,
// and the same query answered without the network, to separate HTTP from database cost.
// Each benchmark runs a fixed number of requests; every socket wait is bounded by a time-out.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "pasarela/pasarela.h"

namespace {

namespace fs = std::filesystem;

// What the benchmarks share: the scratch folder holding the database, the gateway, the thread that
// serves it and the port it was bound to. main fills it before any benchmark runs and tears it
// down in reverse order.
struct Entorno {
  fs::path carpeta;
  std::unique_ptr<pasarela::Pasarela> p;
  std::thread hilo;
  int puerto = 0;
};
// Points at main's local Entorno, so the benchmark functions can only run between main's set-up
// and its teardown.
Entorno* entorno = nullptr;

const char* const SQL_CONSULTA = "SELECT%20%2A%20FROM%20centrales%20WHERE%20nid%20%3D%2020";

// Header lines end with a bare newline, and Content-Length counts only the body, not the newline
// after it: for "xo=next_nid&tabla=molinos" the header says 25.
std::string Peticion(const std::string& cuerpo) {
  return "POST /scripts/vesk.php HTTP/1.0\nHost: localhost\nUser-Agent: PostIt\nContent-Type: "
         "application/x-www-form-urlencoded\nContent-Length: " +
         std::to_string(cuerpo.size()) + "\n\n" + cuerpo + "\n";
}

// One request on a new connection; the whole answer.
std::string Solicitar(const std::string& bytes) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The ten-second receive time-out bounds each recv, so a gateway that stops answering ends the
  // read loop instead of hanging the benchmark.
  timeval tv{10, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(entorno->puerto));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  std::string r;
  // A failed connect or a short send leaves r empty; the callers' end-marker checks then report
  // the request as failed.
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    char buf[4096];
    ssize_t n;
    // Reads until the gateway closes the connection (recv returns 0) or an error or time-out
    // occurs (negative); the answer is whatever arrived before that.
    while ((n = ::recv(s, buf, sizeof buf, 0)) > 0)
      r.append(buf, static_cast<size_t>(n));
  }
  ::close(s);
  return r;
}

// Set-up only: any answer without "+ok" throws, and main stops before any benchmark runs, printing
// the whole answer.
void Ejecutar(const std::string& sql_codificado) {
  const std::string r = Solicitar(Peticion("xo=exec&sql=" + sql_codificado));
  if (r.find("+ok") == std::string::npos) throw std::runtime_error("preparación fallida: " + r);
}

// Each iteration opens a new connection, so connection set-up is part of the measured time; a
// missing "+fin_query" marks the run as failed and ends this thread's loop.
void Consulta(benchmark::State& state) {
  const std::string pet = Peticion(std::string("xo=query&sql=") + SQL_CONSULTA);
  for (auto _ : state) {
    const std::string r = Solicitar(pet);
    if (r.find("+fin_query") == std::string::npos) {
      state.SkipWithError("respuesta incompleta");
      break;
    }
    benchmark::DoNotOptimize(r.data());
  }
  // Counting one item per request makes the report show requests per second.
  state.SetItemsProcessed(state.iterations());
}
// 2 000 requests in each case.
BENCHMARK(Consulta)->Name("pasarela_query/clientes:1")->Threads(1)->Iterations(2000)->UseRealTime();
// With 8 threads of 250 iterations each, 8 × 250 = 2 000 requests, the same total as the
// single-client case.
BENCHMARK(Consulta)->Name("pasarela_query/clientes:8")->Threads(8)->Iterations(250)->UseRealTime();

void SiguienteNid(benchmark::State& state) {
  const std::string pet = Peticion("xo=next_nid&tabla=molinos");
  for (auto _ : state) {
    const std::string r = Solicitar(pet);
    if (r.find("+fin_next_nid") == std::string::npos) {
      state.SkipWithError("respuesta incompleta");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SiguienteNid)->Name("pasarela_next_nid/clientes:1")->Iterations(1000)->UseRealTime();

// Responder gets the same body without sockets or HTTP framing, so the difference from
// pasarela_query/clientes:1 is the network cost.
void ConsultaSinRed(benchmark::State& state) {
  const std::string cuerpo = std::string("xo=query&sql=") + SQL_CONSULTA;
  for (auto _ : state) {
    int estado = 0;
    benchmark::DoNotOptimize(entorno->p->Responder(cuerpo, cuerpo.size(), "-", estado));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConsultaSinRed)->Name("pasarela_query_sin_red")->Iterations(20000);

} // namespace

int main(int argc, char** argv) {
  Entorno e;
  entorno = &e;
  // The process id in the folder name keeps concurrent runs from sharing a database.
  e.carpeta = fs::temp_directory_path() / ("bench-pasarela-" + std::to_string(::getpid()));
  fs::create_directories(e.carpeta);
  pasarela::ConfiguracionPasarela cfg;
  // Port 0 lets the system pick a free port; Enlazar returns the one actually bound, which
  // Solicitar connects to.
  cfg.puerto = 0;
  e.p = std::make_unique<pasarela::Pasarela>(
      cfg, pasarela::AbrirSqlite((e.carpeta / "aurvend.db").string(), cfg.hilos), nullptr);
  e.puerto = e.p->Enlazar();
  // Atender runs on its own thread until Detener is called; the lambda holds a reference to e,
  // which outlives the join below.
  e.hilo = std::thread([&] { e.p->Atender(); });
  int rc = 0;
  try {
    // One farm row like the ones the program reads.
    Ejecutar("INSERT%20INTO%20centrales%20VALUES%20%2820%2C%20%27Parque%20Aurora%27%2C%2050%2C%20%27H%27%2C%"
             "2021%2C%20"
             "560000%2C%206180000%2C%2035%2C%200.98%29");
    // Initialized after the seed row is in, so every query benchmark finds row 20.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    rc = 1;
  }
  // Detener lets Atender return so the join can finish; the gateway is destroyed before its folder
  // is removed, so the database is closed before its files go.
  e.p->Detener();
  e.hilo.join();
  e.p.reset();
  fs::remove_all(e.carpeta);
  return rc;
}
