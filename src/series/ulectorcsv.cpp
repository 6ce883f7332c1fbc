// Reading CSV exports: lines, fields, cells and small header-named tables.
#include "series/ulectorcsv.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "num/utexto_archivos.h"
#include "num/xmatdefs.h"

std::string MinusculasAscii(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string_view SinBlancosExtremos(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  // CR is trimmed only at the end, where a CRLF line leaves it.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

void PartirLineaCsv(const std::string& linea, char sep, std::vector<std::string_view>& campos,
                    std::vector<std::string>& almacen) {
  // Plain fields are views into linea and quoted fields are views into almacen. Both must outlive
  // campos, and the next call with the same almacen invalidates the previous views. almacen
  // entries are reused across calls, keeping their capacity.
  campos.clear();
  size_t nAlmacen = 0;
  // Quoted fields point into `almacen` only once it stops growing (a growing vector moves its strings).
  std::vector<std::pair<size_t, size_t>> entrecomillados; // (field, almacen entry)
  size_t i = 0;
  const size_t n = linea.size();
  while (true) {
    // A quote opens a quoted field only as the field's first character; a quote anywhere else is
    // ordinary text.
    if (i < n && linea[i] == '"') {
      std::string& s = nAlmacen < almacen.size() ? almacen[nAlmacen] : almacen.emplace_back();
      ++nAlmacen;
      s.clear();
      ++i;
      while (i < n) {
        if (linea[i] == '"') {
          // A doubled quote inside a quoted field stands for one quote; an unclosed quote takes
          // the rest of the line.
          if (i + 1 < n && linea[i + 1] == '"') {
            s += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        s += linea[i++];
      }
      while (i < n && linea[i] != sep) // text after the closing quote is kept out
        ++i;
      // The view is filled in after the loop; until then the field stays empty.
      entrecomillados.emplace_back(campos.size(), nAlmacen - 1);
      campos.emplace_back();
    } else {
      const size_t j = linea.find(sep, i);
      const size_t fin = j == std::string::npos ? n : j;
      campos.emplace_back(linea.data() + i, fin - i);
      i = fin;
    }
    if (i >= n) break;
    ++i; // the separator
    // A separator at the end of the line adds an empty last field, so "a,b," gives three fields;
    // an empty line gives one empty field.
    if (i == n) {
      campos.emplace_back();
      break;
    }
  }
  for (const auto& [campo, k] : entrecomillados)
    campos[campo] = almacen[k];
}

bool EsCeldaHueco(std::string_view s) {
  if (s.empty()) return true;
  static const char* marcas[] = {"nan", "na", "n/a", "#n/a", "null", "-", "--"};
  // No mark is longer than four characters, so longer cells are refused without lowering case;
  // matching ignores case, so "N/A" and "NaN" are gaps.
  if (s.size() > 4) return false;
  std::string m(s);
  m = MinusculasAscii(m);
  for (const char* x : marcas)
    if (m == x) return true;
  return false;
}

bool LeerRealCelda(std::string_view s, char decimal, double& x, bool milesimas) {
  char buf[72];
  // The 64-character limit leaves room in buf for the three-character "e-3" suffix.
  if (s.size() >= 64) return false;
  size_t n = 0;
  for (char c : s) {
    // The chosen decimal mark becomes '.' and the other mark refuses the cell. With decimal ',',
    // "1.234,5" is refused rather than read as a thousands-grouped number.
    if (c == decimal)
      c = '.';
    else if (c == '.' || c == ',') // the other separator: a thousands mark or a wrong setting
      return false;
    buf[n++] = c;
  }
  const char* ini = buf;
  // A leading '+' is skipped because from_chars does not accept it.
  if (n > 0 && buf[0] == '+') ++ini;
  const bool conExponente =
      std::find_if(buf, buf + n, [](char c) { return c == 'e' || c == 'E'; }) != buf + n;
  // For milesimas without an exponent, the cell is read with "e-3" appended, so the division by
  // 1000 happens in the parse itself: "1500" becomes "1500e-3" and gives 1.5. With an exponent,
  // the value is divided after reading instead.
  if (milesimas && !conExponente && n > 0) {
    buf[n++] = 'e';
    buf[n++] = '-';
    buf[n++] = '3';
  }
  const auto r = std::from_chars(ini, buf + n, x);
  // isfinite refuses the "inf" and "nan" texts that from_chars would accept.
  if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(x)) return false;
  if (milesimas && conExponente) x /= 1000.0;
  return true;
}

TLectorCsv::TLectorCsv(const std::string& archivo) : buf_(1 << 20) {
  // The 1 MiB buffer is installed before the file is opened; buf_ is a member so it lives as long
  // as the stream.
  f_.rdbuf()->pubsetbuf(buf_.data(), static_cast<std::streamsize>(buf_.size()));
  f_.open(archivo, std::ios::binary);
  if (!f_) throw Exception("No puedo abrir el archivo: " + archivo);
}

bool TLectorCsv::Linea(std::string& l) {
  if (!std::getline(f_, l)) return false;
  ++linea_;
  if (!l.empty() && l.back() == '\r') l.pop_back();
  // Only on the first line, these three leading bytes are dropped so that they do not stick to the
  // first header name.
  if (linea_ == 1 && l.size() >= 3 && l.compare(0, 3, "\xEF\xBB\xBF") == 0) l.erase(0, 3);
  return true;
}

TTablaCsv::TTablaCsv(const std::string& archivo, const std::vector<std::string>& obligatorios,
                     const std::vector<std::string>& opcionales)
    : archivo_(archivo) {
  TLectorCsv f(archivo);
  std::string linea;
  std::vector<std::string_view> campos;
  std::vector<std::string> almacen;
  if (!f.Linea(linea)) throw Exception("El archivo " + archivo + " está vacío (falta la cabecera)");
  PartirLineaCsv(linea, ',', campos, almacen);
  std::vector<std::string> cab;
  // Header names are trimmed and lowered, so the names that callers pass must be in lower case.
  for (auto c : campos)
    cab.push_back(MinusculasAscii(std::string(SinBlancosExtremos(c))));
  // Returns the column's index or -1 when it is absent. A name found twice raises an error, but
  // only for names that are looked up; other duplicated headers are ignored.
  auto buscar = [&](const std::string& n) {
    int hallada = -1;
    for (size_t j = 0; j < cab.size(); ++j)
      if (cab[j] == n) {
        if (hallada >= 0)
          throw Exception("Archivo " + archivo + ", línea 1: la columna \"" + n +
                          "\" es ambigua: la cabecera la tiene en las columnas " +
                          std::to_string(hallada + 1) + " y " + std::to_string(j + 1));
        hallada = static_cast<int>(j);
      }
    return hallada;
  };
  for (const auto& n : obligatorios) {
    const int j = buscar(n);
    if (j < 0)
      throw Exception("Archivo " + archivo + ", línea 1: falta la columna \"" + n + "\" en la cabecera");
    columnas_[n] = j;
  }
  for (const auto& n : opcionales)
    if (const int j = buscar(n); j >= 0) columnas_[n] = j;
  while (f.Linea(linea)) {
    // Blank lines are skipped but still counted, so NumLinea stays the file's line number.
    if (SinBlancosExtremos(linea).empty()) continue;
    PartirLineaCsv(linea, ',', campos, almacen);
    if (campos.size() != cab.size())
      throw Exception("Archivo " + archivo + ", línea " + std::to_string(f.NumLinea()) + ": la fila tiene " +
                      std::to_string(campos.size()) + " campos y la cabecera " + std::to_string(cab.size()));
    std::vector<std::string> fila;
    // Each row is copied into owned strings because the views die with the next PartirLineaCsv
    // call.
    for (auto c : campos)
      fila.emplace_back(SinBlancosExtremos(c));
    filas_.push_back(std::move(fila));
    // lineas_ runs parallel to filas_ and gives Error the file line of each row.
    lineas_.push_back(f.NumLinea());
  }
}

std::string TTablaCsv::Texto(size_t i, const std::string& campo) const {
  // at raises std::out_of_range for a column that was not requested or an optional one that is
  // absent.
  const int j = columnas_.at(campo);
  if (j >= static_cast<int>(filas_[i].size())) Error(i, campo, "falta el valor");
  return filas_[i][j];
}

double TTablaCsv::Real(size_t i, const std::string& campo) const {
  const std::string t = Texto(i, campo);
  double x = 0;
  // Tables always read '.' as the decimal mark and no thousands scaling.
  if (!LeerRealCelda(t, '.', x)) Error(i, campo, "no es un número: \"" + CeldaParaMensaje(t) + "\"");
  return x;
}

int TTablaCsv::Entero(size_t i, const std::string& campo) const {
  const std::string t = Texto(i, campo);
  int x = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  // The empty-text check comes first in the condition; a leading '+' or any text after the digits
  // makes the cell not an integer.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
    Error(i, campo, "no es un entero: \"" + CeldaParaMensaje(t) + "\"");
  return x;
}

// Always throws. i must index a row that was read, because it picks the line number from lineas_.
void TTablaCsv::Error(size_t i, const std::string& campo, const std::string& m) const {
  throw Exception("Archivo " + archivo_ + ", línea " + std::to_string(lineas_[i]) + ", campo " + campo +
                  ": " + m);
}
