#pragma once
// File helpers of the tests: whole files as bytes, and scratch folders inside the test program's base
// folder (AURVEND_BASE, set per test program; /tmp/aurvend_pruebas when unset).
#include <string>

namespace prueba {

// The file's bytes ("" when it cannot be read).
std::string LeerTodo(const std::string& archivo);
// Replaces the file with `texto`, byte for byte.
void EscribirTodo(const std::string& archivo, const std::string& texto);
// The folder `nombre` inside the base folder, created when missing.
std::string CarpetaDePrueba(const std::string& nombre);

} // namespace prueba
