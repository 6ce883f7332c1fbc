/*
 * Implements the window's small widgets on Qt. The labelled edit stacks a caption over a
 * fixed-width line edit and re-emits every text change as Change; the paint box draws a kept
 * ARGB32 image on white and turns mouse events into coordinate signals; the date edit hands its
 * date to CodificarFecha as year, month and day.
 */
#include "app/ucontroles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "num/uauxiliares.h"

TLabeledEdit::TLabeledEdit(const QString& nombre, const QString& etiqueta, const QString& texto,
                           QWidget* padre, int ancho)
    : QWidget(padre) {
  // The children's names derive from this one, so each can be found as nombre_etiqueta and
  // nombre_edit.
  setObjectName(nombre);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(1);
  etiqueta_ = new QLabel(etiqueta, this);
  etiqueta_->setObjectName(nombre + "_etiqueta");
  edit_ = new QLineEdit(texto, this);
  edit_->setObjectName(nombre + "_edit");
  edit_->setFixedWidth(ancho);
  l->addWidget(etiqueta_);
  l->addWidget(edit_);
  // textChanged follows both typing and setText, so Change does too; setText's early return is
  // what keeps an unchanged text silent.
  connect(edit_, &QLineEdit::textChanged, this, [this] { emit Change(); });
}

void TLabeledEdit::setText(const QString& s) {
  if (s == edit_->text()) return;
  edit_->setText(s);
  edit_->setCursorPosition(0); // a text set by the program is shown from its start
}

TPaintBox::TPaintBox(const QString& nombre, int ancho, int alto, QWidget* padre)
    : QWidget(padre), imagen_(ancho, alto, QImage::Format_ARGB32) {
  setObjectName(nombre);
  imagen_.fill(Qt::white);
  setFixedSize(ancho, alto);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::PonerImagen(const QImage& imagen) {
  // Converting keeps the picture in ARGB32 whatever format the caller drew in.
  imagen_ = imagen.convertToFormat(QImage::Format_ARGB32);
  update();
}

void TPaintBox::Llenar(const QColor& c) {
  imagen_.fill(c);
  update();
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The white fill covers any part of the box the picture does not reach, since the widget is
  // marked opaque and Qt does not clear it first.
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, imagen_);
}

void TPaintBox::resizeEvent(QResizeEvent*) {
  // A larger box keeps the picture in its corner on white; it is never cleared.
  if (width() > imagen_.width() || height() > imagen_.height()) {
    QImage mayor(std::max(width(), imagen_.width()), std::max(height(), imagen_.height()),
                 QImage::Format_ARGB32);
    mayor.fill(Qt::white);
    QPainter p(&mayor);
    p.drawImage(0, 0, imagen_);
    p.end();
    imagen_ = mayor;
  }
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
  const QPoint q = e->position().toPoint();
  emit MouseMove(q.x(), q.y());
}

void TPaintBox::mousePressEvent(QMouseEvent* e) {
  const QPoint q = e->position().toPoint();
  emit MouseDown(q.x(), q.y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  // A click is a release inside the box; a press dragged out and released elsewhere emits nothing.
  if (rect().contains(e->position().toPoint())) emit Click();
}

TFechaEdit::TFechaEdit(const QString& nombre, const QDate& fecha, QWidget* padre) : QDateEdit(fecha, padre) {
  setObjectName(nombre);
  setDisplayFormat("dd/MM/yyyy");
  setCalendarPopup(true);
}

double TFechaEdit::Fecha() const {
  const QDate d = date();
  return CodificarFecha(d.year(), d.month(), d.day());
}
