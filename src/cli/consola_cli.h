#pragma once
// The command-line tool's console sink: text to standard output exactly as the default sink writes
// it, plus a progress bar on standard error ("etiqueta [#####.....] paso/total"), redrawn in place and
// erased when the work ends or text is written. Install it only when standard error is a terminal.
#include <mutex>
#include <string>
#include <vector>

#include "num/uconsola.h"

namespace cli {

class TConsolaConBarra : public TConsola {
public:
  // `fdError`: the descriptor the bar is drawn on (standard error).
  explicit TConsolaConBarra(int fdError = 2);
  ~TConsolaConBarra() override;
  void Escribir(std::string_view texto) override;
  void Progreso(std::string_view etiqueta, long long paso, long long total) override;
  void Vaciar() override;

private:
  void Borrar(); // erases the bar line (lock held)
  void EscribirError(const std::string& s);
  std::mutex m_;
  int fd_;
  bool visible_ = false;
  std::string etiqueta_;
  int ultimoPermil_ = -1;
  bool salidaEsTerminal_;     // standard output shares the terminal
  bool lineaAbierta_ = false; // the last text written did not end its line
};

// True when standard error is a terminal (the bar is shown only then).
bool ErrorEsTerminal();

// The sink of a quiet terminal: the computation's text is kept (for the log file, TRegistroDetalle)
// and its progress passes on to `progreso` (the bar; none: dropped).
class TConsolaAlRegistro : public TConsola {
public:
  explicit TConsolaAlRegistro(TConsola* progreso) : progreso_(progreso) {}
  void Escribir(std::string_view texto) override;
  void Progreso(std::string_view etiqueta, long long paso, long long total) override;
  std::string Texto() const;

private:
  mutable std::mutex m_;
  std::string texto_;
  TConsola* progreso_;
};

// The log file of a command's detail: "aurvend-cli.log" in the folder of the command's farm (the
// --carpeta option, else the folder of the first model or series file among --pmc, --clp, --pmt,
// --sas; else the working folder). Each command appends one block headed by its date and arguments.
std::string ArchivoRegistroDetalle(const std::vector<std::string>& args);
// Appends `texto` as one block to `archivo`; false (nothing raised) when it cannot be written.
bool AgregarAlRegistro(const std::string& archivo, const std::string& comando, const std::string& texto);

} // namespace cli
