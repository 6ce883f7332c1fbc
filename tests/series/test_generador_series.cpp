// The seeded ten-minute series generator: reproducible, reads back exactly, realistic defects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "farm/uparques_modeloteorico.h"
#include "generador/generador_series.h"

namespace fs = std::filesystem;

namespace {

// Only days and seed are set; every other parameter keeps its default from TParametrosGenerador.
TParametrosGenerador Parametros(int dias, std::uint64_t semilla) {
  TParametrosGenerador p;
  p.nDias = dias;
  p.semilla = semilla;
  return p;
}

// Compares bytes, not values. e(i) counts from 1 while datos() counts from 0, hence i - 1.
bool Iguales(const TVectR& a, const TVectR& b) {
  if (a.n() != b.n()) return false;
  for (int i = 1; i <= a.n(); ++i)
    if (std::memcmp(&a.datos()[i - 1], &b.datos()[i - 1], sizeof(double)) != 0) return false;
  return true;
}

// Equal seeds must give identical bits in every series, in the unrestricted power and in the
// marks; a different seed must change the wind speed.
TEST(GeneradorSeries, SameSeedSameSeriesOtherSeedOtherSeries) {
  TSerieGenerada a = GenerarSerie(Parametros(30, 7));
  TSerieGenerada b = GenerarSerie(Parametros(30, 7));
  TSerieGenerada c = GenerarSerie(Parametros(30, 8));
  ASSERT_EQ(a.datos->nSeries, 9);
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(Iguales(a.datos->series[i], b.datos->series[i])) << "serie " << i + 1;
  EXPECT_TRUE(Iguales(a.PSinRestriccion, b.PSinRestriccion));
  EXPECT_EQ(a.marcas, b.marcas);
  EXPECT_FALSE(Iguales(a.datos->series[C_VEL], c.datos->series[C_VEL]));
}

TEST(GeneradorSeries, WrittenFileReadsBackExactly) {
  // The folder name carries the process id, so test processes running at once use different paths;
  // the folder is removed once the file has been read back.
  fs::path carpeta = fs::temp_directory_path() / ("aurvend_gen_" + std::to_string(::getpid()));
  std::string archivo = (carpeta / "c1_series10min.sas").string();
  TParametrosGenerador p = Parametros(20, 3);
  p.anio = 2017, p.mes = 6, p.dia = 15;
  TSerieGenerada g = GenerarArchivoSeries(p, archivo);
  auto s = TSeriesDeDatos::Create_LeerDeArchivo(archivo);
  fs::remove_all(carpeta);
  EXPECT_EQ(s->version, 1);
  EXPECT_EQ(s->nSeries, 9);
  // 20 days × 144 ten-minute samples = 2880.
  EXPECT_EQ(s->nPuntos, 20 * 144);
  EXPECT_EQ(s->dtEntreMuestras_horas, 1.0 / 6.0);
  EXPECT_EQ(s->dtPrimeraMuestra, g.datos->dtPrimeraMuestra);
  // Date packed as yyyymmdd: 2017-06-15 gives 20170615.
  EXPECT_EQ(s->anio * 10000 + s->mes * 100 + s->dia, 20170615);
  EXPECT_EQ(s->nombres, NombresCanalesGenerados());
  EXPECT_EQ(s->tipos, g.datos->tipos);
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(Iguales(s->series[i], g.datos->series[i])) << "serie " << i + 1;
}

// Two years of the reference farm: every filter of the empirical model has work to do.
TEST(GeneradorSeries, TwoYearsCarryEveryKindOfDefect) {
  TSerieGenerada g = GenerarSerie(Parametros(730, 1));
  const TSeriesDeDatos& s = *g.datos;
  const int N = s.nPuntos;
  // 730 days × 144 = 105120 samples.
  ASSERT_EQ(N, 105120);
  const double PAut = 50;
  auto x = [&](int serie, int k) { return s.series[serie].e(k); };

  int huecos = 0, restringidas = 0, capaces = 0, siguiendo = 0, limpias = 0, rachaMax = 0, racha = 0,
      indisponibles = 0;
  double sumaV = 0, maxDisp = 0;
  int nV = 0;
  for (int k = 1; k <= N; ++k) {
    // A sample is a hole when any channel holds a hole value (-99999 is below every threshold
    // here) or is out of range, such as a speed above 80 or a PE above 1.2 × 50 = 60. This must
    // match MARCA_HUECO exactly.
    bool hueco = x(C_VEL, k) < -10 || x(C_VEL, k) > 80 || x(C_DIR, k) < -1000 || x(C_PE, k) < -1000 ||
                 x(C_PE, k) > 1.2 * PAut || x(C_CGM, k) < -1000;
    EXPECT_EQ(hueco, (g.marcas[k] & MARCA_HUECO) != 0) << k;
    huecos += hueco;
    if (hueco) continue;
    EXPECT_GE(x(C_DIR, k), 0);
    EXPECT_LT(x(C_DIR, k), 360);
    sumaV += x(C_VEL, k), ++nV;
    maxDisp = std::max(maxDisp, x(C_DISP, k));
    indisponibles += x(C_DISP, k) >= 0 && x(C_DISP, k) < 80;
    // Restricted when the setpoint is below 49.5; otherwise it must be exactly PAut.
    if (x(C_CGM, k) < PAut - 0.5) {
      ++restringidas;
      // Where the wind allows more than the setpoint the farm follows it (but on a ramp-down sample).
      if (g.PSinRestriccion.e(k) > x(C_CGM, k) + 0.03 * PAut &&
          !(g.marcas[k] & (MARCA_ATIPICO | MARCA_REPETIDO))) {
        ++capaces;
        siguiendo += std::fabs(x(C_PE, k) - x(C_CGM, k)) < 0.03 * PAut;
      }
    } else {
      EXPECT_EQ(x(C_CGM, k), PAut);
    }
    // An unmarked sample carries the unrestricted power exactly.
    if (g.marcas[k] == 0) {
      ++limpias;
      EXPECT_EQ(x(C_PE, k), g.PSinRestriccion.e(k)) << k;
    }
    // racha counts consecutive equal speeds, so a rachaMax of 9 means ten equal samples in a row.
    if (k > 1 && x(C_VEL, k) == x(C_VEL, k - 1))
      rachaMax = std::max(rachaMax, ++racha);
    else
      racha = 0;
  }
  // With N = 105120, holes must number more than 525 and fewer than 5256, and clean samples more
  // than 84096.
  EXPECT_GT(huecos, N / 200);
  EXPECT_LT(huecos, N / 20);
  EXPECT_GT(restringidas, 500);
  EXPECT_GT(capaces, restringidas / 2);
  EXPECT_GT(siguiendo, capaces * 9 / 10);
  EXPECT_GT(limpias, N * 8 / 10);
  EXPECT_GE(rachaMax, 9); // a frozen anemometer
  EXPECT_GT(indisponibles, 0);
  EXPECT_EQ(maxDisp, 100); // per cent
  double vMedia = sumaV / nV;
  EXPECT_GT(vMedia, 6);
  EXPECT_LT(vMedia, 9);
}

// The largest availability must equal the format's full scale, and each value divided by it must
// give the per-unit availability within 0.01.
TEST(GeneradorSeries, AvailabilityFormats) {
  struct Caso {
    TFormatoDisponibilidad formato;
    double maximo;
  } casos[] = {{TFormatoDisponibilidad::Porcentaje, 100},
               {TFormatoDisponibilidad::Maquinas, 25},
               {TFormatoDisponibilidad::PorUnidad, 1}};
  for (const Caso& c : casos) {
    TParametrosGenerador p = Parametros(60, 5);
    p.formatoDisponibilidad = c.formato;
    TSerieGenerada g = GenerarSerie(p);
    const TVectR& d = g.datos->series[C_DISP];
    double m = d.e(1);
    for (int k = 2; k <= d.n(); ++k)
      m = std::max(m, d.e(k));
    EXPECT_EQ(m, c.maximo);
    for (int k = 1; k <= d.n(); ++k) {
      // Holes are skipped.
      if (d.e(k) > -1000) {
        EXPECT_NEAR(d.e(k) / c.maximo, g.Disponibilidad.e(k), 0.01) << k;
      }
    }
  }
}

} // namespace

namespace {

// The farm curve of the reference farm's theoretical model drives the generated power.
TEST(GeneradorSeries, PowerFromTheTheoreticalModel) {
  auto modelo =
      TParque_ModeloTeorico::Create_LoadFromArchi(std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt");
  TCurvaParqueDireccional curva = CurvaParqueDesdeModelo(*modelo, 2, 2.0, 14);
  for (int i = 0; i < 2; ++i) {
    // Each of the two rows checked starts at zero and never falls over entries 0 to 11. At entry 8
    // it reaches 95 % of the authorized power net of losses, and at entry 12 it does not exceed
    // the authorized power.
    EXPECT_EQ(curva.Tabla(i, 0), 0);
    for (int j = 1; j < 12; ++j)
      EXPECT_GE(curva.Tabla(i, j), curva.Tabla(i, j - 1)) << i << " " << j;
    EXPECT_GT(curva.Tabla(i, 8), 0.95 * modelo->potencia_autorizada_mw * (1 - modelo->factor_perdidas));
    EXPECT_LE(curva.Tabla(i, 12), modelo->potencia_autorizada_mw);
  }
  TParametrosGenerador p = Parametros(10, 2);
  p.curva = std::make_shared<TCurvaParqueDireccional>(curva);
  TSerieGenerada g = GenerarSerie(p);
  for (int k = 1; k <= g.datos->nPuntos; ++k) {
    // Speed is scaled by the cube root of density over 1.225 kg/m³, since power grows with density
    // times speed cubed; a density of 1.1 gives a factor of about 0.965.
    double v = g.datos->series[C_VEL].e(k) * std::cbrt(g.Rho.e(k) / 1.225);
    double esperado = curva.Potencia(g.datos->series[C_DIR].e(k), v) * g.Disponibilidad.e(k);
    // Only unmarked samples where more than 1 is expected are compared, within 12 %.
    if (g.marcas[k] == 0 && esperado > 1) {
      EXPECT_NEAR(g.datos->series[C_PE].e(k), esperado, 0.12 * esperado) << k;
    }
  }
}

} // namespace
