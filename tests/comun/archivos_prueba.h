#pragma once
// File helpers of the tests: whole files as bytes, and scratch folders inside the test program's base
// folder (AURVEND_BASE, set per test program; /tmp/aurvend_pruebas when unset).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace prueba {

// The file's bytes ("" when it cannot be read).
std::string LeerTodo(const std::string& archivo);
// Replaces the file with `texto`, byte for byte.
void EscribirTodo(const std::string& archivo, const std::string& texto);
// The folder `nombre` inside the base folder, created when missing.
std::string CarpetaDePrueba(const std::string& nombre);

// The file's lines without their line ends ("\r\n" or "\n").
std::vector<std::string> LeerLineas(const std::string& archivo);
// Replaces the file with `lineas`, each ended by "\r\n"; returns `archivo`.
std::string EscribirLineas(const std::string& archivo, const std::vector<std::string>& lineas);

// A test with its own empty folder `dir_` (<temp>/<prefijo><pid>_<test name>), made before the test
// and removed after it.
class ConCarpetaTemporal : public ::testing::Test {
protected:
  explicit ConCarpetaTemporal(std::string prefijo) : prefijo_(std::move(prefijo)) {}
  void SetUp() override;
  void TearDown() override;
  // Writes `texto` byte for byte to the file `nombre` of the folder; returns its path.
  std::string Escribir(const std::string& nombre, const std::string& texto);
  std::filesystem::path dir_;

private:
  std::string prefijo_;
};

} // namespace prueba
