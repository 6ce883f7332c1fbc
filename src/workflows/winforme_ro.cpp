// The restriction job's charts and run report.
#include "workflows/winforme_ro.h"

TArchivosInformeRO GraficosEInformeRestricciones(const TResultadoRestricciones& r,
                                                 const std::string& archivoSeries, double desde,
                                                 double hastaExclusivo, bool conHtml, int nHilos) {
  return GuardarGraficosEInformeRO(r, archivoSeries, desde, hastaExclusivo, conHtml, nHilos);
}
