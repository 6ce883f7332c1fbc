// File helpers of the tests.
#include "comun/archivos_prueba.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace prueba {

std::string LeerTodo(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void EscribirTodo(const std::string& archivo, const std::string& texto) {
  std::ofstream f(archivo, std::ios::binary | std::ios::trunc);
  f << texto;
}

std::string CarpetaDePrueba(const std::string& nombre) {
  const char* b = std::getenv("AURVEND_BASE");
  const std::string c = std::string(b ? b : "/tmp/aurvend_pruebas") + "/" + nombre;
  std::filesystem::create_directories(c);
  return c;
}

} // namespace prueba
