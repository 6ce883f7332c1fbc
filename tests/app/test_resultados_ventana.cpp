// The restriction actions of the window: the held combined model is the one used, each run writes into
// a folder of its own, the results page shows what the run wrote, and a run can be stopped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/uprogresoventana.h"
#include "app/ventana_prueba.h"
#include "calibration/comun_calibrador.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"
#include "workflows/wimportar_zona.h"
#include "workflows/winforme_ro.h"
#include "workflows/wrestricciones.h"

using namespace ventana_prueba;
namespace fs = std::filesystem;

namespace {

constexpr int kNid = 78;

struct TArchivosCorrida {
  std::string pmc, sas;
};

// A combined model of the farm kept outside the farm's folder, a 20-day series with frequent
// curtailment, and an unreadable file as the farm's own .pmc (a run that read it would fail).
const TArchivosCorrida& Archivos() {
  static const TArchivosCorrida a = [] {
    TArchivosCorrida x;
    const std::string otra = CarpetaBasura() + "/modelos_aparte";
    CrearCarpeta(otra);
    x.pmc = otra + "/cargado.pmc";
    TParque_ModeloCombinado(fixture::ClpRapido("resultados.clp", 1, {}, kNid)).SaveToFile(x.pmc);
    x.sas = ArchiCentral(kNid, SUFIJO_SERIES10MIN);
    CrearCarpeta(CarpetaCentral(kNid));
    GenerarArchivoSeries(fixture::DiasConRestricciones(20, 7, 40), x.sas);
    std::ofstream(ArchiModeloMC(kNid)) << "no es un modelo combinado\n";
    return x;
  }();
  return a;
}

std::string Contenido(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::set<std::string> Entradas(const std::string& carpeta) {
  std::set<std::string> s;
  for (const auto& e : fs::directory_iterator(carpeta))
    s.insert(e.path().filename().string());
  return s;
}

TVentana VentanaConModelo() {
  auto bd = std::make_unique<TOperacionesBD>(OperacionesBD());
  bd->FactorSMEC = FactorFijo(1.1);
  bd->ExisteCentral = [](int) { return true; };
  TVentana v = CrearVentana(std::move(bd));
  EXPECT_TRUE(v->Ejecutar([&] { v->CargarModeloCalibrado(Archivos().pmc); }));
  v->BaseDatos.FechaDesde->setDate(QDate(2016, 1, 1));
  v->BaseDatos.FechaHasta->setDate(QDate(2016, 1, 10));
  return v;
}

} // namespace

TEST(VentanaResultados, ElModeloCargadoCalculaYLaPaginaMuestraLoQueEscribioLaCorrida) {
  const TArchivosCorrida& a = Archivos();
  TVentana v = VentanaConModelo();
  v.dialogos->archivos.push_back(a.sas);
  v->Usuario.btProcesarRestricciones1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  // The series dialog opened in the loaded model's folder; the page names the model used and the
  // farm's own file it did not use.
  EXPECT_EQ(v.dialogos->filtros.back().carpeta, fs::path(a.pmc).parent_path().string());
  EXPECT_EQ(v->PageControl1->currentWidget(), v->Resultados.TabSheet6);
  const std::string encabezado = v->Resultados.lbEncabezado->text().toStdString();
  EXPECT_NE(encabezado.find("Modelo combinado: " + a.pmc), std::string::npos) << encabezado;
  EXPECT_NE(encabezado.find(ArchiModeloMC(kNid)), std::string::npos) << encabezado;
  EXPECT_NE(encabezado.find("UTC"), std::string::npos);

  // The table: the periods and energies of the same job run directly, then the total.
  const std::string ref = CarpetaBase() + "/resultados_ref";
  const TResultadoRestricciones r = CalcularSoloRestricciones(
      a.pmc, a.sas, CodificarFecha(2016, 1, 1), CodificarFecha(2016, 1, 10), 6, FactorFijo(1.1), ref);
  ASSERT_GE(r.periodos.size(), 2u);
  const QTableWidget* t = v->Resultados.tbPeriodos;
  ASSERT_EQ(t->rowCount(), int(r.periodos.size()) + 1);
  for (int i = 0; i < int(r.periodos.size()); ++i) {
    EXPECT_EQ(t->item(i, 0)->text().toStdString(),
              FormatearFechaHora("yyyy-mm-dd hh:nn", r.periodos[size_t(i)].fechaInicio));
    EXPECT_EQ(t->item(i, 3)->text().toStdString(), RealATextoFijo(r.ventanas[size_t(i)].E_aj, 3));
    EXPECT_EQ(t->item(i, 4)->text().toStdString(), RealATextoFijo(1.1 * r.ventanas[size_t(i)].E_aj, 3));
    EXPECT_GT(t->item(i, 2)->text().toInt(), 0);
  }
  const int total = int(r.periodos.size());
  EXPECT_EQ(t->item(total, 0)->text(), "Total");
  EXPECT_EQ(t->item(total, 3)->text().toStdString(), RealATextoFijo(r.E_total, 3));
  EXPECT_NE(v->Resultados.lbTotal->text().toStdString().find(RealATextoFijo(r.E_total, 3) + " MWh SCADA"),
            std::string::npos);

  // The run's folder holds the described files, the charts and the report; the selected period's
  // chart is on the page.
  const TCorridaRO& c = v->Resultados.Corrida();
  EXPECT_EQ(fs::path(c.carpeta).parent_path(), fs::path(CarpetaCentral(kNid)));
  EXPECT_EQ(Contenido(c.archivoHorario), Contenido(r.archivoHorario));
  for (const TResumenPeriodoRO& p : c.periodos)
    EXPECT_TRUE(fs::exists(p.archivoGrafico)) << p.archivoGrafico;
  ASSERT_FALSE(c.html.empty());
  EXPECT_FALSE(v->Resultados.imGrafico->pixmap().isNull());
  v->Resultados.tbPeriodos->setCurrentCell(total, 0); // the total row has no chart
  EXPECT_TRUE(v->Resultados.imGrafico->pixmap().isNull());
  v->Resultados.btAbrirInforme->click();
  v->Resultados.btAbrirCarpeta->click();
  EXPECT_EQ(v.dialogos->abiertos, (std::vector<std::string>{c.html, c.carpeta}));

  // A second run goes to a new folder and leaves the first one's files as they were.
  const std::string primera = c.carpeta;
  const std::set<std::string> archivosPrimera = Entradas(primera);
  const std::string informePrimera = Contenido(c.html);
  v.dialogos->archivos.push_back(a.sas);
  v->Usuario.btProcesarRestricciones1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  EXPECT_NE(v->Resultados.Corrida().carpeta, primera);
  EXPECT_EQ(Entradas(primera), archivosPrimera);
  EXPECT_EQ(Contenido(primera + "/informe_restricciones.html"), informePrimera);

  // "Calcular con todos los datos" shows the whole range as one row with its chart, in its own folder.
  v.dialogos->archivos.push_back(a.sas);
  v->Usuario.btProcesarSeriesConMC1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  const TCorridaRO& w = v->Resultados.Corrida();
  ASSERT_EQ(w.periodos.size(), 1u);
  EXPECT_EQ(v->Resultados.tbPeriodos->rowCount(), 2);
  EXPECT_TRUE(fs::exists(w.periodos[0].archivoGrafico));
  EXPECT_FALSE(v->Resultados.btAbrirInforme->isEnabled()); // that action writes no report
}

TEST(VentanaResultados, CancelarDetieneLaCorridaSinDejarArchivos) {
  const TArchivosCorrida& a = Archivos();
  TVentana v = VentanaConModelo();
  const std::set<std::string> antes = Entradas(CarpetaCentral(kNid));
  // The person presses "Cancelar" as soon as the progress box exists.
  bool cancelable = false;
  QTimer pulsar;
  QObject::connect(&pulsar, &QTimer::timeout, [&] {
    if (auto* d = v.w->findChild<QProgressDialog*>("dlgProgreso"))
      if (auto* cancelar = d->findChild<QPushButton*>()) {
        cancelable = cancelar->text() == "Cancelar";
        cancelar->click();
      }
  });
  pulsar.start(0);
  for (QPushButton* b : {v->Usuario.btProcesarRestricciones1, v->Usuario.btProcesarSeriesConMC1}) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last action's box
    v.dialogos->archivos.push_back(a.sas);
    b->click();
    EXPECT_TRUE(cancelable) << b->objectName().toStdString();
    EXPECT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
    EXPECT_EQ(v.dialogos->informes.back(), MENSAJE_CANCELADO);
    EXPECT_EQ(Entradas(CarpetaCentral(kNid)), antes) << b->objectName().toStdString();
    EXPECT_TRUE(v->PageControl1->isEnabled());
    cancelable = false;
  }
  pulsar.stop();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Actions that cannot stop show no Cancel button.
  v->Ejecutar([&] {
    v->Progreso()->Progreso("Sectores", 1, 2);
    auto* d = v.w->findChild<QProgressDialog*>("dlgProgreso");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QPushButton*>(), nullptr);
  });
}

TEST(VentanaResultados, DosCorridasDelMismoSegundoNoCompartenCarpeta) {
  const std::string base = CarpetaBasura() + "/corridas_mismo_segundo";
  fs::remove_all(base);
  const long long t = 1700000000;
  const std::string c1 = CrearCarpetaDeCorrida(base, "ro", t), c2 = CrearCarpetaDeCorrida(base, "ro", t);
  EXPECT_NE(c1, c2);
  EXPECT_EQ(c2, c1 + "_2");
  EXPECT_TRUE(fs::is_directory(c1) && fs::is_directory(c2));
}

// The censored estimator's back-test from the window: it runs on the loaded model and the chosen
// series, writes nothing in the farm's folder, and reports the error and the intervals' coverage.
TEST(VentanaResultados, ValidarEstimadorCensuradoInformaErrorYCobertura) {
  const TArchivosCorrida& a = Archivos();
  TVentana v = VentanaConModelo();
  v->BaseDatos.FechaHasta->setDate(QDate(2016, 1, 20));
  const auto antes = Entradas(CarpetaCentral(kNid));
  v.dialogos->archivos.push_back(a.sas);
  v->Usuario.btValidarCensurado1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  ASSERT_FALSE(v.dialogos->informes.empty());
  const std::string m = v.dialogos->informes.back();
  for (const char* parte : {"Validación del estimador censurado en la central 78", "períodos sintéticos",
                            "error por período ", "cobertura del intervalo del 80 %: ", "del 95 %: "})
    EXPECT_NE(m.find(parte), std::string::npos) << parte << "\n" << m;
  EXPECT_EQ(v.dialogos->filtros.back().carpeta, fs::path(a.pmc).parent_path().string());
  EXPECT_EQ(Entradas(CarpetaCentral(kNid)), antes);
}

// A farm whose series was imported with a time zone shows its periods in that clock, with the offset.
TEST(VentanaResultados, PeriodosEnLaHoraLocalDeLaCentral) {
  const TArchivosCorrida& a = Archivos();
  GuardarZonaDelParque(kNid, "Europe/Madrid");
  TVentana v = VentanaConModelo();
  v.dialogos->archivos.push_back(a.sas);
  v->Usuario.btProcesarRestricciones1->click();
  GuardarZonaDelParque(kNid, "");
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  const QTableWidget* t = v->Resultados.tbPeriodos;
  EXPECT_EQ(t->horizontalHeaderItem(0)->text().toStdString(), "Inicio (Europe/Madrid)");
  EXPECT_NE(v->Resultados.lbEncabezado->text().toStdString().find("hora local de Europe/Madrid"),
            std::string::npos);
  // January: Madrid is one hour ahead of UTC.
  const TResumenPeriodoRO& p = v->Resultados.Corrida().periodos.front();
  EXPECT_EQ(t->item(0, 0)->text().toStdString(),
            FormatearFechaHora("yyyy-mm-dd hh:nn", p.inicio + 1.0 / 24) + " +01:00");
}
