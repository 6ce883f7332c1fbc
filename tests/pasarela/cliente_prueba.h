#pragma once
// What the tests need to talk to a gateway: the request bytes of the program's client (HTTP/1.0,
// header lines ended by a bare line feed, Content-Length without the final line feed), a raw
// exchange over a fresh loopback connection, and the gateway the suite runs against.
#include <string>

namespace prueba {

struct Url {
  std::string host;
  int puerto = 0;
  std::string ruta;
};

// "http://HOST:PORT/path".
Url LeerUrl(const std::string& url);

// The client's percent-encoding: every byte other than letters, digits, '-', '.' and '_' as %XX.
std::string Codificar(const std::string& texto);

// The client's request for a body, byte for byte.
std::string PeticionCliente(const Url& u, const std::string& cuerpo);

struct Respuesta {
  int estado = 0;     // HTTP status, 0 when no status line came
  std::string cuerpo; // bytes after the blank line that ends the headers
};

// Sends `bytes` over a new connection and reads until the gateway closes it (at most 60 s).
Respuesta Intercambiar(const Url& u, const std::string& bytes);

// The gateway under test: AURVEND_PASARELA when set and not empty, otherwise one started in this
// process on an SQLite file in a temporary folder (stopped at the end of the suite).
const Url& PasarelaDePrueba();
// "sqlite" or "postgresql".
std::string Motor();

// Sends a form body as the program's client does.
Respuesta Enviar(const std::string& cuerpo);
// query / exec with the SQL encoded as the client encodes it; the answer's body.
std::string Query(const std::string& sql);
std::string Exec(const std::string& sql);
std::string NextNid(const std::string& tabla);

} // namespace prueba
