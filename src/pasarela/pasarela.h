#pragma once
// The SQL gateway server: answers "POST <ruta>" with the form body "xo=<command>&…" for the commands
// query, exec and next_nid, in the line format the program's gateway client reads.
//
// Invariants:
// - Each connection carries one request; the answer is an ordinary HTTP response whose body is
//   "+inicio_<command>", "+ok" or "+error" with the error lines, the data lines, "+fin_<command>"
//   (see codificacion.h). Requests whose header lines end with a bare line feed are accepted.
// - A body longer than `maximo_cuerpo` bytes is read to its end and refused ("+error", HTTP 413);
//   nothing runs.
// - Reading a request or writing an answer that stalls longer than the time-outs, or a request that
//   takes longer than `espera_solicitud_s` to arrive whole, ends the connection; after the answer the
//   connection is closed only once the client has closed its side (or after a short grace time), so
//   a client never loses the end of an answer.
// - Who may ask: a client whose address is neither loopback nor inside one of `permitidas` gets
//   HTTP 403 before anything is read. At most `maximo_por_cliente` connections of one address may be
//   sending their request at once; more are answered HTTP 429 at once, so slow or idle clients of
//   one address cannot take the threads other clients need.
// - What may ask: a request carrying an Origin header (a web page's request), or a Host header that
//   is not one of the gateway's own names (NombrePropio: loopback names, the listening address, the
//   address the client connected to, `nombres`), is refused with HTTP 403 ("+error", nothing read
//   or run). A request without Host (HTTP/1.0 allows it) is served. Two Content-Length or two Host
//   headers, equal or not, and any Transfer-Encoding are refused with HTTP 400.
// - Requests run on a pool of `hilos` threads; one line per request goes to the log: time (UTC),
//   client address, command, milliseconds, and the number of rows or the error.
// - Detener may be called from any thread, before or during Atender: listening ends, connections
//   still sending their request or stalled while reading their answer are closed at once, the
//   database's running statements are cancelled, and Atender returns within a few seconds (at once
//   when it had not started).
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "pasarela/basedatos.h"

namespace httplib {
struct Request;
}

namespace pasarela {

// An IPv4 or IPv6 network: an address and the number of leading bits that count.
struct Red {
  int familia = 0; // AF_INET or AF_INET6
  unsigned char bytes[16] = {};
  int bits = 0;
};

// "ADDR/BITS" or a single "ADDR" (all bits), IPv4 or IPv6. Raises std::invalid_argument with a
// Spanish message.
Red LeerRed(const std::string& texto);

struct ConfiguracionPasarela {
  std::string direccion = "127.0.0.1";
  int puerto = 8642; // 0: a free port chosen by the system
  std::string ruta = "/scripts/vesk.php";
  size_t maximo_cuerpo = 1 << 20;
  int hilos = 32;
  int espera_lectura_s = 10;   // longest silence while a request is read
  int espera_solicitud_s = 10; // longest time to receive a whole request
  int espera_escritura_s = 10;
  std::vector<std::string> nombres; // host names of the gateway besides the loopback ones
  std::vector<Red> permitidas;      // client networks besides loopback
  int maximo_por_cliente = 8;       // connections of one address sending their request at once
};

// True for loopback addresses: 127.0.0.0/8, ::1 and "localhost".
bool EsDireccionLocal(const std::string& direccion);

// True when a client at `ip` (textual IPv4 or IPv6, IPv4-mapped IPv6 included) may connect: it is
// loopback or inside one of `redes`.
bool DireccionPermitida(const std::string& ip, const std::vector<Red>& redes);

// True when the value of a Host header (with or without ":port", IPv6 in brackets) names the
// gateway: localhost, 127.0.0.1, ::1, or one of `propios` (compared without regard to case).
bool NombrePropio(const std::string& host, const std::vector<std::string>& propios);

// Splits "ADDR:PORT" ("[::1]:PORT" for IPv6). Raises std::invalid_argument with a Spanish message.
void LeerDireccion(const std::string& texto, std::string& direccion, int& puerto);

class Pasarela {
public:
  // `registro` receives the request log lines; it may be null (no log).
  Pasarela(ConfiguracionPasarela cfg, std::unique_ptr<BaseDeDatos> base, std::ostream* registro);
  ~Pasarela();
  Pasarela(const Pasarela&) = delete;
  Pasarela& operator=(const Pasarela&) = delete;

  // Binds the listening socket; returns the port. Raises std::runtime_error when it cannot.
  int Enlazar();
  // Serves until Detener. Enlazar must have succeeded.
  void Atender();
  void Detener();
  // "http://ADDR:PORT<ruta>" once bound.
  std::string Url() const;

  // Answer body and HTTP status for one request body (what the HTTP handler sends); `cliente` only
  // goes to the log. Public for tests that check answers without sockets.
  std::string Responder(const std::string& cuerpo, size_t longitud_total, const std::string& cliente,
                        int& estado);

private:
  // Why a request is refused before its body is read (empty when it is not), and its HTTP status.
  std::string MotivoDeRechazo(const httplib::Request& req, int& estado) const;
  void Registrar(const std::string& cliente, const std::string& comando, double ms,
                 const std::string& detalle);

  class Servidor;
  ConfiguracionPasarela cfg_;
  std::unique_ptr<BaseDeDatos> base_;
  std::ostream* registro_;
  std::mutex mutex_registro_;
  std::unique_ptr<Servidor> servidor_;
  int puerto_ = -1;
};

} // namespace pasarela
