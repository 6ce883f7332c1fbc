// The run report's numbers: the validation statistics per 30° sector and the summary of a period.
#include <gtest/gtest.h>

#include <cmath>

#include "informes/urestricciones_informe.h"
#include "num/uauxiliares.h"

namespace {

TFilaResultadoMC Fila(double minutos, double dir, double pe, double cgm, double P_aj, bool valida = true) {
  TFilaResultadoMC f;
  f.t = CodificarFecha(2016, 1, 1) + minutos / 1440;
  f.v = 8;
  f.dir = dir;
  f.pe = pe;
  f.cgm = cgm;
  f.P_aj = P_aj;
  f.valida = valida;
  return f;
}

TEST(InformeRestricciones, ValidacionPorSectoresDeTreintaGrados) {
  TMuestrasValidacionMC m;
  m.candidatas = 7;
  m.paso = 2;
  m.muestras = {{0, 10, 10, 12}, {0, 359.9, 20, 17}, {0, 45, 40, 41}, {0, 370, 5, 5}};
  const TValidacionMC val = ValidarModeloCombinado(m);
  EXPECT_EQ(val.total.n, 4);
  EXPECT_DOUBLE_EQ(val.total.sesgo, 0.0);
  EXPECT_DOUBLE_EQ(val.total.rmse, std::sqrt((4.0 + 9.0 + 1.0 + 0.0) / 4));
  // Measured 10, 20, 40, 5: mean 18.75, total sum of squares 718.75.
  EXPECT_NEAR(val.total.r2, 1 - 14.0 / 718.75, 1e-12);
  EXPECT_EQ(val.sectores[0].n, 2); // 10° and 370° (10° past a whole turn)
  EXPECT_DOUBLE_EQ(val.sectores[0].sesgo, 1);
  EXPECT_EQ(val.sectores[1].n, 1);
  EXPECT_EQ(val.sectores[11].n, 1);
  EXPECT_DOUBLE_EQ(val.sectores[11].sesgo, -3);
  EXPECT_TRUE(std::isnan(val.sectores[11].r2)); // one sample: no spread to explain
  EXPECT_EQ(val.sectores[5].n, 0);
  EXPECT_TRUE(std::isnan(val.sectores[5].rmse));
  EXPECT_EQ(val.candidatas, 7);
  EXPECT_EQ(val.paso, 2);
}

TEST(InformeRestricciones, ResumenDelPeriodoSoloConSusMuestras) {
  TResultadoVentana v;
  v.E_aj = 2.5;
  v.archivoResultados = "/x/ResultadosMC_201601010020201601010100.xlt";
  v.filas = {Fila(0, 0, 1, 50, 1), Fila(10, 0, 1, 10, 1), Fila(20, 0, 1, -99999, 1), Fila(30, 0, 1, 20, 1)};
  v.filas[1].v = 4;
  v.filas[2].v = -99999;
  v.filas[3].v = 6;
  TRecFechasRestriccion periodo{CodificarFecha(2016, 1, 1) + 10.0 / 1440,
                                CodificarFecha(2016, 1, 1) + 30.0 / 1440};
  const TResumenPeriodoRO p = ResumenPeriodoRO(periodo, v, 1.2);
  EXPECT_EQ(p.muestras, 2);              // minutes 10 and 20; 30 is the exclusive end
  EXPECT_DOUBLE_EQ(p.consignaMedia, 10); // the missing setpoint is not averaged
  EXPECT_DOUBLE_EQ(p.vientoMedio, 4);
  EXPECT_DOUBLE_EQ(p.E_smec, 3.0);
  EXPECT_EQ(p.archivoGrafico, "/x/GraficoRO_201601010020201601010100.png");
}

} // namespace
