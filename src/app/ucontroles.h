#pragma once
// The window's small controls: a labelled edit (caption above a one-line edit), a paint box that
// keeps its picture and a date edit in the day/month/year form.
//
// Invariants:
// - TLabeledEdit::Change is emitted whenever the text changes, typed or set in code, and never when
//   the text is set to the text it already holds.
// - TPaintBox keeps its picture in an image of its own size: covering, exposing or resizing the box
//   repaints that image, never a blank box. Drawing happens on the image (Lienzo), then Actualizar.
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

class TLabeledEdit : public QWidget {
  Q_OBJECT
public:
  TLabeledEdit(const QString& nombre, const QString& etiqueta, const QString& texto, QWidget* padre,
               int ancho = 121);
  QString text() const { return edit_->text(); }
  std::string Texto() const { return edit_->text().toStdString(); }
  // Sets the text; nothing happens (no Change) when it equals the current one.
  void setText(const QString& s);
  void PonerTexto(const std::string& s) { setText(QString::fromStdString(s)); }
  QLabel* EditLabel() const { return etiqueta_; }
  QLineEdit* Edit() const { return edit_; }

signals:
  void Change();

private:
  QLabel* etiqueta_;
  QLineEdit* edit_;
};

class TPaintBox : public QWidget {
  Q_OBJECT
public:
  TPaintBox(const QString& nombre, int ancho, int alto, QWidget* padre);
  int Ancho() const { return width(); }
  int Alto() const { return height(); }
  // The kept picture (ARGB32, the box's size).
  QImage& Imagen() { return imagen_; }
  const QImage& Imagen() const { return imagen_; }
  // Replaces the kept picture and repaints.
  void PonerImagen(const QImage& imagen);
  // Fills the picture with a colour and repaints.
  void Llenar(const QColor& c);
  void Actualizar() { update(); }
  QSize sizeHint() const override { return imagen_.size(); }

signals:
  void MouseMove(int x, int y);
  void MouseDown(int x, int y);
  void Click();

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  QImage imagen_;
};

// A date edit showing day/month/year; Date() is the date as days since 30 December 1899.
class TFechaEdit : public QDateEdit {
  Q_OBJECT
public:
  TFechaEdit(const QString& nombre, const QDate& fecha, QWidget* padre);
  double Fecha() const;
};
