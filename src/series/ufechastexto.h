#pragma once
// Reading the date stamps of exports: a stamp by a strftime-like format, a fixed offset from UTC,
// calendar dates as minutes.
//
// Units: an instant is a whole number of minutes since 30 December 1899 00:00, the date-time origin
// (a date-time in days is minutes / 1440), with the stamp's seconds apart; an offset is in minutes
// east of UTC (UTC = local - offset).
// Invariants: only dates that exist, from year 1900 to 9999, are read; hours 0 to 23, minutes and
// seconds 0 to 59; offsets up to 14 hours (and 59 minutes).
#include <string>
#include <string_view>

// What a stamp says: its minutes (local to its writer unless conZona), its seconds, and the offset
// it carries (%z) when it carries one.
struct TSelloLeido {
  long long minutos = 0;
  int segundos = 0;
  bool conZona = false;
  long long zona = 0; // minutes east of UTC, when conZona
};

// Minutes of a calendar date and clock time; false when the date or the time does not exist.
bool MinutosDeFecha(int anio, int mes, int dia, int hora, int minuto, long long& minutos);

// Reads `texto` with a strftime-like format; false when it does not match it whole. Fields: %Y (up to
// four digits), %y (two digits: below 70 is 20xx, else 19xx), %m %d %H %M %S (up to two digits), %z
// ("Z", "+HH:MM", "+HHMM" or "+HH"), %% (a percent sign). A blank in the format matches blanks, a
// "T", or blanks then a "T" (ISO 8601 stamps); any other character matches itself. Year, month and
// day are required.
bool LeerSello(std::string_view texto, std::string_view formato, TSelloLeido& sello);

// A fixed offset from UTC: "+01:00", "-0300", "+1", "0" (sign optional; hours and minutes of one or
// two digits); an empty text is 0. False when it cannot be read or exceeds 14 hours.
bool LeerDesplazamientoUTC(const std::string& texto, long long& minutos);

// An instant in minutes as "yyyy-mm-dd hh:nn".
std::string TextoDeMinutos(long long minutos);
