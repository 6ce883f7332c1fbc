// The window's parameter texts and simulation as workflows.
#include <gtest/gtest.h>

#include "calibration/comun_calibrador.h"
#include "num/uauxiliares.h"
#include "workflows/wsimulacion.h"

// An unedited text must keep the full double, while an edited one is evaluated as an expression,
// numbers and tables alike.
TEST(ParametrosMT, UnTextoNoEditadoConservaTodosLosDigitosYUnoEditadoSeEvalua) {
  auto p = fixture::ParqueRapido(81);
  p->alfa_terreno = 0.1 + 0.2; // 0.30000000000000004: 15 digits show 0.3
  // A third does not survive a short decimal text either, so it checks the table path too.
  p->meteo_etha.pon_e(3, 1, 1.0 / 3.0);
  const double alfa = p->alfa_terreno;
  const TMatR etha = p->meteo_etha;
  TTextosParametrosMT t = TextosParametrosMT(*p);
  EXPECT_EQ(t.alfa_terreno, "0.3");
  LeerParametrosModeloTeorico(*p, t);
  // Exact equality: reading the untouched text did not replace the value with its shown "0.3".
  EXPECT_EQ(p->alfa_terreno, alfa);
  EXPECT_EQ(p->meteo_etha.e(3, 1), etha.e(3, 1));

  t.alfa_terreno = "2*0.25";
  t.gamma_atmosfera = "1/2";
  t.meteo_etha = "[2|1][1][2]";
  LeerParametrosModeloTeorico(*p, t);
  EXPECT_EQ(p->alfa_terreno, 0.5);
  EXPECT_EQ(p->gamma_atmosfera, 0.5);
  ASSERT_EQ(p->meteo_etha.nf(), 2);
  EXPECT_EQ(p->meteo_etha.e(2, 1), 2);
}

// A table text that fails to read throws and leaves the previous 72-row table in place.
TEST(ParametrosMT, UnaTablaQueNoSeLeeDejaLaAnterior) {
  auto p = fixture::ParqueRapido(82);
  TTextosParametrosMT t = TextosParametrosMT(*p);
  t.meteo_etha = "[2|1][1][x]";
  EXPECT_ANY_THROW(LeerParametrosModeloTeorico(*p, t));
  EXPECT_EQ(p->meteo_etha.nf(), 72);
}

TEST(SimulacionVentana, SinCalibradorUsaLaPotenciaAutorizadaDelModeloYNoTieneEmpirico) {
  auto p = fixture::ParqueRapido(83);
  // Two parks built alike with the same argument, so each simulation starts from identical state.
  auto q = fixture::ParqueRapido(83);
  const TResultadoSimulacion r = SimularModelos(*p, nullptr, 250, 12);
  const TResultadoSimulacionMT m = SimularVientoMT(*q, 250, 12);
  EXPECT_FALSE(r.conModeloEmpirico);
  // Without a calibrator, the theoretical part of the combined run must equal the stand-alone one
  // exactly.
  EXPECT_EQ(r.mt.potencia, m.potencia);
  EXPECT_EQ(r.mt.v_meteo_modelo, m.v_meteo_modelo);
}
