#pragma once
// Every dialog and message box of the window goes through TDialogos, so that tests answer them
// without a display: file choices, information, errors and Yes/No confirmations.
#include <memory>
#include <optional>
#include <string>

struct TFiltroDialogo {
  std::string filtro;    // "*.clp", "*.sas", several joined by ";;" ("*.clp;;*.pmc", the first shown
                         // first), or empty (all files)
  std::string extension; // default extension of a save dialog ("clp"), empty otherwise
  std::string carpeta;   // initial folder, empty for the last one used
};

class TDialogos {
public:
  virtual ~TDialogos() = default;
  // The chosen file, or none when the dialog is cancelled.
  virtual std::optional<std::string> AbrirArchivo(const std::string& dialogo, const TFiltroDialogo& f) = 0;
  virtual std::optional<std::string> GuardarArchivo(const std::string& dialogo, const TFiltroDialogo& f) = 0;
  // An information box with an OK button.
  virtual void Informar(const std::string& texto) = 0;
  // An error box (the message of a failed action).
  virtual void Error(const std::string& texto) = 0;
  // A Yes/No box with a question icon; true only for Yes.
  virtual bool Confirmar(const std::string& titulo, const std::string& texto) = 0;
  // A one-line text asked for (`inicial` offered); none when cancelled.
  virtual std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& pregunta,
                                                const std::string& inicial) = 0;
  // Opens a file or folder with the desktop's program for it; false when that could not be done.
  virtual bool Abrir(const std::string& ruta);
};

// The toolkit's dialogs, parented on `padre`.
class QWidget;
std::unique_ptr<TDialogos> DialogosQt(QWidget* padre);
