#pragma once
// Reading the CSV exports a real farm is brought in from (its SCADA export, its turbine layout):
// lines, fields, cells, and small tables whose columns are found by header name.
//
// Conventions:
// - A line is read without its line end (LF or CR LF); a UTF-8 byte-order mark opening the file is
//   skipped; lines are numbered from 1 as the file counts them (blank lines included).
// - Fields split on one separator character. A field opened by a double quote runs to its closing
//   quote (a doubled quote inside is one quote); text after the closing quote up to the separator is
//   dropped. A line ending in a separator has an empty last field.
// - A number in a cell is read with the stated decimal separator ("." or ","); the other of the two
//   inside a number refuses it (a thousands mark or a wrong setting), never guessed. Infinite and
//   NaN values are refused.
// - Messages name the file, the line and the field; echoed cells go through CeldaParaMensaje.
// - Memory: TLectorCsv holds one line and a 1 MiB read buffer, so an export of any size streams;
//   TTablaCsv holds its whole file (for small files: a layout, its curves).
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Reads a text file line by line.
class TLectorCsv {
public:
  // Raises "No puedo abrir el archivo: <file>" when it cannot be opened.
  explicit TLectorCsv(const std::string& archivo);
  // The next line without its line end; false at the end of the file.
  bool Linea(std::string& linea);
  // Number of the last line read (1 = the first line of the file).
  long long NumLinea() const { return linea_; }

private:
  std::vector<char> buf_;
  std::ifstream f_;
  long long linea_ = 0;
};

// Splits `linea` on `sep` into `campos`. A field is a view into `linea`, or into `almacen` for a
// quoted field (unquoted copy); the views stay valid while both are unchanged. The two vectors are
// reused from call to call, so a long export splits without allocating per line.
void PartirLineaCsv(const std::string& linea, char sep, std::vector<std::string_view>& campos,
                    std::vector<std::string>& almacen);

// The text without blanks and tabs at both ends (and a carriage return at the end).
std::string_view SinBlancosExtremos(std::string_view s);

// The text with its ASCII letters in lower case (header names and option keys compare so).
std::string MinusculasAscii(std::string s);

// Whether a cell marks a missing value in common exports: empty, "nan", "na", "n/a", "#n/a",
// "null", "-" or "--" (any case).
bool EsCeldaHueco(std::string_view s);

// A cell as a number with the stated decimal separator; false when it cannot be read. With
// `milesimas` the value is read a thousand times smaller (kW as MW) by shifting the decimal exponent
// of the text, so 1200.5 kW gives the double nearest to 1.2005 MW.
bool LeerRealCelda(std::string_view s, char decimal, double& x, bool milesimas = false);

// A small CSV file with a header line, separated by commas, read whole; columns are found by header
// name (any case, any order). Blank lines are skipped. Raises, naming the file (and the line and the
// field where there is one): an empty file, a mandatory column missing, a column name found twice, a
// row with another number of fields than the header, a cell that is not what was asked for.
class TTablaCsv {
public:
  // `obligatorios` and `opcionales`: header names in lower case.
  TTablaCsv(const std::string& archivo, const std::vector<std::string>& obligatorios,
            const std::vector<std::string>& opcionales);
  size_t Filas() const { return filas_.size(); }
  // The file's line number of row i (0-based).
  long long Linea(size_t i) const { return lineas_[i]; }
  bool Tiene(const std::string& campo) const { return columnas_.count(campo) > 0; }
  // Cell of row i in the named column, without blanks at its ends.
  std::string Texto(size_t i, const std::string& campo) const;
  double Real(size_t i, const std::string& campo) const;
  int Entero(size_t i, const std::string& campo) const;
  // Raises "Archivo <file>, línea <n>, campo <campo>: <mensaje>" for row i.
  [[noreturn]] void Error(size_t i, const std::string& campo, const std::string& mensaje) const;
  const std::string& Archivo() const { return archivo_; }

private:
  std::string archivo_;
  std::map<std::string, int> columnas_; // 0-based column of each header name found
  std::vector<std::vector<std::string>> filas_;
  std::vector<long long> lineas_;
};
