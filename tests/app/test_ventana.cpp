// The main window: start-up, twin edits, the simulation and its preconditions, the guard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>

#include "app/ventana_prueba.h"
#include "calibration/comun_calibrador.h"
#include "calibration/ucalibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "charts/umapaparque.h"
#include "db/uvesk.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "workflows/wsimulacion.h"

using namespace ventana_prueba;

namespace {

// Built once per test program through the function-local static, so every test reads the same
// calibrator file for farm 71 with one station-factor column and the default empirical block.
const std::string& ClpPrueba() {
  static const std::string clp = fixture::ClpRapido("ventana.clp", 1, {}, 71);
  return clp;
}

// Shorthand for the text of a labelled edit, read through Texto rather than through the inner
// edit.
std::string T(TLabeledEdit* e) {
  return e->Texto();
}

} // namespace

TEST(VentanaInicio, TextosPaginasYTamanos) {
  // With the gateway variable unset, the window takes its no-gateway path; the null dbCon and the
  // embedded-database label checked at the end rest on this.
  unsetenv("AURVEND_PASARELA");
  TVentana v = CrearVentana();
  TFormAurvend& w = *v.w;
  EXPECT_EQ(w.objectName(), "FormAurvend");
  EXPECT_EQ(w.windowTitle(), "FormAurvend");
  EXPECT_EQ(w.size(), QSize(1167, 794));
  // The four pages, then the results of the last restriction run.
  ASSERT_EQ(w.PageControl1->count(), 5);
  EXPECT_EQ(w.PageControl1->widget(4), w.Resultados.TabSheet6);
  EXPECT_EQ(w.PageControl1->tabText(4), "Resultados");
  EXPECT_TRUE(w.PageControl1->isTabVisible(4));
  const char* paginas[] = {"TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(w.PageControl1->widget(i)->objectName(), paginas[i]);
    EXPECT_EQ(w.PageControl1->tabText(i), paginas[i]);
    // Only index 3, the TabSheet5 page, is visible, because i == 3 is true for it alone.
    EXPECT_EQ(w.PageControl1->isTabVisible(i), i == 3) << paginas[i];
  }
  EXPECT_EQ(w.PageControl1->currentWidget(), w.Usuario.TabSheet5);
  // The creation handler's texts and what the twins made of them.
  EXPECT_EQ(T(w.Teorico.eVAnemoEntrada), "9.9");
  EXPECT_EQ(T(w.Usuario.eVAnemoEntrada1), "9.99");
  EXPECT_EQ(T(w.Teorico.eGamma_Atmosfera), "0.4");
  EXPECT_EQ(T(w.Usuario.eGamma_Atmosfera1), "0.4");
  EXPECT_EQ(T(w.Teorico.eAlfaTerreno), "0.5");
  EXPECT_EQ(T(w.Usuario.eAlfaTerreno1), "0.5");
  EXPECT_EQ(T(w.Usuario.eDir1), "270");
  EXPECT_EQ(T(w.Usuario.ePE_MW_ModeloTeorico1), "ePE_MW_ModeloTeorico");
  EXPECT_EQ(T(w.Usuario.eHoras_Buffer), "6");
  EXPECT_EQ(T(w.Teorico.vientoparapot), "50");
  EXPECT_EQ(T(w.BaseDatos.NIDcentralesAunir), "20;21;28");
  EXPECT_EQ(T(w.BaseDatos.NIDsupercentralBorrar), "202128");
  EXPECT_EQ(w.Teorico.eMolino->text(), "eMolino");
  EXPECT_EQ(w.Teorico.eCoordenadasXY->text(), "eCoordenadasXY");
  EXPECT_EQ(w.BaseDatos.PorcentajeAjusteCurvaSinf->text(), "5");
  EXPECT_EQ(w.BaseDatos.PorcentajeAjusteCurvaSsup->text(), "95");
  EXPECT_EQ(w.Usuario.FechaDesde1->date(), QDate(2015, 10, 28));
  EXPECT_EQ(w.BaseDatos.FechaHasta->date(), QDate(2016, 1, 15));
  EXPECT_EQ(w.Usuario.btCalcular1->text(), "Simular Modelo Teórico");
  EXPECT_EQ(w.Teorico.Calcularviento->text(), "Calcular viento ");
  EXPECT_EQ(w.Usuario.eVAnemoEntrada1->EditLabel()->text(), "Velocidad E.M. [m/s] ");
  EXPECT_FALSE(w.Usuario.cbSoloTeorico->isChecked());
  // Sizes.
  EXPECT_EQ(w.Usuario.pb_Parque_simple->size(), QSize(978, 616));
  EXPECT_EQ(w.Teorico.pb_Parque_original->size(), QSize(978, 616));
  EXPECT_EQ(w.BaseDatos.PaintBox2->size(), QSize(541, 325));
  EXPECT_EQ(w.BaseDatos.PaintBox3->size(), QSize(541, 325));
  EXPECT_EQ(w.Curvas.PaintBox1->size(), QSize(797, 501));
  EXPECT_EQ(w.Usuario.GroupBox2->width(), 421);
  EXPECT_EQ(w.Usuario.GroupBox2->title(), "Entradas");
  EXPECT_EQ(w.Teorico.GroupBox1->width(), 349);
  EXPECT_EQ(w.BaseDatos.StringGrid1->columnCount(), 3);
  EXPECT_EQ(w.BaseDatos.StringGrid1->rowCount(), 8);
  // Nothing is held at start: no farm, no calibrator and no combined model, which the precondition
  // tests rely on.
  EXPECT_EQ(w.ParqueMT(), nullptr);
  EXPECT_EQ(w.CalibradorActual(), nullptr);
  EXPECT_EQ(w.ModeloMC(), nullptr);
  // Without a configured gateway: the embedded database of the base folder, its gateway not started
  // before the first database action.
  EXPECT_EQ(w.dbCon, nullptr);
  // The expected path is built from CarpetaBase(), so the check holds wherever the base folder is.
  EXPECT_EQ(w.Usuario.lBaseDatos1->text().toStdString(),
            "Base de datos: " + CarpetaBase() +
                "/aurvend.db (embebida; su pasarela se inicia con la primera consulta)");
  EXPECT_EQ(w.Usuario.eFactorSMEC1->Texto(), "");
}

// An unusable gateway address does not stop construction, and dbCon stays null; the failure
// appears only when a database action runs, as one error that quotes the address.
TEST(VentanaInicio, UnaDireccionDePasarelaIlegibleSoloFallaAlUsarLaBase) {
  setenv("AURVEND_PASARELA", "ftp://", 1);
  TVentana v = CrearVentana();
  // Unset straight after construction, because the window reads the variable while it is built and
  // later tests must not see it.
  unsetenv("AURVEND_PASARELA");
  EXPECT_EQ(v->dbCon, nullptr);
  v->BaseDatos.eNidCentral->setText("5");
  v->BaseDatos.btBajarParque->click();
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_NE(v.dialogos->errores[0].find("ftp://"), std::string::npos) << v.dialogos->errores[0];
}

// Each name must be found by findChild anywhere under the window; a renamed control fails and
// prints its name through << n.
TEST(VentanaInicio, CadaControlTieneSuNombre) {
  TVentana v = CrearVentana();
  for (const char* n : {"eDir1",
                        "eEthaMeteo2",
                        "btCargarMC1",
                        "Label3",
                        "Label4",
                        "Label5",
                        "Label6",
                        "FechaDesde1",
                        "btProcesarSeriesConMC1",
                        "btProcesarRestricciones1",
                        "cbSoloTeorico",
                        "Splitter1",
                        "btCargarCalibrador",
                        "btGuardarCalibrador",
                        "btUpdateMTinDB",
                        "btProcesarSeries",
                        "VientoLibre",
                        "eErr2Calibrar",
                        "btCalibrarParque",
                        "CalcularReduccion",
                        "VientoDeLaPotMW",
                        "CalibrarSimpleEthaMeteo",
                        "Panel1",
                        "eEthaMolino",
                        "btCambiar_ro",
                        "cbCambiarTodosLosRo",
                        "eNidCentral",
                        "btBajarParque",
                        "btCalcularMC",
                        "btCargarMC",
                        "btLevantarCurvaAeroADB",
                        "btLoadFromArchi_ModeloMTySeries",
                        "btProcesarSeriesConMC",
                        "FechaDesde",
                        "btProcesarRestricciones",
                        "NIDcentralAnemo",
                        "CrearSupercentral",
                        "Label7",
                        "BorrarSupercentral",
                        "Label8",
                        "NIDsupercentralBorrar",
                        "Button1",
                        "eEthaMeteo1"})
    EXPECT_NE(v->findChild<QWidget*>(n), nullptr) << n;
}

// Each page's builder lays its controls on that page, not on a twin's.
TEST(VentanaInicio, CadaControlEstaEnSuPagina) {
  TVentana v = CrearVentana();
  const TControlesPaginaUsuario& u = v->Usuario;
  const TControlesPaginaTeorico& t = v->Teorico;
  const TControlesPaginaBaseDatos& b = v->BaseDatos;
  const TControlesPaginaCurvas& c = v->Curvas;
  const std::pair<QWidget*, std::vector<QWidget*>> paginas[] = {
      {u.TabSheet5,
       {u.pb_Parque_simple, u.eDir1, u.eEthaMeteo2, u.ePE_MW_ModeloTeorico1, u.FechaHasta1, u.eHoras_Buffer,
        u.cbEstimadorCensurado}},
      {t.TabSheet2, {t.pb_Parque_original, t.eDir, t.ePE_MW_ModeloTeorico, t.eEthaMeteo, t.eCoordenadasXY}},
      {b.TabSheet3, {b.eNidCentral, b.FechaHasta, b.Label8, b.PaintBox3, b.StringGrid1}},
      {c.TabSheet4, {c.PaintBox1, c.Button1, c.eEthaMeteo1}}};
  for (const auto& [pagina, controles] : paginas) {
    // The page index comes from the last digit of its object name minus 2; for example TabSheet2
    // gives 0 and TabSheet5 gives 3, which matches the order checked in the start-up test.
    EXPECT_EQ(v->PageControl1->indexOf(pagina), pagina->objectName().back().digitValue() - 2);
    for (QWidget* w : controles)
      EXPECT_TRUE(pagina->isAncestorOf(w)) << w->objectName().toStdString();
  }
}

// Change fires for setText from code and for typing into the inner edit. The second setText("2")
// carries the same text and fires nothing, so three writes give two signals.
TEST(LabeledEdit, ElCambioSeAvisaAunDesdeElCodigoPeroNoConElMismoTexto) {
  TLabeledEdit e("e", "etiqueta", "1", nullptr);
  QSignalSpy cambios(&e, &TLabeledEdit::Change);
  e.setText("2");
  e.setText("2");
  e.Edit()->setText("3"); // as typing
  EXPECT_EQ(cambios.count(), 2);
  EXPECT_EQ(e.text(), "3");
}

TEST(VentanaGemelos, LaVelocidadOcultaQuedaEn9_9HastaQueSeEditaLaVisible) {
  TVentana v = CrearVentana();
  // Editing the visible speed copies it into the hidden twin, which until now kept its own 9.9.
  v->Usuario.eVAnemoEntrada1->setText("8");
  EXPECT_EQ(T(v->Teorico.eVAnemoEntrada), "8");
  EXPECT_EQ(T(v->Usuario.eVAnemoEntrada1), "8");
}

TEST(VentanaGemelos, ElParDobleSeAsientaTrasUnaCopia) {
  TVentana v = CrearVentana();
  // The spies count the Change signals of the hidden and the visible box of the same pair.
  QSignalSpy oculto(v->Teorico.eAlfaTerreno, &TLabeledEdit::Change);
  QSignalSpy visible(v->Usuario.eAlfaTerreno1, &TLabeledEdit::Change);
  v->Usuario.eAlfaTerreno1->setText("0.7");
  EXPECT_EQ(T(v->Teorico.eAlfaTerreno), "0.7");
  EXPECT_EQ(T(v->Usuario.eAlfaTerreno1), "0.7");
  // Each box reports exactly one Change: the edit and its copy, with no further round of signals
  // between them.
  EXPECT_EQ(oculto.count(), 1);
  EXPECT_EQ(visible.count(), 1);
}

TEST(VentanaGemelos, CopiasSinRetornoYDeFechas) {
  TVentana v = CrearVentana();
  // These copies run one way only. Writes to the hidden direction and to efpv3pe leave the visible
  // boxes at their start values, 270 and 1.
  v->Teorico.eDir->setText("180"); // the hidden direction is not copied back
  EXPECT_EQ(T(v->Usuario.eDir1), "270");
  v->Teorico.efpv3pe->setText("2");
  EXPECT_EQ(T(v->Usuario.efpv3pe1), "1");
  v->Usuario.eEthaMeteo2->setText("[1|1][2]");
  EXPECT_EQ(T(v->Teorico.eEthaMeteo), "[1|1][2]");
  EXPECT_EQ(T(v->Curvas.eEthaMeteo1), "1"); // copied only when TabSheet4 is shown
  // The show handler is called directly; the copy into the curves page happens there, not on each
  // edit of the user box.
  v->TabSheet4Show();
  EXPECT_EQ(T(v->Curvas.eEthaMeteo1), "[1|1][2]");
  v->Curvas.eEthaMeteo1->setText("[1|1][3]");
  EXPECT_EQ(T(v->Usuario.eEthaMeteo2), "[1|1][3]");
  v->Teorico.ePE_MW_ModeloTeorico->setText("12");
  EXPECT_EQ(T(v->Usuario.ePE_MW_ModeloTeorico1), "12");
  // The user page's dates are copied to the database page's date pickers.
  v->Usuario.FechaDesde1->setDate(QDate(2016, 2, 3));
  EXPECT_EQ(v->BaseDatos.FechaDesde->date(), QDate(2016, 2, 3));
  v->Usuario.FechaHasta1->setDate(QDate(2016, 2, 9));
  EXPECT_EQ(v->BaseDatos.FechaHasta->date(), QDate(2016, 2, 9));
}

TEST(VentanaSimulacion, PideElCalibradorSoloCuandoNoHayUnoYDejaElTitulo) {
  TVentana v = CrearVentana();
  // A scripted answer for the first file dialog: the test calibrator's path.
  v.dialogos->archivos.push_back(ClpPrueba());
  v->Usuario.btCalcular1->click();
  // gtest evaluates the streamed message only on failure, so errores[0] is indexed only when the
  // list is not empty.
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  ASSERT_EQ(v.dialogos->dialogosAbiertos.size(), 1u);
  EXPECT_EQ(v.dialogos->dialogosAbiertos[0], "odCalibrador");
  EXPECT_EQ(v.dialogos->filtros[0].filtro, "*.clp");
  EXPECT_EQ(v->windowTitle(), "Calibrador cargado, Parque: Parque rapido");
  ASSERT_NE(v->ParqueMT(), nullptr);
  // Pointer equality: the farm shown is the calibrator's own theoretical model.
  EXPECT_EQ(v->ParqueMT(), v->CalibradorActual()->ModeloTeorico);

  // The same numbers as the simulation workflow on the model read from the same file.
  auto cal = TCalibradorParque::CreateLoadFromFile(ClpPrueba());
  const TResultadoSimulacion r = SimularModelos(*cal->ModeloTeorico, cal.get(), 270, 9.9);
  EXPECT_EQ(T(v->Teorico.ePE_MW_ModeloTeorico), RealATextoGeneral(r.mt.potencia));
  EXPECT_EQ(T(v->Usuario.ePE_MW_ModeloTeorico1), RealATextoGeneral(r.mt.potencia));
  EXPECT_EQ(T(v->Usuario.eVAnemoResultante1), RealATextoGeneral(r.mt.v_meteo_modelo));
  EXPECT_EQ(T(v->Teorico.VientoLibre), RealATextoGeneral(r.mt.v_libre));
  EXPECT_EQ(T(v->Usuario.ePE_MW_Representantes1), RealATextoGeneral(r.P_ME));
  EXPECT_EQ(T(v->Usuario.eME_Peso1), RealATextoGeneral(r.peso));

  v->Teorico.btCalcular->click();
  // The calibrator is already held, so the theoretical page's button simulates without opening a
  // second dialog.
  EXPECT_EQ(v.dialogos->dialogosAbiertos.size(), 1u);
  EXPECT_EQ(v->windowTitle(), "Calibrador cargado, Parque: Parque rapido");
}

TEST(VentanaSimulacion, SinCalibradorAvisaYNoCambiaNada) {
  TVentana v = CrearVentana();
  // A null entry answers the dialog as cancelled.
  v.dialogos->archivos.push_back(std::nullopt); // cancelled
  v->Usuario.btCalcular1->click();
  ASSERT_EQ(v.dialogos->informes.size(), 1u);
  EXPECT_EQ(v.dialogos->informes[0], MENSAJE_SIN_CALIBRADOR);
  // A cancelled load leaves the output box at its creation text and the title at the form name.
  EXPECT_EQ(T(v->Usuario.ePE_MW_ModeloTeorico1), "ePE_MW_ModeloTeorico");
  EXPECT_EQ(v->windowTitle(), "FormAurvend");
}

// Boxes accept arithmetic: "2*0.25" gives 0.5 and "1/20" gives 0.05. Exact double equality holds
// because both results are the same doubles the literals denote.
TEST(VentanaSimulacion, UnaExpresionEnUnaCajaSeLeeComoSuValor) {
  TVentana v = CrearVentana();
  v->CargarCalibrador(ClpPrueba());
  v->Usuario.eAlfaTerreno1->setText("2*0.25");
  v->Usuario.eFactorPerdidasParque1->setText("1/20");
  // Called directly: it reads the boxes into the held ParqueMT, without running a simulation.
  v->LeerParametrosModeloTeorico();
  EXPECT_EQ(v->ParqueMT()->alfa_terreno, 0.5);
  EXPECT_EQ(v->ParqueMT()->factor_perdidas, 0.05);
}

TEST(VentanaSimulacion, UnTextoQueNoEvaluaMuestraElErrorYLaVentanaSigueUsable) {
  TVentana v = CrearVentana();
  v->CargarCalibrador(ClpPrueba());
  v->Usuario.eVAnemoEntrada1->setText("9,,5");
  v->Usuario.btCalcular1->click();
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  // The message quotes the label without its trailing space and the raw text as typed.
  EXPECT_EQ(v.dialogos->errores[0],
            "La casilla «Velocidad E.M. [m/s]» debe ser un número con punto decimal (no coma): \"9,,5\"");
  // After the failure the window is not busy and its pages are enabled, so the next click can run.
  EXPECT_FALSE(v->Ocupado());
  EXPECT_TRUE(v->PageControl1->isEnabled());
  v->Usuario.eVAnemoEntrada1->setText("9");
  v->Usuario.btCalcular1->click();
  // The corrected value runs with no new error and overwrites the output's creation text.
  EXPECT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_NE(T(v->Usuario.ePE_MW_ModeloTeorico1), "ePE_MW_ModeloTeorico");
}

TEST(VentanaSimulacion, ConSoloUnModeloBajadoSimulaElTeoricoYAvisaQueNoHayEmpirico) {
  // The default operations are copied and only BajarParque is replaced; every other operation
  // keeps its default.
  auto bd = std::make_unique<TOperacionesBD>(OperacionesBD());
  // The stub builds the fast farm for the requested nid, saves it where ArchiModeloMT points and
  // returns it as the downloaded model.
  bd->BajarParque = [](int nid, std::string& archivo) {
    auto p = fixture::ParqueRapido(nid);
    archivo = ArchiModeloMT(nid);
    p->SaveToArchi(archivo);
    return p;
  };
  TVentana v = CrearVentana(std::move(bd));
  v->BaseDatos.eNidCentral->setText("72");
  v->BaseDatos.btBajarParque->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  ASSERT_NE(v->ParqueMT(), nullptr);
  v->Usuario.btCalcular1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  // A downloaded ParqueMT is enough to simulate, so no calibrator dialog opens.
  EXPECT_TRUE(v.dialogos->dialogosAbiertos.empty());
  // The downloaded model's own parameters, its authorised power included, are shown and simulated.
  auto p = fixture::ParqueRapido(72);
  // The authorised power of the fixture farm, 50 MW, is shown as the power limit.
  EXPECT_EQ(T(v->Usuario.eLimiteDePotencia1), "50");
  EXPECT_EQ(T(v->Usuario.eAlfaTerreno1), RealATextoGeneral(p->alfa_terreno));
  // The reference has no calibrator, matching the window's empirical outputs, which report that
  // there is no empirical model.
  const TResultadoSimulacion r = SimularModelos(*p, nullptr, 270, 9.9);
  EXPECT_EQ(T(v->Usuario.ePE_MW_ModeloTeorico1), RealATextoGeneral(r.mt.potencia));
  EXPECT_EQ(T(v->Usuario.ePE_MW_Representantes1), "Sin modelo empírico");
  EXPECT_EQ(T(v->Usuario.eME_Peso1), "Sin modelo empírico");
}

TEST(VentanaGuarda, NingunaAccionEmpiezaMientrasOtraCorre) {
  TVentana v = CrearVentana();
  // Starts true, so a false after the run can only come from the nested call.
  bool interior = true;
  // The nested Ejecutar is refused while the outer one runs, yet the outer call still reports that
  // it ran.
  const bool corrio = v->Ejecutar([&] { interior = v->Ejecutar([] {}); });
  EXPECT_TRUE(corrio);
  EXPECT_FALSE(interior);
  // A thrown Exception is caught and shown through Error with its text, and the call returns
  // false.
  EXPECT_FALSE(v->Ejecutar([] { throw Exception("falla"); }));
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_EQ(v.dialogos->errores[0], "falla");
  // The guard is released after the throw, so the next action runs.
  EXPECT_TRUE(v->Ejecutar([] {}));
}

TEST(VentanaMapa, ElDibujoSeConservaYElPunteroMuestraMolinoYPortapapeles) {
  TVentana v = CrearVentana();
  v->CargarCalibrador(ClpPrueba());
  v->Usuario.btCalcular1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  TParque_ModeloTeorico& p = *v->ParqueMT();
  // The map kept in the box equals the map of the model; an expose repaints it.
  const QImage esperado = ImagenMapaParqueAnotado(p, 978, 616).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(v->Usuario.pb_Parque_simple->Imagen(), esperado);
  EXPECT_EQ(v->Teorico.pb_Parque_original->Imagen(), esperado);
  // The grabbed widget equals the stored image, so painting draws that image unscaled.
  const QImage pintado = v->Usuario.pb_Parque_simple->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(pintado, esperado);

  // Turbine 12 is the middle of the 5 by 5 layout: k = 12 gives column 2 and row 2, at x = 1300 m
  // and y = 1200 m.
  const TMolino& m = p.molinos[12];
  int c, r;
  // World metres are turned into the pixel column and row that the mouse handlers take.
  p.MundoAPixel(m.posicion.x, m.posicion.y, c, r);
  v->pb_Parque_originalMouseMove(c, r);
  EXPECT_EQ(v->Teorico.eCoordenadasXY->text().toStdString(), TextoCoordenadasXY(p, c, r));
  std::string t;
  ASSERT_TRUE(TextoMolino(p, c, r, t));
  EXPECT_EQ(v->Teorico.eMolino->text().toStdString(), t);
  EXPECT_EQ(t.substr(0, 3), "v: ");
  // Far from every turbine only the coordinates change.
  v->pb_Parque_originalMouseMove(2, 40);
  EXPECT_EQ(v->Teorico.eMolino->text().toStdString(), t);
  EXPECT_EQ(v->Teorico.eCoordenadasXY->text().toStdString(), TextoCoordenadasXY(p, 2, 40));

  // Cleared first, so any image found afterwards was put there by the mouse-down.
  QGuiApplication::clipboard()->clear();
  // A click on the turbine selects it, shows its station factor (1 in the fixture) and copies the
  // area around it to the clipboard, which is checked by size only.
  v->pb_Parque_originalMouseDown(c, r);
  ASSERT_EQ(v->MolinoSeleccionado(), &p.molinos[12]);
  EXPECT_EQ(T(v->Teorico.eEthaMolino), "1");
  const QImage portapapeles = QGuiApplication::clipboard()->image();
  const QImage entorno = ImagenEntornoMolino(v->Teorico.pb_Parque_original->Imagen(), p, m);
  ASSERT_FALSE(portapapeles.isNull());
  EXPECT_EQ(portapapeles.size(), entorno.size());

  // "Cambiar ro" on the selected turbine only.
  v->Teorico.eEthaMolino->setText("0.9");
  v->Teorico.btCambiar_ro->click();
  EXPECT_EQ(p.molinos[12].etha, 0.9);
  EXPECT_EQ(p.molinos[11].etha, 1);
  v->Teorico.cbCambiarTodosLosRo->setChecked(true);
  v->Teorico.eEthaMolino->setText("0.8");
  v->Teorico.btCambiar_ro->click();
  for (const TMolino& x : p.molinos)
    EXPECT_EQ(x.etha, 0.8);
}

TEST(VentanaMapa, UnaCajaQueCreceConservaSuDibujo) {
  // A 40 by 50 drawing is filled red, then the box grows to 60 by 70.
  TPaintBox pb("pb", 40, 50, nullptr);
  pb.Imagen().fill(Qt::red);
  pb.setFixedSize(60, 70);
  pb.show();
  // Processing events lets the resize happen before the image is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(pb.Imagen().pixelColor(10, 10), QColor(Qt::red));
  // The old drawing stays at the top left, and the new area outside it, here (55, 65), is white.
  EXPECT_EQ(pb.Imagen().pixelColor(55, 65), QColor(Qt::white));
}

TEST(VentanaFlujos, CalcularVientoSobreLaPotenciaAutorizadaAvisaYNoEscribe) {
  TVentana v = CrearVentana();
  v->CargarCalibrador(ClpPrueba());
  // A power above the authorised 50 MW is refused with a message, and the result box stays empty.
  v->Teorico.vientoparapot->setText("60"); // the farm is authorised for 50 MW
  v->Teorico.Calcularviento->click();
  ASSERT_EQ(v.dialogos->informes.size(), 1u);
  EXPECT_EQ(v.dialogos->informes[0], MensajePotenciaAutorizada(50));
  EXPECT_EQ(T(v->Teorico.VientoDeLaPotMW), "");
  v->Teorico.vientoparapot->setText("20");
  v->Teorico.Calcularviento->click();
  auto cal = TCalibradorParque::CreateLoadFromFile(ClpPrueba());
  // 20 MW is within the limit; the result is compared with the workflow's free-wind value at
  // direction 270 and speed 9.9.
  const TResultadoVientoMT r = VientoParaPotenciaMT(*cal->ModeloTeorico, 270, 9.9, 20);
  EXPECT_EQ(T(v->Teorico.VientoDeLaPotMW), RealATextoGeneral(r.dp_libre));
}

TEST(VentanaFlujos, LasPrecondicionesAvisanQueCargarPrimero) {
  TVentana v = CrearVentana();
  // With nothing loaded, each of these seven buttons gives one message, 7 in all, and opens no
  // dialog and raises no error.
  for (QPushButton* b : {v->Teorico.btGuardarCalibrador, v->Usuario.btProcesarRestricciones1,
                         v->Usuario.btProcesarSeriesConMC1, v->Curvas.Button1, v->Teorico.btUpdateMTinDB,
                         v->Teorico.Calcularviento, v->Teorico.btCambiar_ro})
    b->click();
  ASSERT_EQ(v.dialogos->informes.size(), 7u);
  for (const std::string& m : v.dialogos->informes)
    EXPECT_EQ(m, MENSAJE_SIN_CALIBRADOR);
  EXPECT_TRUE(v.dialogos->dialogosAbiertos.empty());
  EXPECT_TRUE(v.dialogos->errores.empty());
}

TEST(VentanaFlujos, CalibracionSimpleSinCalibradorNombraLaCentralDeLaCaja) {
  TVentana v = CrearVentana();
  v->BaseDatos.eNidCentral->setText("33");
  // The message naming the central is printed to standard output, so it is captured; the nid comes
  // from the box, 33.
  testing::internal::CaptureStdout();
  v->Teorico.CalibrarSimpleEthaMeteo->click();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No existe el Calibrador de la Central 33.\n");
  ASSERT_EQ(v.dialogos->informes.size(), 1u);
}

TEST(VentanaFlujos, CalibrarSinCalibradorDeRespaldoLoDice) {
  TVentana v = CrearVentana();
  // The backup calibrator file is removed first, so the calibration finds none and its message
  // names that file.
  std::remove(ArchivoEnCarpeta(CarpetaBasura(), "calibrador_RAZIV U.clp").c_str());
  v->Teorico.btCalibrarParque->click();
  ASSERT_EQ(v.dialogos->informes.size(), 1u);
  EXPECT_NE(v.dialogos->informes[0].find("calibrador_RAZIV U.clp"), std::string::npos);
  EXPECT_TRUE(v.dialogos->errores.empty());
}

TEST(VentanaFlujos, BorrarSupercentralPreguntaYSoloBorraConSi) {
  auto bd = std::make_unique<TOperacionesBD>(OperacionesBD());
  int borradas = 0;
  // The deletion's dialogue as the database workflow holds it.
  bd->BorrarSupercentral = [&](int n, const TConfirmarBD& confirmar, std::string& mensaje) {
    const std::string sn = std::to_string(n);
    // Cleared first, so a refused confirmation returns with an empty message, and the window then
    // shows nothing.
    mensaje.clear();
    if (n != 202128) {
      mensaje = "La supercentral: " + sn + " no existe";
      return false;
    }
    if (!confirmar("ATENCIÓN!", "¿Está seguro que desea borrar la supercentral: " + sn + " ?")) return false;
    ++borradas;
    mensaje = "La supercentral " + sn + " ha sido borrada";
    return true;
  };
  TVentana v = CrearVentana(std::move(bd));
  v->CargarCalibrador(ClpPrueba());
  // The first confirmation is refused and the second accepted. The box's start value, 202128, is
  // the only number the stub knows.
  v.dialogos->respuestas = {false, true};
  v->BaseDatos.BorrarSupercentral->click();
  EXPECT_EQ(borradas, 0);
  // A refused deletion leaves the held farm in place.
  EXPECT_NE(v->ParqueMT(), nullptr);
  v->BaseDatos.BorrarSupercentral->click();
  EXPECT_EQ(borradas, 1);
  ASSERT_EQ(v.dialogos->confirmaciones.size(), 2u);
  EXPECT_EQ(v.dialogos->confirmaciones[0],
            "ATENCIÓN!|¿Está seguro que desea borrar la supercentral: 202128 ?");
  ASSERT_EQ(v.dialogos->informes.size(), 1u);
  EXPECT_EQ(v.dialogos->informes[0], "La supercentral 202128 ha sido borrada");
  // After a deletion the window releases both its farm and its calibrator.
  EXPECT_EQ(v->ParqueMT(), nullptr);
  EXPECT_EQ(v->CalibradorActual(), nullptr);
  v->BaseDatos.NIDsupercentralBorrar->setText("99");
  v->BaseDatos.BorrarSupercentral->click();
  EXPECT_EQ(v.dialogos->informes.back(), "La supercentral: 99 no existe");
  // 99 is unknown to the stub, so no confirmation is asked and the count stays at 2.
  EXPECT_EQ(v.dialogos->confirmaciones.size(), 2u);
}

TEST(VentanaFlujos, ModeloCalibradoCargadoYCurvasDeLosTresModelos) {
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "ventana_71.pmc");
  // The combined-model file is written from the test calibrator, then loaded through the user
  // page's button.
  TParque_ModeloCombinado(ClpPrueba()).SaveToFile(pmc);
  TVentana v = CrearVentana();
  v.dialogos->archivos.push_back(pmc);
  v->Usuario.btCargarMC1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  ASSERT_NE(v->ModeloMC(), nullptr);
  // Cast to the calibrator type so both pointers compare: the combined model is also the current
  // calibrator.
  EXPECT_EQ(static_cast<TCalibradorParque*>(v->ModeloMC()), v->CalibradorActual());
  EXPECT_TRUE(std::ifstream(ArchivoEnCarpeta(CarpetaBasura(), "compartivacurvas.xlt")).good());
  const std::string jpg = ArchivoEnCarpeta(CarpetaBasura(), "curvas_MW_PE_MT_27000.jpg");
  // Removed first, so finding the image afterwards shows that this click wrote it.
  std::remove(jpg.c_str());
  v->Curvas.Button1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  EXPECT_TRUE(std::ifstream(jpg).good());
  // Loading a calibrator replaces only CalibradorActual: the combined model stays held.
  TParque_ModeloCombinado* mc = v->ModeloMC();
  v->CargarCalibrador(ClpPrueba());
  EXPECT_EQ(v->ModeloMC(), mc);
  EXPECT_NE(static_cast<TCalibradorParque*>(mc), v->CalibradorActual());
  EXPECT_EQ(v->ParqueMT(), v->CalibradorActual()->ModeloTeorico);
  // The curves drawing must hold more than 2000 non-white pixels, which shows the curves were
  // drawn into the box.
  const QImage& g = v->Curvas.PaintBox1->Imagen();
  int pintados = 0;
  for (int y = 0; y < g.height(); ++y)
    for (int x = 0; x < g.width(); ++x)
      pintados += g.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(pintados, 2000);
}

TEST(VentanaCierre, CadaObjetoRetenidoSeLiberaUnaVez) {
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "ventana_cierre.pmc");
  TParque_ModeloCombinado(ClpPrueba()).SaveToFile(pmc);
  TVentana v = CrearVentana();
  // ModeloMC and CalibradorActual point to one object here, so closing must release it only once.
  v->CargarModeloCalibrado(pmc);    // ModeloMC and CalibradorActual are one object
  v->CargarCalibrador(ClpPrueba()); // a second calibrator; the combined model stays
  v->BaseDatos.eNidCentral->setText("1");
  // Closing runs the form's close handler, which leaves the three held pointers null.
  v->close();
  EXPECT_EQ(v->ParqueMT(), nullptr);
  EXPECT_EQ(v->CalibradorActual(), nullptr);
  EXPECT_EQ(v->ModeloMC(), nullptr);
  v.w.reset(); // the destructor after FormClose releases nothing twice
}

TEST(VentanaCierre, AlReemplazarElCalibradorNoQuedaUnParqueSuelto) {
  // A merged-farm deletion and a calibrator build both replace the calibrator whose model is ParqueMT.
  TVentana v = CrearVentana();
  v->CargarCalibrador(ClpPrueba());
  ASSERT_EQ(v->ParqueMT(), v->CalibradorActual()->ModeloTeorico);
  v->BaseDatos.eNidCentral->setText("9999"); // no model file: the build fails after giving up ParqueMT
  v->BaseDatos.btLoadFromArchi_ModeloMTySeries->click();
  // The model file for 9999 is missing, so the build fails with one error.
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  // ParqueMT was given up before the failure; the calibrator stays. The simulation then asks for a
  // calibrator file again, and a cancelled dialog leaves a message, no failure.
  EXPECT_EQ(v->ParqueMT(), nullptr);
  EXPECT_NE(v->CalibradorActual(), nullptr);
  // No file answer is queued, so the dialog reads as cancelled and leaves a message, not an error.
  v->Usuario.btCalcular1->click();
  EXPECT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_EQ(v.dialogos->informes.back(), MENSAJE_SIN_CALIBRADOR);
  // Loading a calibrator while the previous one's model is ParqueMT leaves no loose model.
  v->CargarCalibrador(ClpPrueba());
  // Each load replaces the calibrator whose model is ParqueMT; after two loads ParqueMT is the
  // newest calibrator's model.
  v->CargarCalibrador(ClpPrueba());
  EXPECT_EQ(v->ParqueMT(), v->CalibradorActual()->ModeloTeorico);
}
