// The restriction job's charts and run report.
#include "workflows/winforme_ro.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "num/utexto_archivos.h"
#include "workflows/wrestricciones.h"
#include "workflows/wvalidacion_ro.h"

// Writes the restriction job's charts and report, and runs the window's jobs, each in a
// timestamped folder of its own. GraficosEInformeRestricciones locks the job's output folder,
// optionally validates the combined model and back-tests the censored estimator, then passes
// everything to GuardarGraficosEInformeRO. CorridaSoloRestricciones and CorridaConTodosLosDatos
// create a folder with CrearCarpetaDeCorrida and guard it with TCarpetaDeCorridaEnCurso, so the
// folder is deleted if anything throws. They compute inside a block that holds the folder's lock,
// and mark the run finished only after that block ends.
TArchivosInformeRO GraficosEInformeRestricciones(const TResultadoRestricciones& r,
                                                 const std::string& archivoSeries, double desde,
                                                 double hastaExclusivo, bool conHtml, int nHilos) {
  // Every file goes beside the job's hourly report, in the job's output folder.
  const std::string carpeta = std::filesystem::path(r.archivoHorario).parent_path().string();
  // An hourly report given as a bare file name has an empty parent path, so the current folder is
  // locked instead.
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
  // With the censored estimator the method section carries its back-test on this farm's series (the
  // censored estimator alone: the described one's comparison is `ro validar`'s).
  std::optional<TResultadoValidacionRO> prueba;
  if (conHtml && r.censurado) {
    // A failed back-test only prints a warning; the report is still written, without that section.
    try {
      // The back-test takes an inclusive end, hence hastaExclusivo - 1.
      prueba = ValidarCensuradoEnSerie(*r.ModeloMC->ModeloTeorico, *r.serie, desde, hastaExclusivo - 1, {});
    } catch (const Exception& e) {
      Consola().Escribir(std::string("Aviso: sin prueba retrospectiva en el informe: ") + e.what() + "\n");
    }
  }
  return GuardarGraficosEInformeRO(r, archivoSeries, desde, hastaExclusivo,
                                   validacion ? &*validacion : nullptr, prueba ? &*prueba : nullptr);
}

namespace {

// The run folder while the run is under way: removed with everything in it unless the run ended.
class TCarpetaDeCorridaEnCurso {
public:
  explicit TCarpetaDeCorridaEnCurso(std::string carpeta) : carpeta_(std::move(carpeta)) {}
  // Without Terminada, the folder and all its contents are removed. The error_code overload keeps
  // the destructor from throwing.
  ~TCarpetaDeCorridaEnCurso() {
    if (terminada_) return;
    std::error_code ec;
    std::filesystem::remove_all(carpeta_, ec);
  }
  // Copying is deleted so that no two guards own, and may delete, the same folder.
  TCarpetaDeCorridaEnCurso(const TCarpetaDeCorridaEnCurso&) = delete;
  TCarpetaDeCorridaEnCurso& operator=(const TCarpetaDeCorridaEnCurso&) = delete;
  const std::string& Carpeta() const { return carpeta_; }
  void Terminada() { terminada_ = true; }

private:
  std::string carpeta_;
  bool terminada_ = false;
};

long long Ahora() {
  return static_cast<long long>(std::time(nullptr));
}

} // namespace

std::string CrearCarpetaDeCorrida(const std::string& carpeta, const std::string& prefijo,
                                  long long instante) {
  namespace fs = std::filesystem;
  CrearCarpeta(carpeta);
  const std::time_t t = static_cast<std::time_t>(instante);
  std::tm local{};
  // The stamp uses the local time of `instante`.
  localtime_r(&t, &local);
  char sello[32];
  std::strftime(sello, sizeof sello, "%Y-%m-%d_%H-%M-%S", &local);
  const std::string nombre = prefijo + "_" + sello;
  // The first try uses the plain name, later tries add "_2", "_3" and so on. create_directory
  // returns false with no error when the name already exists, so the loop moves on; any real error
  // throws.
  for (int n = 1;; ++n) {
    const fs::path p = fs::path(carpeta) / (n == 1 ? nombre : nombre + "_" + std::to_string(n));
    std::error_code ec;
    if (fs::create_directory(p, ec)) return p.string();
    if (ec) throw Exception("No se pudo crear la carpeta " + p.string() + ": " + ec.message());
  }
}

TCorridaRO CorridaSoloRestricciones(const std::string& archivoMC, const std::string& archivoSeries,
                                    double desde, double hasta, int B, const TFuenteFactorSMEC& factor,
                                    const std::string& carpeta, int nHilos,
                                    const TOpcionEstimador& estimador) {
  TCarpetaDeCorridaEnCurso enCurso(CrearCarpetaDeCorrida(carpeta, "ro", Ahora()));
  TCorridaRO c;
  {
    // The folder stays locked from the job's first file to the report's last one.
    std::shared_ptr<TCerrojoCarpeta> cerrojo;
    const TResultadoRestricciones r = CalcularSoloRestricciones(
        archivoMC, archivoSeries, desde, hasta, B, ConCerrojoDeCarpeta(factor, enCurso.Carpeta(), cerrojo),
        enCurso.Carpeta(), nHilos, estimador);
    const TArchivosInformeRO inf =
        GraficosEInformeRestricciones(r, archivoSeries, desde, hasta + 1, true, nHilos);
    c.periodos = inf.periodos;
    c.E_scada = r.E_total;
    c.factorSMEC = r.factorSMEC;
    // The SMEC energy is the factor times the SCADA total: 0.98 × 1000 MWh gives 980 MWh.
    c.E_smec = r.factorSMEC * r.E_total;
    c.archivoHorario = r.archivoHorario;
    c.html = inf.html;
  }
  c.carpeta = enCurso.Carpeta();
  // Called only after every field is set. Any exception before this point leaves the flag false,
  // so the guard deletes the folder.
  enCurso.Terminada();
  return c;
}

TCorridaRO CorridaConTodosLosDatos(TParque_ModeloCombinado& MC, const std::string& archivoSeries,
                                   double desde, double hasta, int B, const TFuenteFactorSMEC& factor,
                                   bool soloTeorico, const std::string& carpeta, int nHilos,
                                   const TOpcionEstimador& estimador) {
  TCarpetaDeCorridaEnCurso enCurso(CrearCarpetaDeCorrida(carpeta, "ventana", Ahora()));
  TCorridaRO c;
  {
    const TCerrojoCarpeta cerrojo(enCurso.Carpeta());
    TDAofRecsEnergiaPorFecha energias;
    const TResultadoVentana v =
        CalcularConTodosLosDatos(MC, archivoSeries, desde, hasta, B, factor, soloTeorico, false, energias,
                                 enCurso.Carpeta(), nHilos, estimador);
    const TResumenPeriodoRO p = ResumenPeriodoRO({desde, hasta}, v, v.factorSMEC);
    GuardarGraficoPeriodoRO(v, p, MC.ModeloTeorico->potencia_autorizada_mw, p.archivoGrafico);
    c.periodos.push_back(p);
    // For a whole-range run, the SCADA figure is the result's E_aj.
    c.E_scada = v.E_aj;
    c.factorSMEC = v.factorSMEC;
    c.E_smec = v.factorSMEC * v.E_aj;
  }
  c.carpeta = enCurso.Carpeta();
  enCurso.Terminada();
  return c;
}
