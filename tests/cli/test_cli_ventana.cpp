// aurvend-cli "simular" and "mc curvas": the window's numbers from the console.
#include <gtest/gtest.h>

#include "calibration/comun_calibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "cli/ejecutar_cli.h"
#include "num/uauxiliares.h"
#include "workflows/wsimulacion.h"

TEST(CliVentana, SimularImprimeLasSalidasDeLaVentana) {
  const std::string clp = fixture::ClpRapido("cli_simular.clp", 1, {}, 77);
  // The console must print, line by line, exactly what SimularModelos gives for the same file,
  // direction 250 and speed 11. Each line is a name, a tab and a value formatted by
  // RealATextoGeneral.
  const auto s = cli_prueba::EjecutarCli("simular --clp " + cli_prueba::Citar(clp) + " --dir 250 --v 11");
  ASSERT_EQ(s.estado, 0) << s.error;
  auto cal = TCalibradorParque::CreateLoadFromFile(clp);
  const TResultadoSimulacion r = SimularModelos(*cal->ModeloTeorico, cal.get(), 250, 11);
  EXPECT_EQ(s.salida, "VientoLibre\t" + RealATextoGeneral(r.mt.v_libre) + "\nePE_MW_ModeloTeorico\t" +
                          RealATextoGeneral(r.mt.potencia) + "\neVAnemoResultante\t" +
                          RealATextoGeneral(r.mt.v_meteo_modelo) + "\nePE_MW_Representantes\t" +
                          RealATextoGeneral(r.P_ME) + "\neME_Peso\t" + RealATextoGeneral(r.peso) + "\n");

  // A .pmt holds only the theoretical model, so the representatives line has no number.
  const std::string pmt = ArchivoEnCarpeta(CarpetaBasura(), "cli_simular.pmt");
  cal->ModeloTeorico->SaveToArchi(pmt);
  const auto t = cli_prueba::EjecutarCli("simular --pmt " + cli_prueba::Citar(pmt));
  ASSERT_EQ(t.estado, 0) << t.error;
  EXPECT_NE(t.salida.find("ePE_MW_Representantes\tSin modelo empírico\n"), std::string::npos);
  // Giving both --pmt and --clp must end in a nonzero exit status.
  EXPECT_NE(cli_prueba::EjecutarCli("simular --pmt a --clp b").estado, 0);
}

TEST(CliVentana, CurvasDeLosTresModelosEscribenElGrafico) {
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "cli_curvas.pmc");
  TParque_ModeloCombinado(fixture::ClpRapido("cli_curvas.clp", 1, {}, 78)).SaveToFile(pmc);
  const auto s = cli_prueba::EjecutarCli("mc curvas --pmc " + cli_prueba::Citar(pmc) + " --dir 45");
  ASSERT_EQ(s.estado, 0) << s.error;
  // The chart file name expected for --dir 45, in the scratch folder.
  const std::string jpg = ArchivoEnCarpeta(CarpetaBasura(), "curvas_MW_PE_MT_4500.jpg");
  EXPECT_EQ(s.salida.substr(0, s.salida.find('\n')), "Gráfico: " + jpg);
  EXPECT_TRUE(std::ifstream(jpg).good());
  // The first line names the chart file.
  EXPECT_EQ(std::count(s.salida.begin(), s.salida.end(), '\n'), 11); // the title line and ten band centres
}
