/*
 * Talks to the database gateway by HTTP/1.0 POST over a plain TCP socket and opens a new
 * connection for each request. post sends the body xo=<command> plus URL-encoded parameters, and
 * returns the lines between +inicio_<command> and +fin_<command>; it raises when the answer is
 * +error. command, query and exec are built on post, and CreateFromLineas turns a query or exec
 * answer into a TResultadoQuery. query and exec catch exceptions into lastError, and socket
 * failures leave their reason in a per-thread text read by UltimoErrorSocket.
 */
#include "db/uvesk.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "num/uauxiliares.h"

namespace {

// Kept per thread, so a failure on one thread does not replace the reason another thread reads.
thread_local std::string ultimoErrorSocket;

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Example: 5000 gives "5 s" and 1500 gives "1500 ms".
std::string Segundos(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The host's first IPv4 address as dotted text.
std::string GetIpByName(const std::string& host) {
  addrinfo pista{};
  pista.ai_family = AF_INET;
  pista.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  const int rc = getaddrinfo(host.c_str(), nullptr, &pista, &res);
  if (rc != 0 || res == nullptr) {
    if (res) freeaddrinfo(res);
    throw Exception("GetIpByName: error en GetHostByName(" + host +
                    "). WSAGetLastError= " + std::to_string(rc));
  }
  const auto* a = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
  // ntohl puts the address in host order, so the shifts below print its bytes from most to least
  // significant.
  const uint32_t ip = ntohl(a->sin_addr.s_addr);
  freeaddrinfo(res);
  return std::to_string((ip >> 24) & 255) + "." + std::to_string((ip >> 16) & 255) + "." +
         std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
}

// Dotted text → 32-bit address: each part read as a decimal integer (0 when it is none).
uint32_t DireccionDeTexto(const std::string& texto) {
  const std::string s = Recortar(texto);
  uint32_t r = 0;
  size_t i = 0;
  while (true) {
    const size_t p = s.find('.', i);
    const std::string parte = s.substr(i, p == std::string::npos ? std::string::npos : p - i);
    long v = 0;
    bool ok = !parte.empty();
    for (char c : parte)
      if (c < '0' || c > '9') ok = false;
    if (ok) v = std::strtol(parte.c_str(), nullptr, 10);
    r = r * 256u + uint32_t(v);
    if (p == std::string::npos) break;
    i = p + 1;
  }
  return r;
}

// Being [[noreturn]], it lets the constructor and Byte raise through it with no code after the
// call.
[[noreturn]] void FalloSocket(const std::string& direccion, int puerto, const std::string& razon) {
  ultimoErrorSocket = razon;
  throw Exception("No pude abrir el socket. El servidor: " + direccion + " en el puerto: " +
                  std::to_string(puerto) + " no contesto la solicitud. Ultimo Error: " + razon);
}

// One TCP connection, closed on destruction; reads lines through a buffer with the semantics of a
// byte-at-a-time reader in pieces of at most 255 bytes.
class TSocketCliente {
public:
  TSocketCliente(const std::string& direccion, int puerto, int timeoutConexionMs, int timeoutRecepcionMs)
      : direccion_(direccion), puerto_(puerto), timeoutRecepcionMs_(timeoutRecepcionMs) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) FalloSocket(direccion, puerto, "cliOpen: Error creando socket.");
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(puerto));
    sa.sin_addr.s_addr = htonl(DireccionDeTexto(direccion));
    // The socket is made non-blocking so that poll can bound connect by timeoutConexionMs. It
    // stays non-blocking afterwards, which is why sending and receiving also poll and retry on
    // EAGAIN.
    const int banderas = fcntl(fd_, F_GETFL, 0);
    fcntl(fd_, F_SETFL, banderas | O_NONBLOCK);
    int rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    int error = rc == 0 ? 0 : errno;
    if (rc != 0 && error == EINPROGRESS) {
      pollfd p{fd_, POLLOUT, 0};
      int n;
      do {
        n = ::poll(&p, 1, timeoutConexionMs);
      } while (n < 0 && errno == EINTR);
      if (n == 0) {
        // The descriptor is closed before raising because a constructor that throws never runs its
        // own destructor. Its number is saved first for the message.
        const int s = fd_;
        Cerrar();
        FalloSocket(direccion, puerto,
                    "cliOpen: tiempo de espera agotado conectando socket (" + Segundos(timeoutConexionMs) +
                        "), socket= " + std::to_string(s));
      }
      // Once poll reports the socket writable, SO_ERROR holds the outcome of the connect. A failed
      // poll or getsockopt takes errno as the error instead.
      socklen_t len = sizeof error;
      error = 0;
      if (n < 0 || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    }
    if (error != 0) {
      const int s = fd_;
      Cerrar();
      FalloSocket(direccion, puerto,
                  "cliOpen: Error conectando socket, WSAGetLastError= " + std::to_string(error) +
                      ", socket= " + std::to_string(s));
    }
  }
  ~TSocketCliente() { Cerrar(); }
  TSocketCliente(const TSocketCliente&) = delete;
  TSocketCliente& operator=(const TSocketCliente&) = delete;

  // Sends everything; a failure is not reported here (it shows up as a missing answer).
  void EnviarTodo(const std::string& datos) {
    // send may accept only part of the data, so the offset advances by what it took. Each wait for
    // room is bounded by the receive timeout.
    size_t enviados = 0;
    while (enviados < datos.size()) {
      pollfd p{fd_, POLLOUT, 0};
      int n = ::poll(&p, 1, timeoutRecepcionMs_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      const ssize_t k = ::send(fd_, datos.data() + enviados, datos.size() - enviados, MSG_NOSIGNAL);
      if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (k <= 0) return;
      enviados += size_t(k);
    }
  }

  // One line: false when the stream ended or failed (the text read so far is in `linea`).
  bool LeerLinea(std::string& linea) {
    linea.clear();
    for (;;) {
      // Only CR or LF at the end of the current piece is removed, and removing one ends the line.
      // A full piece without one is kept, and the next piece is appended to it. Example: abc CR LF
      // gives "abc" and true; a lone LF gives an empty line and true.
      size_t inicio = linea.size();
      size_t n = 0;
      bool fin = false;
      while (n < 255) {
        const int c = Byte();
        if (c < 0) {
          fin = true;
          break;
        }
        linea.push_back(char(c));
        ++n;
        if (c == '\n') break;
      }
      bool quitado = false;
      while (linea.size() > inicio && (linea.back() == '\r' || linea.back() == '\n')) {
        linea.pop_back();
        quitado = true;
      }
      if (fin) return false;
      if (quitado) return true;
    }
  }

private:
  int Byte() {
    // Serves the buffer first. When the buffer is used up, it waits up to the receive timeout and
    // raises if nothing comes. A closed peer or a failed read sets terminado_, so later calls
    // return -1 at once without waiting again.
    if (pos_ < lleno_) return static_cast<unsigned char>(buf_[pos_++]);
    if (terminado_) return -1;
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      const int n = ::poll(&p, 1, timeoutRecepcionMs_);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0)
        FalloSocket(direccion_, puerto_,
                    "cliRecv: tiempo de espera agotado esperando la respuesta (" +
                        Segundos(timeoutRecepcionMs_) + "), socket= " + std::to_string(fd_));
      const ssize_t k = n < 0 ? -1 : ::recv(fd_, buf_, sizeof buf_, 0);
      if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (k <= 0) {
        terminado_ = true;
        return -1;
      }
      lleno_ = size_t(k);
      pos_ = 0;
      return static_cast<unsigned char>(buf_[pos_++]);
    }
  }
  void Cerrar() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string direccion_;
  int puerto_;
  int timeoutRecepcionMs_;
  int fd_ = -1;
  // buf_ holds the last recv. pos_ is the next byte to hand out, and lleno_ is how many bytes recv
  // put there.
  char buf_[4096];
  size_t pos_ = 0, lleno_ = 0;
  bool terminado_ = false;
};

} // namespace

std::string UltimoErrorSocket() {
  return ultimoErrorSocket;
}

TDireccionPasarela LeerURLPasarela(const std::string& url) {
  TDireccionPasarela d;
  std::string s = Recortar(url);
  auto invalida = [&]() { return Exception("Dirección de la pasarela no válida: " + url); };
  const size_t esquema = s.find("://");
  if (esquema != std::string::npos) {
    if (s.substr(0, esquema) != "http") throw invalida();
    s = s.substr(esquema + 3);
  }
  const size_t barra = s.find('/');
  std::string hostPuerto = s.substr(0, barra);
  if (barra != std::string::npos) d.script = s.substr(barra);
  // The last colon splits off the port, which must have 1 to 5 digits and lie in 1 … 65535.
  const size_t dosPuntos = hostPuerto.rfind(':');
  if (dosPuntos != std::string::npos) {
    const std::string p = hostPuerto.substr(dosPuntos + 1);
    hostPuerto = hostPuerto.substr(0, dosPuntos);
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) throw invalida();
    d.puerto = std::atoi(p.c_str());
    if (d.puerto < 1 || d.puerto > 65535) throw invalida();
  }
  if (hostPuerto.empty() || hostPuerto.find_first_of(" \t@") != std::string::npos) throw invalida();
  d.host = hostPuerto;
  return d;
}

TDireccionPasarela PasarelaDelEntorno() {
  const char* e = std::getenv("AURVEND_PASARELA");
  // An unset or empty variable gives TDireccionPasarela's defaults.
  if (e != nullptr && *e != '\0') return LeerURLPasarela(e);
  return TDireccionPasarela{};
}

std::string CodificarURL(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  r.reserve(s.size() * 3);
  // Letters, digits, '-', '.' and '_' pass through. Every other byte, a blank included, becomes %
  // followed by two upper-case hex digits: "a b" gives "a%20b".
  for (unsigned char c : s) {
    if (c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
        (c >= 'a' && c <= 'z')) {
      r.push_back(char(c));
    } else {
      r.push_back('%');
      r.push_back(hex[c >> 4]);
      r.push_back(hex[c & 15]);
    }
  }
  return r;
}

std::string DecodificarURL(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      r.push_back(s[i]);
      continue;
    }
    const int a = i + 1 < s.size() ? ValorHex(s[i + 1]) : -1;
    const int b = i + 2 < s.size() ? ValorHex(s[i + 2]) : -1;
    // A % not followed by two hex digits makes the whole result empty, and '+' is kept as it is.
    // Example: "%41b" gives "Ab".
    if (a < 0 || b < 0) return "";
    r.push_back(char(a * 16 + b));
    i += 2;
  }
  return r;
}

TDBveskCon::TDBveskCon(std::string direccionNumerica, std::string host, int puerto, std::string script)
    : direccionNumerica_(std::move(direccionNumerica)), host_(std::move(host)), puerto_(puerto),
      script_(std::move(script)) {}

std::vector<std::string> TDBveskCon::post(const std::string& comando, const std::string& parametros) {
  // The host is resolved on every call unless a numeric address was given.
  const std::string direccion = direccionNumerica_.empty() ? GetIpByName(host_) : direccionNumerica_;
  TSocketCliente s(Recortar(direccion), puerto_, timeoutConexionMs, timeoutRecepcionMs);
  std::string cuerpo = "xo=" + comando;
  if (!parametros.empty()) cuerpo += "&" + parametros;
  std::string pedido;
  pedido.reserve(cuerpo.size() + 200);
  pedido += "POST " + script_ + " HTTP/1.0\n";
  pedido += "Host: " + host_ + "\n";
  pedido += "User-Agent: PostIt\n";
  pedido += "Content-Type: application/x-www-form-urlencoded\n";
  // Content-Length counts only the body, not the line feed sent after it. Every line ends in a
  // bare LF.
  pedido += "Content-Length: " + std::to_string(cuerpo.size()) + "\n";
  pedido += "\n";
  pedido += cuerpo + "\n";
  s.EnviarTodo(pedido);

  const std::string S = "+inicio_" + comando, E = "+fin_" + comando;
  std::string linea;
  bool hay;
  // The status line and the headers are skipped up to the start marker. A stream that ends before
  // the marker raises.
  do {
    hay = s.LeerLinea(linea);
    if (linea == S) break;
    if (!hay) throw ConsultaSQLException("TResultadoQuery.vesk: error, no se recibió " + S);
  } while (true);
  std::vector<std::string> datos;
  // The line right after the marker is the status: either +error or some other text, which is not
  // kept among the data.
  hay = s.LeerLinea(linea);
  if (!hay && linea.empty()) return datos; // the stream ended right after the marker
  if (linea == "+error") {
    std::string texto;
    for (;;) {
      // The error text is the lines up to the end marker or the end of the stream, each one
      // followed by CR LF.
      const bool completa = s.LeerLinea(linea);
      if (!completa && linea.empty()) break;
      if (linea == E) break;
      texto += linea + "\r\n";
      if (!completa) break;
    }
    throw ConsultaSQLException("TResultadoQuery.vesk: " + texto);
  }
  // Data lines run up to the end marker. A last line cut off by the end of the stream is kept when
  // it is not empty.
  while (hay) {
    hay = s.LeerLinea(linea);
    if (!hay && linea.empty()) break;
    if (linea == E) break;
    datos.push_back(linea);
  }
  return datos;
}

std::string TDBveskCon::command(const std::string& comando, const std::vector<std::string>& nombres,
                                const std::vector<std::string>& valores) {
  std::string parametros;
  // Names go as they are, and each value is URL-encoded. A name without a value gets an empty one.
  // The answer is the first data line, and an answer with no lines raises.
  for (size_t i = 0; i < nombres.size(); ++i) {
    if (i > 0) parametros += "&";
    parametros += nombres[i] + "=" + CodificarURL(i < valores.size() ? valores[i] : std::string());
  }
  const std::vector<std::string> lineas = post(comando, parametros);
  if (lineas.empty()) throw Exception("List index out of bounds (0)");
  return lineas.front();
}

int TDBveskCon::nextNid(const std::string& tabla) {
  return StrToInt(command("next_nid", {"tabla"}, {tabla}));
}

std::unique_ptr<TResultadoQuery> TDBveskCon::query(const std::string& sql) {
  // Any exception from the request or the parsing is caught. Its text goes to lastError and the
  // caller gets nullptr.
  try {
    return TResultadoQuery::CreateQuery(*this, sql);
  } catch (const std::exception& e) {
    lastError = e.what();
    return nullptr;
  }
}

int TDBveskCon::exec(const std::string& sql) {
  // Works like query: it returns 0 on success and -1 with the reason in lastError.
  try {
    TResultadoQuery::CreateExec(*this, sql);
    return 0;
  } catch (const std::exception& e) {
    lastError = e.what();
    return -1;
  }
}

std::string TDBveskCon::queryText(const std::string& sql, const std::string& def) {
  auto rs = query(sql);
  // def is returned when the query failed, had no rows or no columns, or its first value is empty.
  if (!rs || rs->RecordCount() == 0 || rs->FieldCount() == 0) return def;
  const std::string v = rs->RecordAt(0).GetValue(0);
  return v.empty() ? def : v;
}

int TDBveskCon::queryInt(const std::string& sql, int def) {
  return StrToInt(queryText(sql, std::to_string(def)));
}

double TDBveskCon::queryFloat(const std::string& sql, double def) {
  return StrToReal(queryText(sql, RealATextoGeneral(def)));
}

std::unique_ptr<TResultadoQuery> TResultadoQuery::CreateFromLineas(const std::vector<std::string>& lineas) {
  // An answer with no lines gives a result of 0 records and 0 fields.
  if (lineas.empty()) return std::make_unique<TResultadoQuery>(0, 0);
  size_t k = 0;
  auto siguiente = [&]() -> const std::string& {
    if (k >= lineas.size()) throw Exception("List index out of bounds (" + std::to_string(k) + ")");
    return lineas[k++];
  };
  const int R = StrToInt(siguiente());
  const int F = StrToInt(siguiente());
  if (R < 0 || F < 0) throw Exception("List index out of bounds (" + std::to_string(R < 0 ? R : F) + ")");
  // Records without fields have no line that could vouch for their count: a gateway never sends them.
  if (F == 0 && R > 0) throw Exception("List index out of bounds (" + std::to_string(R) + ")");
  // Every line the counts announce must be there before anything is built.
  const size_t necesarias = 2 + 2 * size_t(F) + size_t(R) * size_t(F);
  // The layout is the record count, the field count, F info lines, F names, then R·F values row by
  // row. Example: R=2 and F=3 need 2+6+6 = 14 lines.
  if (lineas.size() < necesarias)
    throw Exception("List index out of bounds (" + std::to_string(lineas.size()) + ")");
  auto rs = std::make_unique<TResultadoQuery>(R, F);
  for (int j = 0; j < F; ++j)
    rs->Descripciones()[size_t(j)].infoCampo = siguiente();
  for (int j = 0; j < F; ++j) {
    // Field names are lowered, ASCII A–Z only.
    std::string nombre = siguiente();
    for (char& c : nombre)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    rs->Descripciones()[size_t(j)].nombreCampo = nombre;
  }
  // Values arrive URL-encoded, one row after another.
  for (int i = 0; i < R; ++i)
    for (int j = 0; j < F; ++j)
      rs->RecordAt(i).SetValue(j, DecodificarURL(siguiente()));
  return rs;
}

std::unique_ptr<TResultadoQuery> TResultadoQuery::CreateQuery(TDBveskCon& con, const std::string& sql) {
  // Query and exec differ only in the command name; in both, the SQL goes URL-encoded in the sql
  // parameter.
  return CreateFromLineas(con.post("query", "sql=" + CodificarURL(sql)));
}

std::unique_ptr<TResultadoQuery> TResultadoQuery::CreateExec(TDBveskCon& con, const std::string& sql) {
  return CreateFromLineas(con.post("exec", "sql=" + CodificarURL(sql)));
}
