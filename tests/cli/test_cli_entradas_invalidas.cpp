// aurvend-cli on invalid input: directions and coordinates that used to crash, a direction sample of
// 1e308 that used to hang or poison later estimates, out-of-range options. Every case ends with
// status 1 and a message (no signal), or with the same results as a recorded gap.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/comun_calibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "cli/ejecutar_cli.h"
#include "comun/archivos_prueba.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"

namespace {

namespace fs = std::filesystem;
using cli_prueba::Citar;
using cli_prueba::EjecutarCli;

std::string Pmt() {
  return std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";
}

using TArchivos = fixture::TModeloYSerie;

const TArchivos& Archivos() {
  static const TArchivos a = [] {
    testing::internal::CaptureStdout();
    TArchivos x =
        fixture::ModeloYSerie("cli_inval", "cli_inval.sas", fixture::DiasConRestricciones(3, 11, 40));
    testing::internal::GetCapturedStdout();
    return x;
  }();
  return a;
}

TEST(CliEntradasInvalidas, DireccionesEnormesTerminanConMensaje) {
  // Refused with status 1 and a message naming the value, by the option's range or by the model.
  for (const char* dir : {"1e308", "-1e308", "3e307"}) {
    const auto s = EjecutarCli("mt simular --pmt " + Citar(Pmt()) + " --dir " + dir + " --v 8");
    EXPECT_EQ(s.estado, 1) << dir;
    EXPECT_NE(s.error.find(dir), std::string::npos) << dir << ": " << s.error;
    const auto m = EjecutarCli("mc potencia --pmc " + Citar(Archivos().pmc) + " --v 8 --dir " + dir +
                               " --rho 1.225 --cgm 100");
    EXPECT_EQ(m.estado, 1) << dir;
    EXPECT_NE(m.error.find(dir), std::string::npos) << dir << ": " << m.error;
  }
}

TEST(CliEntradasInvalidas, CoordenadaInfinitaEnElPmtSeRechazaAntesDelMapa) {
  std::vector<std::string> l = prueba::LeerLineas(Pmt());
  l[164] = "inf\t0"; // the first turbine's x, y
  const std::string pmt = prueba::EscribirLineas(CarpetaBase() + "/coord_inf.pmt", l);
  const std::string png = CarpetaBase() + "/coord_inf.png";
  const auto s = EjecutarCli("mt mapa --pmt " + Citar(pmt) + " --dir 270 --v 8 --out " + Citar(png));
  EXPECT_EQ(s.estado, 1);
  EXPECT_NE(s.error.find("Archivo " + pmt + ", línea 165"), std::string::npos) << s.error;
  EXPECT_FALSE(fs::exists(png));
}

TEST(CliEntradasInvalidas, OpcionesFueraDeRangoOMalEscritas) {
  const TArchivos& a = Archivos();
  const std::string ro = "ro ventana --pmc " + Citar(a.pmc) + " --sas " + Citar(a.sas) +
                         " --desde 2016-01-02 --hasta 2016-01-03 --factor 0 --carpeta " +
                         Citar(CarpetaBase() + "/ro_op");
  const std::string mapa =
      "mt mapa --pmt " + Citar(Pmt()) + " --dir 270 --v 8 --out " + Citar(CarpetaBase() + "/op.png");
  const std::string mc = "mc potencia --pmc " + Citar(a.pmc) + " --dir 0";
  const std::string carpetaPng = CarpetaBase() + "/carpeta.png";
  fs::create_directories(carpetaPng);
  const struct {
    std::string args;
    std::string mensaje;
  } casos[] = {
      {ro + " --hilos 0", "El número de hilos (--hilos) debe ser 1 o más: 0"},
      {ro + " --hilos 300", "El número de hilos (--hilos) debe ser 256 o menos: 300"},
      {ro + " --buffer x", "La opción --buffer debe ser un número entero: \"x\""},
      {ro + " --buffer 99999999999", "La opción --buffer debe ser un número entero: \"99999999999\""},
      {ro + " --buffer 1000000000", "Largo del buffer de ajuste no válido: 1000000000 (el archivo de series"},
      {mapa + " --ancho 20000", "La opción --ancho debe estar entre 1 y 10000: 20000"},
      {mapa + " --alto 0", "La opción --alto debe estar entre 1 y 10000: 0"},
      {"mt simular --pmt " + Citar(Pmt()) + " --dir abc --v 8",
       "La opción --dir: Error: no se puede evaluar \"abc\" a un número real"},
      {"series info --sas " + Citar(CarpetaBase()), CarpetaBase() + " es una carpeta, no un archivo"},
      {"mt mapa --pmt " + Citar(Pmt()) + " --dir 270 --v 8 --out " + Citar(carpetaPng),
       carpetaPng + " es una carpeta, no un archivo"},
      {"mt simular --pmt " + Citar(CarpetaBase()) + " --dir 270 --v 8",
       CarpetaBase() + " es una carpeta, no un archivo"},
      // No wind, air or setpoint a farm can meet.
      {"mt simular --pmt " + Citar(Pmt()) + " --dir 270 --v 1e300",
       "La velocidad del viento (--v) debe ser como mucho 80 m/s: 1e300 m/s"},
      {mc + " --v 8 --rho 1e300 --cgm 10",
       "La densidad del aire (--rho) debe estar entre 0.5 y 1.5 kg/m³: 1e300"},
      {mc + " --v 8 --rho 1.225 --cgm -1e300",
       "La consigna (--cgm) debe ser un número finito no negativo de MW: -1e300"},
  };
  for (const auto& c : casos) {
    const auto s = EjecutarCli(c.args);
    EXPECT_EQ(s.estado, 1) << c.args;
    EXPECT_NE(s.error.find(c.mensaje), std::string::npos) << c.args << ": " << s.error;
  }
}

TEST(CliEntradasInvalidas, DireccionMedidaEnormeEsUnHuecoYNoCambiaLasDemasEstimaciones) {
  // The same series with one direction of the window written as 1e308 and as a recorded gap: the
  // run ends, and the energies and every row of the results match.
  const TArchivos& a = Archivos();
  std::vector<std::string> l = prueba::LeerLineas(a.sas);
  size_t registro = 0; // the record of 2016-01-02 06:00 (sample 145 + 36)
  for (size_t i = 0, k = 0; i < l.size(); ++i) {
    std::istringstream is(l[i]);
    std::string primero;
    if (i >= 8 && (is >> primero)) ++k;
    if (k == 181) {
      registro = i;
      break;
    }
  }
  ASSERT_GT(registro, 0u);
  auto conDireccion = [&](const std::string& dir) {
    std::istringstream is(l[registro]);
    std::vector<std::string> t;
    for (std::string x; is >> x;)
      t.push_back(x);
    t[2] = dir;
    std::string r;
    for (const auto& x : t)
      r += (r.empty() ? "" : " ") + x;
    std::vector<std::string> m = l;
    m[registro] = r;
    return prueba::EscribirLineas(CarpetaBase() + "/dir_" + dir + ".sas", m);
  };
  std::vector<std::string> energias, resultados;
  for (const std::string dir : {"1e308", "-99999", "nan"}) {
    const std::string carpeta = CarpetaBase() + "/ro_dir_" + dir;
    fs::remove_all(carpeta);
    const auto s =
        EjecutarCli("ro ventana --pmc " + Citar(a.pmc) + " --sas " + Citar(conDireccion(dir)) +
                    " --desde 2016-01-02 --hasta 2016-01-03 --factor 0 --carpeta " + Citar(carpeta));
    ASSERT_EQ(s.estado, 0) << dir << ": " << s.error;
    energias.push_back(s.salida.substr(s.salida.find("Energía no suministrada SCADA")));
    std::ifstream f(carpeta + "/ResultadosMC_2016010220160103.xlt", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    resultados.push_back(ss.str());
  }
  EXPECT_EQ(energias[0], energias[1]);
  EXPECT_EQ(energias[2], energias[1]);
  EXPECT_EQ(resultados[2], resultados[1]);
  // The row of the sample itself shows the direction as read; every other row is the same.
  std::vector<std::string> r0, r1;
  for (auto [texto, v] : {std::pair{&resultados[0], &r0}, {&resultados[1], &r1}}) {
    std::istringstream is(*texto);
    for (std::string x; std::getline(is, x);)
      v->push_back(x);
  }
  ASSERT_EQ(r0.size(), r1.size());
  int distintas = 0;
  for (size_t i = 0; i < r0.size(); ++i)
    distintas += r0[i] != r1[i];
  EXPECT_LE(distintas, 1);

  // The empirical model over the same series: the sample is a gap, the sector location ends.
  const std::string clp = CarpetaBase() + "/dir_1e308.clp";
  const auto c = EjecutarCli("calibrador crear --pmt " + Citar(Pmt()) + " --sas " +
                             Citar(conDireccion("1e308")) + " --out " + Citar(clp) + " --sin-informes");
  EXPECT_EQ(c.estado, 0) << c.error;
  EXPECT_TRUE(fs::exists(clp));
}

} // namespace
