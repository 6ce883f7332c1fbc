#pragma once
// The logo container: two image lists with the product logo, drawn by the program. Created at
// start-up after the main window; no workflow uses it.
#include <QImage>
#include <QObject>
#include <vector>

// A list of equally sized images.
struct TImageList {
  int ancho = 0, alto = 0;
  std::vector<QImage> imagenes;
};

class TDataModule1 : public QObject {
  Q_OBJECT
public:
  explicit TDataModule1(QObject* padre = nullptr);
  TImageList img_logoZorvek;
  TImageList logoZorvek_sr3;
};

// The logo drawn on a w × h image.
QImage DibujarLogoZorvek(int w, int h);
