/*
 * Console text goes on to the sink that was in force at construction. Progress reports become a
 * QProgressDialog that is built on the first report made on the window's thread. That first report
 * also disables `bloquear_` and, only if PermitirCancelar was already called, adds a Cancel button
 * that calls Cancelar. Terminar, also run by the destructor, hides and disposes of the dialog and
 * re-enables the blocked widget.
 */
#include "app/uprogresoventana.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>

TProgresoVentana::TProgresoVentana(QWidget* padre, QWidget* bloquear)
    : siguiente_(Consola()), padre_(padre), bloquear_(bloquear) {
  reloj_.start();
}

TProgresoVentana::~TProgresoVentana() {
  Terminar();
}

void TProgresoVentana::Escribir(std::string_view texto) {
  siguiente_.Escribir(texto);
}

void TProgresoVentana::Vaciar() {
  siguiente_.Vaciar();
}

void TProgresoVentana::Progreso(std::string_view etiqueta, long long paso, long long total) {
  // Only the window's thread touches the window; reports from worker threads are skipped.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
  ++llamadas_;
  try {
    Mostrar(etiqueta, paso, total);
  } catch (...) { // a sink never throws: a progress box that cannot be shown is skipped
  }
}

void TProgresoVentana::Mostrar(std::string_view etiqueta, long long paso, long long total) {
  if (dialogo_ == nullptr) {
    if (bloquear_) bloquear_->setEnabled(false);
    dialogo_ = new QProgressDialog(padre_);
    dialogo_->setObjectName("dlgProgreso");
    dialogo_->setWindowTitle(QStringLiteral("Aurvend"));
    if (cancelable_) {
      dialogo_->setCancelButtonText(QStringLiteral("Cancelar"));
      QObject::connect(dialogo_, &QProgressDialog::canceled, dialogo_, [this] { Cancelar(); });
    } else {
      dialogo_->setCancelButton(nullptr);
    }
    dialogo_->setWindowModality(Qt::WindowModal);
    dialogo_->setMinimumDuration(300);
    dialogo_->setAutoReset(false);
    dialogo_->setAutoClose(false);
  } else if (reloj_.elapsed() < 50 && paso != total) {
    return; // repaint at most twenty times a second
  }
  reloj_.restart();
  // The value is scaled to 0–1000; for example, paso 3 of total 8 gives int(375.0), which is 375.
  // When total ≤ 0, the maximum and the value are both 0.
  const int maximo = total > 0 ? 1000 : 0;
  dialogo_->setMaximum(maximo);
  dialogo_->setLabelText(QString::fromUtf8(etiqueta.data(), qsizetype(etiqueta.size())));
  dialogo_->setValue(total > 0 ? int(1000.0 * double(paso) / double(total)) : 0);
  // Processing events here repaints the box and delivers a Cancel click while the computation
  // keeps the thread busy.
  QCoreApplication::processEvents();
}

void TProgresoVentana::PermitirCancelar() {
  cancelable_ = true;
}

void TProgresoVentana::Terminar() {
  if (dialogo_ != nullptr) {
    // The dialog lives until deleteLater runs, possibly after this object is gone. Disconnecting
    // first stops it from calling Cancelar on this object through the captured `this`.
    QObject::disconnect(dialogo_, &QProgressDialog::canceled, nullptr, nullptr);
    dialogo_->hide();
    dialogo_->deleteLater();
    dialogo_ = nullptr;
  }
  if (bloquear_) bloquear_->setEnabled(true);
}
