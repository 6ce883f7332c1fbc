// The restriction job's charts and run report.
#include "workflows/winforme_ro.h"

#include <filesystem>

#include "workflows/wrestricciones.h"

TArchivosInformeRO GraficosEInformeRestricciones(const TResultadoRestricciones& r,
                                                 const std::string& archivoSeries, double desde,
                                                 double hastaExclusivo, bool conHtml, int nHilos) {
  // Every file goes beside the job's hourly report, in the job's output folder.
  const std::string carpeta = std::filesystem::path(r.archivoHorario).parent_path().string();
  const TCerrojoCarpeta cerrojo(carpeta.empty() ? std::string(".") : carpeta);
  return GuardarGraficosEInformeRO(r, archivoSeries, desde, hastaExclusivo, conHtml, nHilos);
}
