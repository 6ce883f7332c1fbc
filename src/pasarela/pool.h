#pragma once
// A pool of database connections shared by the request threads.
//
// Invariants: at most `maximo` connections exist; each is used by one thread at a time (between
// Tomar and the end of the returned guard); a thread that finds none free waits; connections are
// made on demand by the factory and closed when the pool ends. A guard can discard a broken
// connection instead of returning it.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pasarela {

template <class C> class PoolConexiones {
public:
  using Fabrica = std::function<std::unique_ptr<C>()>;

  class Prestamo {
  public:
    Prestamo(PoolConexiones& pool, std::unique_ptr<C> c) : pool_(&pool), c_(std::move(c)) {}
    Prestamo(Prestamo&& o) noexcept : pool_(std::exchange(o.pool_, nullptr)), c_(std::move(o.c_)) {}
    Prestamo(const Prestamo&) = delete;
    Prestamo& operator=(const Prestamo&) = delete;
    Prestamo& operator=(Prestamo&&) = delete;
    ~Prestamo() {
      if (pool_ != nullptr) pool_->Devolver(std::move(c_));
    }
    C& operator*() { return *c_; }
    C* operator->() { return c_.get(); }
    // The connection is broken: close it instead of returning it.
    void Descartar() { c_.reset(); }

  private:
    PoolConexiones* pool_;
    std::unique_ptr<C> c_;
  };

  PoolConexiones(int maximo, Fabrica fabrica)
      : maximo_(maximo < 1 ? 1 : maximo), fabrica_(std::move(fabrica)) {}

  Prestamo Tomar() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return !libres_.empty() || creadas_ < maximo_; });
    if (!libres_.empty()) {
      auto c = std::move(libres_.back());
      libres_.pop_back();
      return Prestamo(*this, std::move(c));
    }
    ++creadas_;
    l.unlock();
    try {
      return Prestamo(*this, fabrica_());
    } catch (...) {
      Devolver(nullptr);
      throw;
    }
  }

private:
  void Devolver(std::unique_ptr<C> c) {
    {
      std::lock_guard<std::mutex> l(m_);
      if (c)
        libres_.push_back(std::move(c));
      else
        --creadas_;
    }
    cv_.notify_one();
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<C>> libres_;
  int creadas_ = 0;
  const int maximo_;
  Fabrica fabrica_;
};

} // namespace pasarela
