// File helpers of the tests.
#include "comun/archivos_prueba.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace prueba {

std::string LeerTodo(const std::string& archivo) {
  // Binary mode keeps "\r\n" as two bytes. When the file cannot be opened, nothing is copied and
  // the result is "".
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void EscribirTodo(const std::string& archivo, const std::string& texto) {
  // trunc empties an existing file first, so no old bytes are left after a shorter text.
  std::ofstream f(archivo, std::ios::binary | std::ios::trunc);
  f << texto;
}

std::string CarpetaDePrueba(const std::string& nombre) {
  // AURVEND_BASE, when set, replaces the default base folder. create_directories also makes any
  // missing parent folders.
  const char* b = std::getenv("AURVEND_BASE");
  const std::string c = std::string(b ? b : "/tmp/aurvend_pruebas") + "/" + nombre;
  std::filesystem::create_directories(c);
  return c;
}

std::vector<std::string> LeerLineas(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  std::vector<std::string> v;
  for (std::string l; std::getline(f, l);) {
    // Strips one trailing '\r', so files with "\r\n" and files with "\n" give the same lines. A
    // last line without a line end is still returned.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    v.push_back(l);
  }
  return v;
}

std::string EscribirLineas(const std::string& archivo, const std::vector<std::string>& lineas) {
  std::ofstream f(archivo, std::ios::binary | std::ios::trunc);
  for (const auto& l : lineas)
    f << l << "\r\n";
  return archivo;
}

void ConCarpetaTemporal::SetUp() {
  // The process id and the test name together keep parallel programs and tests of one program
  // apart. remove_all first clears leftovers from a run that stopped before TearDown.
  dir_ = std::filesystem::temp_directory_path() /
         (prefijo_ + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void ConCarpetaTemporal::TearDown() {
  std::filesystem::remove_all(dir_);
}

std::string ConCarpetaTemporal::Escribir(const std::string& nombre, const std::string& texto) {
  // Relies on dir_, which SetUp fills, so it must only be called within a test.
  const std::string a = (dir_ / nombre).string();
  std::ofstream(a, std::ios::binary) << texto;
  return a;
}

} // namespace prueba
