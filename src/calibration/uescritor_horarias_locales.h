#pragma once
// The hourly energies of the restriction job in the operator's clock: a CSV file beside the hourly
// report ("c<nid>_Restricciones_horarias.xlt" gives "c<nid>_Restricciones_horarias.csv"), the table a
// settlement team reconciles with hourly metering.
//
// File (CR LF lines, comma-separated, "." decimals): the header
// "hora_local,inicio_utc,energia_scada_mwh,energia_smec_mwh", then one line per record of the hourly
// report, in its order: the hour's start in local time, ISO 8601 with its offset
// ("2016-10-30T02:00+02:00"), the hour's UTC start ("2016-10-30T00:00Z"), the energy not supplied on
// the SCADA scale and on the SMEC scale (times the factor), MWh, in plain decimals (the shortest text
// without exponent that reads back as the same double).
// Invariants: the two hours that read the same on the clock across an autumn change differ in their
// offset and their UTC start, so they stay two lines; the file appears whole or not at all.
#include <functional>
#include <string>

#include "calibration/uparques_modelocombinado.h"

// The local file of an hourly report: its name with the extension ".csv".
std::string ArchivoHorariasLocales(const std::string& archivoHorario);

// Writes the file; `desfase` gives the operator's offset from UTC, minutes east, at a UTC instant
// (minutes since the date-time origin).
void EscribirEnergiasHorariasLocales(const std::string& archivo, double factorSMEC,
                                     const TDAofRecsEnergiaPorFecha& horarias,
                                     const std::function<long long(long long minutosUTC)>& desfase);
