/*
 * Test-side client for the gateway. It parses URLs, builds the exact request bytes of the
 * program's client, and sends them over a new TCP connection, reading until the peer closes.
 * PasarelaDePrueba chooses the gateway once per process: the URL in AURVEND_PASARELA, or an
 * in-process gateway registered as a gtest environment so that gtest stops it after the last test.
 * Enviar, Query, Exec and NextNid all go through PasarelaDePrueba, so whichever runs first starts
 * the in-process gateway.
 */
#include "cliente_prueba.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "pasarela/codificacion.h"
#include "pasarela/pasarela.h"

namespace prueba {

Url LeerUrl(const std::string& url) {
  Url u;
  const std::string pre = "http://";
  if (url.rfind(pre, 0) != 0) throw std::runtime_error("URL sin http://: " + url);
  const size_t barra = url.find('/', pre.size());
  const std::string hp = url.substr(pre.size(), barra - pre.size());
  const size_t dos = hp.rfind(':');
  u.host = hp.substr(0, dos);
  u.puerto = std::stoi(hp.substr(dos + 1));
  u.ruta = barra == std::string::npos ? "/" : url.substr(barra);
  return u;
}

// The same rule as the gateway's value encoding.
std::string Codificar(const std::string& texto) {
  return pasarela::CodificarValor(texto);
}

std::string PeticionCliente(const Url& u, const std::string& cuerpo) {
  // Header lines end in a bare "\n", and one more "\n" follows the body without being counted in
  // Content-Length, so the request is one byte longer than its headers announce.
  return "POST " + u.ruta + " HTTP/1.0\nHost: " + u.host +
         "\nUser-Agent: PostIt\nContent-Type: application/x-www-form-urlencoded\nContent-Length: " +
         std::to_string(cuerpo.size()) + "\n\n" + cuerpo + "\n";
}

Respuesta Intercambiar(const Url& u, const std::string& bytes) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error("socket");
  // Both time-outs are 60 s, so a gateway that never answers or never closes ends the send or read
  // loop with an error instead of hanging the test.
  timeval tv{60, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(u.puerto));
  // inet_pton parses only numeric text, so "localhost" is mapped to the IPv4 loopback literal; any
  // other host must already be dotted IPv4 text.
  inet_pton(AF_INET, u.host == "localhost" ? "127.0.0.1" : u.host.c_str(), &a.sin_addr);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    throw std::runtime_error("no conecta con la pasarela en el puerto " + std::to_string(u.puerto));
  }
  size_t hecho = 0;
  while (hecho < bytes.size()) {
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE. A failed send only stops
    // sending; whatever the gateway already answered is still read.
    const ssize_t n = ::send(s, bytes.data() + hecho, bytes.size() - hecho, MSG_NOSIGNAL);
    if (n <= 0) break;
    hecho += static_cast<size_t>(n);
  }
  std::string todo;
  char buf[8192];
  // The loop reads until recv returns 0 (the gateway closed) or -1 (an error or the 60 s receive
  // time-out).
  for (;;) {
    const ssize_t n = ::recv(s, buf, sizeof buf, 0);
    if (n <= 0) break;
    todo.append(buf, static_cast<size_t>(n));
  }
  ::close(s);
  Respuesta r;
  // The status is the three digits at offset 9 of "HTTP/1.x NNN"; for example, "HTTP/1.0 429 ..."
  // gives 429. Without a CR LF CR LF that ends the headers, the body stays empty.
  if (todo.rfind("HTTP/1.", 0) == 0 && todo.size() > 12) r.estado = std::stoi(todo.substr(9, 3));
  const size_t fin = todo.find("\r\n\r\n");
  r.cuerpo = fin == std::string::npos ? std::string() : todo.substr(fin + 4);
  return r;
}

namespace {

// The in-process gateway of a run without AURVEND_PASARELA.
class PasarelaInterna : public ::testing::Environment {
public:
  // The folder name carries the pid, so concurrent runs don't share a database. Port 0 lets the
  // system choose a free port, and the URL is read only after Enlazar. Atender runs on its own
  // thread until TearDown calls Detener.
  void Arrancar() {
    carpeta_ = std::filesystem::temp_directory_path() / ("pasarela-prueba-" + std::to_string(::getpid()));
    std::filesystem::remove_all(carpeta_);
    std::filesystem::create_directories(carpeta_);
    pasarela::ConfiguracionPasarela cfg;
    cfg.puerto = 0;
    p_ = std::make_unique<pasarela::Pasarela>(
        cfg, pasarela::AbrirSqlite((carpeta_ / "aurvend.db").string(), cfg.hilos), nullptr);
    p_->Enlazar();
    hilo_ = std::thread([this] { p_->Atender(); });
    url_ = LeerUrl(p_->Url());
  }
  // The gateway is stopped and its thread joined before the object is destroyed, and the object is
  // destroyed before its folder is removed. A run that never called Arrancar returns at once.
  void TearDown() override {
    if (!p_) return;
    p_->Detener();
    hilo_.join();
    p_.reset();
    std::filesystem::remove_all(carpeta_);
  }
  const Url& url() const { return url_; }

private:
  std::filesystem::path carpeta_;
  std::unique_ptr<pasarela::Pasarela> p_;
  std::thread hilo_;
  Url url_;
};

PasarelaInterna* interna = nullptr;

} // namespace

// The lambda runs once, the first time any test needs a gateway. AddGlobalTestEnvironment hands
// the object to gtest, which calls its TearDown after all tests.
const Url& PasarelaDePrueba() {
  static const Url u = [] {
    const char* e = std::getenv("AURVEND_PASARELA");
    if (e != nullptr && *e != '\0') return LeerUrl(e);
    interna = new PasarelaInterna;
    ::testing::AddGlobalTestEnvironment(interna); // gtest owns it and calls TearDown at the end
    interna->Arrancar();
    return interna->url();
  }();
  return u;
}

// The engine name is taken from AURVEND_PASARELA_MOTOR only when an external gateway is named; the
// in-process gateway always runs on SQLite.
std::string Motor() {
  const char* e = std::getenv("AURVEND_PASARELA");
  const char* m = std::getenv("AURVEND_PASARELA_MOTOR");
  if (e != nullptr && *e != '\0' && m != nullptr && *m != '\0') return m;
  return "sqlite";
}

Respuesta Enviar(const std::string& cuerpo) {
  const Url& u = PasarelaDePrueba();
  return Intercambiar(u, PeticionCliente(u, cuerpo));
}

std::string Query(const std::string& sql) {
  return Enviar("xo=query&sql=" + Codificar(sql)).cuerpo;
}
std::string Exec(const std::string& sql) {
  return Enviar("xo=exec&sql=" + Codificar(sql)).cuerpo;
}
std::string NextNid(const std::string& tabla) {
  return Enviar("xo=next_nid&tabla=" + Codificar(tabla)).cuerpo;
}

} // namespace prueba
