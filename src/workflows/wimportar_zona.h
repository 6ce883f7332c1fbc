#pragma once
// The clock of an export: an IANA time zone of the system's database (Europe/Madrid, UTC,
// Atlantic/Canary…), resolved through the date-tz library, never a table of our own.
//
// Units: instants and local date-times are whole minutes since 30 December 1899 00:00 (the
// date-time origin of ufechastexto.h); offsets are minutes east of UTC (UTC = local − offset).
// Invariants: a TZonaHoraria always names a zone that exists; it holds a pointer into the library's
// database, which lives as long as the program.
#include <string>
#include <vector>

namespace date {
class time_zone;
}

// How a local date-time of the zone reads: one instant, none (the hour skipped in spring) or two
// (the hour repeated in autumn: `primera` is the earlier instant, still in summer time).
struct TLecturaLocal {
  enum TTipo { Unica, Inexistente, Ambigua } tipo = Unica;
  long long primera = 0, segunda = 0; // UTC minutes (segunda only when Ambigua)
  long long desfasePrimera = 0, desfaseSegunda = 0;
  std::string abrevPrimera, abrevSegunda; // "CEST", "CET"
};

// A change of the zone's offset: at UTC instant `instante` the clock goes from `antes` to `despues`.
struct TCambioHora {
  long long instante = 0;
  long long antes = 0, despues = 0;
  std::string abrevAntes, abrevDespues;
};

class TZonaHoraria {
public:
  // Raises "Opción --zona: zona horaria desconocida …" when the database has no such zone.
  explicit TZonaHoraria(const std::string& nombre);
  const std::string& Nombre() const { return nombre_; }
  TLecturaLocal Leer(long long minutosLocales) const;
  long long DesfaseEn(long long minutosUTC) const;
  std::string AbreviaturaEn(long long minutosUTC) const;
  // The changes of offset with desde < instante <= hasta (UTC minutes), in time order.
  std::vector<TCambioHora> Cambios(long long desde, long long hasta) const;

private:
  std::string nombre_;
  const date::time_zone* z_ = nullptr;
};

// An offset as "+02:00".
std::string TextoDesfase(long long minutos);

// The clock of a farm's SCADA exports, kept beside its series by an import of its series with a zone
// (<base>/c<nid>/c<nid>_zona_horaria.txt, one line: the zone's name), so that the restriction job's
// hourly energies can be given in the operator's clock without naming it again. An import of the
// farm's series without a zone removes it.
std::string ArchivoZonaDelParque(int nid);
void GuardarZonaDelParque(int nid, const std::string& zona); // empty: removes the file
// The zone kept for the farm; empty when none.
std::string ZonaDelParque(int nid);
