#pragma once
// The restriction job's charts and run report, after CalcularSoloRestricciones: one PNG per period
// beside its results file, the hourly-energy PNG beside the hourly report and, on request,
// informe_restricciones.html in the same folder, with the validation of the job's combined model on
// the job's series (computed here, from what the job returned; nothing is read again). They are
// written under the lock of that folder (TCerrojoCarpeta of wrestricciones.h): a caller that held it
// through the job keeps it.
#include "informes/urestricciones_informe.h"

TArchivosInformeRO GraficosEInformeRestricciones(const TResultadoRestricciones& r,
                                                 const std::string& archivoSeries, double desde,
                                                 double hastaExclusivo, bool conHtml, int nHilos = 0);
