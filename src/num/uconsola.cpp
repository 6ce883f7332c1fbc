// The console sink in force and the standard-output sink.
#include "num/uconsola.h"

#include <atomic>
#include <cstdio>
#include <locale>
#include <mutex>

namespace {

// Standard output through the C stream, which the C++ standard streams are synchronised with (the
// default, which the programs keep): text written here and through the C++ standard output stream keeps its order.
class TConsolaSalidaEstandar : public TConsola {
public:
  void Escribir(std::string_view texto) override {
    std::lock_guard<std::mutex> l(m_);
    std::fwrite(texto.data(), 1, texto.size(), stdout);
  }
  void Vaciar() override {
    std::lock_guard<std::mutex> l(m_);
    std::fflush(stdout);
  }

private:
  std::mutex m_;
};

std::atomic<TConsola*>& Actual() {
  static std::atomic<TConsola*> actual{nullptr};
  return actual;
}

} // namespace

TConsola& ConsolaEstandar() {
  static TConsolaSalidaEstandar c;
  return c;
}

TConsola& Consola() {
  TConsola* c = Actual().load(std::memory_order_acquire);
  return c ? *c : ConsolaEstandar();
}

TConsolaInstalada::TConsolaInstalada(TConsola& consola)
    : anterior_(Actual().exchange(&consola, std::memory_order_acq_rel)) {}

TConsolaInstalada::~TConsolaInstalada() {
  Actual().store(anterior_, std::memory_order_release);
}

TLineaConsola::TLineaConsola(bool vaciar) : vaciar_(vaciar) {
  s_.imbue(std::locale::classic());
}

TLineaConsola::~TLineaConsola() {
  TConsola& c = Consola();
  c.Escribir(s_.view());
  if (vaciar_) c.Vaciar();
}

void TConsolaEnTexto::Escribir(std::string_view texto) {
  std::lock_guard<std::mutex> l(m_);
  texto_.append(texto);
}

std::string TConsolaEnTexto::Texto() const {
  std::lock_guard<std::mutex> l(m_);
  return texto_;
}
