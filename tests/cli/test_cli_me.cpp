// aurvend-cli me crear: the empirical model of the reference farm from a generated series file.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "charts/ugraficador.h"
#include "cli/ejecutar_cli.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "generador/generador_series.h"
#include "workflows/westadisticas_me.h"

namespace {

namespace fs = std::filesystem;

// Exit status, standard output, standard error.
struct TSalida {
  int rc;
  std::string out, err;
};

// Keeps standard output and standard error apart, so each test can check which stream carries a
// message.
TSalida Ejecutar(const std::string& args) {
  const auto r = cli_prueba::EjecutarCli(args);
  return {r.estado, r.salida, r.error};
}

// The reference farm's project file, shared by every test in this file.
const std::string kPmt = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";

} // namespace

TEST(CliMe, CrearPrintsTheConstructionTheSectorTableAndTheStatistics) {
  // A 40-day series with the fixed seed 3 makes the run's output repeatable.
  TParametrosGenerador p;
  p.nDias = 40;
  p.semilla = 3;
  const std::string sas = CarpetaBasura() + "/cli_me.sas";
  GenerarArchivoSeries(p, sas);
  const std::string graficos = CarpetaBasura() + "/cli_me_graficos";
  // --graficos names the folder that receives the two frequency charts checked below.
  const TSalida r = Ejecutar("me crear --pmt " + kPmt + " --sas " + sas + " --graficos " + graficos);
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string& o = r.out;
  const char* enOrden[] = {"Filtrado de huecos: ",
                           "WARNING!!!: max_fd: 100 Asumo que es porcentaje",
                           "Filtro CGM < PAut*0.99: ",
                           "cnt_iter: 0, epsilon: ",
                           "Fin err2CurvasS: ",
                           "ang\talfa\tvm\tcntMuestras\n",
                           "\tMínimo\tMáximo\n",
                           "Velocidad [m/s]\t",
                           "CGM [MW]\t",
                           "Weibull k: ",
                           "Weibull lambda: "};
  // Each marker is searched from the previous match's position, so the test fixes the order of
  // filtering, iteration, sector table and statistics.
  size_t pos = 0;
  for (const char* t : enOrden) {
    const size_t q = o.find(t, pos);
    ASSERT_NE(q, std::string::npos) << t;
    pos = q;
  }
  // 72 sector lines, each starting with the angle in the default real form.
  std::istringstream is(o.substr(o.find("ang\talfa\tvm\tcntMuestras\n")));
  std::string linea;
  std::getline(is, linea);
  for (int s = 1; s <= 72; ++s) {
    ASSERT_TRUE(std::getline(is, linea));
    // Taking 24 characters and getting 24 back proves that each line is at least that long.
    EXPECT_EQ(linea.substr(0, 24).size(), 24u);
    // Exactly three tabs gives the four columns ang, alfa, vm and cntMuestras.
    EXPECT_EQ(std::count(linea.begin(), linea.end(), '\t'), 3) << linea;
  }
  // After the loop, linea holds the 72nd sector line, whose angle must read 355 in this exponent
  // form.
  EXPECT_EQ(linea.substr(0, 24), " 3.5500000000000000E+002");
  for (const char* jpg : {"Frecuencia_velocidad_WB.jpg", "Frecuencia_direccion.jpg"}) {
    // The reader gets the chart's size from the file, so the size check does not depend on how the
    // JPEG is compressed.
    QImageReader lector(QString::fromStdString(graficos + "/" + jpg));
    EXPECT_EQ(lector.size(), QSize(541, 325)) << jpg;
  }
  // The reports in the farm's folder.
  const std::string carpeta = CarpetaCentral(1);
  for (const char* f : {"series_filtradas.xlt", "curvas_s_.xlt", "curvas_s_completadas_.xlt",
                        "muestras_filtrados_plano_pe_vel_0.jpg", "muestras_filtrados_plano_dir_vel_0.jpg",
                        "0_1_0.jpg", "0_2_0.jpg"})
    EXPECT_TRUE(fs::exists(carpeta + "/" + f)) << f;
}

TEST(CliMe, ASeriesFileWithTooFewSeriesFailsNamingTheFile) {
  const std::string sas = CarpetaBasura() + "/cli_me_cinco.sas";
  {
    // The file's first line declares 5 series. The enclosing block closes the stream, so the file
    // is complete before the CLI reads it.
    std::ofstream f(sas);
    f << "5\n2016 1 1 0 0 0\n0.16666666666667\n2\n144\nv d p t pr\n1 5 180 10 15 1013\n2 6 181 11 15 1013\n";
  }
  const TSalida r = Ejecutar("me crear --pmt " + kPmt + " --sas " + sas);
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find(sas), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("tiene 5 series"), std::string::npos) << r.err;
}

TEST(EstadisticasME, TableRoundsEachQuantityToItsDecimals) {
  // Each quantity keeps its own number of decimals, with trailing zeros dropped. For example,
  // 0.123456 becomes "0.1235", 25.00004 becomes "25", 1001.1234567 becomes "1001.123457", 12.34567
  // becomes "12.346" and 0.8399999 becomes "0.84".
  TEstadisticasME e;
  e.minVel = 0.123456, e.maxVel = 25.00004;
  e.minPE = -0.05, e.maxPE = 50.60108;
  e.minPre = 1001.1234567, e.maxPre = 1023.4;
  e.minHumRel = 12.34567, e.minfDisp = 0.8399999, e.minTemp = -3.2, e.minCGM = 17;
  const TTablaEstadisticasME t = TablaEstadisticasME(e);
  // The table is indexed by column first. Column 0 holds the labels, column 1 the minimums and
  // column 2 the maximums, and row 0 is the header row.
  EXPECT_EQ(t[0][0], "");
  EXPECT_EQ(t[1][0], "Mínimo");
  EXPECT_EQ(t[2][0], "Máximo");
  const char* etiquetas[] = {"Velocidad [m/s]",   "Potencia [MW]",         "Presión [hPa]",
                             "Hum. Relativa [%]", "Disponibilidad [p.u.]", "Temperatura [ºC]",
                             "CGM [MW]"};
  for (int r = 1; r <= 7; ++r)
    EXPECT_EQ(t[0][r], etiquetas[r - 1]);
  EXPECT_EQ(t[1][1], "0.1235");
  EXPECT_EQ(t[2][1], "25");
  EXPECT_EQ(t[1][2], "-0.05");
  EXPECT_EQ(t[2][2], "50.6011");
  EXPECT_EQ(t[1][3], "1001.123457");
  EXPECT_EQ(t[1][4], "12.346");
  EXPECT_EQ(t[1][5], "0.84");
  EXPECT_EQ(t[1][6], "-3.2");
  EXPECT_EQ(t[1][7], "17");
}

TEST(EstadisticasME, ChartsAreDrawnOnAnyPainter) {
  TParametrosGenerador p;
  p.nDias = 30;
  p.semilla = 11;
  const std::string sas = CarpetaBasura() + "/cli_me_pintor.sas";
  GenerarArchivoSeries(p, sas);
  auto mt = TParque_ModeloTeorico::CreateLoadFromFile(kPmt);
  // The model prints while it is built, so standard output is captured and then discarded to keep
  // the test log quiet.
  testing::internal::CaptureStdout();
  auto me = TParque_ModeloEmpirico::Create(*mt, sas, 5, 95);
  testing::internal::GetCapturedStdout();
  AsegurarAplicacionGrafica();
  // Both canvases start black, so a white pixel proves that the chart painted there.
  QImage vel(541, 325, QImage::Format_RGB32), dir(400, 300, QImage::Format_RGB32);
  vel.fill(Qt::black);
  dir.fill(Qt::black);
  TTablaEstadisticasME t;
  {
    // The painters are destroyed at the end of this block, which finishes painting before the
    // pixels are read.
    QPainter pv(&vel), pd(&dir);
    t = Graficar_Estadistica_Datos_ME(*me, pv, 541, 325, pd, 400, 300);
  }
  EXPECT_EQ(t[0][1], "Velocidad [m/s]");
  // A non-empty maximum for CGM shows that the returned table was filled from the model and not
  // left empty.
  EXPECT_FALSE(t[2][7].empty());
  // The charts paint a white background over the whole canvas.
  EXPECT_EQ(vel.pixelColor(2, 2), QColor(Qt::white));
  // Pixels near opposite corners of the two images check that the background covers each whole
  // canvas.
  EXPECT_EQ(dir.pixelColor(398, 298), QColor(Qt::white));
}
