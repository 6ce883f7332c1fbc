// Invalid farm data: .pmt fields that are not finite or physically impossible, declared counts beyond
// the file, unusable wind directions, grids beyond their limit and points outside the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "comun/archivos_prueba.h"
#include "comun/parque_referencia.h"
#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"

namespace {

namespace fs = std::filesystem;
using prueba::ParqueReferencia;

// Takes the folder from AURVEND_BASE when it is set and falls back to a fixed temporary path
// otherwise. The invalidas subfolder is created on every call, so each test can write to it
// without setup.
std::string Carpeta() {
  const char* b = std::getenv("AURVEND_BASE");
  const std::string c = std::string(b ? b : "/tmp/aurvend_test_farm") + "/invalidas";
  fs::create_directories(c);
  return c;
}

// Returns the written file's path, which the load messages are expected to quote.
std::string Escribir(const std::string& nombre, const std::vector<std::string>& lineas) {
  return prueba::EscribirLineas(Carpeta() + "/" + nombre, lineas);
}

// Returns the exception text of a failed load, or "sin error" if the load succeeds. The loaded
// farm is discarded.
std::string MensajeDeCarga(const std::string& archivo) {
  try {
    TParque_ModeloTeorico::Create_LoadFromArchi(archivo);
  } catch (const Exception& e) {
    return e.what();
  }
  return "sin error";
}

// Lines of the reference farm's file: 1–12 header values, 13–14 the station table's shape (72 × 1),
// 15–158 its rows, 159–161 cell sizes and margin, then the first turbine: 162–164 identifiers, 165 x y,
// 166 UTM, 167 curve id, 168 model, 169 diameter, 170 speed count, 171–193 speeds, 194 power count.
TEST(PmtInvalido, ValoresNoFinitosOImposiblesSeRechazanNombrandoArchivoLineaYCampo) {
  const std::string ref = Carpeta() + "/ref.pmt";
  // The reference file is written afresh, so the line layout described above holds whatever the
  // folder held before.
  ParqueReferencia()->SaveToArchi(ref);
  const std::vector<std::string> buenas = prueba::LeerLineas(ref);
  const struct {
    size_t linea;
    std::string texto;
    std::string esperado;
  } casos[] = {
      {7, "inf", "alfa_terreno"},
      {8, "nan", "número real finito (gamma_atmosfera)"},
      {10, "1e400", "factor_perdidas"},
      {11, "0", "potencia_autorizada_mw = 0: la potencia autorizada debe ser mayor que 0 MW"},
      {11, "-5", "potencia_autorizada_mw"},
      {6, "0", "n_sectores_dir = 0"},
      {159, "0", "grilla_rotada_dx = 0"},
      {160, "-1", "grilla_rotada_dy = -1"},
      {161, "-5", "grilla_rotada_margen_dx = -5: el margen de la grilla no puede ser negativo"},
      {16, "nan", "meteo_etha"},
      {165, "inf\t0", "coordenadas x, y (números finitos)"},
      {165, "0\tnan", "coordenadas x, y (números finitos)"},
      {169, "0", "diámetro del rotor = 0"},
      {169, "-80", "diámetro del rotor = -80"},
      {172, buenas[170], "las velocidades de la curva de potencia deben crecer: el punto 2"},
      {175, "nan", "velocidades de la curva"},
      // Coefficients, losses, factors and curve powers no farm can have.
      {7, "-0.5", "alfa_terreno = -0.5: "},
      {8, "-1", "gamma_atmosfera = -1: el coeficiente de recuperación debe estar entre 0 y 100"},
      {10, "-0.1", "factor_perdidas = -0.1: el factor de pérdidas debe estar entre 0 y 1"},
      {10, "2", "factor_perdidas = 2: "},
      {12, "0", "potencia_nominal = 0: la potencia nominal debe ser mayor que 0 MW"},
      {16, "-3", "meteo_etha (1, 1) = -3: el factor de la estación debe estar entre 0 y 100"},
      {16, "1e300", "meteo_etha (1, 1) = 1E300"},
      {169, "1e300", "diámetro del rotor = 1E300: debe ser mayor que 0 m y como mucho 1000 m"},
      {171, "-3", "la velocidad 1 de la curva de potencia = -3 m/s: no puede ser negativa"},
      {195, "-2", "la potencia 1 de la curva de potencia = -2 MW: no puede ser negativa"},
      {205, "1e300", "la potencia 11 de la curva de potencia = 1E300 MW: supera toda la potencia del viento"},
      {218, "-1", "etha = -1: el factor del molino debe ser mayor que 0 y como mucho 10"},
      {218, "0", "etha = 0: "},
      // Counts far beyond the file are refused before anything is allocated.
      {5, "2000000000", "declara 2000000000 molinos"},
      {13, "2000000000", "la matriz meteo_etha declara 2000000000 x 1"},
      {170, "2000000000", "el vector velocidades de la curva declara 2000000000 elementos"},
  };
  for (const auto& c : casos) {
    std::vector<std::string> l = buenas;
    l[c.linea - 1] = c.texto;
    const std::string a = Escribir("malo.pmt", l);
    const std::string m = MensajeDeCarga(a);
    // Every refusal must name the file and a line, in addition to the field-specific text.
    EXPECT_NE(m.find("Archivo " + a + ", línea "), std::string::npos) << c.linea << ": " << m;
    EXPECT_NE(m.find(c.esperado), std::string::npos) << c.linea << ": " << m;
  }
}

TEST(PmtInvalido, TablaDeLaEstacionSinCeldasSeRechaza) {
  const std::string ref = Carpeta() + "/ref.pmt";
  ParqueReferencia()->SaveToArchi(ref);
  const std::vector<std::string> buenas = prueba::LeerLineas(ref);
  for (const auto& forma : std::vector<std::vector<std::string>>{{"2", "0", "0", "0"}, {"0", "3"}}) {
    std::vector<std::string> l(buenas.begin(), buenas.begin() + 12);
    l.insert(l.end(), forma.begin(), forma.end());
    l.insert(l.end(), buenas.begin() + 158, buenas.end());
    const std::string m = MensajeDeCarga(Escribir("sin_celdas.pmt", l));
    // The message repeats the declared shape, for example 2 x 0 or 0 x 3.
    EXPECT_NE(m.find("meteo_etha) de " + forma[0] + " x " + forma[1] + " no tiene celdas"), std::string::npos)
        << m;
  }
}

TEST(PmtInvalido, ArchivoMinusculoQueDeclaraMilesDeMillonesDeFilas) {
  // Fourteen lines, the last two being the table's shape. Nothing follows them, so the message
  // reports 0 lines left.
  const std::string a = Escribir("diminuto.pmt", {"VERSION=3", "1", "1", "x", "0", "72", "0.5", "0.4", "1.8",
                                                  "0.035", "50", "50", "2000000000", "1"});
  const std::string m = MensajeDeCarga(a);
  EXPECT_NE(m.find("declara 2000000000 x 1 elementos y el archivo termina antes: le quedan 0 líneas"),
            std::string::npos)
      << m;
}

TEST(PmtInvalido, MarcaDeOrdenDeBytesYCarpeta) {
  const std::string ref = Carpeta() + "/ref.pmt";
  ParqueReferencia()->SaveToArchi(ref);
  std::vector<std::string> l = prueba::LeerLineas(ref);
  // Prefixes the UTF-8 byte order mark to the first line. The file must still load all 25
  // turbines.
  l[0] = "\xEF\xBB\xBF" + l[0];
  auto p = TParque_ModeloTeorico::Create_LoadFromArchi(Escribir("bom.pmt", l));
  EXPECT_EQ(p->molinos.size(), 25u);
  // Passing the folder itself must give a plain message rather than a read error.
  EXPECT_EQ(MensajeDeCarga(Carpeta()), Carpeta() + " es una carpeta, no un archivo");
}

TEST(PmtInvalido, EcoDelTextoLeidoCortadoYEscapado) {
  const std::string ref = Carpeta() + "/ref.pmt";
  ParqueReferencia()->SaveToArchi(ref);
  std::vector<std::string> l = prueba::LeerLineas(ref);
  l[6] = "\x01" + std::string(300, 'z');
  const std::string m = MensajeDeCarga(Escribir("eco.pmt", l));
  // The echo shows the control byte escaped as \x01, then 59 letters and "...". The rest of the
  // 300 letters is cut.
  EXPECT_NE(m.find("y se encontró \"\\x01" + std::string(59, 'z') + "...\""), std::string::npos) << m;
}

TEST(CampoDeViento, DireccionesInutilizablesSeRechazanSinRomperLaGrilla) {
  auto p = ParqueReferencia();
  // These directions are refused. Each time, the same farm object goes on to the usable direction
  // below, which shows that a refused direction leaves its grid usable.
  for (double dir : {1e308, -1e308, 3e307}) {
    try {
      p->Preparar(false, dir, DensidadPotencia(8, 1.225), 1.225);
      ADD_FAILURE() << dir;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("Dirección del viento no válida"), std::string::npos) << e.what();
    }
  }
  // A large but usable direction still works (the station table clamps it to its last row).
  p->Preparar(false, 1e6, DensidadPotencia(8, 1.225), 1.225);
  // Passing a limit of 1000 above the authorised power gives the cap-free case.
  EXPECT_TRUE(std::isfinite(p->Simular(1.225, DensidadPotencia(8, 1.225), 1000)));
}

// The farm power stays within [0, PAut] whatever the limit, and a wind that is no number is refused
// instead of giving NaN powers.
TEST(CampoDeViento, PotenciaEntreCeroYLaAutorizadaYVientoNoFinitoRechazado) {
  auto p = ParqueReferencia();
  const double dp = DensidadPotencia(12, 1.225);
  p->Preparar(false, 270, dp, 1.225);
  // A limit of zero or below gives exactly 0 MW, never a negative power.
  for (double limite : {-1e300, -5.0, 0.0})
    EXPECT_EQ(p->Simular(1.225, dp, limite), 0) << limite;
  EXPECT_EQ(p->ResolverMeteo(1.225, dp, -1e300), 0);
  // A NaN limit still yields a power within the authorised cap.
  EXPECT_LE(p->ResolverMeteo(1.225, dp, std::nan("")), p->potencia_autorizada_mw);
  // Each pair is a non-finite density or air density. Each must throw instead of returning NaN.
  for (const auto& [rho, d] : {std::pair{1.225, HUGE_VAL}, {1.225, std::nan("")}, {HUGE_VAL, dp}})
    EXPECT_THROW(p->ResolverMeteo(rho, d, 50), Exception) << rho << " " << d;
}

TEST(CampoDeViento, PuntosNoFinitosOLejanosQuedanFueraDeLaGrilla) {
  auto p = ParqueReferencia();
  p->Preparar(true, 270, DensidadPotencia(8, 1.225), 1.225);
  p->Simular(1.225, DensidadPotencia(8, 1.225), 1000);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  // NaN, infinite and far-off coordinates all read as outside the grid, which gives 0.
  for (auto [x, y] :
       {std::pair{nan, 0.0}, {0.0, nan}, {inf, 0.0}, {-inf, 0.0}, {1e308, 1e308}, {0.0, -1e300}})
    EXPECT_EQ(p->DpEnPunto(x, y), 0.0) << x << " " << y;
  EXPECT_GT(p->DpEnPunto(1000, 1000), 0.0);
}

TEST(CampoDeViento, GrillaMasAllaDelLimiteSeRechazaConExtensionYCeldas) {
  auto p = ParqueReferencia();
  // Moving one turbine 1000 km east and shrinking the cell depth to 1 mm makes the grid need more
  // than MAX_CELDAS_GRILLA cells.
  p->molinos[3].posicion.x = 1e6;
  p->grilla_rotada_dy = 0.001;
  try {
    p->Preparar(true, 270, DensidadPotencia(8, 1.225), 1.225);
    FAIL() << "sin error";
  } catch (const Exception& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("Parque de referencia"), std::string::npos) << m;
    // The reference cells are 9 m wide, so the message pairs that width with the edited 0.001 m.
    EXPECT_NE(m.find("con celdas de 9 m x 0.001 m"), std::string::npos) << m;
    EXPECT_NE(m.find(" m a través del viento y "), std::string::npos) << m;
    EXPECT_NE(m.find(std::to_string(MAX_CELDAS_GRILLA)), std::string::npos) << m;
  }
  // The same farm with the reference cells fits.
  auto q = ParqueReferencia();
  // Any exception here fails the test, so the unedited farm must prepare without error.
  q->Preparar(true, 270, DensidadPotencia(8, 1.225), 1.225);
}

TEST(CampoDeViento, ParqueSinExtensionNiMargenTieneUnaCeldaFinita) {
  // One turbine at the station and no margin: the extent is zero both ways.
  auto p = ParqueReferencia();
  // Keeps only the first turbine, places it at the origin and drops the margin. Inicializar is
  // called again after editing the turbine list.
  p->molinos.erase(p->molinos.begin() + 1, p->molinos.end());
  p->molinos[0].posicion.x = p->molinos[0].posicion.y = 0;
  p->grilla_rotada_margen_dx = 0;
  p->Inicializar();
  for (double dir : {0.0, 90.0, 270.0}) {
    p->Preparar(false, dir, DensidadPotencia(8, 1.225), 1.225);
    EXPECT_TRUE(std::isfinite(p->Simular(1.225, DensidadPotencia(8, 1.225), 1000))) << dir;
    EXPECT_TRUE(std::isfinite(p->DpEnPunto(0, 0))) << dir;
  }
}

TEST(CampoDeViento, RotorDesmesuradoQuedaDentroDeLaGrilla) {
  // A rotor far wider than the grid covers every column instead of overflowing the column index.
  auto p = ParqueReferencia();
  // With a 1e98 m diameter, the rotor's columns are clamped to start at column 1 and span more
  // than one column.
  p->molinos[0].curva.diametro = 1e98;
  p->Preparar(true, 270, DensidadPotencia(8, 1.225), 1.225);
  EXPECT_EQ(p->molinos[0].posicion.col_ini, 1);
  EXPECT_GT(p->molinos[0].posicion.col_fin, 1);
}

TEST(CampoDeViento, TablaDeLaEstacionSinColumnasNoSeLee) {
  // Set through the window's matrix text, a 2 × 0 table has rows without cells: the station factor
  // falls back to 1 instead of reading an empty row.
  auto p = ParqueReferencia();
  // A 2 × 0 table has rows but no columns. Preparar then uses a station factor of 1, the same
  // value used when the station is upstream.
  p->meteo_etha = TMatR(2, 0);
  p->Preparar(false, 90, DensidadPotencia(8, 1.225), 1.225);
  EXPECT_EQ(p->campo.etha_meteo_dir, 1.0);
}

TEST(NombresDeArchivo, UnNombreLeidoNoLlevaRutas) {
  const struct {
    const char* nombre;
    const char* seguro;
  } casos[] = {
      {"Parque de referencia", "Parque de referencia"},
      {"/../../tmp/x", "_______tmp_x"},
      {"a\\..\\b", "a____b"},
      {"v1.2 final.", "v1.2 final."},
      {"línea\r\notra", "línea__otra"},
  };
  // As the cases show, slashes, backslashes, the dots of "..", CR and LF each become '_', while
  // single dots and spaces stay. For example, "/../../tmp/x" turns its five separators and four
  // dots into seven underscores before "tmp" and one before "x".
  for (const auto& c : casos)
    EXPECT_EQ(ParteDeNombreArchivo(c.nombre), c.seguro) << c.nombre;
}

} // namespace

namespace {

TEST(DatosImposibles, ElModeloDiceSuPrimerDatoImposible) {
  // The unedited reference farm reports no impossible field, as an empty string.
  EXPECT_EQ(ParqueReferencia()->DatoImposible(), "");
  const struct {
    std::function<void(TParque_ModeloTeorico&)> cambiar;
    std::string mensaje;
  } casos[] = {
      {[](TParque_ModeloTeorico& p) { p.grilla_rotada_dx = 0; }, "grilla_rotada_dx = 0: "},
      {[](TParque_ModeloTeorico& p) { p.n_sectores_dir = 0; }, "n_sectores_dir = 0: "},
      {[](TParque_ModeloTeorico& p) { p.grilla_rotada_margen_dx = -1; }, "grilla_rotada_margen_dx = -1: "},
      {[](TParque_ModeloTeorico& p) { p.alfa_terreno = std::nan(""); }, "alfa_terreno = "},
      {[](TParque_ModeloTeorico& p) { p.meteo_etha = TMatR(2, 0); },
       "la tabla de factores de la estación (meteo_etha) de 2 x 0"},
      {[](TParque_ModeloTeorico& p) { p.molinos[2].posicion.x = HUGE_VAL; }, "molino 103: las coordenadas"},
      {[](TParque_ModeloTeorico& p) { p.molinos[4].curva.diametro = 0; },
       "molino 105: curva 7 (Referencia 2 MW 80 m): diámetro del rotor = 0"},
      {[](TParque_ModeloTeorico& p) { p.molinos[1].curva.curva_P.pon_e(3, 1e300); },
       "molino 102: curva 7 (Referencia 2 MW 80 m): la potencia 3 de la curva de potencia = 1E300 MW"},
      {[](TParque_ModeloTeorico& p) { p.molinos[0].etha = -1; }, "molino 101: etha = -1: "},
      {[](TParque_ModeloTeorico& p) { p.gamma_atmosfera = -0.4; }, "gamma_atmosfera = -0.4: "},
      {[](TParque_ModeloTeorico& p) { p.factor_perdidas = -0.035; }, "factor_perdidas = -0.035: "},
      {[](TParque_ModeloTeorico& p) { p.meteo_etha.pon_e(5, 1, -2); }, "meteo_etha (5, 1) = -2: "},
  };
  for (const auto& c : casos) {
    auto p = ParqueReferencia();
    c.cambiar(*p);
    // rfind with position 0 checks that the message starts with the expected text. Turbines 101 to
    // 105 are molinos[0] to molinos[4], and a curve fault names curve 7 and its model.
    EXPECT_EQ(p->DatoImposible().rfind(c.mensaje, 0), 0u) << p->DatoImposible();
  }
}

} // namespace
