// aurvend --captura: the whole window rendered off-screen to a PNG, with or without a model.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "calibration/comun_calibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "farm/ucarpetas.h"
#include "generador/generador_series.h"

namespace {

// Runs the application through the shell with Qt's offscreen platform and its output discarded,
// and returns its exit code, or -1 when the process did not end normally, for example when killed
// by a signal.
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
    // The PNG is removed first, so a file left by an earlier run cannot pass the checks below.
    std::filesystem::remove(png);
    ASSERT_EQ(Aurvend("--captura '" + png + "' --pmc '" + pmc + "' --pagina " + std::to_string(pagina)), 0);
    const QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    // Each capture has the same 1167 by 794 size, whichever page is shown.
    EXPECT_EQ(img.size(), QSize(1167, 794));
  }
}

TEST(Captura, PaginaDeResultadosDeLasRestricciones) {
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "captura_79.pmc");
  TParque_ModeloCombinado(fixture::ClpRapido("captura_ro.clp", 1, {}, 79)).SaveToFile(pmc);
  const std::string sas = ArchivoEnCarpeta(CarpetaBasura(), "captura_79.sas");
  GenerarArchivoSeries(fixture::DiasConRestricciones(6, 11, 40), sas);
  const std::string png = ArchivoEnCarpeta(CarpetaBasura(), "captura_6.png");
  std::filesystem::remove(png);
  // The farm's folder for id 79 is cleared so the run folders counted below are only this run's.
  std::filesystem::remove_all(CarpetaCentral(79));
  // Page 6 with a series file runs the restriction calculation over 1 to 5 January 2016 with
  // factor 0.9 before capturing.
  ASSERT_EQ(Aurvend("--captura '" + png + "' --pmc '" + pmc + "' --pagina 6 --sas '" + sas +
                    "' --desde 2016-01-01 --hasta 2016-01-05 --factor 0.9"),
            0);
  const QImage img(QString::fromStdString(png));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(1167, 794));
  // The run wrote its own folder in the farm's folder, with its report.
  int corridas = 0;
  // Only subfolders that hold the report count as runs.
  for (const auto& e : std::filesystem::directory_iterator(CarpetaCentral(79)))
    if (e.is_directory() && std::filesystem::exists(e.path() / "informe_restricciones.html")) ++corridas;
  EXPECT_EQ(corridas, 1);
}

TEST(Captura, ArgumentosMalosYModeloQueNoSeLee) {
  const std::string png = ArchivoEnCarpeta(CarpetaBasura(), "captura_mala.png");
  // Exit code 2 means a rejected argument combination: a page with no model, both --pmc and --clp,
  // or --sas without the run's dates.
  EXPECT_EQ(Aurvend("--captura '" + png + "' --pagina 7"), 2);
  EXPECT_EQ(Aurvend("--captura '" + png + "' --pmc a.pmc --clp b.clp"), 2);
  EXPECT_EQ(Aurvend("--captura '" + png + "' --pmc a.pmc --sas s.sas"), 2); // a run needs its dates
  // Exit code 1 means the model file could not be read.
  EXPECT_EQ(Aurvend("--captura '" + png + "' --pmc /no/existe.pmc"), 1);
  EXPECT_FALSE(std::filesystem::exists(png));
}
