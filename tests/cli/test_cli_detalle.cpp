// aurvend-cli on a terminal: the computation's detail lines go to the farm's log file and the screen
// shows the bar and the summary; --detalle and --tsv keep every line on the screen.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "calibration/comun_calibrador.h"
#include "cli/ejecutar_cli.h"
#include "num/uauxiliares.h"

namespace {

std::string Leer(const std::string& f) {
  std::ifstream is(f, std::ios::binary);
  std::stringstream ss;
  ss << is.rdbuf();
  return ss.str();
}

// Runs the program with standard output and standard error on a terminal (`script`); what the
// terminal showed.
std::string EnTerminal(const std::string& args, const std::string& nombre) {
  const std::string terminal = CarpetaBase() + "/" + nombre + "_terminal.txt";
  const std::string orden = std::string(AURVEND_CLI_PATH) + " " + args;
  const int rc = std::system(("script -qec " + cli_prueba::Citar(orden) + " /dev/null > " +
                              cli_prueba::Citar(terminal) + " 2>&1 </dev/null")
                                 .c_str());
  EXPECT_EQ(rc, 0) << Leer(terminal);
  return Leer(terminal);
}

} // namespace

TEST(CliDetalle, EnUnaTerminalElDetalleVaAlRegistroSalvoConDetalleOTsv) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "sin el programa script";
  static const fixture::TModeloYSerie a =
      fixture::ModeloYSerie("cli_detalle", "cli_detalle.sas", fixture::DiasConRestricciones(6, 11, 40));
  const std::string detalle = "Fin cálculo del Modelo Combinado";
  struct TCaso {
    std::string nombre, opcion;
    bool alRegistro;
  };
  for (const TCaso& c :
       {TCaso{"silencio", "", true}, TCaso{"detalle", "--detalle", false}, TCaso{"tsv", "--tsv", false}}) {
    const std::string carpeta = CarpetaBase() + "/cli_detalle_" + c.nombre;
    std::filesystem::remove_all(carpeta);
    const std::string log = carpeta + "/aurvend-cli.log";
    const std::string pantalla = EnTerminal(
        "ro procesar --pmc " + a.pmc + " --sas " + a.sas +
            " --desde 2016-01-01 --hasta 2016-01-05 --factor 0.9 --carpeta " + carpeta + " " + c.opcion,
        "cli_detalle_" + c.nombre);
    EXPECT_EQ(pantalla.find(detalle) == std::string::npos, c.alRegistro) << c.nombre << "\n" << pantalla;
    EXPECT_EQ(std::filesystem::exists(log), c.alRegistro) << c.nombre;
    if (!c.alRegistro) continue;
    // The bar, the summary and where the detail went are on the screen; the detail is in the log.
    EXPECT_NE(pantalla.find("Restricciones: muestras de la ventana ["), std::string::npos) << pantalla;
    EXPECT_NE(pantalla.find("Total ("), std::string::npos) << pantalla;
    EXPECT_NE(pantalla.find("Detalle del cálculo en " + log), std::string::npos) << pantalla;
    const std::string registro = Leer(log);
    EXPECT_EQ(registro.rfind("=== ", 0), 0u);
    EXPECT_NE(registro.find("aurvend-cli ro procesar --pmc " + a.pmc), std::string::npos);
    EXPECT_NE(registro.find("Períodos de restricción: "), std::string::npos) << registro;
    EXPECT_NE(registro.find(detalle), std::string::npos);
  }
}
