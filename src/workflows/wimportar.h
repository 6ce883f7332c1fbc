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
// - Stamps are converted to UTC with the stated fixed offset (UTC = local − offset) or the stated time
//   zone (wimportar_zona.h). A stamp seen again is a duplicate: the first row in file order is kept.
//   Stamps off the ten-minute grid (or with seconds) are left out. Both are counted. With a time zone
//   or a per-turbine export, a stamp off the grid refuses the import naming its line.
// - A per-turbine export is aggregated into the farm's channels per stamp. A turbine reports at a
//   stamp when its power and speed cells hold values. Power: sum over the reporting turbines (MW);
//   speed, temperature, pressure, humidity: mean of the reporting turbines' cells (or a farm column);
//   direction: circular mean of the reporting turbines' (degrees in [0, 360)); setpoint: a farm
//   column or its own file; availability (per unit): available turbines / turbines of the layout, a turbine
//   being available when it reports and its status code is one of codigosDisponible (with a disp column), or
//   else when it reports and not (speed >= 5 m/s and power < 2 % of its rated power); the ninth channel: the
//   number of reporting turbines. A stamp where none reports is a gap in speed, direction, power and
//   temperature, with availability 0. Turbines are checked against the layout (unknown and missing ones
//   refused by name); a turbine twice at one stamp is refused.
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
//   of order is placed through a table of nine reals per sample. A per-turbine export is read twice
//   (checked; summed into a table of 160 bytes and one bit per turbine per sample) and written from
//   the table. A setpoint file adds one real per sample.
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
  // "%Y-%m-%d %H:%M:%S" or "%Y-%m-%d %H:%M", each optionally followed by %z (or a blank and %z: an
  // offset column joined with fecha=STAMP+OFFSET). A stamp with its own offset (%z) is converted with
  // it (checked against the zone, when given); the others with utcOffset or the zone.
  std::string formatoFecha;
  std::string utcOffset; // "+01:00", "-0300", "+1"; empty: the stamps are UTC
  // IANA time zone of the stamps ("Europe/Madrid"); empty: utcOffset. With a zone, a stamp in the
  // hour skipped in spring refuses the import. The hour repeated in autumn is read in file order (per
  // turbine): summer time first, winter time from the first stamp seen again or earlier than the one
  // before; a stamp carrying its offset (%z) is read with it, which must be one the zone has at that
  // hour. A stamp appearing a third time refuses the import.
  // Stamps off the ten-minute grid are refused (not left out) with a zone or a per-turbine export.
  std::string zona;
  // Per-turbine exports: "" (one row per stamp, farm channels), "largo" (one row per turbine and
  // stamp, a "molino" column) or "ancho" (one column per turbine and channel: a column name holding
  // "{molino}" stands for each turbine id of the layout; one without it is a farm column).
  std::string porMolino;
  std::string archivoPmt;        // the farm's layout (per-turbine exports); empty: the farm's .pmt
  std::string nombresMolinos;    // "R80711=1,R80721=2": export names of the layout's turbine ids
  std::string codigosDisponible; // "1,2": status codes of the disp column that mean available
  // The setpoint from its own file instead of a column: a header, then a stamp and a setpoint per row,
  // read like the export (separator, decimal, stamp format, clock, --kw); columnasConsignas
  // "fecha=COL,cgm=COL" (default "fecha=1,cgm=2"). Samples without a setpoint row are gaps.
  std::string archivoConsignas;
  std::string columnasConsignas;
  std::string kw;                // "pe,cgm": channels converted from kW to MW
  std::string constantes;        // "pres=1013,hr=70": channels without a column, filled with the value
  bool omitirFilasMalas = false; // rows with another number of fields than the header: skipped, counted
  bool masDe50Anios = false;     // a span of more than 50 years is meant
  long long maxMuestras = 0;     // a tighter bound on the samples written (0: 10 000 000 only)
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
  bool ordenado = true;                 // the export's stamps were in time order
  std::string zona;                     // the stamps' time zone, when one was given
  std::string archivoZona;              // the farm's series written with a zone: where the zone was kept
  std::vector<std::string> cambiosHora; // each change of offset crossed and how its hour was read
  int molinos = 0;                      // per-turbine export: turbines of the layout
  long long sinMolinos = 0;             // of them: samples where no turbine reports
  long long consignasFuera = 0;         // setpoint rows outside the export's span (dropped)
  std::vector<std::string> avisos;      // warnings, one line each
};

// Reads the export and writes the series file; when it is the farm's own series (archivoSas empty),
// keeps the zone beside it, or removes a zone kept before (GuardarZonaDelParque of wimportar_zona.h).
// Raises Exception (Spanish, naming the option, or the
// file, line and column) on any mistake, before the series file is touched.
TResumenImportacionSCADA ImportarSCADA(const TOpcionesImportacionSCADA& o);

// Lines describing an import for the console (what was read, span, gaps per channel, warnings).
std::vector<std::string> LineasResumenImportacion(const TResumenImportacionSCADA& r);
