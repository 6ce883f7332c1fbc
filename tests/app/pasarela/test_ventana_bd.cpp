// The window's database buttons against the real gateway on loopback (the test command starts it on a
// temporary database and stops it after): download and simulate, the restriction workflow with the
// factor from the database, write-back, and a merged farm created and deleted (No, then Yes).
#include <gtest/gtest.h>

#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ventana_prueba.h"
#include "calibration/uparques_modelocombinado.h"
#include "comun/pasarela_prueba.h"
#include "db/uvesk.h"
#include "farm/ucarpetas.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"
#include "workflows/wbasedatos.h"
#include "workflows/wrestricciones.h"
#include "workflows/wsimulacion.h"

using namespace ventana_prueba;

namespace {

using prueba::Con;
using prueba::Exec;

// −1 is passed to queryInt as its fallback, so a failed query is not mistaken for a count of 0.
int Contar(const std::string& sql) {
  return Con().queryInt(sql, -1);
}

// Farm `nid` with `n` turbines of 2 MW 250 m apart eastwards; authorised power 20 MW, factor 0.97.
void CrearCentral(int nid, int n) {
  prueba::CrearCentral(nid, n, 250);
}

// Binary read for a byte-for-byte comparison. A missing file yields an empty string, so two
// missing files would compare equal.
std::string Contenido(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

} // namespace

TEST(VentanaBD, BajarSimularYCalcularVientoSobreLaPotenciaAutorizada) {
  CrearCentral(31, 4);
  TVentana v = CrearVentana(std::make_unique<TOperacionesBD>(OperacionesBD()));
  ASSERT_NE(v->dbCon, nullptr);
  v->BaseDatos.eNidCentral->setText("31");
  // Stdout is captured to check the download's console lines exactly.
  testing::internal::CaptureStdout();
  v->BaseDatos.btBajarParque->click();
  const std::string consola = testing::internal::GetCapturedStdout();
  // The streamed errores[0] is evaluated only when the assertion fails, that is, when the list is
  // not empty.
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  ASSERT_NE(v->ParqueMT(), nullptr);
  EXPECT_EQ(v->ParqueMT()->nid_central, 31);
  EXPECT_EQ(consola, "... espere por favor ... conectando a la DB\n... el Parque fue guardado en disco: " +
                         ArchiModeloMT(31) + "\n");
  // 20 is the authorised power set up by CrearCentral.
  EXPECT_EQ(v->Usuario.eLimiteDePotencia1->Texto(), "20");

  v->Usuario.btCalcular1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  auto p = TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(31));
  // The window's result must equal SimularModelos on the saved file, with no calibrator, at 270°
  // and 9.9 m/s.
  const TResultadoSimulacion r = SimularModelos(*p, nullptr, 270, 9.9);
  EXPECT_EQ(v->Usuario.ePE_MW_ModeloTeorico1->Texto(), RealATextoGeneral(r.mt.potencia));
  EXPECT_EQ(v->Usuario.ePE_MW_Representantes1->Texto(), "Sin modelo empírico");

  // 25 exceeds the authorised 20. The window must report the limit and leave the wind field empty.
  v->Teorico.vientoparapot->setText("25");
  v->Teorico.Calcularviento->click();
  ASSERT_EQ(v.dialogos->informes.size(), 1u);
  EXPECT_EQ(v.dialogos->informes[0], MensajePotenciaAutorizada(20));
  EXPECT_EQ(v->Teorico.VientoDeLaPotMW->Texto(), "");

  // A farm that is not in the database: its message, the window usable.
  v->BaseDatos.eNidCentral->setText("39");
  v->BaseDatos.btBajarParque->click();
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_EQ(v.dialogos->errores[0], "La central 39 no existe en la tabla centrales.");
  EXPECT_FALSE(v->Ocupado());
}

TEST(VentanaBD, ClpModeloCombinadoRestriccionesConElFactorDeLaBDYEscrituraDelModelo) {
  CrearCentral(32, 4);
  TVentana v = CrearVentana(std::make_unique<TOperacionesBD>(OperacionesBD()));
  v->BaseDatos.eNidCentral->setText("32");
  v->BaseDatos.btBajarParque->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  // Forty-five days of samples of this farm, with frequent curtailment.
  TParametrosGenerador g = ParametrosDeTextos("2016-01-01", "45", "3", "", ArchiModeloMT(32));
  // Frequent curtailment ensures the range below holds restriction periods.
  g.restriccionesPorMes = 40;
  GenerarArchivoSeries(g, ArchiCentral(32, SUFIJO_SERIES10MIN));

  v->BaseDatos.btLoadFromArchi_ModeloMTySeries->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  v->BaseDatos.btCalcularMC->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  // The queued file name is taken by the open dialog that btCargarMC1 shows.
  v.dialogos->archivos.push_back(ArchiModeloMC(32));
  v->Usuario.btCargarMC1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];

  v->Usuario.FechaDesde1->setDate(QDate(2016, 1, 1));
  v->Usuario.FechaHasta1->setDate(QDate(2016, 1, 10));
  const std::string sas = ArchiCentral(32, SUFIJO_SERIES10MIN);
  v.dialogos->archivos.push_back(sas);
  v->Usuario.btProcesarRestricciones1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  // A reference run in its own folder, with the fixed factor 0.97 that CrearCentral stores. It
  // must reproduce the window's run, which took its factor from the database.
  const TResultadoRestricciones r = CalcularSoloRestricciones(
      ArchiModeloMC(32), sas, CodificarFecha(2016, 1, 1), CodificarFecha(2016, 1, 10), 6, FactorFijo(0.97),
      CarpetaBase() + "/ventana_bd_ref");
  ASSERT_FALSE(r.periodos.empty());
  EXPECT_EQ(r.factorSMEC, 0.97);
  const std::string nombre = std::filesystem::path(r.archivoHorario).filename().string();
  // The window's run wrote into a folder of its own inside the farm's folder.
  const std::string carpetaVentana = v->Resultados.Corrida().carpeta;
  EXPECT_EQ(std::filesystem::path(carpetaVentana).parent_path(), std::filesystem::path(CarpetaCentral(32)));
  // The same file name is compared byte for byte in both run folders.
  EXPECT_EQ(Contenido(carpetaVentana + "/" + nombre), Contenido(r.archivoHorario));

  // "Update MT in DB" writes the held calibrator's model: an edited parameter comes back on download.
  v->Usuario.eAlfaTerreno1->setText("0.625");
  // Calculating reads the edited field into the model before it is written back.
  v->Usuario.btCalcular1->click();
  v->Teorico.btUpdateMTinDB->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  EXPECT_EQ(BajarParque(Con(), 32).parque->alfa_terreno, 0.625);
}

TEST(VentanaBD, SupercentralCreadaYBorradaTrasUnNoYUnSi) {
  CrearCentral(41, 2);
  CrearCentral(42, 3);
  TVentana v = CrearVentana(std::make_unique<TOperacionesBD>(OperacionesBD()));
  // The members' models are downloaded first (their rows are created then).
  for (const char* nid : {"41", "42"}) {
    v->BaseDatos.eNidCentral->setText(nid);
    v->BaseDatos.btBajarParque->click();
  }
  v->BaseDatos.NIDcentralesAunir->setText("41;42");
  v->BaseDatos.NIDcentralAnemo->setText("41");
  v->BaseDatos.CrearSupercentral->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  ASSERT_NE(v->ParqueMT(), nullptr);
  // Joining "41;42" is expected to give nid 4142, with 2 + 3 turbines.
  EXPECT_EQ(v->ParqueMT()->nid_central, 4142);
  EXPECT_EQ(v->ParqueMT()->n_molinos, 5);
  EXPECT_TRUE(std::filesystem::exists(ArchiModeloMT(4142)));
  EXPECT_EQ(Contar("SELECT count(*) FROM modelo_teorico WHERE central = 4142"), 1);

  v->BaseDatos.NIDsupercentralBorrar->setText("4142");
  // Answers are consumed in order: the first click gets No, the second Yes.
  v.dialogos->respuestas = {false, true};
  v->BaseDatos.BorrarSupercentral->click();
  // After No, both the row and the loaded model remain.
  EXPECT_EQ(Contar("SELECT count(*) FROM modelo_teorico WHERE central = 4142"), 1);
  EXPECT_NE(v->ParqueMT(), nullptr);
  v->BaseDatos.BorrarSupercentral->click();
  ASSERT_EQ(v.dialogos->confirmaciones.size(), 2u);
  EXPECT_EQ(v.dialogos->confirmaciones[1], "ATENCIÓN!|¿Está seguro que desea borrar la supercentral: 4142 ?");
  EXPECT_EQ(Contar("SELECT count(*) FROM modelo_teorico WHERE central = 4142"), 0);
  ASSERT_FALSE(v.dialogos->informes.empty());
  EXPECT_EQ(v.dialogos->informes.back(), "La supercentral 4142 ha sido borrada");
  // Deleting the loaded supercentral also drops the model and the calibrator held by the window.
  EXPECT_EQ(v->ParqueMT(), nullptr);
  EXPECT_EQ(v->CalibradorActual(), nullptr);

  // Nothing is left to delete, so no confirmation is asked: the count stays at 2.
  v->BaseDatos.BorrarSupercentral->click();
  EXPECT_EQ(v.dialogos->informes.back(), "La supercentral: 4142 no existe");
  EXPECT_EQ(v.dialogos->confirmaciones.size(), 2u);
}
