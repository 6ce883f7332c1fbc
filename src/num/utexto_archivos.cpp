// Line-oriented text files: whole-file reader with line numbers, and an all-or-nothing writer.
#include "num/utexto_archivos.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <system_error>

#include "num/uauxiliares.h"

namespace fs = std::filesystem;

namespace {

// Splits on LF and drops one CR before each LF, so CR LF and LF files give the same lines. A final
// line end adds no empty line, because the loop stops once `ini` reaches the end: "a\nb\n" gives
// {"a", "b"}, "a\n\nb" gives {"a", "", "b"}, and empty text gives no line. The byte-order mark is
// only recognised at offset 0.
void PartirEnLineas(const std::string& texto, std::vector<std::string>& lineas) {
  size_t ini = texto.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // UTF-8 byte-order mark
  while (ini < texto.size()) {
    size_t fin = texto.find('\n', ini);
    if (fin == std::string::npos) fin = texto.size();
    size_t largo = fin - ini;
    if (largo > 0 && texto[ini + largo - 1] == '\r') --largo;
    lineas.push_back(texto.substr(ini, largo));
    ini = fin + 1;
  }
}

} // namespace

// The whole file is read and split here, so later reads never touch the disk. A folder is refused
// by name before any open is tried.
TLectorTexto::TLectorTexto(const std::string& archivo) : archivo_(archivo) {
  ExigirNoCarpeta(archivo);
  std::ifstream is(archivo, std::ios::binary);
  if (!is) throw Exception("No se pudo abrir el archivo " + archivo + ": " + std::strerror(errno));
  std::ostringstream contenido;
  contenido << is.rdbuf();
  // Only a hard read error on the input stream counts here.
  if (is.bad()) throw Exception("No se pudo leer el archivo " + archivo);
  PartirEnLineas(contenido.str(), lineas_);
}

TLectorTexto TLectorTexto::DesdeTexto(const std::string& texto, const std::string& nombre) {
  TLectorTexto r;
  r.archivo_ = nombre;
  PartirEnLineas(texto, r.lineas_);
  return r;
}

bool TLectorTexto::Fin() const {
  return siguiente_ >= lineas_.size();
}

std::string TLectorTexto::LeerLinea() {
  if (Fin()) {
    linea_ = static_cast<int>(lineas_.size()) + 1;
    Error("el archivo termina antes de lo esperado");
  }
  ++linea_;
  return lineas_[siguiente_++];
}

double TLectorTexto::LeerReal(const char* campo) {
  std::string s = LeerLinea();
  const std::string que = campo ? std::string(" (") + campo + ")" : std::string();
  double x;
  if (!IntentarTextoANumero(s, x))
    Error("se esperaba un número real" + que + " y se encontró \"" + TextoParaMensaje(s) + "\"");
  // IntentarTextoANumero can accept "nan", "inf" or an out-of-range value. This second check keeps
  // every real returned finite.
  if (!std::isfinite(x))
    Error("se esperaba un número real finito" + que + " y se encontró \"" + TextoParaMensaje(s) + "\"");
  return x;
}

int TLectorTexto::LeerEntero(const char* campo) {
  std::string s = LeerLinea();
  try {
    // StrToInt's own message is replaced by one naming the file, the line and the field. Error
    // never returns, so control cannot fall off the end of the catch.
    return StrToInt(s);
  } catch (const Exception&) {
    Error(std::string("se esperaba un número entero") +
          (campo ? std::string(" (") + campo + ")" : std::string()) + " y se encontró \"" +
          TextoParaMensaje(s) + "\"");
  }
}

void TLectorTexto::Error(const std::string& mensaje) const {
  throw Exception("Archivo " + archivo_ + ", línea " + std::to_string(linea_) + ": " + mensaje);
}

// One generator per thread, seeded once from two 32-bit draws combined into 64 bits. The base name
// is cut so that base + "." + 16 hex digits + suffix fits: with ".tmp" the addition is 21 bytes,
// so a base longer than 234 bytes is cut to 234.
std::string NombreAlAzar(const std::string& archivo, const std::string& sufijo) {
  // A random part from the system's entropy source.
  thread_local std::mt19937_64 azar{(static_cast<unsigned long long>(std::random_device{}()) << 32) ^
                                    std::random_device{}()};
  const fs::path destino(archivo);
  std::string base = destino.filename().string();
  const size_t agregado = 1 + 16 + sufijo.size();
  if (base.size() + agregado > kMaxNombreArchivo) base.resize(kMaxNombreArchivo - agregado);
  return (destino.parent_path() / (base + "." + HexadecimalConCeros(azar(), 16) + sufijo)).string();
}

std::string NombreTemporalUnico(const std::string& archivo, const std::string& sufijo,
                                const std::string& nombre) {
  // Only EEXIST leads to a new draw, for at most 17 tries (intento 0 to 16). Any other error, or a
  // 17th collision, raises. errno is cleared first so that a failure which sets nothing reports
  // "motivo desconocido".
  for (int intento = 0;; ++intento) {
    const std::string temporal = NombreAlAzar(archivo, sufijo);
    errno = 0;
    // "x": created exclusively, never an existing file (another process's temporary).
    if (std::FILE* f = std::fopen(temporal.c_str(), "wbx")) {
      std::fclose(f);
      return temporal;
    }
    const int err = errno;
    if (err != EEXIST || intento >= 16)
      throw Exception("No se pudo crear el archivo " + (nombre.empty() ? archivo : nombre) + ": " +
                      (err != 0 ? std::string(std::strerror(err)) : std::string("motivo desconocido")));
  }
}

void ExigirNombreArchivoValido(const std::string& archivo) {
  // Checks every path component, folders included. The message says whether the long part is the
  // file's own name or a named folder.
  for (const fs::path& parte : fs::path(archivo)) {
    const size_t largo = parte.string().size();
    if (largo > kMaxNombreArchivo)
      throw Exception("No se puede escribir el archivo " + TextoParaMensaje(archivo, 300) + ": el nombre " +
                      (parte == fs::path(archivo).filename()
                           ? std::string("del archivo")
                           : "de la carpeta " + TextoParaMensaje(parte.string())) +
                      " tiene " + std::to_string(largo) + " bytes y el sistema admite " +
                      std::to_string(kMaxNombreArchivo));
  }
}

TEscritorTexto::TEscritorTexto(const std::string& archivo) : TEscritorTexto(archivo, archivo) {}

TEscritorTexto::TEscritorTexto(const std::string& archivo, const std::string& nombre)
    : archivo_(archivo), nombre_(nombre) {
  // Both names are checked before any folder is created, so an overlong name leaves nothing behind
  // on disk.
  ExigirNombreArchivoValido(nombre);
  ExigirNombreArchivoValido(archivo);
  const fs::path padre = fs::path(archivo).parent_path();
  if (!padre.empty()) CrearCarpeta(padre.string());
  ExigirNoCarpeta(archivo);
  std::error_code ec;
  const fs::file_status estado = fs::status(archivo, ec);
  // An existing target that is not a regular file is opened directly with truncation. Any other
  // target gets an exclusively created temporary, which is reopened here with truncation.
  const bool enSuLugar = fs::exists(estado) && !fs::is_regular_file(estado);
  if (!enSuLugar) temporal_ = NombreTemporalUnico(archivo, ".tmp", nombre);
  errno = 0;
  os_.open(enSuLugar ? archivo_ : temporal_, std::ios::binary | std::ios::trunc);
  if (!os_) {
    const int err = errno;
    if (!temporal_.empty()) fs::remove(temporal_, ec);
    // Marked closed so the destructor does not try to remove the temporary a second time.
    cerrado_ = true;
    throw Exception("No se pudo crear el archivo " + nombre + ": " +
                    (err != 0 ? std::string(std::strerror(err)) : std::string("motivo desconocido")));
  }
}

// Without Cerrar, a temporary is removed and the target is left as it was. A target written in
// place keeps whatever reached it.
TEscritorTexto::~TEscritorTexto() {
  if (!cerrado_) {
    os_.close();
    std::error_code ec;
    if (!temporal_.empty()) fs::remove(temporal_, ec);
  }
}

void TEscritorTexto::AnotarError() {
  // Keeps only the first failure. Once the stream has failed, later writes do nothing, so that
  // first reason is the one Cerrar reports. EIO stands in when errno was left at 0.
  if (!os_ && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void TEscritorTexto::Fallar(int error) {
  os_.close();
  std::error_code ec;
  if (!temporal_.empty()) fs::remove(temporal_, ec);
  cerrado_ = true;
  throw Exception("No se pudo escribir el archivo " + nombre_ + ": " + std::strerror(error));
}

void TEscritorTexto::Escribir(const std::string& texto) {
  if (cerrado_) throw Exception("El archivo " + nombre_ + " ya está cerrado");
  errno = 0;
  // A failed write does not raise here. It is recorded and raised by Cerrar.
  os_ << texto;
  AnotarError();
}

void TEscritorTexto::EscribirLinea(const std::string& texto) {
  Escribir(texto);
  // The stream is binary, so CR LF is written as it stands on every platform.
  os_ << "\r\n";
  AnotarError();
}

void TEscritorTexto::EscribirReal(double x) {
  EscribirLinea(RealATexto(x));
}

void TEscritorTexto::EscribirEntero(long long i) {
  EscribirLinea(std::to_string(i));
}

// Order matters: flush and check the recorded error, then close and check, and only then rename
// the temporary over the target. A failure at any step removes the temporary and leaves the target
// untouched.
void TEscritorTexto::Cerrar() {
  if (cerrado_) return;
  errno = 0;
  os_.flush();
  AnotarError();
  if (error_ != 0) Fallar(error_);
  errno = 0;
  os_.close();
  if (os_.fail()) Fallar(errno != 0 ? errno : EIO);
  // Set before the rename: on a failed rename the temporary is removed just below, and the
  // destructor has nothing left to do.
  cerrado_ = true;
  if (temporal_.empty()) return;
  std::error_code ec;
  fs::rename(temporal_, archivo_, ec);
  if (ec) {
    std::error_code ec2;
    fs::remove(temporal_, ec2);
    throw Exception("No se pudo escribir el archivo " + nombre_ + ": " + ec.message());
  }
}

void CrearCarpeta(const std::string& carpeta) {
  std::error_code ec;
  if (fs::is_directory(carpeta, ec)) return;
  fs::create_directories(carpeta, ec);
  // When create_directories reports no error but the path is still not a folder, a file of that
  // name is blamed.
  if (ec || !fs::is_directory(carpeta))
    throw Exception("No se pudo crear la carpeta " + carpeta + ": " +
                    (ec ? ec.message() : std::string("existe un archivo con ese nombre")));
}

// Cuts at `largo` bytes, but a UTF-8 sequence that crosses the cut is escaped rather than split.
// With largo 60 and "é" (C3 A9) at bytes 59 and 60, i + l = 61 > 60, so the output ends in
// "\xC3...".
std::string TextoParaMensaje(const std::string& texto, size_t largo) {
  std::string r;
  const size_t n = std::min(texto.size(), largo);
  size_t i = 0;
  auto escapar = [&r](unsigned char c) { r += "\\x" + HexadecimalConCeros(c, 2); };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    if (c < 0x20 || c == 0x7F) {
      escapar(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      r += char(c);
      ++i;
      continue;
    }
    // A whole UTF-8 sequence (lead byte, continuation bytes, within the cut) is kept as it is.
    const size_t l = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // Lead bytes C2 to F4 only, which excludes C0, C1 and F5 to FF. After that, each following
    // byte must match the 10xxxxxx continuation pattern.
    bool valida = l >= 2 && i + l <= n && c >= 0xC2 && c <= 0xF4;
    for (size_t k = 1; valida && k < l; ++k)
      valida = (static_cast<unsigned char>(texto[i + k]) & 0xC0) == 0x80;
    if (valida) {
      r.append(texto, i, l);
      i += l;
    } else {
      escapar(c);
      ++i;
    }
  }
  // The length test uses the input, so "..." marks a cut even when escaping made the output
  // longer.
  if (texto.size() > largo) r += "...";
  return r;
}

std::string CeldaParaMensaje(const std::string& texto) {
  constexpr size_t kLargo = 80;
  std::string r = TextoParaMensaje(texto, kLargo);
  // A 312-byte cell gives its first 80 bytes, "...", then " (312 bytes)".
  if (texto.size() > kLargo) r += " (" + std::to_string(texto.size()) + " bytes)";
  return r;
}

void ExigirNoCarpeta(const std::string& archivo) {
  std::error_code ec;
  // The error_code form keeps an unreadable path from raising here; such a path counts as not a
  // folder.
  if (!archivo.empty() && fs::is_directory(archivo, ec))
    throw Exception(archivo + " es una carpeta, no un archivo");
}
