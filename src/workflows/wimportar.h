#pragma once
// Bringing a real farm in, its measurements: the SCADA export (CSV) as the farm's ten-minute series
// file. The turbine layout is brought in by wimportar_layout.h. The export is read with ulectorcsv.h
// and ufechastexto.h, the series file written with uescritorseries.h.
//
// Invariants:
// - The series file written holds the nine channels the empirical model reads, in channel order
//   (TCanalSerie, named as NombresCanalesSerie), one record per ten minutes from the first to the
//   last UTC stamp on the ten-minute grid; stamps absent from the export and empty cells are written
//   as the gap value HUECO_SERIES.
// - Stamps are converted to UTC with the stated fixed offset (UTC = local − offset). A stamp seen
//   again is a duplicate: the first row in file order is kept. Stamps off the ten-minute grid (or with
//   seconds) are left out. Both are counted.
// - Every cell is checked before anything is written: a value or stamp that cannot be read refuses
//   the import with the file, line and column; nothing is left half-written (temporary file renamed
//   at the end). A row with another number of fields than the header is refused naming its line, or
//   left out and counted (omitirFilasMalas). A mapped header name found twice is refused as ambiguous.
// - A value that can be no measurement of its channel (ValorImposible of uvaloresimposibles.h; power
//   and setpoint against potenciaAutorizada when given) is written as a gap and counted per channel
//   in the summary; a constant that is impossible refuses the import.
// - A span of more than 50 years (a stamp typed wrong, as a rule) is imported only with masDe50Anios;
//   never more than 10 000 000 samples.
// - Echoed cells are cut at 80 bytes with their length, control bytes escaped (CeldaParaMensaje).
// - Memory: the export is read three times, line by line (every cell checked; the stamps alone;
//   the records written); a time-ordered export (the usual case) is written as it is read, with one
//   bit per ten-minute sample of bookkeeping. An export whose stamps are out
//   of order is placed through a table of nine reals per sample.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "series/useriestemporales.h"

// The channel keys of --columnas and --constantes, in channel order ("vel dir pe temp pres hr cgm
// disp extra"); "fecha" is the stamp column.
const std::array<const char*, N_CANALES>& ClavesCanalesSCADA();

struct TOpcionesImportacionSCADA {
  std::string archivoCsv;
  std::string archivoSas; // empty: the farm's series file, <base>/c<nid>/c<nid>_series10min.sas
  int nid = 0;
  // "fecha=COL,vel=COL,...": COL is a header name or a 1-based column number; "fecha=COL1+COL2" joins a
  // date column and a time column with a blank.
  std::string columnas;
  std::string separador = ",";
  std::string decimal = ".";
  // strftime-like: %Y %y %m %d %H %M %S %z (Z, +HH:MM, +HHMM) %%; a blank also matches "T". Empty:
  // "%Y-%m-%d %H:%M:%S" or "%Y-%m-%d %H:%M", each optionally followed by %z. A stamp with its own
  // offset (%z) is converted with it; the others with utcOffset.
  std::string formatoFecha;
  std::string utcOffset;         // "+01:00", "-0300", "+1"; empty: the stamps are UTC
  std::string kw;                // "pe,cgm": channels converted from kW to MW
  std::string constantes;        // "pres=1013,hr=70": channels without a column, filled with the value
  bool omitirFilasMalas = false; // rows with another number of fields than the header: skipped, counted
  bool masDe50Anios = false;     // a span of more than 50 years is meant
  double potenciaAutorizada = 0; // MW: bounds of a possible power and setpoint; 0: unknown (wide bounds)
  // Called with one line at the start of each pass over the export (progress on large files).
  std::function<void(const std::string&)> progreso;
};

struct TResumenImportacionSCADA {
  std::string archivoSas;
  long long filasLeidas = 0;                 // data lines with a stamp (blank lines are not counted)
  long long muestras = 0;                    // records written
  long long sinFila = 0;                     // ten-minute stamps absent from the export (records all gaps)
  long long duplicadas = 0;                  // rows whose stamp was already seen (dropped)
  long long fueraDeGrilla = 0;               // rows off the ten-minute grid (dropped)
  long long filasMalas = 0;                  // rows with another number of fields than the header (dropped)
  double primera = 0, ultima = 0;            // UTC date-times of the first and last record
  std::array<long long, N_CANALES> huecos{}; // gap values written per channel
  std::array<long long, N_CANALES> imposibles{}; // of them, impossible values read
  std::array<bool, N_CANALES> constante{};       // channel filled with a constant
  std::array<double, N_CANALES> valorConstante{};
  bool ordenado = true;            // the export's stamps were in time order
  std::vector<std::string> avisos; // warnings, one line each
};

// Reads the export and writes the series file. Raises Exception (Spanish, naming the option, or the
// file, line and column) on any mistake, before the series file is touched.
TResumenImportacionSCADA ImportarSCADA(const TOpcionesImportacionSCADA& o);

// Lines describing an import for the console (what was read, span, gaps per channel, warnings).
std::vector<std::string> LineasResumenImportacion(const TResumenImportacionSCADA& r);
