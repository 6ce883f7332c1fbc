/*
 * Implements TDialogos with Qt's file, message and input dialogs, all parented on one widget. File
 * dialogs are built as named objects from a TFiltroDialogo whose ';;'-joined patterns become Qt
 * filter entries, and give no value when cancelled. Message and question texts pass through
 * Mensaje so CR breaks show as new lines. The base Abrir hands the path to the desktop as a local
 * file URL, so every subclass inherits it.
 */
#include "app/udialogos.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QUrl>

bool TDialogos::Abrir(const std::string& ruta) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(ruta)));
}

namespace {

// Each pattern is its own label: "*.clp;;*.pmc" becomes "*.clp (*.clp);;*.pmc (*.pmc)"; an empty
// filter gives an empty string, which Qt shows as all files.
QString Filtro(const TFiltroDialogo& f) {
  if (f.filtro.empty()) return QString();
  QStringList filtros;
  for (const QString& x : QString::fromStdString(f.filtro).split(";;", Qt::SkipEmptyParts))
    filtros << x + " (" + x + ")";
  return filtros.join(";;");
}

// Message texts use CR as their line break; the box shows it as a new line.
QString Mensaje(const std::string& s) {
  // CRLF is replaced first so it becomes one new line, not two; a lone CR is then turned into a
  // new line.
  QString q = QString::fromStdString(s);
  q.replace("\r\n", "\n");
  q.replace('\r', '\n');
  return q;
}

class TDialogosQt : public TDialogos {
public:
  explicit TDialogosQt(QWidget* padre) : padre_(padre) {}

  std::optional<std::string> AbrirArchivo(const std::string& dialogo, const TFiltroDialogo& f) override {
    QFileDialog d(padre_, QString::fromStdString(dialogo), QString::fromStdString(f.carpeta), Filtro(f));
    // The dialog's object name is its caption, so it can be found by that name while shown.
    d.setObjectName(QString::fromStdString(dialogo));
    // ExistingFile accepts one file that already exists.
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // An accepted dialog with no selection is treated as a cancel.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return d.selectedFiles().first().toStdString();
  }

  std::optional<std::string> GuardarArchivo(const std::string& dialogo, const TFiltroDialogo& f) override {
    QFileDialog d(padre_, QString::fromStdString(dialogo), QString::fromStdString(f.carpeta), Filtro(f));
    d.setObjectName(QString::fromStdString(dialogo));
    d.setAcceptMode(QFileDialog::AcceptSave);
    // With an extension set, a name typed without one gets it: "parque" comes back as
    // "parque.clp".
    if (!f.extension.empty()) d.setDefaultSuffix(QString::fromStdString(f.extension));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return d.selectedFiles().first().toStdString();
  }

  void Informar(const std::string& texto) override {
    QMessageBox::information(padre_, QStringLiteral("Aurvend"), Mensaje(texto));
  }

  void Error(const std::string& texto) override {
    QMessageBox::critical(padre_, QStringLiteral("Aurvend"), Mensaje(texto));
  }

  bool Confirmar(const std::string& titulo, const std::string& texto) override {
    // No is the default button, so Enter declines; only Yes returns true.
    return QMessageBox::question(padre_, QString::fromStdString(titulo), Mensaje(texto),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  }

  std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& pregunta,
                                        const std::string& inicial) override {
    bool ok = false;
    const QString t = QInputDialog::getText(padre_, QString::fromStdString(titulo), Mensaje(pregunta),
                                            QLineEdit::Normal, QString::fromStdString(inicial), &ok);
    // ok false means cancelled; an accepted empty text is still returned, as an empty string.
    if (!ok) return std::nullopt;
    return t.toStdString();
  }

private:
  QWidget* padre_;
};

} // namespace

std::unique_ptr<TDialogos> DialogosQt(QWidget* padre) {
  return std::make_unique<TDialogosQt>(padre);
}
