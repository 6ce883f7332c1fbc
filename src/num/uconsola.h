#pragma once
// The one console and progress sink of the model core. Every console line of the models goes through
// Consola(); the process installs the sink it wants (the command-line tool adds a progress bar, the
// window shows the same events) and by default the text goes to standard output, byte for byte.
//
// Invariants:
// - Escribir receives raw text with its line ends; one call is written whole (a sink never
//   interleaves two calls), so a line written in one call never mixes with another thread's line.
// - Progreso reports "step `paso` of `total`" of the work named `etiqueta` (0 <= paso <= total;
//   paso == total ends that work); the default ignores it. Progress never reaches standard output.
// - A sink never throws (its calls come from destructors and worker threads).
// - Vaciar marks the places where the text must reach its destination now (today's flushes).
// - Installed sinks nest: TConsolaInstalada restores the previous sink when it is destroyed. The
//   sink is process-wide; install it before starting worker threads and keep it alive while it is
//   installed.
// - CancelacionPedida tells whether the person watching the progress asked to stop the running work
//   (the default never does). Long computations ask at their safe points (between samples) through
//   ComprobarCancelacion, which raises ECancelado; they write their files whole, so a stopped run
//   leaves no partial file.
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

class TConsola {
public:
  virtual ~TConsola() = default;
  virtual void Escribir(std::string_view texto) = 0; // raw text, line ends included; may be a partial line
  virtual void Progreso(std::string_view /*etiqueta*/, long long /*paso*/, long long /*total*/) {}
  virtual void Vaciar() {} // flush
  // The user asked to stop the running work (may be called from any thread).
  virtual bool CancelacionPedida() const { return false; }
};

// The work stopped at the user's request (not a failure: the caller says so and shows no error).
class ECancelado : public std::runtime_error {
public:
  ECancelado() : std::runtime_error("Cálculo cancelado por el usuario") {}
};

// The sink in force now (the standard-output sink unless another is installed).
TConsola& Consola();
// The default sink: text to standard output through the C stream, which the C++ standard output
// stream is synchronised with (the order against text the programs print themselves is kept); Vaciar
// flushes it. Calls are serialised.
TConsola& ConsolaEstandar();

// Installs `consola` for the process while it lives; the destructor restores the previous sink.
class TConsolaInstalada {
public:
  explicit TConsolaInstalada(TConsola& consola);
  ~TConsolaInstalada();
  TConsolaInstalada(const TConsolaInstalada&) = delete;
  TConsolaInstalada& operator=(const TConsolaInstalada&) = delete;

private:
  TConsola* anterior_;
};

// A sink that keeps the text in memory (tests, benchmarks, a window collecting the lines); progress is
// ignored. Calls are serialised.
class TConsolaEnTexto : public TConsola {
public:
  void Escribir(std::string_view texto) override;
  std::string Texto() const; // everything written so far

private:
  mutable std::mutex m_;
  std::string texto_;
};

// Builds one piece of console text like an output stream (classic "C" number forms, as the standard
// output stream prints them) and writes it to Consola() in one call when destroyed:
//   TLineaConsola() << "Filtrado de huecos: " << cnt << "\n";
// With `vaciar` the sink is also flushed afterwards (where std::endl or std::flush stood).
class TLineaConsola {
public:
  explicit TLineaConsola(bool vaciar = false);
  ~TLineaConsola();
  TLineaConsola(const TLineaConsola&) = delete;
  TLineaConsola& operator=(const TLineaConsola&) = delete;
  template <class T> TLineaConsola& operator<<(const T& x) {
    s_ << x;
    return *this;
  }

private:
  std::ostringstream s_;
  bool vaciar_;
};

// Progress of the current sink: Consola().Progreso(etiqueta, paso, total).
inline void InformarProgreso(std::string_view etiqueta, long long paso, long long total) {
  Consola().Progreso(etiqueta, paso, total);
}

// A safe point of a long computation: raises ECancelado when the sink in force asks to stop.
inline void ComprobarCancelacion() {
  if (Consola().CancelacionPedida()) throw ECancelado();
}
