// The clock of an export, read from the system's time-zone database.
#include "workflows/wimportar_zona.h"

#include <date/tz.h>

#include <filesystem>
#include <fstream>

#include "farm/ucarpetas.h"

#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

namespace {

// Minutes from 30 December 1899 to 1 January 1970.
constexpr long long kMinutos1970 = 25569LL * 1440;

using Minutos = std::chrono::minutes;

// Wraps one zone of the date-tz library and converts instants counted in minutes between the local
// and UTC clocks; it also keeps a farm's zone name in a one-line file. Sistema and DeSistema shift
// by kMinutos1970 to move between that count and the library's epoch-based instants. Leer,
// DesfaseEn, AbreviaturaEn and Cambios all query the zone pointer that the constructor resolves
// once.
date::sys_seconds Sistema(long long m) {
  return date::sys_seconds(std::chrono::duration_cast<std::chrono::seconds>(Minutos(m - kMinutos1970)));
}
long long DeSistema(date::sys_seconds s) {
  // floor rather than truncation: an instant a few seconds before 1970 maps to the earlier minute,
  // not toward zero.
  return std::chrono::floor<Minutos>(s.time_since_epoch()).count() + kMinutos1970;
}
long long MinutosDe(std::chrono::seconds s) {
  return std::chrono::floor<Minutos>(s).count();
}

// Strips a trailing '\r' as well as spaces and tabs, so a line saved with CRLF endings still gives
// the bare zone name.
std::string_view SinBlancos(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  return s;
}

} // namespace

TZonaHoraria::TZonaHoraria(const std::string& nombre) : nombre_(nombre) {
  // An unknown name surfaces either as an exception or as null, and both paths end in the one
  // message below.
  try {
    z_ = date::locate_zone(nombre);
  } catch (const std::exception&) {
    z_ = nullptr;
  }
  if (!z_)
    throw Exception("Opción --zona: zona horaria desconocida \"" + CeldaParaMensaje(nombre) +
                    "\" (se espera un nombre de la base de zonas del sistema, p. ej. Europe/Madrid o UTC)");
}

TLecturaLocal TZonaHoraria::Leer(long long m) const {
  const date::local_seconds l(std::chrono::duration_cast<std::chrono::seconds>(Minutos(m - kMinutos1970)));
  const date::local_info i = z_->get_info(l);
  TLecturaLocal r;
  r.desfasePrimera = MinutosDe(i.first.offset);
  r.abrevPrimera = i.first.abbrev;
  // UTC = local − offset: 12:00 local with an offset of +120 gives 10:00 UTC.
  r.primera = m - r.desfasePrimera;
  switch (i.result) {
  case date::local_info::unique:
    r.tipo = TLecturaLocal::Unica;
    break;
  case date::local_info::nonexistent:
    r.tipo = TLecturaLocal::Inexistente;
    break;
  case date::local_info::ambiguous:
    r.tipo = TLecturaLocal::Ambigua;
    r.desfaseSegunda = MinutosDe(i.second.offset);
    r.abrevSegunda = i.second.abbrev;
    r.segunda = m - r.desfaseSegunda;
    break;
  }
  return r;
}

long long TZonaHoraria::DesfaseEn(long long m) const {
  return MinutosDe(z_->get_info(Sistema(m)).offset);
}

std::string TZonaHoraria::AbreviaturaEn(long long m) const {
  return z_->get_info(Sistema(m)).abbrev;
}

std::vector<TCambioHora> TZonaHoraria::Cambios(long long desde, long long hasta) const {
  std::vector<TCambioHora> c;
  date::sys_info i = z_->get_info(Sistema(desde));
  // Walks the zone's periods forward from the one holding `desde`, looking up each next period at
  // the previous period's end. Only offset changes are recorded; a change of abbreviation alone is
  // skipped.
  while (DeSistema(i.end) <= hasta) {
    const date::sys_info s = z_->get_info(i.end);
    if (s.offset != i.offset)
      c.push_back({DeSistema(i.end), MinutosDe(i.offset), MinutosDe(s.offset), i.abbrev, s.abbrev});
    // Stops when the next period does not end later, so the loop cannot repeat forever.
    if (s.end <= i.end) break;
    i = s;
  }
  return c;
}

std::string TextoDesfase(long long minutos) {
  const long long a = minutos < 0 ? -minutos : minutos;
  const auto dos = [](long long x) { return std::string(x < 10 ? "0" : "") + std::to_string(x); };
  // -90 gives a = 90 and "-01:30".
  return (minutos < 0 ? "-" : "+") + dos(a / 60) + ":" + dos(a % 60);
}

std::string ArchivoZonaDelParque(int nid) {
  return ArchiCentral(nid, "_zona_horaria.txt");
}

void GuardarZonaDelParque(int nid, const std::string& zona) {
  const std::string archivo = ArchivoZonaDelParque(nid);
  if (zona.empty()) {
    std::error_code e;
    // The error_code overload makes a missing file no error.
    std::filesystem::remove(archivo, e);
    return;
  }
  TEscritorTexto f(archivo);
  f.EscribirLinea(zona);
  f.Cerrar();
}

std::string ZonaDelParque(int nid) {
  std::ifstream f(ArchivoZonaDelParque(nid));
  std::string l;
  // A missing or empty file gives "".
  if (!f || !std::getline(f, l)) return "";
  return std::string(SinBlancos(l));
}
