// Workflows of the restriction computations.
#include "workflows/wrestricciones.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "calibration/uescritor_horarias_locales.h"
#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"
#include "workflows/wimportar_zona.h"

namespace {

namespace fs = std::filesystem;

// Lock file name inside each locked folder.
constexpr const char* kArchivoCerrojo = ".aurvend.lock";

// The folders this process holds locked: the descriptor of the lock file and the number of holders.
struct TCerrojoTomado {
  // The open descriptor of the lock file, held while cuenta > 0.
  int fd = -1;
  int cuenta = 0;
};
// Guards the map and every count in it.
std::mutex mutexCerrojos;
std::map<std::string, TCerrojoTomado>& CerrojosTomados() {
  static std::map<std::string, TCerrojoTomado> m;
  return m;
}

// Every failure to open or lock raises through here.
[[noreturn]] void FallarCerrojo(const std::string& carpeta, int error) {
  throw Exception("No se puede bloquear la carpeta " + carpeta + " (" + kArchivoCerrojo +
                  "): " + std::strerror(error));
}

} // namespace

TCerrojoCarpeta::TCerrojoCarpeta(const std::string& carpeta, std::chrono::milliseconds espera) {
  CrearCarpeta(carpeta);
  std::error_code ec;
  // The canonical path is the map key, so different spellings of one folder share a count; the
  // normalised absolute path is used when canonical fails.
  clave_ = fs::canonical(carpeta, ec).string();
  if (ec) clave_ = fs::absolute(carpeta).lexically_normal().string();
  std::lock_guard<std::mutex> guarda(mutexCerrojos);
  // operator[] inserts a zero-count entry for a new folder; each failure below erases it, so no
  // zero-count entry remains.
  TCerrojoTomado& t = CerrojosTomados()[clave_];
  // Already held by this process: only the count rises, because a second flock on a new descriptor
  // of the same file would conflict with the first.
  if (t.cuenta > 0) {
    ++t.cuenta;
    return;
  }
  const std::string archivo = (fs::path(clave_) / kArchivoCerrojo).string();
  // Mode 0666 is reduced by the process umask.
  const int fd = ::open(archivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;
    CerrojosTomados().erase(clave_);
    FallarCerrojo(carpeta, err);
  }
  const auto limite = std::chrono::steady_clock::now() + espera;
  // LOCK_NB keeps the loop able to check the deadline; EWOULDBLOCK means another holder, and EINTR
  // retries.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      ::close(fd);
      CerrojosTomados().erase(clave_);
      FallarCerrojo(carpeta, err);
    }
    if (std::chrono::steady_clock::now() >= limite) {
      ::close(fd);
      CerrojosTomados().erase(clave_);
      // The wait is rounded up to whole seconds: 20000 ms gives 20, and 1500 ms gives 2.
      throw Exception("La carpeta " + carpeta + " está en uso por otro cálculo (bloqueo " + archivo +
                      "); se esperó " + std::to_string((espera.count() + 999) / 1000) +
                      " s. Vuelva a intentarlo cuando termine o use otra carpeta");
    }
    // 100 ms between tries, so the default 20 s wait gives about 200 tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  t.fd = fd;
  t.cuenta = 1;
}

TCerrojoCarpeta::~TCerrojoCarpeta() {
  std::lock_guard<std::mutex> guarda(mutexCerrojos);
  auto it = CerrojosTomados().find(clave_);
  // No entry, or other holders left: nothing is released.
  if (it == CerrojosTomados().end() || --it->second.cuenta > 0) return;
  ::close(it->second.fd); // releases the lock
  CerrojosTomados().erase(it);
}

TFuenteFactorSMEC ConCerrojoDeCarpeta(TFuenteFactorSMEC factor, const std::string& carpeta,
                                      std::shared_ptr<TCerrojoCarpeta>& cerrojo) {
  // cerrojo is captured by reference, so the caller's shared_ptr must outlive every call of the
  // returned function.
  return [factor = std::move(factor), carpeta, &cerrojo](int nid) {
    // The factor first: a source that fails stops the run before the folder is even created.
    const double f = factor ? factor(nid) : 0.0;
    // Only the first call takes the lock; later calls return the factor without locking again.
    if (!cerrojo)
      cerrojo = std::make_shared<TCerrojoCarpeta>(carpeta.empty() ? CarpetaCentral(nid) : carpeta);
    return f;
  };
}

TResultadoRestricciones CalcularSoloRestricciones(const std::string& archivoMC,
                                                  const std::string& archivoSeries, double desde,
                                                  double hasta, int B, const TFuenteFactorSMEC& factor,
                                                  const std::string& carpeta, int nHilos,
                                                  const TOpcionEstimador& estimador) {
  // The end is the start of the day after the last chosen day, so that whole day is included.
  std::shared_ptr<TCerrojoCarpeta> cerrojo;
  // cerrojo stays held until this function returns, so the interval file below is written under
  // the same lock.
  TResultadoRestricciones r =
      ProcesarRestricciones(ConCerrojoDeCarpeta(factor, carpeta, cerrojo), archivoMC, archivoSeries,
                            {.fechaIni = desde,
                             .fechaFin = hasta + 1,
                             .B = B,
                             .carpeta = carpeta,
                             .nHilos = nHilos,
                             .estimador = estimador});
  // An empty carpeta means the farm's folder, found from the model the run loaded.
  EscribirIntervalosRestricciones(r, carpeta.empty() ? CarpetaCentral(r.ModeloMC->ModeloTeorico->nid_central)
                                                     : carpeta);
  return r;
}

void EscribirIntervalosRestricciones(TResultadoRestricciones& r, const std::string& carpeta) {
  // Only the censored estimator has intervals to write.
  if (!r.censurado) return;
  CalcularIntervalos(r);
  std::vector<TPeriodoIntervalos> filas;
  for (size_t p = 0; p < r.intervalos.size(); ++p)
    filas.push_back({r.periodos[p].fechaInicio, r.periodos[p].fechaFin - 10.0 / 1440.0, &r.intervalos[p]});
  EscribirIntervalosENS(ArchivoIntervalosENS(carpeta), filas, r.intervaloTotal);
}

TResultadoVentana CalcularConTodosLosDatos(TParque_ModeloCombinado& MC, const std::string& archivoSeries,
                                           double desde, double hasta, int B, const TFuenteFactorSMEC& factor,
                                           bool soloTeorico, bool conMatricesErrores,
                                           TDAofRecsEnergiaPorFecha& energias, const std::string& carpeta,
                                           int nHilos, const TOpcionEstimador& estimador) {
  const int nid = MC.ModeloTeorico->nid_central;
  // The factor is read before the folder is locked or created, so a failing source stops the run
  // with nothing written.
  const double f = factor ? factor(nid) : 0.0;
  const std::string carpetaSalida = carpeta.empty() ? CarpetaCentral(nid) : carpeta;
  // Held until return, over both CalcularVentana branches and the interval file.
  const TCerrojoCarpeta cerrojo(carpetaSalida);
  // Window and interval cover the same range.
  const TOpcionesVentana opciones{.ventanaIni = desde,
                                  .ventanaFin = hasta,
                                  .intervaloIni = desde,
                                  .intervaloFin = hasta,
                                  .factorSMEC = f,
                                  .B = B,
                                  .soloTeorico = soloTeorico,
                                  .conMatricesErrores = conMatricesErrores};
  if (estimador.tipo != TTipoEstimador::Censurado)
    return CalcularVentana(MC, archivoSeries, carpetaSalida, opciones, energias, nHilos, estimador);
  // The censored estimator is kept for the interval of the whole range.
  TBufferAjuste{B}; // refuses a buffer below one sample before anything is read
  // The factor check, the series read and the estimator set-up come before the estimator group is
  // built, so bad input raises before any computing starts.
  ComprobarFactorSMEC(f, nid);
  const auto serie = TSeriesRestriccion::Leer(*MC.ModeloTeorico, archivoSeries);
  // May be null; then no interval file is written (the check after CalcularVentana).
  const auto censurado = PrepararEstimadorCensurado(*MC.ModeloTeorico, *serie, estimador);
  TEstimadorModeloCombinado estimadorMC(MC);
  TGrupoEstimadores grupo(estimadorMC, nHilos);
  TResultadoVentana r =
      CalcularVentana(DatosCentral(MC), grupo, *serie, carpetaSalida, opciones, energias, censurado.get());
  if (censurado) EscribirIntervaloVentana(*censurado, r, desde, hasta, carpetaSalida);
  return r;
}

void EscribirIntervaloVentana(const TEstimadorCensurado& e, const TResultadoVentana& r, double desde,
                              double hasta, const std::string& carpeta) {
  const TIntervaloENS i = IntervaloDeVentana(e, r, desde, hasta);
  // The range's first and last restricted samples (the range itself when none is restricted).
  double inicio = desde, fin = hasta;
  bool alguna = false;
  for (const TFilaResultadoMC& f : r.filas)
    if (f.t >= desde && f.t <= hasta && EnRestriccion(f.cgm, e.PAut())) {
      if (!alguna) inicio = f.t;
      fin = f.t;
      alguna = true;
    }
  // The single row and the total both come from interval i.
  EscribirIntervalosENS(ArchivoIntervalosENS(carpeta), {{inicio, fin, &i}}, i);
}

TFuenteFactorSMEC FactorFijo(double factor) {
  // The farm id is ignored; every farm gets the same number.
  return [factor](int) { return factor; };
}

std::string EscribirHorariasEnHoraLocal(const TResultadoRestricciones& r, const TZonaHoraria& zona) {
  // The file name is derived from the run's hourly report.
  const std::string archivo = ArchivoHorariasLocales(r.archivoHorario);
  EscribirEnergiasHorariasLocales(archivo, r.factorSMEC, r.energiasHorarias,
                                  [&](long long minutosUTC) { return zona.DesfaseEn(minutosUTC); });
  return archivo;
}
