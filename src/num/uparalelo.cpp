#include "num/uparalelo.h"

#include <algorithm>
#include <stdexcept>
#include <string>

int HilosPorOmision(int maximo) {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::max(maximo, 1));
}

namespace {

// The failure of the lowest index among those recorded.
class TPrimerFallo {
public:
  void Registrar(int i, std::exception_ptr e) {
    std::lock_guard<std::mutex> l(m_);
    if (!e_ || i < i_) {
      i_ = i;
      e_ = std::move(e);
    }
  }
  void RelanzarSiHay() {
    if (e_) std::rethrow_exception(e_);
  }

private:
  std::mutex m_;
  int i_ = -1;
  std::exception_ptr e_;
};

// a := min(a, v), atomically.
void BajarA(std::atomic<int>& a, int v) {
  int actual = a.load();
  while (v < actual && !a.compare_exchange_weak(actual, v)) {
  }
}

} // namespace

void ParallelFor(int nTareas, int nTrabajadores, const std::function<void(int, int)>& tarea,
                 const TOpcionesParalelo& opciones) {
  if (nTareas <= 0) return;
  const int nOtros = std::clamp(nTrabajadores, 1, nTareas) - 1;
  if (nOtros == 0) {
    for (int i = 0; i < nTareas; ++i) {
      tarea(0, i);
      if (opciones.progreso) opciones.progreso();
    }
    return;
  }

  // Indices shared out on demand; the last one is kept back for worker 0 when asked.
  const int nRepartidas = opciones.ultimaEnTrabajador0 ? nTareas - 1 : nTareas;
  std::atomic<int> siguiente{0};
  std::atomic<bool> abortar{false};
  TPrimerFallo fallo;
  auto trabajar = [&](int w) {
    while (!abortar.load(std::memory_order_relaxed)) {
      const int i = siguiente.fetch_add(1);
      if (i >= nRepartidas) return;
      try {
        tarea(w, i);
      } catch (...) {
        fallo.Registrar(i, std::current_exception());
        abortar = true;
        return;
      }
      if (w == 0 && opciones.progreso) opciones.progreso();
    }
  };

  std::vector<std::thread> hilos;
  hilos.reserve(size_t(nOtros));
  struct TUnir {
    std::vector<std::thread>& h;
    ~TUnir() {
      for (auto& t : h)
        t.join();
    }
  } unir{hilos};
  for (int w = 1; w <= nOtros; ++w) {
    try {
      hilos.emplace_back(trabajar, w);
    } catch (const std::system_error&) {
      break; // no more threads: the workers already started (and this one) share the tasks
    }
  }
  auto detener = [&] {
    abortar = true;
    for (auto& t : hilos)
      t.join();
    hilos.clear();
  };
  try {
    trabajar(0);
    // The kept-back index, while the other workers finish theirs.
    if (nRepartidas < nTareas && !abortar) {
      bool hecha = true;
      try {
        tarea(0, nTareas - 1);
      } catch (...) {
        fallo.Registrar(nTareas - 1, std::current_exception());
        hecha = false;
      }
      if (hecha && opciones.progreso) opciones.progreso();
    }
  } catch (...) {
    detener(); // only the progress callback gets here: stop the others and pass its failure on
    throw;
  }
  for (auto& t : hilos)
    t.join();
  hilos.clear();
  fallo.RelanzarSiHay();
}

// ------------------------------------------------------------------------------------------------

TParaleloEnOrden::TParaleloEnOrden(int nTareas, int nTrabajadores, std::function<void(int, int)> tarea)
    : n_(std::max(nTareas, 0)), nTrabajadores_(std::max(nTrabajadores, 1)), tarea_(std::move(tarea)),
      estado_(new std::atomic<unsigned char>[size_t(n_)]()) {
  if (nTrabajadores_ > 1 && n_ > 1) {
    hilos_.reserve(size_t(nTrabajadores_));
    try {
      for (int w = 0; w < nTrabajadores_; ++w)
        hilos_.emplace_back([this, w] { Trabajar(w); });
    } catch (...) {
      BajarA(primerFallo_, -1);
      for (auto& h : hilos_)
        h.join();
      throw;
    }
  } else {
    nTrabajadores_ = 1;
  }
}

TParaleloEnOrden::~TParaleloEnOrden() {
  BajarA(primerFallo_, -1); // nothing more starts
  for (auto& h : hilos_)
    h.join();
}

void TParaleloEnOrden::Registrar(int i, std::exception_ptr e) {
  std::lock_guard<std::mutex> l(mError_);
  if (!error_ || i < indiceError_) {
    indiceError_ = i;
    error_ = std::move(e);
  }
  BajarA(primerFallo_, i);
}

void TParaleloEnOrden::RelanzarPrimera() {
  std::lock_guard<std::mutex> l(mError_);
  std::rethrow_exception(error_);
}

void TParaleloEnOrden::Trabajar(int w) {
  for (;;) {
    const int i = siguiente_.fetch_add(1);
    if (i >= n_) return;
    unsigned char e = kHecha;
    if (i > primerFallo_.load(std::memory_order_acquire)) {
      // After a failure every later index is marked without running, so that no wait is left hanging;
      // the indices below it were claimed before it and run to their end.
      e = kOmitida;
    } else {
      try {
        tarea_(w, i);
      } catch (...) {
        Registrar(i, std::current_exception());
        e = kFallida;
      }
    }
    estado_[size_t(i)].store(e, std::memory_order_release);
    estado_[size_t(i)].notify_all();
  }
}

void TParaleloEnOrden::Esperar(int i) {
  if (i < 0 || i >= n_)
    throw std::out_of_range("TParaleloEnOrden: tarea " + std::to_string(i) + " de " + std::to_string(n_));
  if (hilos_.empty()) {
    if (error_) RelanzarPrimera();
    // Sequential: the tasks up to i on this thread, in order.
    for (int j = siguiente_.load(); j <= i && j < n_; j = siguiente_.load()) {
      siguiente_.store(j + 1);
      try {
        tarea_(0, j);
      } catch (...) {
        Registrar(j, std::current_exception());
        estado_[size_t(j)].store(kFallida);
        throw;
      }
      estado_[size_t(j)].store(kHecha);
    }
  } else {
    unsigned char e;
    while ((e = estado_[size_t(i)].load(std::memory_order_acquire)) == kPendiente)
      estado_[size_t(i)].wait(kPendiente, std::memory_order_acquire);
  }
  // A task that ran after an earlier one failed does not count: the caller sees the failure.
  if (estado_[size_t(i)].load(std::memory_order_acquire) != kHecha ||
      primerFallo_.load(std::memory_order_acquire) <= i)
    RelanzarPrimera();
}
