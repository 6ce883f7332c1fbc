// The charts' PNG encoder against Qt's own PNG writer: the same file, byte for byte, on a drawn chart
// and on images made to exercise each row filter, ties between filters and long rows; images of other
// kinds are left to Qt.
#include "charts/upng.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <random>
#include <string>

#include "charts/ugraficador.h"

namespace {

std::string ConQt(const QImage& imagen) {
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  QImageWriter escritor(&b, "png");
  EXPECT_TRUE(escritor.write(imagen)) << escritor.errorString().toStdString();
  return bytes.toStdString();
}

QImage Imagen(int ancho, int alto, auto pixel) {
  QImage img(ancho, alto, QImage::Format_RGB32);
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x)
      img.setPixel(x, y, pixel(x, y) | 0xff000000u);
  return img;
}

class CodificadorPNG : public ::testing::Test {
protected:
  void SetUp() override { AsegurarAplicacionGrafica(); }
};

} // namespace

TEST_F(CodificadorPNG, LosMismosBytesQueElEscritorDeQt) {
  std::mt19937 azar(7);
  // A chart as the reports draw them: white ground, antialiased lines, text, filled areas.
  QImage grafico(1500, 700, QImage::Format_RGB32);
  grafico.fill(Qt::white);
  {
    TGrafico g("Potencia", 2, 0);
    TSerieGrafico* x = g.NuevaSerie("t", {0, 1, 2, 3, 4, 5}, nullptr, "##.##", true);
    g.NuevaSerie("P", {3, 7, 2, 9, 4, 6}, x);
    QPainter p(&grafico);
    g.Draw(p, 1500, 700);
  }
  struct Caso {
    const char* nombre;
    QImage imagen;
  };
  const Caso casos[] = {
      {"gráfico", grafico},
      // Noise: every filter wins some rows.
      {"ruido", Imagen(301, 40, [&](int, int) { return azar() & 0xffffffu; })},
      // Gradients favour Sub, Up, Average and Paeth in turn.
      {"degradado",
       Imagen(257, 33, [](int x, int y) { return unsigned(x * 3 + y) * 0x010203u & 0xffffffu; })},
      // Black rows: None, Sub and Up all sum to 0, the earliest (None) wins.
      {"negro", Imagen(64, 8, [](int, int) { return 0u; })},
      // Bytes of magnitude 128 over a long row: sums past what 16 bits hold.
      {"magnitud máxima", Imagen(3001, 4, [](int x, int y) { return (x + y) % 2 ? 0x808080u : 0u; })},
      // The smallest images this encoder takes.
      {"2 x 2", Imagen(2, 2, [](int x, int y) { return unsigned(x * 200 + y * 77); })},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::optional<std::string> propio = CodificarPNG(c.imagen);
    ASSERT_TRUE(propio.has_value());
    const std::string qt = ConQt(c.imagen);
    EXPECT_EQ(propio->size(), qt.size());
    EXPECT_TRUE(*propio == qt);
  }
  // A resolution other than the default is written as Qt writes it.
  QImage otra = grafico.copy(0, 0, 50, 20);
  otra.setDotsPerMeterX(1000);
  otra.setDotsPerMeterY(2000);
  EXPECT_EQ(CodificarPNG(otra).value_or(""), ConQt(otra));
}

TEST_F(CodificadorPNG, OtrasImagenesQuedanParaQt) {
  const QImage base = Imagen(8, 8, [](int x, int y) { return unsigned(x * y); });
  QImage conAlfa = base.convertToFormat(QImage::Format_ARGB32);
  QImage conTexto = base;
  conTexto.setText("Title", "x");
  QImage conEspacio = base;
  conEspacio.setColorSpace(QColorSpace::SRgb);
  QImage conOrigen = base;
  conOrigen.setOffset(QPoint(3, 4));
  const QImage otras[] = {
      conAlfa, conTexto, conEspacio, conOrigen, base.copy(0, 0, 1, 8), base.copy(0, 0, 8, 1)};
  for (int k = 0; k < 6; ++k)
    EXPECT_FALSE(CodificarPNG(otras[k]).has_value()) << "imagen " << k;
}
