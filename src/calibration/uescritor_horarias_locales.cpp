// The hourly energies in the operator's clock, as CSV.
#include "calibration/uescritor_horarias_locales.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

namespace {

// A real as a plain decimal: the shortest text without exponent that reads back the same.
std::string Decimal(double x) {
  // 400 characters leave room for the longest fixed-notation text of any double, which runs past
  // 300 digits; without a precision argument, to_chars gives the shortest form that reads back as
  // the same value.
  char t[400];
  const auto r = std::to_chars(t, t + sizeof t, x, std::chars_format::fixed);
  return std::string(t, r.ptr);
}

// "2016-10-30T02:00" of an instant in minutes.
std::string Iso(long long minutos) {
  // Whole minutes become days by dividing by 1440, the unit these date-times use, so 1440 minutes
  // is exactly one day.
  const double d = static_cast<double>(minutos) / 1440.0;
  return FormatearFechaHora("yyyy-mm-dd", d) + "T" + FormatearFechaHora("hh:nn", d);
}

// Formats an offset in minutes as a signed "hh:mm". For example, 120 gives "+02:00" and -330 gives
// "-05:30". The sign comes from the argument, and the digits come from its absolute value.
std::string Desfase(long long minutos) {
  const long long a = std::llabs(minutos);
  const auto dos = [](long long x) { return std::string(x < 10 ? "0" : "") + std::to_string(x); };
  return (minutos < 0 ? "-" : "+") + dos(a / 60) + ":" + dos(a % 60);
}

} // namespace

std::string ArchivoHorariasLocales(const std::string& archivoHorario) {
  return std::filesystem::path(archivoHorario).replace_extension(".csv").string();
}

void EscribirEnergiasHorariasLocales(const std::string& archivo, double factorSMEC,
                                     const TDAofRecsEnergiaPorFecha& horarias,
                                     const std::function<long long(long long minutosUTC)>& desfase) {
  TEscritorTexto f(archivo);
  f.EscribirLinea("hora_local,inicio_utc,energia_scada_mwh,energia_smec_mwh");
  for (const TRecEnergiaPorFecha& e : horarias) {
    // Rounding the record's date-time to whole minutes keeps floating error in fecha from moving
    // the stamp across a minute boundary.
    const long long utc = std::llround(e.fecha * 1440.0);
    // The offset is looked up at the UTC instant, not at the local one. This gives the two
    // clock-identical hours of an autumn change different offsets.
    const long long d = desfase(utc);
    f.EscribirLinea(Iso(utc + d) + Desfase(d) + "," + Iso(utc) + "Z," + Decimal(e.energia) + "," +
                    Decimal(factorSMEC * e.energia));
  }
  f.Cerrar();
}
