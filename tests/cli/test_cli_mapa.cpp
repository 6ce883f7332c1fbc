// "aurvend-cli mt mapa": the map of one simulated wind written as an image.
#include <gtest/gtest.h>

#include <QImageReader>

#include <filesystem>
#include <string>

#include "charts/ugraficador.h"
#include "ejecutar_cli.h"

namespace {

namespace fs = std::filesystem;

struct TSalida {
  int estado;
  std::string texto; // stdout and stderr
};

TSalida Ejecutar(const std::string& argumentos) {
  const cli_prueba::TSalidaCli r = cli_prueba::EjecutarCli(argumentos);
  return {r.estado, r.salida + r.error};
}

} // namespace

// Builds the farm map for wind direction 270 and speed 9 in each output format, then checks that
// an unsupported extension is refused.
TEST(ComandoMapa, EscribeElMapaDelParqueDeReferencia) {
  // The test needs the built CLI binary, so it is skipped rather than failed when the binary is
  // absent.
  if (!fs::exists(AURVEND_CLI_PATH)) GTEST_SKIP() << "aurvend-cli sin compilar";
  // Called before any image is read with QImageReader below.
  AsegurarAplicacionGrafica();
  // The output folder is AURVEND_BASE/cli when that variable is set, otherwise /tmp/cli.
  const fs::path carpeta =
      fs::path(std::getenv("AURVEND_BASE") ? std::getenv("AURVEND_BASE") : "/tmp") / "cli";
  fs::create_directories(carpeta);
  const std::string pmt = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";
  struct Caso {
    std::string opciones, archivo, formato;
    QSize tam;
  };
  // The first case keeps the default size of 978x616 pixels with a .png name. The second passes
  // width 400 and height 300 with a .jpg name, which QImageReader reports as the format "jpeg".
  const Caso casos[] = {{"", "mapa270.png", "png", {978, 616}},
                        {"--ancho 400 --alto 300", "mapa270.jpg", "jpeg", {400, 300}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.archivo);
    const fs::path salida = carpeta / c.archivo;
    // Removing a leftover file ensures that the format and size read below come from this run.
    fs::remove(salida);
    const TSalida r =
        Ejecutar("mt mapa --pmt " + pmt + " --dir 270 --v 9 --out " + salida.string() + " " + c.opciones);
    EXPECT_EQ(r.estado, 0) << r.texto;
    EXPECT_NE(r.texto.find("Mapa del parque escrito en " + salida.string()), std::string::npos) << r.texto;
    QImageReader lector(QString::fromStdString(salida.string()));
    // QImageReader inspects the file's contents, so this checks the real encoding and not just the
    // extension.
    EXPECT_EQ(lector.format(), QByteArray(c.formato.c_str()));
    EXPECT_EQ(lector.size(), c.tam);
  }
  // A .gif path must end with status 1 and the extension message, and no file may be created.
  const TSalida mal =
      Ejecutar("mt mapa --pmt " + pmt + " --dir 270 --v 9 --out " + (carpeta / "m.gif").string());
  EXPECT_EQ(mal.estado, 1);
  EXPECT_NE(mal.texto.find("debe terminar en .png, .jpg o .jpeg"), std::string::npos) << mal.texto;
  EXPECT_FALSE(fs::exists(carpeta / "m.gif"));
}
