/*
 * Draws the product logo on a transparent image and fills the logo container's two lists with it
 * at 144×43.
 */
#include "app/ulogoZorvek.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QImage DibujarLogoZorvek(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // A blade sweeping over the name.
  QPainterPath aspa;
  // Coordinates are fractions of w and h, so the blade scales with the image; the two curves go
  // out along the top and come back lower, closing one filled shape.
  aspa.moveTo(0.02 * w, 0.85 * h);
  aspa.cubicTo(0.2 * w, 0.05 * h, 0.5 * w, 0.05 * h, 0.98 * w, 0.3 * h);
  aspa.cubicTo(0.5 * w, 0.25 * h, 0.25 * w, 0.4 * h, 0.02 * w, 0.85 * h);
  QLinearGradient g(0, 0, w, 0);
  g.setColorAt(0, QColor(0, 90, 160));
  g.setColorAt(1, QColor(0, 170, 120));
  p.fillPath(aspa, g);
  QFont f("DejaVu Sans");
  f.setBold(true);
  // The text height is 55% of h but never under 8 pixels; at 43 pixels high, int(23.65) gives 23.
  f.setPixelSize(std::max(8, int(h * 0.55)));
  p.setFont(f);
  p.setPen(QColor(20, 40, 80));
  // The text box starts at 30% of the height and fills the rest, below the blade's upper sweep.
  p.drawText(QRect(0, int(h * 0.3), w, int(h * 0.7)), Qt::AlignCenter, QStringLiteral("zorvek"));
  p.end();
  return img;
}

TDataModule1::TDataModule1(QObject* padre) : QObject(padre) {
  setObjectName("DataModule1");
  img_logoZorvek = {144, 43, {DibujarLogoZorvek(144, 43)}};
  logoZorvek_sr3 = {144, 43, {DibujarLogoZorvek(144, 43)}};
}
