// Fuzz target: the gateway's answer to one request body (form decoding, command dispatch, SQL on a
// scratch SQLite database of this process, answer framing), as its HTTP handler sends it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "comun_fuzz.h"
#include "pasarela/pasarela.h"

namespace {

std::string ArchivoBase() {
  return (std::filesystem::temp_directory_path() / ("aurvend_fuzz_" + std::to_string(::getpid()) + ".db"))
      .string();
}

void BorrarBase() {
  std::error_code ec;
  for (const char* sufijo : {"", "-wal", "-shm"})
    std::filesystem::remove(ArchivoBase() + sufijo, ec);
}

pasarela::Pasarela& Gateway() {
  static std::unique_ptr<pasarela::Pasarela> p = [] {
    BorrarBase();
    std::atexit(BorrarBase);
    pasarela::ConfiguracionPasarela cfg;
    cfg.hilos = 1;
    cfg.maximo_cuerpo = 4096;
    return std::make_unique<pasarela::Pasarela>(cfg, pasarela::AbrirSqlite(ArchivoBase(), 1), nullptr);
  }();
  return *p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  const std::string cuerpo = fuzz::Texto(datos, n);
  try {
    int estado = 0;
    Gateway().Responder(cuerpo, cuerpo.size(), "fuzz", estado);
  } catch (const std::exception&) {
  }
  return 0;
}
