#pragma once
// Writing a data-series (.sas) file: the one writer of the format read by useriestemporales.h.
//
// File written (CR LF lines): for version >= 1 the line "VERSION_FORMATO_SERIES <version>"; the number
// of series, the first sample (year month day hour minute second), the period in hours, the number of
// samples and the samples per cycle, one per line, each followed by a tab and its label; for version
// >= 1 the types line ("x" for SALIDA, "e" for ENTRADA); the names line (tab-separated); then one
// record per line: the sample number (1, 2, ...) and one value per series, tab-separated. Reals are
// written in their shortest exact form (they read back bit for bit), except a period of exactly one
// sixth of an hour, written "1/6". A gap is written as its value (HUECO_SERIES).
//
// Invariants:
// - The file appears whole or not at all: it is written to a temporary and renamed over the target
//   by Cerrar(); an escritor destroyed without Cerrar() (a failure on the way) leaves nothing behind
//   and the previous file, if any, untouched.
// - Cerrar() refuses a file whose number of records differs from the header's nPuntos.
// - Names hold no blank, tab, comma or semicolon (the reader's separators) and are not empty: the
//   written file reads back with the same names.
#include <span>
#include <string>

#include "num/utexto_archivos.h"
#include "series/useriestemporales.h"

class TEscritorSeries {
public:
  // Creates the temporary and writes the header. `zonaHoraria`, when given ("UTC"), is noted in
  // brackets after the first-sample label. Raises Exception on an inconsistent header (types or
  // names not one per series, a name the reader would split) or when the file cannot be created.
  TEscritorSeries(const std::string& archivo, const TCabeceraSeries& cabecera,
                  const std::string& zonaHoraria = "");
  TEscritorSeries(const TEscritorSeries&) = delete;
  TEscritorSeries& operator=(const TEscritorSeries&) = delete;

  // Writes the next record: its sample number and one value per series (valores.size() == nSeries).
  void EscribirRegistro(std::span<const double> valores);
  // Flushes and renames over the target; raises Exception on failure or on a wrong record count.
  void Cerrar();

private:
  TEscritorTexto f_;
  int nSeries_ = 0;
  long long nPuntos_ = 0;
  long long escritos_ = 0;
  std::string linea_; // reused for each record
};

// Writes a whole container with its own header (version, first sample, period, types, names).
void EscribirArchivoSeries(const TSeriesDeDatos& s, const std::string& archivo);
