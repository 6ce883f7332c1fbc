#pragma once
// The embedded database: when no gateway is configured (no URL given, AURVEND_PASARELA unset), the
// front ends start their own SQL gateway (aurvend-pasarela) on the SQLite database of the base folder
// ($AURVEND_BASE/aurvend.db), on a free loopback port, and stop it when they are done.
//
// TPasarelaEmbebida owns one gateway child process (RAII): the destructor stops it (SIGTERM, at most
// 5 s, then SIGKILL) and reaps it, so no child outlives its owner on any exit path; the child also asks
// the kernel for SIGTERM when the thread that started it dies (a crash of the front end takes it down).
// Start the gateway from the front end's main thread: the kernel ties that request to the starting
// thread.
//
// TBaseDeTrabajo is the database one front end works with: the configured gateway, or the embedded one
// started on first use. A gateway that died between two uses is reported by the next use, with its exit
// status and its log file; the use after that starts a new one.
#include <memory>
#include <string>
#include <sys/types.h>

class TDBveskCon;

// File name of the embedded database in the base folder, and of the gateway's log beside it.
inline constexpr const char* ARCHIVO_BD_EMBEBIDA = "aurvend.db";
inline constexpr const char* ARCHIVO_LOG_PASARELA = "pasarela.log";

// The gateway program: aurvend-pasarela beside this program's executable, else in the build tree's
// gateway folder (../pasarela), else on the PATH. Raises naming the places looked at.
std::string ProgramaPasarela();

class TPasarelaEmbebida {
public:
  // Starts `programa --db archivoBD --escuchar 127.0.0.1:0` (its error output appended to `archivoLog`)
  // and waits at most `esperaSeg` seconds for its first line "Pasarela escuchando en URL". Raises,
  // with no child left, when it cannot start or does not answer in time.
  TPasarelaEmbebida(const std::string& programa, const std::string& archivoBD, const std::string& archivoLog,
                    double esperaSeg = 15);
  ~TPasarelaEmbebida();
  TPasarelaEmbebida(const TPasarelaEmbebida&) = delete;
  TPasarelaEmbebida& operator=(const TPasarelaEmbebida&) = delete;

  const std::string& URL() const { return url_; }
  const std::string& ArchivoBD() const { return archivoBD_; }
  const std::string& ArchivoLog() const { return archivoLog_; }
  // The child's process id (-1 once it has ended and been reaped).
  pid_t Pid() const { return pid_; }
  // False once the child has ended (it is then reaped and its status kept for FinInesperado).
  bool Viva();
  // "terminó con el código N" or "terminó por la señal N (name)"; empty while it runs.
  const std::string& FinInesperado() const { return fin_; }
  // Stops the child (SIGTERM, at most 5 s, then SIGKILL) and reaps it; nothing when it has ended.
  void Detener();

private:
  void Registrar(int estado);

  std::string archivoBD_, archivoLog_, url_, fin_;
  pid_t pid_ = -1;
};

class TBaseDeTrabajo {
public:
  // `url`: the gateway to use; empty: AURVEND_PASARELA when set, else the embedded gateway started
  // with `programa` (empty: ProgramaPasarela()) on the base folder's database at first use.
  explicit TBaseDeTrabajo(std::string url = "", std::string programa = "");
  ~TBaseDeTrabajo();

  bool Embebida() const { return embebida_; }
  // The connection, starting the embedded gateway when it is not running. Raises when it cannot start,
  // and once, naming the database, the exit status and the log, when it ended since the last use.
  TDBveskCon& Conexion();
  // The connection already set up (null before the first use, or after the gateway ended).
  TDBveskCon* ConexionAbierta() const { return con_.get(); }
  // The running embedded gateway (null when none runs).
  TPasarelaEmbebida* Pasarela() const { return pasarela_.get(); }
  // The database in words: the embedded database's file and its gateway's URL once started, or the
  // configured gateway's URL.
  std::string Descripcion() const;

private:
  bool embebida_ = false;
  std::string url_, programa_, archivoBD_;
  std::unique_ptr<TPasarelaEmbebida> pasarela_;
  std::unique_ptr<TDBveskCon> con_;
};

// The base a process installs as its default while this object lives: ConexionPasarela() with no URL
// and no AURVEND_PASARELA then connects to it (starting its embedded gateway at first use) instead of
// the fixed default address. One at a time; the CLI installs one for the whole command.
class TBaseDeTrabajoInstalada {
public:
  TBaseDeTrabajoInstalada();
  ~TBaseDeTrabajoInstalada();
  TBaseDeTrabajoInstalada(const TBaseDeTrabajoInstalada&) = delete;
  TBaseDeTrabajoInstalada& operator=(const TBaseDeTrabajoInstalada&) = delete;
  TBaseDeTrabajo& Base() { return *base_; }

private:
  std::unique_ptr<TBaseDeTrabajo> base_;
};
// The installed base, or null.
TBaseDeTrabajo* BaseDeTrabajoInstalada();
