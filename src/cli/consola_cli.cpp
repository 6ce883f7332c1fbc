// Progress bar of aurvend-cli on standard error.
#include "cli/consola_cli.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace cli {

namespace {
constexpr int kAnchoBarra = 30;
}

TConsolaConBarra::TConsolaConBarra(int fdError) : fd_(fdError), salidaEsTerminal_(::isatty(1) == 1) {}

TConsolaConBarra::~TConsolaConBarra() {
  std::lock_guard<std::mutex> l(m_);
  Borrar();
}

void TConsolaConBarra::EscribirError(const std::string& s) {
  size_t hecho = 0;
  while (hecho < s.size()) {
    const ssize_t n = ::write(fd_, s.data() + hecho, s.size() - hecho);
    if (n <= 0) return; // a bar that cannot be drawn is not worth failing the work for
    hecho += size_t(n);
  }
}

void TConsolaConBarra::Borrar() {
  if (!visible_) return;
  EscribirError("\r\033[K");
  visible_ = false;
  ultimoPermil_ = -1;
}

void TConsolaConBarra::Escribir(std::string_view texto) {
  std::lock_guard<std::mutex> l(m_);
  if (visible_) {
    // The text may share the terminal with the bar: the bar steps aside and comes back on the next event.
    ConsolaEstandar().Vaciar();
    Borrar();
  }
  ConsolaEstandar().Escribir(texto);
  if (!texto.empty()) lineaAbierta_ = texto.back() != '\n';
}

void TConsolaConBarra::Vaciar() {
  std::lock_guard<std::mutex> l(m_);
  ConsolaEstandar().Vaciar();
}

void TConsolaConBarra::Progreso(std::string_view etiqueta, long long paso, long long total) {
  std::lock_guard<std::mutex> l(m_);
  // A partial line on the same terminal would be wiped by the bar: it waits for the line's end.
  if (total <= 0 || (lineaAbierta_ && salidaEsTerminal_)) return;
  paso = std::clamp(paso, 0LL, total);
  const int permil = static_cast<int>(paso * 1000 / total);
  if (visible_ && etiqueta == etiqueta_ && permil == ultimoPermil_ && paso != total) return;
  if (etiqueta != etiqueta_) etiqueta_ = std::string(etiqueta);
  ultimoPermil_ = permil;
  ConsolaEstandar().Vaciar(); // the text written so far appears before the bar
  const int llenas = permil * kAnchoBarra / 1000;
  std::string s = "\r\033[K" + etiqueta_ + " [" + std::string(size_t(llenas), '#') +
                  std::string(size_t(kAnchoBarra - llenas), '.') + "] " + std::to_string(paso) + "/" +
                  std::to_string(total);
  EscribirError(s);
  visible_ = true;
  if (paso == total) Borrar();
}

bool ErrorEsTerminal() {
  return ::isatty(2) == 1;
}

void TConsolaAlRegistro::Escribir(std::string_view texto) {
  std::lock_guard<std::mutex> l(m_);
  texto_.append(texto);
}

void TConsolaAlRegistro::Progreso(std::string_view etiqueta, long long paso, long long total) {
  if (progreso_ != nullptr) progreso_->Progreso(etiqueta, paso, total);
}

std::string TConsolaAlRegistro::Texto() const {
  std::lock_guard<std::mutex> l(m_);
  return texto_;
}

std::string ArchivoRegistroDetalle(const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  auto valor = [&](const std::string& opcion) -> std::string {
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == opcion) return args[i + 1];
    return "";
  };
  std::string carpeta = valor("--carpeta");
  for (const char* o : {"--pmc", "--clp", "--pmt", "--sas"})
    if (carpeta.empty() && !valor(o).empty()) carpeta = fs::path(valor(o)).parent_path().string();
  if (carpeta.empty()) carpeta = ".";
  return (fs::path(carpeta) / "aurvend-cli.log").string();
}

bool AgregarAlRegistro(const std::string& archivo, const std::string& comando, const std::string& texto) {
  std::ofstream f(archivo, std::ios::binary | std::ios::app);
  if (!f) return false;
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char sello[32];
  std::strftime(sello, sizeof sello, "%Y-%m-%d %H:%M:%S", &local);
  f << "=== " << sello << " aurvend-cli " << comando << "\n" << texto;
  if (!texto.empty() && texto.back() != '\n') f << "\n";
  f.flush();
  return static_cast<bool>(f);
}

} // namespace cli
