#pragma once
// The window's console and progress sink while an action runs: console lines go on to the process's
// standard output unchanged; progress (sectors, evaluations, samples) shows in a modal progress box
// that keeps the window repainting. While it is shown the window's pages take no input, so no second
// action can start before the running one ends.
//
// An action that can stop (PermitirCancelar) gets a "Cancelar" button in the box: pressing it asks the
// running computation to stop at its next safe point (CancelacionPedida, asked by the computation
// through the console sink); the box is hidden at once.
#include <QElapsedTimer>
#include <QPointer>
#include <atomic>
#include <string_view>

#include "num/uconsola.h"

class QProgressDialog;
class QWidget;

class TProgresoVentana : public TConsola {
public:
  // `bloquear`: the widget disabled while progress is shown. Text goes on to the sink in force when
  // the window's sink is created.
  TProgresoVentana(QWidget* padre, QWidget* bloquear);
  ~TProgresoVentana() override;
  TProgresoVentana(const TProgresoVentana&) = delete;
  TProgresoVentana& operator=(const TProgresoVentana&) = delete;

  void Escribir(std::string_view texto) override;
  // Step `paso` of `total` of the work named `etiqueta` (total ≤ 0: unknown).
  void Progreso(std::string_view etiqueta, long long paso, long long total) override;
  void Vaciar() override;

  // Hides the box and gives the pages back (end of the action).
  void Terminar();
  // The running action can stop: the box shows a "Cancelar" button.
  void PermitirCancelar();
  // What the "Cancelar" button does: asks the running computation to stop.
  void Cancelar() { cancelada_ = true; }
  bool CancelacionPedida() const override { return cancelada_; }
  // Progress calls seen since construction (tests).
  long long Llamadas() const { return llamadas_; }

private:
  void Mostrar(std::string_view etiqueta, long long paso, long long total);

  TConsola& siguiente_;
  QWidget* padre_;
  QPointer<QWidget> bloquear_;
  QProgressDialog* dialogo_ = nullptr;
  QElapsedTimer reloj_;
  long long llamadas_ = 0;
  bool cancelable_ = false;
  std::atomic<bool> cancelada_{false};
};
