// The restriction job's charts and run report.
#include "workflows/winforme_ro.h"

#include <filesystem>
#include <optional>

#include "num/uauxiliares.h"
#include "workflows/wrestricciones.h"

TArchivosInformeRO GraficosEInformeRestricciones(const TResultadoRestricciones& r,
                                                 const std::string& archivoSeries, double desde,
                                                 double hastaExclusivo, bool conHtml, int nHilos) {
  // Every file goes beside the job's hourly report, in the job's output folder.
  const std::string carpeta = std::filesystem::path(r.archivoHorario).parent_path().string();
  const TCerrojoCarpeta cerrojo(carpeta.empty() ? std::string(".") : carpeta);
  // The report validates the job's model on the job's series, as the job filtered it.
  std::optional<TValidacionMC> validacion;
  if (conHtml) {
    if (!r.ModeloMC || !r.serie)
      throw Exception("El informe de restricciones necesita el modelo y la serie del cálculo (" +
                      archivoSeries + ")");
    validacion = ValidarModeloCombinado(
        MuestrasValidacionMC(*r.ModeloMC, *r.serie, desde, hastaExclusivo, 5000, nHilos));
  }
  return GuardarGraficosEInformeRO(r, archivoSeries, desde, hastaExclusivo,
                                   validacion ? &*validacion : nullptr);
}
