/*
 * Finds, starts, watches and stops a gateway child process, and chooses which connection a front
 * end uses. ProgramaPasarela finds the executable. TPasarelaEmbebida forks it with its standard
 * output on a pipe, reads the first line for the listening URL, and later polls or stops it.
 * TBaseDeTrabajo connects straight to a configured URL. Otherwise it starts a TPasarelaEmbebida
 * lazily in Conexion and replaces it after the child dies. A file-scope pointer records the
 * TBaseDeTrabajoInstalada in force, which BaseDeTrabajoInstalada returns.
 */
#include "workflows/wpasarela_embebida.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "db/uvesk.h"
#include "farm/ucarpetas.h"
#include "num/xmatdefs.h"

namespace {

constexpr const char* kPrograma = "aurvend-pasarela";
// The prefix expected on the child's first output line; the rest of that line is taken as the URL.
constexpr const char* kPrimeraLinea = "Pasarela escuchando en ";

// A path counts only when it is a regular file this process may execute; a filesystem error counts
// as not executable.
bool Ejecutable(const std::filesystem::path& p) {
  std::error_code e;
  return std::filesystem::is_regular_file(p, e) && access(p.c_str(), X_OK) == 0;
}

using Reloj = std::chrono::steady_clock;

// Milliseconds left until `fin` (0 when past).
int Restante(Reloj::time_point fin) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count();
  // A deadline already past gives 0, so poll returns at once instead of taking a negative timeout,
  // which would mean waiting with no limit.
  return ms > 0 ? int(ms) : 0;
}

// Reads the first line the child writes on `fd` (without its newline), waiting until `fin`; false on
// end of file or time-out.
bool LeerPrimeraLinea(int fd, Reloj::time_point fin, std::string& linea) {
  // One byte per read, so nothing after the newline is taken from the pipe.
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, Restante(fin));
    // An interrupted poll retries with the remaining time computed again; r == 0 is the time-out.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // n == 0 is end of file: the child closed its output or exited before writing a whole line.
    if (n <= 0) return false;
    if (c == '\n') return true;
    linea.push_back(c);
  }
}

} // namespace

std::string ProgramaPasarela() {
  std::error_code e;
  // The program's own path; when it cannot be read, only the PATH is searched.
  const std::filesystem::path propio = std::filesystem::read_symlink("/proc/self/exe", e);
  std::vector<std::filesystem::path> lugares;
  if (!e) {
    lugares.push_back(propio.parent_path() / kPrograma);
    // For an executable in /x/bin this tries /x/bin/aurvend-pasarela, then
    // /x/pasarela/aurvend-pasarela.
    lugares.push_back(propio.parent_path().parent_path() / "pasarela" / kPrograma);
  }
  for (const auto& p : lugares)
    if (Ejecutable(p)) return p.string();
  if (const char* path = std::getenv("PATH")) {
    std::string s = path;
    size_t i = 0;
    // Each entry runs from i to the next colon or the end; "/a::/b" gives "/a", "" and "/b", and
    // the empty one is skipped rather than taken as the current folder.
    while (i <= s.size()) {
      const size_t j = std::min(s.find(':', i), s.size());
      const std::string d = s.substr(i, j - i);
      if (!d.empty() && Ejecutable(std::filesystem::path(d) / kPrograma))
        return (std::filesystem::path(d) / kPrograma).string();
      // After the last entry j is s.size(), so i becomes size() + 1 and the loop ends.
      i = j + 1;
    }
  }
  // The first folder looked at is named only when the executable's path was known.
  std::string donde = lugares.empty() ? "" : lugares[0].parent_path().string() + ", ";
  throw Exception(
      std::string("No encuentro el programa de la pasarela (") + kPrograma + ") en " + donde +
      "ni en el PATH. Instálelo junto a este programa o indique una pasarela con AURVEND_PASARELA.");
}

TPasarelaEmbebida::TPasarelaEmbebida(const std::string& programa, const std::string& archivoBD,
                                     const std::string& archivoLog, double esperaSeg)
    : archivoBD_(archivoBD), archivoLog_(archivoLog) {
  // Everything the child needs is prepared before the fork: between fork and exec it only calls
  // async-signal-safe functions.
  std::vector<std::string> args{programa, "--db", archivoBD, "--escuchar", "127.0.0.1:0"};
  // argv points into the strings of args, so both are built before fork and stay alive through
  // execv.
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int tubo[2];
  // O_CLOEXEC on both ends: after dup2, only the child's copy on standard output survives exec,
  // and these descriptors do not pass to other programs this process runs.
  if (pipe2(tubo, O_CLOEXEC) != 0)
    throw Exception("No pude preparar la pasarela embebida: " + std::string(std::strerror(errno)));
  int log = open(archivoLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Error output falls back to /dev/null; log can still be negative if that open fails, hence the
  // checks below.
  if (log < 0) log = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int nulo = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t padre = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // The kernel sends SIGTERM to the child when the thread that forked it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != padre) _exit(127); // the owner died before the request took effect
    sigset_t ninguna;
    sigemptyset(&ninguna);
    // A child inherits the parent's blocked signals across exec; clearing them lets SIGTERM from
    // Detener, and the death signal, reach the gateway.
    sigprocmask(SIG_SETMASK, &ninguna, nullptr);
    dup2(nulo, STDIN_FILENO);
    dup2(tubo[1], STDOUT_FILENO);
    if (log >= 0) dup2(log, STDERR_FILENO);
    // execv does not search the PATH, so `programa` must name the file itself; when exec fails the
    // child exits 127 and the parent sees end of file on the pipe.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // errno is saved right after fork, before the closes below can overwrite it.
  const int errorFork = errno;
  // Closing the parent's write end lets the read see end of file once the child exits.
  close(tubo[1]);
  if (log >= 0) close(log);
  if (nulo >= 0) close(nulo);
  if (pid_ < 0) {
    close(tubo[0]);
    throw Exception("No pude iniciar la pasarela embebida (" + programa + "): " + std::strerror(errorFork));
  }
  std::string linea;
  // With the default of 15 s the deadline is 15000 ms from now.
  const auto fin = Reloj::now() + std::chrono::milliseconds(int(esperaSeg * 1000));
  const bool leida = LeerPrimeraLinea(tubo[0], fin, linea);
  // Later lines of its standard output are not read: the gateway writes none and ignores SIGPIPE.
  close(tubo[0]);
  // The line must start with the prefix; the text after it, up to the end of the line, becomes
  // url_.
  if (leida && linea.compare(0, std::strlen(kPrimeraLinea), kPrimeraLinea) == 0) {
    url_ = linea.substr(std::strlen(kPrimeraLinea));
    return;
  }
  // Viva reaps a child that has already ended and records its status in fin_ for the message; a
  // child still alive means the wait timed out.
  const bool vivia = Viva();
  Detener();
  throw Exception("La pasarela embebida (" + programa + ") sobre " + archivoBD + " no arrancó" +
                  (vivia ? " en " + std::to_string(int(esperaSeg)) + " s" : " (" + fin_ + ")") + ". Ver " +
                  archivoLog + ".");
}

TPasarelaEmbebida::~TPasarelaEmbebida() {
  Detener();
}

// Sets pid_ to -1, so later calls of Viva and Detener return at once.
void TPasarelaEmbebida::Registrar(int estado) {
  pid_ = -1;
  if (WIFSIGNALED(estado)) {
    const int s = WTERMSIG(estado);
    const char* nombre = strsignal(s);
    // strsignal may give null; the message then has only the number.
    fin_ = "terminó por la señal " + std::to_string(s) + (nombre ? " (" + std::string(nombre) + ")" : "");
  } else {
    fin_ = "terminó con el código " + std::to_string(WEXITSTATUS(estado));
  }
}

bool TPasarelaEmbebida::Viva() {
  if (pid_ <= 0) return false;
  int estado = 0;
  // With WNOHANG, r is 0 while the child runs, its pid once it has ended, and -1 on error, which
  // is reported as not alive.
  const pid_t r = waitpid(pid_, &estado, WNOHANG);
  if (r == pid_) {
    Registrar(estado);
    return false;
  }
  return r == 0;
}

void TPasarelaEmbebida::Detener() {
  if (pid_ <= 0) return;
  const pid_t pid = pid_;
  kill(pid, SIGTERM);
  const auto fin = Reloj::now() + std::chrono::seconds(5);
  int estado = 0;
  while (true) {
    const pid_t r = waitpid(pid, &estado, WNOHANG);
    // r < 0: the process is no longer this process's child to wait for, so waiting stops.
    if (r == pid || r < 0) break;
    if (Reloj::now() >= fin) {
      kill(pid, SIGKILL);
      waitpid(pid, &estado, 0);
      break;
    }
    // Polls every 10 ms, about 500 checks in the 5 s before SIGKILL.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The status is not recorded here, so fin_ keeps what Registrar last set.
  pid_ = -1;
}

// --- The database of a front end ---

TBaseDeTrabajo::TBaseDeTrabajo(std::string url, std::string programa) : programa_(std::move(programa)) {
  // An empty URL falls back to the environment variable; an empty variable counts as unset.
  if (url.empty()) {
    const char* e = std::getenv("AURVEND_PASARELA");
    if (e != nullptr && *e != '\0') url = e;
  }
  url_ = url;
  // Embedded mode only when neither an argument nor the environment gives a URL.
  embebida_ = url_.empty();
  if (!embebida_) {
    // A configured gateway is connected in the constructor; the embedded mode leaves everything to
    // Conexion.
    con_ = std::make_unique<TDBveskCon>(LeerURLPasarela(url_));
    return;
  }
  try {
    // Used only by Descripcion before the first use; Conexion computes it again when it starts the
    // gateway.
    archivoBD_ = ArchivoEnCarpeta(CarpetaBase(), ARCHIVO_BD_EMBEBIDA);
  } catch (const std::exception&) {
    // The base folder is named at first use, with its own message.
  }
}

TBaseDeTrabajo::~TBaseDeTrabajo() {
  // The connection is dropped before the gateway it talks to is stopped.
  con_.reset();
  pasarela_.reset();
}

TDBveskCon& TBaseDeTrabajo::Conexion() {
  if (!embebida_) return *con_;
  // A dead gateway is reported once: both members are cleared here, so the next call finds no
  // gateway and starts a new one.
  if (pasarela_ && !pasarela_->Viva()) {
    // Copied before the reset destroys the object they come from.
    const std::string fin = pasarela_->FinInesperado(), log = pasarela_->ArchivoLog();
    con_.reset();
    pasarela_.reset();
    throw Exception("La pasarela de la base de datos " + archivoBD_ + " " + fin + " (ver " + log +
                    "). Repita la acción para iniciarla de nuevo.");
  }
  if (!pasarela_) {
    const std::string base = CarpetaBase();
    // The base folder is looked up again at each start.
    archivoBD_ = ArchivoEnCarpeta(base, ARCHIVO_BD_EMBEBIDA);
    const std::string programa = programa_.empty() ? ProgramaPasarela() : programa_;
    pasarela_ = std::make_unique<TPasarelaEmbebida>(programa, archivoBD_,
                                                    ArchivoEnCarpeta(base, ARCHIVO_LOG_PASARELA));
    con_ = std::make_unique<TDBveskCon>(LeerURLPasarela(pasarela_->URL()));
  }
  return *con_;
}

std::string TBaseDeTrabajo::Descripcion() const {
  if (!embebida_) return "pasarela " + url_;
  const std::string archivo = archivoBD_.empty() ? std::string(ARCHIVO_BD_EMBEBIDA) : archivoBD_;
  if (pasarela_) return archivo + " (pasarela embebida en " + pasarela_->URL() + ")";
  return archivo + " (embebida; su pasarela se inicia con la primera consulta)";
}

namespace {
// The installed base; it is owned by the TBaseDeTrabajoInstalada that set it.
TBaseDeTrabajo* instalada = nullptr;
}

TBaseDeTrabajoInstalada::TBaseDeTrabajoInstalada() : base_(std::make_unique<TBaseDeTrabajo>()) {
  instalada = base_.get();
}

TBaseDeTrabajoInstalada::~TBaseDeTrabajoInstalada() {
  // Cleared only while it still points to this object's base, so destroying an older object does
  // not clear a newer installation.
  if (instalada == base_.get()) instalada = nullptr;
}

TBaseDeTrabajo* BaseDeTrabajoInstalada() {
  return instalada;
}
