// The SQL gateway server.
#include "pasarela/pasarela.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>

namespace pasarela {

namespace {

using Reloj = std::chrono::steady_clock;

// Waits until the socket can be read (or written); false on time-out, on failure, or once `aviso`
// (the gateway's stop, an event descriptor; -1 for none) is set while the socket is not ready.
bool Esperar(int sock, short eventos, int ms, int aviso) {
  pollfd p[2] = {{sock, eventos, 0}, {aviso, POLLIN, 0}};
  for (;;) {
    const int r = ::poll(p, aviso >= 0 ? 2 : 1, ms);
    if (r > 0) return p[0].revents != 0;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

std::string TextoDireccion(const sockaddr_storage& a, int& puerto) {
  char buf[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, buf, sizeof buf);
    puerto = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, buf, sizeof buf);
    puerto = ntohs(v6.sin6_port);
  }
  return buf;
}

// The connection as the HTTP library reads and writes it. Reads wait at most the read time-out for
// each piece; writes at most the write time-out. While the request line and headers are read, a line
// feed not preceded by a carriage return is delivered as CR LF: the program's client ends its header
// lines with a bare line feed, which the HTTP library would otherwise reject. The body passes
// unchanged.
class FlujoConexion final : public httplib::Stream {
public:
  FlujoConexion(int sock, int lectura_ms, int escritura_ms, int solicitud_ms, int aviso)
      : sock_(sock), lectura_ms_(lectura_ms), escritura_ms_(escritura_ms),
        limite_(Reloj::now() + std::chrono::milliseconds(solicitud_ms)), aviso_(aviso) {}

  bool is_readable() const override {
    return pos_ < listo_.size() || Esperar(sock_, POLLIN, EsperaLectura(), aviso_);
  }
  bool is_writable() const override { return Esperar(sock_, POLLOUT, escritura_ms_, aviso_); }

  ssize_t read(char* ptr, size_t size) override {
    if (pos_ >= listo_.size() && !Llenar()) return -1;
    const size_t n = std::min(size, listo_.size() - pos_);
    std::memcpy(ptr, listo_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    size_t hecho = 0;
    while (hecho < size) {
      if (!Esperar(sock_, POLLOUT, escritura_ms_, aviso_)) return -1;
      const ssize_t n = ::send(sock_, ptr + hecho, size - hecho, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return -1;
      }
      hecho += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t l = sizeof a;
    port = -1;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &l) == 0) ip = TextoDireccion(a, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t l = sizeof a;
    port = -1;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &l) == 0) ip = TextoDireccion(a, port);
  }
  socket_t socket() const override { return sock_; }

private:
  // The wait for the next piece: the read time-out, cut to what is left of the whole request's time
  // (a client sending a byte now and then cannot hold a thread for ever).
  int EsperaLectura() const {
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite_ - Reloj::now()).count();
    return static_cast<int>(std::max<long long>(0, std::min<long long>(resta, lectura_ms_)));
  }

  // Receives the next piece; false at the end of the stream, on failure or on time-out.
  bool Llenar() {
    listo_.clear();
    pos_ = 0;
    char buf[4096];
    ssize_t n;
    for (;;) {
      const int espera = EsperaLectura();
      if (espera <= 0 || !Esperar(sock_, POLLIN, espera, aviso_)) return false;
      n = ::recv(sock_, buf, sizeof buf, 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;
    }
    if (n <= 0) return false;
    if (!en_cabecera_) {
      listo_.assign(buf, static_cast<size_t>(n));
      return true;
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (!en_cabecera_) {
        listo_.push_back(c);
        continue;
      }
      if (c == '\n') {
        if (previo_ != '\r') listo_.push_back('\r');
        listo_.push_back('\n');
        if (largo_linea_ == 0 && lineas_ > 0) en_cabecera_ = false; // the blank line after the headers
        if (largo_linea_ > 0) ++lineas_;
        largo_linea_ = 0;
      } else {
        listo_.push_back(c);
        if (c != '\r') ++largo_linea_;
      }
      previo_ = c;
    }
    return true;
  }

  int sock_;
  int lectura_ms_, escritura_ms_;
  Reloj::time_point limite_;
  int aviso_;
  std::string listo_;
  size_t pos_ = 0;
  bool en_cabecera_ = true;
  char previo_ = 0;
  size_t largo_linea_ = 0;
  int lineas_ = 0;
};

// Closes a connection after its answer: the sending side is shut first, then what the client still
// sends (a line end after the body, for instance) is read and dropped until it closes, for at most
// a short while. Closing with unread bytes would reset the connection and could cut the answer.
void CerrarConexion(int sock, int aviso, int espera_ms = 2000) {
  ::shutdown(sock, SHUT_WR);
  const auto limite = Reloj::now() + std::chrono::milliseconds(espera_ms);
  char buf[4096];
  size_t leidos = 0;
  while (leidos < (1u << 22)) {
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
    if (resta <= 0 || !Esperar(sock, POLLIN, static_cast<int>(resta), aviso)) break;
    const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
    if (n <= 0) break;
    leidos += static_cast<size_t>(n);
  }
  ::close(sock);
}

std::string HoraUtc() {
  const auto ahora = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ahora.time_since_epoch()).count();
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

std::string PrimeraLinea(const std::string& s) {
  const size_t fin = s.find('\n');
  return UnaLinea(fin == std::string::npos ? s : s.substr(0, fin));
}

// Bodies whose length goes beyond this are not even read to their end.
constexpr size_t MAXIMO_ABSOLUTO = size_t(64) << 20;

thread_local bool ya_registrada = false; // the handler logged the request of this thread

// Answers a refused connection without reading its request, and closes it.
void Rechazar(int sock, int aviso, int estado, const std::string& mensaje) {
  const char* razon = estado == 403 ? "Forbidden" : estado == 429 ? "Too Many Requests" : "Bad Request";
  const std::string cuerpo = "+error\n" + UnaLinea(mensaje) + "\n";
  const std::string r =
      "HTTP/1.0 " + std::to_string(estado) + " " + razon +
      "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(cuerpo.size()) +
      "\r\nConnection: close\r\n\r\n" + cuerpo;
  if (Esperar(sock, POLLOUT, 1000, aviso))
    (void)::send(sock, r.data(), r.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  CerrarConexion(sock, aviso, 500);
}

} // namespace

// The HTTP server: one request per connection, read and written through FlujoConexion, from
// permitted addresses only, with a cap on the connections of one address still sending their request.
class Pasarela::Servidor final : public httplib::Server {
public:
  using Registro = std::function<void(const std::string& cliente, const std::string& detalle)>;

  Servidor(const ConfiguracionPasarela& cfg, Registro registro)
      : lectura_ms_(cfg.espera_lectura_s * 1000), escritura_ms_(cfg.espera_escritura_s * 1000),
        solicitud_ms_(cfg.espera_solicitud_s * 1000), permitidas_(cfg.permitidas),
        maximo_por_cliente_(cfg.maximo_por_cliente), registro_(std::move(registro)),
        aviso_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Servidor() override {
    if (aviso_ >= 0) ::close(aviso_);
  }

  // Closes the listening socket: a running accept loop ends, and one that has not started yet ends
  // at once (the library's own stop does nothing before the loop runs). Connections still being
  // read, or stalled while their answer is written, are given up.
  void Parar() {
    const uint64_t uno = 1;
    if (aviso_ >= 0) (void)::write(aviso_, &uno, sizeof uno);
    const socket_t s = svr_sock_.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) {
      ::shutdown(s, SHUT_RDWR);
      ::close(s);
    }
  }

  // The request of this thread's connection has arrived whole: it no longer counts against its
  // address's cap.
  static void SolicitudRecibida() {
    if (turno_ != nullptr) turno_->Liberar();
  }

private:
  // A connection of one address counted while its request arrives.
  class Turno {
  public:
    Turno(Servidor& s, std::string ip) : s_(s), ip_(std::move(ip)) {
      std::lock_guard<std::mutex> l(s_.m_);
      admitido_ = ++s_.recibiendo_[ip_] <= s_.maximo_por_cliente_;
    }
    ~Turno() { Liberar(); }
    Turno(const Turno&) = delete;
    Turno& operator=(const Turno&) = delete;
    bool Admitido() const { return admitido_; }
    void Liberar() {
      if (liberado_) return;
      liberado_ = true;
      std::lock_guard<std::mutex> l(s_.m_);
      if (--s_.recibiendo_[ip_] == 0) s_.recibiendo_.erase(ip_);
    }

  private:
    Servidor& s_;
    std::string ip_;
    bool admitido_ = false;
    bool liberado_ = false;
  };

  bool process_and_close_socket(socket_t sock) override {
    FlujoConexion flujo(sock, lectura_ms_, escritura_ms_, solicitud_ms_, aviso_);
    std::string ip;
    int puerto = -1;
    flujo.get_remote_ip_and_port(ip, puerto);
    const std::string cliente = ip + ":" + std::to_string(puerto);
    if (!DireccionPermitida(ip, permitidas_)) {
      const std::string m = "La pasarela no atiende a la dirección " + ip +
                            " (solo a esta máquina y a las redes de --permitir). No se ejecutó nada.";
      registro_(cliente, "error: " + m);
      Rechazar(sock, aviso_, 403, m);
      return false;
    }
    Turno turno(*this, ip);
    if (!turno.Admitido()) {
      const std::string m = "La dirección " + ip + " ya tiene " + std::to_string(maximo_por_cliente_) +
                            " solicitudes llegando a la vez; espere a que terminen. No se ejecutó nada.";
      registro_(cliente, "error: " + m);
      Rechazar(sock, aviso_, 429, m);
      return false;
    }
    turno_ = &turno;
    bool cerrada = false;
    ya_registrada = false;
    const bool ok = process_request(flujo, true, cerrada, nullptr);
    turno_ = nullptr;
    turno.Liberar();
    CerrarConexion(sock, aviso_);
    return ok;
  }

  static thread_local Turno* turno_;
  int lectura_ms_, escritura_ms_, solicitud_ms_;
  std::vector<Red> permitidas_;
  int maximo_por_cliente_;
  Registro registro_;
  int aviso_;
  std::mutex m_;
  std::map<std::string, int> recibiendo_;
};

thread_local Pasarela::Servidor::Turno* Pasarela::Servidor::turno_ = nullptr;

namespace {

// An address as 16 bytes (IPv4 as IPv4-mapped IPv6) and whether it is IPv4; false when not an address.
bool LeerIp(const std::string& texto, unsigned char bytes[16], bool& v4) {
  in_addr a4{};
  in6_addr a6{};
  if (inet_pton(AF_INET, texto.c_str(), &a4) == 1) {
    std::memset(bytes, 0, 10);
    bytes[10] = bytes[11] = 0xff;
    std::memcpy(bytes + 12, &a4, 4);
    v4 = true;
    return true;
  }
  if (inet_pton(AF_INET6, texto.c_str(), &a6) == 1) {
    std::memcpy(bytes, &a6, 16);
    static const unsigned char mapa[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    v4 = std::memcmp(bytes, mapa, 12) == 0;
    return true;
  }
  return false;
}

bool Dentro(const unsigned char a[16], const unsigned char red[16], int bits) {
  for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
    const unsigned char mascara = bits >= 8 ? 0xff : static_cast<unsigned char>(0xff << (8 - bits));
    if ((a[i] & mascara) != (red[i] & mascara)) return false;
  }
  return true;
}

std::string Minusculas(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A host name or address without brackets and without a ":port" suffix.
std::string SinPuerto(std::string h) {
  if (!h.empty() && h.front() == '[') {
    const size_t fin = h.find(']');
    if (fin == std::string::npos) return h;
    const std::string resto = h.substr(fin + 1);
    if (!resto.empty() && (resto[0] != ':' || resto.find_first_not_of("0123456789", 1) != std::string::npos))
      return h;
    return h.substr(1, fin - 1);
  }
  const size_t dos = h.find(':');
  if (dos != std::string::npos && h.find(':', dos + 1) == std::string::npos &&
      h.find_first_not_of("0123456789", dos + 1) == std::string::npos)
    return h.substr(0, dos);
  return h;
}

} // namespace

Red LeerRed(const std::string& texto) {
  const size_t barra = texto.find('/');
  const std::string dir = texto.substr(0, barra);
  Red r;
  bool v4 = false;
  auto invalida = [&] {
    return std::invalid_argument("Red no válida: \"" + texto +
                                 "\" (se espera DIRECCIÓN/BITS, p. ej. 192.168.1.0/24 o fd00::/8)");
  };
  if (!LeerIp(dir, r.bytes, v4)) throw invalida();
  r.familia = v4 && dir.find(':') == std::string::npos ? AF_INET : AF_INET6;
  const int maximo = r.familia == AF_INET ? 32 : 128;
  r.bits = maximo;
  if (barra != std::string::npos) {
    const std::string b = texto.substr(barra + 1);
    if (b.empty() || b.size() > 3 || b.find_first_not_of("0123456789") != std::string::npos) throw invalida();
    r.bits = std::stoi(b);
    if (r.bits > maximo) throw invalida();
  }
  if (r.familia == AF_INET) r.bits += 96; // compared as IPv4-mapped IPv6
  return r;
}

bool DireccionPermitida(const std::string& ip, const std::vector<Red>& redes) {
  unsigned char a[16];
  bool v4 = false;
  if (!LeerIp(ip, a, v4)) return false;
  static const unsigned char uno6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if ((v4 && a[12] == 127) || std::memcmp(a, uno6, 16) == 0) return true;
  return std::any_of(redes.begin(), redes.end(), [&](const Red& r) { return Dentro(a, r.bytes, r.bits); });
}

bool NombrePropio(const std::string& host, const std::vector<std::string>& propios) {
  const std::string h = Minusculas(SinPuerto(host));
  if (h == "localhost" || h == "127.0.0.1" || h == "::1") return true;
  return std::any_of(propios.begin(), propios.end(),
                     [&](const std::string& p) { return !p.empty() && Minusculas(SinPuerto(p)) == h; });
}

bool EsDireccionLocal(const std::string& d) {
  if (d == "localhost" || d == "::1" || d == "[::1]") return true;
  in_addr a{};
  if (inet_pton(AF_INET, d.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
  return false;
}

void LeerDireccion(const std::string& texto, std::string& direccion, int& puerto) {
  const size_t dos = texto.rfind(':');
  if (dos == std::string::npos || dos == 0 || dos + 1 == texto.size())
    throw std::invalid_argument("Dirección no válida: \"" + texto +
                                "\" (se espera DIRECCIÓN:PUERTO, p. ej. 127.0.0.1:8642)");
  std::string d = texto.substr(0, dos);
  if (d.size() >= 2 && d.front() == '[' && d.back() == ']') d = d.substr(1, d.size() - 2);
  const std::string p = texto.substr(dos + 1);
  size_t usados = 0;
  int n = -1;
  try {
    n = std::stoi(p, &usados);
  } catch (const std::exception&) {
    usados = 0;
  }
  if (usados != p.size() || n < 0 || n > 65535)
    throw std::invalid_argument("Puerto no válido en \"" + texto + "\": debe ser un número de 0 a 65535");
  direccion = d;
  puerto = n;
}

Pasarela::Pasarela(ConfiguracionPasarela cfg, std::unique_ptr<BaseDeDatos> base, std::ostream* registro)
    : cfg_(std::move(cfg)), base_(std::move(base)), registro_(registro),
      servidor_(
          std::make_unique<Servidor>(cfg_, [this](const std::string& cliente, const std::string& detalle) {
            Registrar(cliente, "-", 0, detalle);
          })) {
  auto& s = *servidor_;
  const int hilos = cfg_.hilos < 1 ? 1 : cfg_.hilos;
  s.new_task_queue = [hilos] { return new httplib::ThreadPool(static_cast<size_t>(hilos)); };
  s.set_payload_max_length(MAXIMO_ABSOLUTO);
  s.set_read_timeout(cfg_.espera_lectura_s, 0);
  s.set_write_timeout(cfg_.espera_escritura_s, 0);
  s.set_keep_alive_max_count(1);
  s.set_tcp_nodelay(true); // headers and body are two writes: the body must not wait for an ACK
  // The library takes the path as a regular expression: every character is matched literally.
  std::string patron;
  for (char c : cfg_.ruta) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) patron.push_back('\\');
    patron.push_back(c);
  }
  s.Post(patron,
         [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& lector) {
           ya_registrada = true;
           const std::string cliente = req.remote_addr + ":" + std::to_string(req.remote_port);
           // Checked before the body is read: what no request of the program's client carries.
           const std::string rechazo = MotivoDeRechazo(req, res.status);
           if (!rechazo.empty()) {
             res.set_content("+error\n" + rechazo + "\n", "text/plain; charset=utf-8");
             Registrar(cliente, "-", 0, "error: " + rechazo);
             return;
           }
           std::string cuerpo;
           size_t total = 0;
           const size_t maximo = cfg_.maximo_cuerpo;
           const bool completo = lector([&](const char* d, size_t n) {
             total += n;
             if (cuerpo.size() <= maximo) cuerpo.append(d, std::min(n, maximo + 1 - cuerpo.size()));
             return true;
           });
           Servidor::SolicitudRecibida();
           if (!completo) {
             // Too long even to be read to its end, cut off, or stalled beyond the read time-out.
             const bool enorme = res.status == 413;
             const std::string m =
                 enorme ? "La solicitud supera el tamaño máximo de " + std::to_string(cfg_.maximo_cuerpo) +
                              " bytes. No se ejecutó nada."
                        : "Solicitud incompleta: se leyeron " + std::to_string(total) + " bytes del cuerpo.";
             res.status = enorme ? 413 : 400;
             res.set_content("+error\n" + m + "\n", "text/plain; charset=utf-8");
             Registrar(cliente, "-", 0, "error: " + m);
             return;
           }
           int estado = 200;
           res.set_content(Responder(cuerpo, total, cliente, estado), "text/plain; charset=utf-8");
           res.status = estado;
         });
  // Requests that never reach the handler (another path or method, a malformed request).
  s.set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
        if (ya_registrada) return httplib::Server::HandlerResponse::Unhandled;
        Registrar(req.remote_addr + ":" + std::to_string(req.remote_port), "-", 0,
                  "error: HTTP " + std::to_string(res.status) + " " + UnaLinea(req.method) + " " +
                      UnaLinea(req.path));
        return httplib::Server::HandlerResponse::Unhandled;
      }));
}

Pasarela::~Pasarela() {
  Detener();
}

int Pasarela::Enlazar() {
  bool ok;
  if (cfg_.puerto == 0) {
    const int p = servidor_->bind_to_any_port(cfg_.direccion);
    ok = p > 0;
    if (ok) puerto_ = p;
  } else {
    ok = servidor_->bind_to_port(cfg_.direccion, cfg_.puerto);
    if (ok) puerto_ = cfg_.puerto;
  }
  if (!ok)
    throw std::runtime_error("No puedo escuchar en " + cfg_.direccion + ":" + std::to_string(cfg_.puerto) +
                             " (dirección inexistente o puerto ocupado)");
  return puerto_;
}

void Pasarela::Atender() {
  servidor_->listen_after_bind();
}

void Pasarela::Detener() {
  // Running statements are cancelled first: once listening ends, Atender may return at any moment.
  base_->Interrumpir();
  servidor_->Parar();
}

std::string Pasarela::MotivoDeRechazo(const httplib::Request& req, int& estado) const {
  estado = 400;
  if (req.has_header("Transfer-Encoding"))
    return "La solicitud trae Transfer-Encoding; la pasarela solo acepta un cuerpo con Content-Length. No se "
           "ejecutó nada.";
  for (const char* unica : {"Content-Length", "Host"}) {
    const size_t n = req.get_header_value_count(unica);
    if (n > 1)
      return "La solicitud trae " + std::to_string(n) + " cabeceras " + unica +
             "; se admite una sola. No se ejecutó nada.";
  }
  estado = 403;
  if (req.has_header("Origin"))
    return "La pasarela no atiende solicitudes hechas desde páginas web (cabecera Origin: " +
           UnaLinea(req.get_header_value("Origin")) + "). No se ejecutó nada.";
  if (req.has_header("Host")) {
    const std::string host = req.get_header_value("Host");
    // The listening address is a name only when it is one machine's ("0.0.0.0" is every address).
    std::vector<std::string> propios = cfg_.nombres;
    if (cfg_.direccion != "0.0.0.0" && cfg_.direccion != "::") propios.push_back(cfg_.direccion);
    propios.push_back(req.local_addr);
    if (!NombrePropio(host, propios))
      return "La pasarela no atiende el nombre \"" + UnaLinea(host) +
             "\" (cabecera Host): solo localhost, 127.0.0.1, ::1, su dirección y los nombres dados con "
             "--nombre. No se ejecutó nada.";
  }
  estado = 200;
  return "";
}

std::string Pasarela::Url() const {
  const bool v6 = cfg_.direccion.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + cfg_.direccion + "]" : cfg_.direccion) + ":" + std::to_string(puerto_) +
         cfg_.ruta;
}

std::string Pasarela::Responder(const std::string& cuerpo, size_t total, const std::string& cliente,
                                int& estado) {
  const auto t0 = Reloj::now();
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Reloj::now() - t0).count(); };
  estado = 200;
  if (total > cfg_.maximo_cuerpo) {
    std::string comando = ComandoDelPrefijo(cuerpo);
    if (comando.empty()) comando = "query";
    const std::string m = "La solicitud tiene " + std::to_string(total) +
                          " bytes; la pasarela acepta hasta " + std::to_string(cfg_.maximo_cuerpo) +
                          " bytes por solicitud. No se ejecutó nada.";
    estado = 413;
    Registrar(cliente, comando, ms(), "error: " + m);
    return RespuestaError(comando, m);
  }
  std::string motivo;
  const auto form = LeerFormulario(cuerpo, &motivo);
  std::string comando;
  if (form) {
    auto it = form->find("xo");
    if (it != form->end()) comando = it->second;
  } else {
    comando = ComandoDelPrefijo(cuerpo);
  }
  if (comando.empty()) {
    estado = 400;
    const std::string m = form ? "Falta el parámetro xo (el comando: query, exec o next_nid)." : motivo;
    Registrar(cliente, "-", ms(), "error: " + m);
    return "+error\n" + UnaLinea(m) + "\n";
  }
  auto error = [&](const std::string& m) {
    Registrar(cliente, comando, ms(), "error: " + PrimeraLinea(m));
    return RespuestaError(comando, m);
  };
  if (!form) return error(motivo);
  try {
    if (comando == "query" || comando == "exec") {
      auto it = form->find("sql");
      if (it == form->end()) return error("Falta el parámetro sql.");
      const std::string& sql = it->second;
      if (sql.find('\0') != std::string::npos) return error("La sentencia SQL contiene un byte nulo.");
      const Resultado r = base_->Ejecutar(sql);
      std::string detalle;
      if (!r.nombres.empty() || r.afectadas < 0) {
        const long long n = r.Registros();
        detalle = std::to_string(n) + (n == 1 ? " fila" : " filas");
      } else {
        detalle = std::to_string(r.afectadas) + (r.afectadas == 1 ? " fila afectada" : " filas afectadas");
      }
      Registrar(cliente, comando, ms(), detalle);
      return RespuestaDatos(comando, r);
    }
    if (comando == "next_nid") {
      auto it = form->find("tabla");
      if (it == form->end()) return error("Falta el parámetro tabla.");
      const long long nid = base_->SiguienteNid(it->second);
      Registrar(cliente, comando, ms(), "nid " + std::to_string(nid) + " de " + UnaLinea(it->second));
      return RespuestaLineas(comando, {std::to_string(nid)});
    }
    return error("Comando desconocido: " + comando + " (se admiten query, exec y next_nid).");
  } catch (const ErrorBaseDeDatos& e) {
    return error(e.what());
  } catch (const std::exception& e) {
    return error(std::string("Error interno de la pasarela: ") + e.what());
  }
}

void Pasarela::Registrar(const std::string& cliente, const std::string& comando, double ms,
                         const std::string& detalle) {
  if (registro_ == nullptr) return;
  char t[32];
  std::snprintf(t, sizeof t, "%.1f ms", ms);
  const std::string linea =
      HoraUtc() + " " + cliente + " " + UnaLinea(comando) + " " + t + " " + detalle + "\n";
  std::lock_guard<std::mutex> l(mutex_registro_);
  *registro_ << linea << std::flush;
}

} // namespace pasarela
