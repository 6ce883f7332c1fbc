#pragma once
// The command-line tool's console sink: text to standard output exactly as the default sink writes
// it, plus a progress bar on standard error ("etiqueta [#####.....] paso/total"), redrawn in place and
// erased when the work ends or text is written. Install it only when standard error is a terminal.
#include <mutex>
#include <string>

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

} // namespace cli
