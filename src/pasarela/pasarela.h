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
//   connection is closed only once the client has closed its side (or after a short grace time), so a client
//   never loses the end of an answer.
// - Requests run on a pool of `hilos` threads; one line per request goes to the log: time (UTC),
//   client address, command, milliseconds, and the number of rows or the error.
// - Detener may be called from any thread, before or during Atender; Atender then returns (at once
//   when it had not started) after the requests already accepted have been answered.
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "pasarela/basedatos.h"

namespace pasarela {

struct ConfiguracionPasarela {
  std::string direccion = "127.0.0.1";
  int puerto = 8642; // 0: a free port chosen by the system
  std::string ruta = "/scripts/vesk.php";
  size_t maximo_cuerpo = 1 << 20;
  int hilos = 8;
  int espera_lectura_s = 10;    // longest silence while a request is read
  int espera_solicitud_s = 120; // longest time to receive a whole request
  int espera_escritura_s = 10;
};

// True for loopback addresses: 127.0.0.0/8, ::1 and "localhost".
bool EsDireccionLocal(const std::string& direccion);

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
