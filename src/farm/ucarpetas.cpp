// Working folders and file names of the farms.
#include "farm/ucarpetas.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "num/xmatdefs.h"

namespace fs = std::filesystem;

namespace {

// Joins with exactly one "/" between folder and name; an empty folder gives the bare name, so
// Unir("", "x") is "x", relative to the current directory.
std::string Unir(const std::string& carpeta, const std::string& nombre) {
  if (carpeta.empty()) return nombre;
  if (carpeta.back() == '/') return carpeta + nombre;
  return carpeta + "/" + nombre;
}

// Drops trailing "/" but stops at one character, so "/" stays "/" instead of becoming "".
std::string SinSeparadorFinal(std::string s) {
  while (s.size() > 1 && s.back() == '/')
    s.pop_back();
  return s;
}

// Farm folder name and file prefix: nid 7 gives "c7".
std::string NombreCentral(int nid) {
  std::string n(1, 'c');
  n += std::to_string(nid);
  return n;
}

} // namespace

void AsegurarCarpeta(const std::string& carpeta) {
  if (carpeta.empty()) return;
  std::error_code ec;
  // An existing folder returns at once; an error from this first check is ignored because the
  // check after creation decides.
  if (fs::is_directory(carpeta, ec)) return;
  fs::create_directories(carpeta, ec);
  // create_directories reports no error when another process created it meanwhile; check the result.
  if (!fs::is_directory(carpeta)) {
    // ec can be clear while the path exists as a file, so the reason then says it is not a folder.
    std::string motivo = ec ? ec.message() : "existe y no es una carpeta";
    throw Exception("No puedo crear la carpeta: " + carpeta + " (" + motivo + ")");
  }
}

std::string NombreCarpetaBase() {
  const char* base = std::getenv("AURVEND_BASE");
  // A non-empty AURVEND_BASE wins; an empty value counts as unset.
  if (base != nullptr && *base != '\0') return SinSeparadorFinal(base);
  const char* home = std::getenv("HOME");
  // Without HOME the tree is relative: "./zorvek/modelado_ro".
  std::string h = (home != nullptr && *home != '\0') ? SinSeparadorFinal(home) : std::string(".");
  return Unir(h, "zorvek/modelado_ro");
}

std::string CarpetaBase() {
  std::string base = NombreCarpetaBase();
  AsegurarCarpeta(base);
  return base;
}

std::string CarpetaCentral(int nid) {
  std::string carpeta = Unir(NombreCarpetaBase(), NombreCentral(nid));
  AsegurarCarpeta(carpeta);
  return carpeta;
}

std::string ArchiCentral(int nid, const std::string& sufijo) {
  return Unir(CarpetaCentral(nid), NombreCentral(nid) + sufijo);
}

std::string ArchiModeloMT(int nid) {
  return ArchiCentral(nid, SUFIJO_MODELO_MT);
}
std::string ArchiModeloMC(int nid) {
  return ArchiCentral(nid, SUFIJO_MODELO_MC);
}
std::string ArchiCalibrador(int nid) {
  return ArchiCentral(nid, SUFIJO_CALIBRADOR);
}

std::string ArchiEnCarpeta(const std::string& carpeta, int nid, const std::string& sufijo) {
  // Called only to create the farm folder; the name returned lies in `carpeta`, not in the farm
  // folder.
  CarpetaCentral(nid);
  return ArchivoEnCarpeta(carpeta, NombreCentral(nid) + sufijo);
}

std::string CarpetaBasura() {
  std::string carpeta = Unir(NombreCarpetaBase(), "basura");
  AsegurarCarpeta(carpeta);
  return carpeta;
}

std::string ArchivoEnCarpeta(const std::string& carpeta, const std::string& nombre) {
  std::string n = nombre;
  for (char& c : n)
    if (c == '\\') c = '/';
  // Leading separators are removed after backslashes become "/", so "\\curvas.xlt" gives
  // "curvas.xlt" inside the folder rather than a root path.
  size_t i = 0;
  while (i < n.size() && n[i] == '/')
    ++i;
  n.erase(0, i);
  std::string c = SinSeparadorFinal(carpeta);
  AsegurarCarpeta(c);
  return Unir(c, n);
}

std::string ParteDeNombreArchivo(const std::string& texto) {
  std::string r = texto;
  for (size_t i = 0; i < r.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(r[i]);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) r[i] = '_';
  }
  // Reads the original text, so overlapping pairs all match: in "a...b" positions 1-2 and 2-3
  // match and all three dots become "_", while the single dot of "x.pmc" stays.
  for (size_t i = 0; i + 1 < texto.size(); ++i)
    if (texto[i] == '.' && texto[i + 1] == '.') r[i] = r[i + 1] = '_';
  return r;
}
