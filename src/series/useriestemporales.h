#pragma once
// Equally spaced simultaneous measured series (one vector per measured quantity), read from a
// data-series (.sas) file. This unit owns the format's reading: the whole file (TSeriesDeDatos), or its
// header alone (LeerCabeceraSeries); uescritorseries.h writes it. The channel order of a farm's
// series and the gap value are declared here and nowhere else.
//
// Invariants:
// - series has nSeries vectors of nPuntos values each (index 1 = first sample); nombres and tipos
//   have nSeries entries.
// - dtPrimeraMuestra = date(anio, mes, dia) + time(hora, minuto, segundo) and
//   dtEntreMuestras_dias = dtEntreMuestras_horas / 24, both kept in step by CalcularTiempos().
// - The container owns its vectors; consumers read (and the filters modify) them in place and may
//   keep pointers to them while the container lives: the vector array is never resized after
//   construction.
// - A missing measurement is a large negative number; each consumer decides what counts as a gap.
//
// File layout: an optional first line containing "VERSION_FORMATO_SERIES" (second token: version),
// then one line each for the number of series, the first sample (year month day hour minute second),
// the period in hours (an expression: 1/6 is accepted), the number of samples and the samples per
// cycle; for version >= 1 a types line ("x" = SALIDA, other = ENTRADA, one character per series); a
// names line; then nPuntos records, each a discarded leading number and one number per series, which
// may run over several lines, the rest of the line after the record's last number being discarded.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "num/matreal.h"
#include "num/xmatdefs.h"

enum TIPO_SERIE { SALIDA = 0, ENTRADA = 1 };

// The value a recorded gap of the file ("nan", "-inf", a negative number beyond the double range)
// reads as: below every gap threshold of the filters.
inline constexpr double HUECO_SERIES = -99999.0;

// Channel order of a farm's ten-minute series: channel c is series[c]. Speed (m/s), direction
// (degrees), power (MW), temperature (°C), pressure (hPa), relative humidity (%), setpoint CGM (MW),
// availability, and a ninth channel carried along.
enum TCanalSerie : int { C_VEL = 0, C_DIR, C_PE, C_TEMP, C_PRE, C_HUM, C_CGM, C_DISP, C_EXTRA, N_CANALES };
using TDAOfTipoSerie = std::vector<TIPO_SERIE>;

// The names a farm's series file gives its channels, in channel order: Vel Dir PE Temp Pre HumRel CGM
// fDisp Extra.
const std::array<const char*, N_CANALES>& NombresCanalesSerie();

// The header of a data-series file: everything before the data block (see the file layout above).
// tipos and nombres hold nSeries entries each.
struct TCabeceraSeries {
  int version = 1;
  int nSeries = 0;
  int anio = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0; // first sample
  double dtEntreMuestras_horas = 0;
  int nPuntos = 0;
  double muestrasPorCiclo = 0;
  TDAOfTipoSerie tipos;
  std::vector<std::string> nombres;
};

// The header of a farm's ten-minute series of nPuntos samples from the given date and time: version
// 1, the nine channels in channel order named NombresCanalesSerie, PE the output (SALIDA) and the
// others inputs (ENTRADA), a sample every ten minutes (1/6 h), 144 samples per cycle (a day).
TCabeceraSeries CabeceraSerieParque(int anio, int mes, int dia, int hora, int minuto, int nPuntos);

// Reads the header of a data-series file and nothing after it, with the checks and messages of
// TSeriesDeDatos::Create_LeerDeArchivo (a header the whole reading refuses is refused here with the
// same message). For a look at a file's time span before it is read.
TCabeceraSeries LeerCabeceraSeries(const std::string& archivo);

class TSeriesDeDatos {
public:
  // An in-memory container of nSeries series of nPuntos zeros (names "s1", "s2", ..., all SALIDA),
  // with the first sample at the given date and time and the given period; version 1.
  TSeriesDeDatos(int nSeries, int nPuntos, int anio, int mes, int dia, int hora, int minuto, int segundo,
                 double dtEntreMuestras_horas);
  // An in-memory container of the header's series, nPuntos zeros each, with its version, types and
  // names (one of each per series, or Exception).
  explicit TSeriesDeDatos(const TCabeceraSeries& cabecera);

  // Reads a whole data-series file. Fails with "No puedo abrir el archivo: <file>" when it cannot be
  // opened ("<file> es una carpeta, no un archivo" for a folder), and with "Error leyendo línea: <n>"
  // (n = lines consumed so far: header lines as soon as read, data records once complete) followed
  // by " (archivo <file>, línea <l>: <what was expected there>)" on any other failure, l being the
  // line where the reading stopped. Declared counts are checked against the file's size before
  // anything is sized by them; the period must lie between one second and one year; a positive
  // infinite value is refused, a gap ("nan", "-inf") reads as HUECO_SERIES. A record may run over
  // several lines; when the leading numbers up to it form a progression of constant step (a counter
  // or a date serial) and the next record's leading number skips one step, the record was short
  // (it took the next record's leading number as its last value) and is refused: "el registro <k>
  // tiene menos valores que series ..." at its first line. A split record the leading numbers can
  // neither confirm nor refuse is read as one record and reported on one console line per file.
  // A UTF-8 byte-order mark at the start is skipped. Runs inside the file number format.
  static std::unique_ptr<TSeriesDeDatos> Create_LeerDeArchivo(const std::string& archivo);
  // The same reading of a file's whole text already in memory; `archivo` names it in messages.
  static std::unique_ptr<TSeriesDeDatos> Create_LeerDeTexto(std::string texto, const std::string& archivo);

  // Date-time of sample k (1-based): dtPrimeraMuestra + (k - 1) * dtEntreMuestras_dias.
  double dtDeMuestra(int k) const { return dtPrimeraMuestra + (k - 1) * dtEntreMuestras_dias; }

  // Recomputes dtPrimeraMuestra and dtEntreMuestras_dias from the six integers and the period.
  void CalcularTiempos();

  // The header this container is written with (version, counts, first sample, period, types, names).
  TCabeceraSeries Cabecera() const;

  int version = 0;
  std::string archivo;
  int nSeries = 0;
  int anio = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
  double dtEntreMuestras_horas = 0;
  int nPuntos = 0;
  double muestrasPorCiclo = 0;
  std::vector<std::string> nombres;
  std::vector<TVectR> series; // series[i - 1] is series i
  TDAOfTipoSerie tipos;
  double dtPrimeraMuestra = 0;
  double dtEntreMuestras_dias = 0;

  TSeriesDeDatos(const TSeriesDeDatos&) = delete;
  TSeriesDeDatos& operator=(const TSeriesDeDatos&) = delete;

private:
  TSeriesDeDatos() = default;
};

// Compact date stamp of a date-time: yyyymmdd, followed by hhnn when hour + minute is not zero
// (20160305 for 5 March 2016 at 00:00, 201603051430 at 14:30). Seconds never appear. The time is
// taken to the nearest millisecond, as the runtime's date decoding does.
std::string FechaCompacta(double dt);
