// The window's workflow buttons end to end on a small farm: the .clp built from the farm's files with
// its statistics view, the combined model built and loaded, and both restriction workflows, compared
// with the workflows run directly (as aurvend-cli runs them).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ventana_prueba.h"
#include "calibration/comun_calibrador.h"
#include "calibration/ucalibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "empirical/uparques_modeloempirico.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"
#include "workflows/wcalibrador.h"
#include "workflows/westadisticas_me.h"
#include "workflows/wrestricciones.h"

using namespace ventana_prueba;

namespace {

constexpr int kNid = 74;

std::string Contenido(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

int NoBlancos(const QImage& g) {
  int n = 0;
  for (int y = 0; y < g.height(); ++y)
    for (int x = 0; x < g.width(); ++x)
      n += g.pixel(x, y) != qRgb(255, 255, 255);
  return n;
}

// The farm's model file and a 45-day series with frequent curtailment, in the farm's folder.
void PrepararArchivos() {
  static bool hecho = false;
  if (hecho) return;
  fixture::ParqueRapido(kNid)->SaveToArchi(ArchiModeloMT(kNid));
  TParametrosGenerador p;
  p.nDias = 45;
  p.semilla = 5;
  p.restriccionesPorMes = 40;
  GenerarArchivoSeries(p, ArchiCentral(kNid, SUFIJO_SERIES10MIN));
  hecho = true;
}

std::unique_ptr<TOperacionesBD> FactorFijoBD(double f) {
  auto bd = std::make_unique<TOperacionesBD>(OperacionesBD());
  bd->FactorSMEC = FactorFijo(f);
  bd->ExisteCentral = [](int) { return true; };
  return bd;
}

} // namespace

TEST(VentanaFlujosArchivos, ClpConEstadisticasModeloCombinadoYRestricciones) {
  PrepararArchivos();
  TVentana v = CrearVentana(FactorFijoBD(1.1));
  v->BaseDatos.eNidCentral->setText(QString::number(kNid));
  testing::internal::CaptureStdout();
  v->BaseDatos.btLoadFromArchi_ModeloMTySeries->click();
  const std::string consolaVentana = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  // The console lines are those of the workflow run on its own.
  {
    testing::internal::CaptureStdout();
    std::string archivo;
    CrearCalibradorDesdeArchivos(ArchiModeloMT(kNid), ArchiCentral(kNid, SUFIJO_SERIES10MIN), 5, 95,
                                 ArchivoEnCarpeta(CarpetaBasura(), "ventana_ref.clp"), archivo);
    EXPECT_EQ(consolaVentana, testing::internal::GetCapturedStdout());
    EXPECT_GT(consolaVentana.size(), 1000u);
  }
  EXPECT_GT(v->ProgresosUltimaAccion(), 0); // the sector passes showed their progress
  EXPECT_TRUE(v->PageControl1->isEnabled());
  EXPECT_EQ(v->PorcentajeAjusteInf, 5);
  EXPECT_EQ(v->PorcentajeAjusteSup, 95);
  ASSERT_NE(v->CalibradorActual(), nullptr);
  EXPECT_EQ(v->ParqueMT(), v->CalibradorActual()->ModeloTeorico);
  EXPECT_EQ(v->windowTitle(), "Calibrador cargado, Parque: Parque rapido");
  EXPECT_TRUE(std::filesystem::exists(ArchiCalibrador(kNid)));

  // The statistics view: the table of the model's statistics and both charts.
  const TTablaEstadisticasME t = TablaEstadisticasME(v->CalibradorActual()->ModeloEmpirico->Estadisticas());
  EXPECT_EQ(v->BaseDatos.StringGrid1->item(0, 1)->text(), "Mínimo");
  EXPECT_EQ(v->BaseDatos.StringGrid1->item(0, 2)->text(), "Máximo");
  EXPECT_EQ(v->BaseDatos.StringGrid1->item(7, 0)->text(), "CGM [MW]");
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(v->BaseDatos.StringGrid1->item(r, c)->text().toStdString(), t[size_t(c)][size_t(r)])
          << c << "," << r;
  EXPECT_GT(NoBlancos(v->BaseDatos.PaintBox2->Imagen()), 1000);
  EXPECT_GT(NoBlancos(v->BaseDatos.PaintBox3->Imagen()), 1000);

  // The same calibrator as the workflow builds from the same files.
  auto ref = TCalibradorParque::CreateLoadFromFile(ArchiCalibrador(kNid));
  EXPECT_EQ(ref->Parametros, v->CalibradorActual()->Parametros);

  // "Calcular MC" writes the farm's .pmc; the calibrator stays.
  TCalibradorParque* antes = v->CalibradorActual();
  v->BaseDatos.btCalcularMC->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  ASSERT_NE(v->ModeloMC(), nullptr);
  EXPECT_EQ(v->CalibradorActual(), antes);
  EXPECT_TRUE(std::filesystem::exists(ArchiModeloMC(kNid)));

  // "Calcular solo las R.O." over the first days, the factor from the database.
  v->Usuario.FechaDesde1->setDate(QDate(2016, 1, 1));
  v->Usuario.FechaHasta1->setDate(QDate(2016, 1, 5));
  const std::string sas = ArchiCentral(kNid, SUFIJO_SERIES10MIN);
  v.dialogos->archivos.push_back(sas);
  v->Usuario.btProcesarRestricciones1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  EXPECT_GT(v->ProgresosUltimaAccion(), 0);
  EXPECT_EQ(v.dialogos->dialogosAbiertos.back(), "odProcesarSeries");
  EXPECT_EQ(v.dialogos->filtros.back().filtro, "*.sas");
  EXPECT_EQ(v.dialogos->filtros.back().carpeta, CarpetaCentral(kNid));
  EXPECT_EQ(v->ArchivoSeriesActual, sas);
  const std::string carpetaRef = CarpetaBase() + "/ventana_ro_ref";
  const TResultadoRestricciones r =
      CalcularSoloRestricciones(ArchiModeloMC(kNid), sas, CodificarFecha(2016, 1, 1),
                                CodificarFecha(2016, 1, 5), 6, FactorFijo(1.1), carpetaRef);
  ASSERT_FALSE(r.periodos.empty());
  // The run has a folder of its own in the farm's folder, with the described files and the report.
  const std::string nombreHorario = std::filesystem::path(r.archivoHorario).filename().string();
  const std::string corrida = v->Resultados.Corrida().carpeta;
  EXPECT_EQ(std::filesystem::path(corrida).parent_path(), std::filesystem::path(CarpetaCentral(kNid)));
  EXPECT_EQ(Contenido(corrida + "/" + nombreHorario), Contenido(r.archivoHorario));
  EXPECT_TRUE(std::filesystem::exists(corrida + "/informe_restricciones.html"));
  EXPECT_EQ(v.dialogos->informes.back(), "Cálculo terminado: " + std::to_string(r.periodos.size()) +
                                             " períodos de restricción. Reporte horario: " + corrida + "/" +
                                             nombreHorario);

  // "Calcular con todos los datos" needs the loaded combined model.
  v.dialogos->archivos.push_back(sas);
  v->Usuario.btProcesarSeriesConMC1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  TDAofRecsEnergiaPorFecha energias;
  auto mc = TParque_ModeloCombinado::CreateLoadFromFile(ArchiModeloMC(kNid));
  const TResultadoVentana w =
      CalcularConTodosLosDatos(*mc, sas, CodificarFecha(2016, 1, 1), CodificarFecha(2016, 1, 5), 6,
                               FactorFijo(1.1), false, false, energias, carpetaRef);
  const std::string nombreRes = std::filesystem::path(w.archivoResultados).filename().string();
  const std::string corridaVentana = v->Resultados.Corrida().carpeta;
  EXPECT_NE(corridaVentana, corrida); // runs never share a folder
  EXPECT_EQ(Contenido(corridaVentana + "/" + nombreRes), Contenido(w.archivoResultados));

  // With "Estimador censurado" checked the same button runs the censored estimator, asked for
  // explicitly: the same rows as the workflow's, or the same refusal when the history is too short.
  EXPECT_FALSE(v->Usuario.cbEstimadorCensurado->isChecked());
  v->Usuario.cbEstimadorCensurado->setChecked(true);
  v.dialogos->archivos.push_back(sas);
  v->Usuario.btProcesarSeriesConMC1->click();
  try {
    TDAofRecsEnergiaPorFecha energiasC;
    const TResultadoVentana c = CalcularConTodosLosDatos(
        *mc, sas, CodificarFecha(2016, 1, 1), CodificarFecha(2016, 1, 5), 6, FactorFijo(1.1), false, false,
        energiasC, carpetaRef, 0, TOpcionEstimador{TTipoEstimador::Censurado, true});
    ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
    EXPECT_EQ(Contenido(v->Resultados.Corrida().carpeta + "/" + nombreRes), Contenido(c.archivoResultados));
  } catch (const std::exception& e) {
    ASSERT_EQ(v.dialogos->errores.size(), 1u);
    EXPECT_EQ(v.dialogos->errores[0], e.what());
    v.dialogos->errores.clear();
  }
  v->Usuario.cbEstimadorCensurado->setChecked(false);

  // A cancelled series dialog ends the workflow without a file.
  v.dialogos->archivos.push_back(std::nullopt);
  v->Usuario.btProcesarRestricciones1->click();
  EXPECT_TRUE(v.dialogos->errores.empty());
  EXPECT_EQ(v.dialogos->informes.back(), MENSAJE_SIN_SERIES);
}

TEST(VentanaFlujosArchivos, GuardarCalibradorLeeLasCajasYEscribeElArchivoElegido) {
  TVentana v = CrearVentana();
  v->CargarCalibrador(fixture::ClpRapido("ventana_guardar.clp", 1, {}, 75));
  v->Usuario.eAlfaTerreno1->setText("0.25");
  const std::string destino = ArchivoEnCarpeta(CarpetaBasura(), "ventana_guardado.clp");
  v.dialogos->archivos.push_back(destino);
  v->Teorico.btGuardarCalibrador->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  EXPECT_EQ(v.dialogos->dialogosAbiertos.back(), "sdCalibrador");
  EXPECT_EQ(v.dialogos->filtros.back().extension, "clp");
  auto cal = TCalibradorParque::CreateLoadFromFile(destino);
  EXPECT_EQ(cal->ModeloTeorico->alfa_terreno, 0.25);
  // Parameters shown and not edited keep every digit.
  auto original = TCalibradorParque::CreateLoadFromFile(fixture::ClpRapido("ventana_guardar.clp", 1, {}, 75));
  EXPECT_EQ(cal->ModeloTeorico->meteo_etha.ToStr(), original->ModeloTeorico->meteo_etha.ToStr());
  EXPECT_EQ(cal->ModeloTeorico->factor_perdidas, original->ModeloTeorico->factor_perdidas);
}
