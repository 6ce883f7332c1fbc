// aurvend --captura: the whole window rendered off-screen to a PNG, with or without a model.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "calibration/comun_calibrador.h"
#include "calibration/uparques_modelocombinado.h"

namespace {

int Aurvend(const std::string& args) {
  const std::string cmd =
      std::string("QT_QPA_PLATFORM=offscreen '") + AURVEND_APP_PATH + "' " + args + " >/dev/null 2>&1";
  const int r = std::system(cmd.c_str());
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

} // namespace

TEST(Captura, VentanaConModeloCalibradoEnCadaPagina) {
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "captura_76.pmc");
  TParque_ModeloCombinado(fixture::ClpRapido("captura.clp", 1, {}, 76)).SaveToFile(pmc);
  for (int pagina : {2, 5}) {
    const std::string png = ArchivoEnCarpeta(CarpetaBasura(), "captura_" + std::to_string(pagina) + ".png");
    std::filesystem::remove(png);
    ASSERT_EQ(Aurvend("--captura '" + png + "' --pmc '" + pmc + "' --pagina " + std::to_string(pagina)), 0);
    const QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(1167, 794));
  }
}

TEST(Captura, ArgumentosMalosYModeloQueNoSeLee) {
  const std::string png = ArchivoEnCarpeta(CarpetaBasura(), "captura_mala.png");
  EXPECT_EQ(Aurvend("--captura '" + png + "' --pagina 7"), 2);
  EXPECT_EQ(Aurvend("--captura '" + png + "' --pmc a.pmc --clp b.clp"), 2);
  EXPECT_EQ(Aurvend("--captura '" + png + "' --pmc /no/existe.pmc"), 1);
  EXPECT_FALSE(std::filesystem::exists(png));
}
