#pragma once
// Line-oriented text files of the models and reports.
//
// TLectorTexto reads a whole file, accepts CR LF and LF line ends, skips a UTF-8 byte-order mark at
// the start, counts lines from 1, and raises errors that name the file and the line. Reals read by
// LeerReal are finite: nan, inf and numbers beyond the double range are refused. TEscritorTexto writes CR LF
// lines to a temporary file and renames it over the target only on Cerrar(), so a failed writer never leaves
// a half-written file. The temporary has a name of its own in the target's folder (NombreTemporalUnico),
// created exclusively, so two writers of the same file (two processes writing into one folder) never
// share it, and a temporary left by a killed process is never renamed into place by another one.
// A target that exists and is not a regular file (a device such as /dev/full, a pipe) is written in
// place: renaming over it would replace the device itself.
// Write failures name the target file (never the temporary) and the system's reason.
#include <fstream>
#include <string>
#include <vector>

#include "num/xmatdefs.h"

class TLectorTexto {
public:
  explicit TLectorTexto(const std::string& archivo); // raises when the file cannot be opened
  // From text in memory (tests, database columns); `nombre` is used in messages.
  static TLectorTexto DesdeTexto(const std::string& texto, const std::string& nombre);

  bool Fin() const;        // no line left
  std::string LeerLinea(); // next line without its line end; raises at end of file
  // Next line as one finite real (any standard number form); `campo` names it in the message.
  double LeerReal(const char* campo = nullptr);
  int LeerEntero(const char* campo = nullptr); // next line as one integer
  // Lines not read yet: a declared count of lines is checked against it before allocating.
  long long LineasRestantes() const { return static_cast<long long>(lineas_.size() - siguiente_); }
  int Linea() const { return linea_; } // number of the last line read (0 before the first)
  const std::string& Archivo() const { return archivo_; }
  // Raises Exception "Archivo <file>, línea <n>: <mensaje>".
  [[noreturn]] void Error(const std::string& mensaje) const;

private:
  TLectorTexto() = default;
  std::string archivo_;
  std::vector<std::string> lineas_;
  size_t siguiente_ = 0;
  int linea_ = 0;
};

class TEscritorTexto {
public:
  explicit TEscritorTexto(const std::string& archivo); // creates missing parent folders
  // Writes `archivo` (a provisional name) but names `nombre` (the file it stands for) in messages.
  TEscritorTexto(const std::string& archivo, const std::string& nombre);
  ~TEscritorTexto(); // without Cerrar(): discards the temporary
  TEscritorTexto(const TEscritorTexto&) = delete;
  TEscritorTexto& operator=(const TEscritorTexto&) = delete;

  void Escribir(const std::string& texto);           // no line end
  void EscribirLinea(const std::string& texto = ""); // text then CR LF
  void EscribirReal(double x);                       // one real in the default form on its own line
  void EscribirEntero(long long i);                  // one integer on its own line
  void Cerrar();                                     // flushes and renames over the target; raises on failure
  const std::string& Archivo() const { return archivo_; }

private:
  [[noreturn]] void Fallar(int error);
  void AnotarError();            // keeps the system's reason of the first failed write
  std::string archivo_, nombre_; // the file written, the file named in messages
  std::string temporal_;         // empty: written in place
  std::ofstream os_;
  bool cerrado_ = false;
  int error_ = 0; // errno of the first failed write, 0 when none
};

// A name for a new file in the folder of `archivo`, named after it with a random part (64 bits from the
// system's entropy source) and `sufijo`: "<name>.<16 hex digits><sufijo>", a long name shortened so
// the result stays within kMaxNombreArchivo. Nothing is created.
std::string NombreAlAzar(const std::string& archivo, const std::string& sufijo);
// Creates, empty and exclusively, a new file named by NombreAlAzar (drawn again while the name is
// taken) and returns its name. The caller owns the file and removes it. Raises
// naming `nombre` (`archivo` when empty) and the system's reason when it cannot be created.
std::string NombreTemporalUnico(const std::string& archivo, const std::string& sufijo,
                                const std::string& nombre = "");

// Raises a clear message naming `archivo` when its name, or the name of one of its folders, is longer
// than the system allows (255 bytes), instead of the system's "File name too long".
void ExigirNombreArchivoValido(const std::string& archivo);

// The longest file name (one path component, bytes) the program writes.
inline constexpr size_t kMaxNombreArchivo = 255;

// Creates a folder and its parents when missing; raises naming the folder when it cannot.
void CrearCarpeta(const std::string& carpeta);

// A text echoed inside a message: at most `largo` bytes (then "..."), control bytes and bytes of
// invalid UTF-8 written as \xHH, so a message stays one readable line whatever the file held.
std::string TextoParaMensaje(const std::string& texto, size_t largo = 60);
// A cell echoed inside a message: TextoParaMensaje cut at 80 bytes, and when cut its whole length
// follows ("xxx... (312 bytes)").
std::string CeldaParaMensaje(const std::string& texto);

// Raises "<file> es una carpeta, no un archivo" when `archivo` names a folder.
void ExigirNoCarpeta(const std::string& archivo);
