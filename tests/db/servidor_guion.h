#pragma once
// A scripted HTTP server on loopback for the gateway client's tests: it accepts connections one after
// another, records each request's exact bytes (headers, Content-Length bytes of body and the line feed
// after it), replays the next canned answer and closes the connection. An answer may be held back
// (the server then keeps the connection open without writing, to show the client's time-out). The
// server stops, and its thread ends, when the object is destroyed.
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "db/uvesk.h"

class TServidorGuion {
public:
  struct TRespuesta {
    std::string texto;
    bool retener = false; // write nothing and keep the connection open until the server stops
    bool abortar = false; // after the text, reset the connection (as a gateway killed mid-answer)
  };

  explicit TServidorGuion(std::vector<TRespuesta> respuestas) : respuestas_(std::move(respuestas)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int uno = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("servidor de prueba: no pude escuchar");
    socklen_t len = sizeof sa;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    puerto_ = ntohs(sa.sin_port);
    hilo_ = std::thread([this] { Atender(); });
  }
  explicit TServidorGuion(const std::string& respuesta)
      : TServidorGuion(std::vector<TRespuesta>{{respuesta}}) {}
  ~TServidorGuion() {
    parar_ = true;
    hilo_.join();
    ::close(fd_);
  }

  int Puerto() const { return puerto_; }
  std::vector<std::string> Pedidos() {
    std::lock_guard<std::mutex> l(m_);
    return pedidos_;
  }

private:
  bool Esperar(int fd) {
    while (!parar_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void Atender() {
    for (size_t k = 0; !parar_; ++k) {
      if (!Esperar(fd_)) return;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string pedido = LeerPedido(c);
      {
        std::lock_guard<std::mutex> l(m_);
        pedidos_.push_back(pedido);
      }
      const TRespuesta r = k < respuestas_.size() ? respuestas_[k] : TRespuesta{};
      if (r.retener) {
        while (!parar_)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      } else {
        size_t enviados = 0;
        while (enviados < r.texto.size()) {
          const ssize_t n = ::send(c, r.texto.data() + enviados, r.texto.size() - enviados, MSG_NOSIGNAL);
          if (n <= 0) break;
          enviados += size_t(n);
        }
      }
      if (r.abortar) {
        linger l{1, 0};
        setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      }
      ::close(c);
    }
  }
  // Headers up to the blank line, then Content-Length bytes and the line feed after them.
  std::string LeerPedido(int c) {
    std::string s;
    size_t esperado = std::string::npos;
    char buf[4096];
    while (s.size() < esperado && Esperar(c)) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      s.append(buf, size_t(n));
      const size_t fin = s.find("\n\n");
      if (fin != std::string::npos && esperado == std::string::npos) {
        const size_t p = s.find("Content-Length: ");
        const size_t largo = p == std::string::npos ? 0 : std::stoul(s.substr(p + 16));
        esperado = fin + 2 + largo + 1;
      }
    }
    return s;
  }

  std::vector<TRespuesta> respuestas_;
  int fd_ = -1;
  int puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::thread hilo_;
  std::mutex m_;
  std::vector<std::string> pedidos_;
};

// An ordinary HTTP answer around a gateway text.
inline std::string RespuestaHTTP(const std::string& cuerpo) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Otra: 1\r\nConnection: close\r\n\r\n" + cuerpo;
}

// A gateway answer to `comando` ("query", "exec") with the columns `nombres` (all of type text) and
// the rows `filas`.
inline std::string Filas(const std::string& comando, const std::vector<std::string>& nombres,
                         const std::vector<std::vector<std::string>>& filas) {
  std::string r = "+inicio_" + comando + "\n+ok\n" + std::to_string(filas.size()) + "\n" +
                  std::to_string(nombres.size()) + "\n";
  for (size_t i = 0; i < nombres.size(); ++i)
    r += "text\n";
  for (const auto& n : nombres)
    r += n + "\n";
  for (const auto& f : filas)
    for (const auto& v : f)
      r += CodificarURL(v) + "\n";
  return RespuestaHTTP(r + "+fin_" + comando + "\n");
}

// The gateway's answer to a statement that ran.
inline const std::string kOk = RespuestaHTTP("+inicio_exec\n+ok\n0\n0\n+fin_exec\n");

// An answer to next_nid.
inline std::string SiguienteNid(int nid) {
  return RespuestaHTTP("+inicio_next_nid\n+ok\n" + std::to_string(nid) + "\n+fin_next_nid\n");
}

// The SQL text of a recorded request ("" for next_nid).
inline std::string SQLDelPedido(const std::string& pedido) {
  const size_t p = pedido.find("&sql=");
  if (p == std::string::npos) return "";
  std::string sql = pedido.substr(p + 5);
  if (!sql.empty() && sql.back() == '\n') sql.pop_back();
  return DecodificarURL(sql);
}
