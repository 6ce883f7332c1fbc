/*
 * The main window of the application: five pages (user, theoretical model, database, model curves
 * and results), with the theoretical, database and curves pages hidden at start. Every button
 * click and map action runs through Ejecutar, which lets only one action run at a time, installs a
 * progress box and the engine console for that action, and turns any exception into an error
 * dialog. The loaded calibrator, theoretical farm and combined model live in modelos_ and are
 * shared by all handlers. Twin boxes copy typed values from the user page to the hidden pages,
 * where the handlers read them. A restriction run needs, in order, a calibrator, a valid
 * SMEC/SCADA factor and a chosen series file.
 */
#include "app/uAurvend.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "app/uprogresoventana.h"
#include "calibration/ucalibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "charts/ugraficador.h"
#include "charts/umapaparque.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "workflows/wcalibrador.h"
#include "workflows/westadisticas_me.h"
#include "workflows/wimportar_zona.h"
#include "workflows/winforme_ro.h"
#include "workflows/wrestricciones.h"
#include "workflows/wsimulacion.h"
#include "workflows/wvalidacion_ro.h"

const char* const MENSAJE_SIN_CALIBRADOR =
    "Cargue primero un calibrador (.clp) o un modelo calibrado (.pmc).";
// Shown when a run throws ECancelado; the run's results are not displayed.
const char* const MENSAJE_CANCELADO =
    "Cálculo cancelado: esta corrida no dejó ningún archivo; los resultados anteriores quedan como estaban.";
const char* const MENSAJE_SIN_SERIES =
    "No se eligió un archivo de series (.sas): no se calculó nada. Elija el archivo de series de la central.";

namespace {

// Written into both empirical-model result boxes when the simulation ran without an empirical
// model.
const char* const kSinModeloEmpirico = "Sin modelo empírico";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The caption of a box as its messages name it (without a closing colon or spaces).
std::string NombreCasilla(const TLabeledEdit* e) {
  // Trims, drops every trailing colon, then trims again: "Factor SMEC/SCADA: " gives "Factor
  // SMEC/SCADA".
  QString t = e->EditLabel()->text().trimmed();
  while (t.endsWith(':'))
    t.chop(1);
  return t.trimmed().toStdString();
}

// The SMEC/SCADA factor is a ratio of two measurements of the same energy: it lies in (0, 2].
bool FactorValido(double f) {
  return f > 0 && f <= 2;
}

const char* const kCasillaFactor = "Factor SMEC/SCADA";

// An empty page of the page control, its caption its name.
QWidget* AgregarPagina(QTabWidget* paginas, const QString& nombre) {
  // addTab reparents the page, so the tab widget owns it from then on.
  auto* p = new QWidget;
  p->setObjectName(nombre);
  paginas->addTab(p, nombre);
  return p;
}

} // namespace

// Without a dialogs object, Qt dialogs parented to this window are used. bd_ may stay null here;
// FormCreate then supplies the default database operations.
TFormAurvend::TFormAurvend(std::unique_ptr<TDialogos> dialogos, std::unique_ptr<TOperacionesBD> bd,
                           QWidget* padre)
    : QMainWindow(padre), dialogos_(std::move(dialogos)), bd_(std::move(bd)) {
  if (!dialogos_) dialogos_ = DialogosQt(this);
  // The controls must exist before ConectarHandlers connects their signals and before FormCreate
  // writes their defaults.
  CrearControles();
  ConectarHandlers();
  FormCreate();
}

// FormClose is guarded by cerrado_, so destruction after an accepted close does nothing twice.
TFormAurvend::~TFormAurvend() {
  FormClose();
}

void TFormAurvend::CrearBarraDeColores() {
  for (int i = 0; i < 8; ++i) {
    // The colour bar's swatches (4 to 10 m/s).
    QImage c(28, 28, QImage::Format_ARGB32);
    // The hue goes from 240 at i = 0 down to 0 at i = 7, in integer steps: i = 3 gives 240 − 720 /
    // 7 = 240 − 102 = 138.
    c.fill(QColor::fromHsv(240 - 240 * i / 7, 255, 255));
    barracolores_imglst.imagenes.push_back(c);
  }
}

// The four pages in their order, then their controls: the user's page first.
void TFormAurvend::CrearControles() {
  setObjectName("FormAurvend");
  setWindowTitle("FormAurvend");
  resize(1167, 794);
  CrearBarraDeColores();
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  setCentralWidget(PageControl1);
  // The pages are added in the order 2, 3, 4, 5, then 6; Captura's page numbers follow this order.
  QWidget* TabSheet2 = AgregarPagina(PageControl1, "TabSheet2");
  QWidget* TabSheet3 = AgregarPagina(PageControl1, "TabSheet3");
  QWidget* TabSheet4 = AgregarPagina(PageControl1, "TabSheet4");
  QWidget* TabSheet5 = AgregarPagina(PageControl1, "TabSheet5");
  Usuario = CrearPaginaUsuario(TabSheet5);
  Teorico = CrearPaginaTeorico(TabSheet2);
  BaseDatos = CrearPaginaBaseDatos(TabSheet3);
  Curvas = CrearPaginaCurvas(TabSheet4);
  // The results page builds its own controls and keeps the dialogs for its own messages; its tab
  // caption is renamed afterwards.
  Resultados.Crear(AgregarPagina(PageControl1, "TabSheet6"), *dialogos_);
  PageControl1->setTabText(PageControl1->indexOf(Resultados.TabSheet6), "Resultados");
  PageControl1->setCurrentWidget(TabSheet5);
}

// Each button runs through Ejecutar, so a click while another action is running is dropped
// (Ejecutar returns false), and an exception becomes an error dialog instead of leaving the slot.
template <class F> void TFormAurvend::Conectar(QPushButton* b, F f) {
  connect(b, &QPushButton::clicked, this, [this, f] { Ejecutar([this, f] { (this->*f)(); }); });
}

void TFormAurvend::ConectarHandlers() {
  ConectarGemelos();
  ConectarBotones();
  ConectarMapasYPaginas();
}

void TFormAurvend::ConectarGemelos() {
  // Twins wired to their source's change event (the others exist and are raised by nothing).
  auto par = [this](TLabeledEdit* e, void (TFormAurvend::*h)()) {
    // Twin handlers are called directly, not through Ejecutar, so they copy values even while an
    // action is running.
    connect(e, &TLabeledEdit::Change, this, [this, h] { (this->*h)(); });
  };
  par(Usuario.eDir1, &TFormAurvend::eDir1Change);
  par(Usuario.eVAnemoEntrada1, &TFormAurvend::eVAnemoEntrada1Change);
  par(Usuario.eAlfaTerreno1, &TFormAurvend::eAlfaTerreno1Change);
  par(Teorico.eAlfaTerreno, &TFormAurvend::eAlfaTerrenoChange);
  par(Usuario.eGamma_Atmosfera1, &TFormAurvend::eGamma_Atmosfera1Change);
  par(Teorico.eGamma_Atmosfera, &TFormAurvend::eGamma_AtmosferaChange);
  par(Usuario.efpv3pe1, &TFormAurvend::efpv3pe1Change);
  par(Usuario.eFactorPerdidasParque1, &TFormAurvend::eFactorPerdidasParque1Change);
  par(Usuario.eLimiteDePotencia1, &TFormAurvend::eLimiteDePotencia1Change);
  par(Usuario.eEthaMeteo2, &TFormAurvend::eEthaMeteo2Change);
  par(Teorico.eEthaMeteo, &TFormAurvend::eEthaMeteoChange);
  par(Curvas.eEthaMeteo1, &TFormAurvend::eEthaMeteo1Change);
  par(Teorico.eVAnemoResultante, &TFormAurvend::eVAnemoResultanteChange);
  par(Teorico.ePE_MW_ModeloTeorico, &TFormAurvend::ePE_MW_ModeloTeoricoChange);
  par(Teorico.ePE_MW_Representantes, &TFormAurvend::ePE_MW_RepresentantesChange);
  par(Teorico.eME_Peso, &TFormAurvend::eME_PesoChange);
  par(Usuario.eHoras_Buffer, &TFormAurvend::eHoras_BufferChange);
  par(BaseDatos.NIDcentralAnemo, &TFormAurvend::NIDcentralAnemoChange);
  par(BaseDatos.NIDcentralesAunir, &TFormAurvend::NIDcentralesAunirChange);
  connect(BaseDatos.PorcentajeAjusteCurvaSinf, &QLineEdit::textChanged, this,
          [this] { PorcentajeAjusteCurvaSinfChange(); });
  connect(Usuario.FechaDesde1, &QDateEdit::dateChanged, this, [this] { FechaDesde1Change(); });
  connect(Usuario.FechaHasta1, &QDateEdit::dateChanged, this, [this] { FechaHasta1Change(); });
}

void TFormAurvend::ConectarMapasYPaginas() {
  // Every time the curves page becomes current, its eta box is refilled from the theoretical page.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
    if (PageControl1->widget(i) == Curvas.TabSheet4) TabSheet4Show();
  });
  BaseDatos.TabSheet3->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(BaseDatos.TabSheet3, &QWidget::customContextMenuRequested, this,
          [this] { TabSheet3ContextPopup(); });
  // The user map gets two move handlers, this one and, in the loop below, the theoretical one,
  // each in its own Ejecutar call; a move while an action runs is dropped.
  connect(Usuario.pb_Parque_simple, &TPaintBox::MouseMove, this,
          [this](int x, int y) { Ejecutar([this, x, y] { pb_Parque_simpleMouseMove(x, y); }); });
  for (TPaintBox* pb : {Teorico.pb_Parque_original, Usuario.pb_Parque_simple}) {
    connect(pb, &TPaintBox::MouseMove, this,
            [this](int x, int y) { Ejecutar([this, x, y] { pb_Parque_originalMouseMove(x, y); }); });
    connect(pb, &TPaintBox::MouseDown, this,
            [this](int x, int y) { Ejecutar([this, x, y] { pb_Parque_originalMouseDown(x, y); }); });
  }
  connect(Usuario.pb_Parque_simple, &TPaintBox::Click, this, [this] { pb_Parque_simpleClick(); });
  // The three plot boxes share one click handler.
  for (TPaintBox* pb : {Curvas.PaintBox1, BaseDatos.PaintBox2, BaseDatos.PaintBox3})
    connect(pb, &TPaintBox::Click, this, [this] { PaintBox1Click(); });
}

void TFormAurvend::ConectarBotones() {
  Conectar(Teorico.btCalcular, &TFormAurvend::btCalcularClick);
  Conectar(Usuario.btCalcular1, &TFormAurvend::btCalcularClick);
  Conectar(Teorico.btCargarCalibrador, &TFormAurvend::btCargarCalibradorClick);
  Conectar(Teorico.btGuardarCalibrador, &TFormAurvend::btGuardarCalibradorClick);
  Conectar(Teorico.btCalibrarParque, &TFormAurvend::btCalibrarParqueClick);
  Conectar(Teorico.btCambiar_ro, &TFormAurvend::btCambiar_roClick);
  Conectar(Teorico.CalibrarSimpleEthaMeteo, &TFormAurvend::CalibrarSimpleEthaMeteoClick);
  Conectar(Teorico.Calcularviento, &TFormAurvend::CalcularvientoClick);
  Conectar(Teorico.btUpdateMTinDB, &TFormAurvend::btUpdateMTinDBClick);
  Conectar(BaseDatos.btBajarParque, &TFormAurvend::btBajarParqueClick);
  Conectar(BaseDatos.btLoadFromArchi_ModeloMTySeries, &TFormAurvend::btLoadFromArchi_ModeloMTySeriesClick);
  Conectar(BaseDatos.btCalcularMC, &TFormAurvend::btCalcularMCClick);
  Conectar(BaseDatos.btCargarMC, &TFormAurvend::btCargarMCClick);
  Conectar(Usuario.btCargarMC1, &TFormAurvend::btCargarMCClick);
  Conectar(BaseDatos.btProcesarSeriesConMC, &TFormAurvend::btProcesarSeriesConMCClick);
  Conectar(Usuario.btProcesarSeriesConMC1, &TFormAurvend::btProcesarSeriesConMCClick);
  Conectar(BaseDatos.btProcesarRestricciones, &TFormAurvend::btProcesarRestriccionesClick);
  Conectar(Usuario.btProcesarRestricciones1, &TFormAurvend::btProcesarRestriccionesClick);
  Conectar(Usuario.btValidarCensurado1, &TFormAurvend::btValidarCensuradoClick);
  Conectar(BaseDatos.CrearSupercentral, &TFormAurvend::CrearSupercentralClick);
  Conectar(BaseDatos.BorrarSupercentral, &TFormAurvend::BorrarSupercentralClick);
  Conectar(Curvas.Button1, &TFormAurvend::Button1Click);
  Conectar(BaseDatos.btLevantarCurvaAeroADB, &TFormAurvend::btLevantarCurvaAeroADBClick);
  Conectar(Teorico.CalcularReduccion, &TFormAurvend::CalcularReduccionClick);
}

void TFormAurvend::FormCreate() {
  // The window starts with no models, whatever modelos_ held before.
  modelos_.SoltarTodo();
  // The default database operations are made only when the constructor got none; the capture path
  // passes its own, with a fixed factor.
  if (!bd_) bd_ = std::make_unique<TOperacionesBD>(OperacionesBD());
  MostrarBaseDeDatos();
  Teorico.eVAnemoEntrada->PonerTexto(RealATextoGeneral(9.9));
  Teorico.eGamma_Atmosfera->PonerTexto(RealATextoGeneral(0.4));
  Teorico.eAlfaTerreno->PonerTexto(RealATextoGeneral(0.5));
  // Only the user and results pages stay visible; Captura shows a hidden page just long enough to
  // grab it.
  PageControl1->setTabVisible(PageControl1->indexOf(Teorico.TabSheet2), false);
  PageControl1->setTabVisible(PageControl1->indexOf(BaseDatos.TabSheet3), false);
  PageControl1->setTabVisible(PageControl1->indexOf(Curvas.TabSheet4), false);
  PageControl1->setCurrentWidget(Usuario.TabSheet5);
}

void TFormAurvend::FormClose() {
  if (cerrado_) return;
  cerrado_ = true;
  modelos_.SoltarTodo();
  // dbCon comes from bd_->Conexion(), so it is cleared before bd_ is destroyed.
  dbCon = nullptr;
  bd_.reset();
  ArchivoCalibradorActual.clear();
  ArchivoSeriesActual.clear();
}

void TFormAurvend::closeEvent(QCloseEvent* e) {
  if (ocupado_) { // the running action ends first
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

// The only entry point for actions. A call made while another action runs returns false without
// running, for example a click delivered by a processEvents inside a handler. Each action gets a
// fresh progress box, and the console installation lasts only for the try block.
bool TFormAurvend::Ejecutar(const std::function<void()>& handler) {
  if (ocupado_) return false;
  ocupado_ = true;
  progreso_ = std::make_unique<TProgresoVentana>(this, PageControl1);
  bool ok = true;
  try {
    TConsolaInstalada instalada(*progreso_); // console lines and progress of the engine, for this action
    handler();
  } catch (const std::exception& e) {
    ok = false;
    // On failure, pending console lines are emptied and the progress box is closed before the
    // error dialog appears.
    Consola().Vaciar();
    progreso_->Terminar();
    dialogos_->Error(e.what());
  } catch (...) {
    ok = false;
    progreso_->Terminar();
    dialogos_->Error("Error desconocido");
  }
  // The number of progress calls is saved before the box is destroyed.
  progresosUltimaAccion_ = progreso_->Llamadas();
  progreso_.reset();
  if (!cerrado_) MostrarBaseDeDatos(); // an action may have started (or lost) the embedded gateway
  Consola().Vaciar();
  // ocupado_ is cleared last, so a click that arrives during the refresh above is still dropped.
  ocupado_ = false;
  return ok;
}

// Surrounding spaces are trimmed before parsing. A failure names the box and quotes the text as
// typed, for example box "Rango de ajuste (inferior)" with text "abc".
int TFormAurvend::EnteroDe(const QString& texto, const std::string& casilla) {
  try {
    return StrToInt(texto.trimmed().toStdString());
  } catch (const std::exception&) {
    throw Exception("La casilla «" + casilla + "» debe ser un número entero: \"" + texto.toStdString() +
                    "\"");
  }
}

int TFormAurvend::EnteroDe(const TLabeledEdit* casilla) {
  return EnteroDe(casilla->text(), NombreCasilla(casilla));
}

// When a theoretical-page box shows the same text as its user-page twin, the user's box is
// returned, so an error names the box the user typed in. Otherwise the box itself is returned:
// eDir holding "x", copied from eDir1, is reported under eDir1's caption.
const TLabeledEdit* TFormAurvend::CasillaDelUsuario(const TLabeledEdit* casilla) const {
  const std::pair<const TLabeledEdit*, const TLabeledEdit*> gemelos[] = {
      {Teorico.eDir, Usuario.eDir1},
      {Teorico.eVAnemoEntrada, Usuario.eVAnemoEntrada1},
      {Teorico.eAlfaTerreno, Usuario.eAlfaTerreno1},
      {Teorico.eGamma_Atmosfera, Usuario.eGamma_Atmosfera1},
      {Teorico.efpv3pe, Usuario.efpv3pe1},
      {Teorico.eFactorPerdidasParque, Usuario.eFactorPerdidasParque1},
      {Teorico.eLimiteDePotencia, Usuario.eLimiteDePotencia1},
      {Teorico.eEthaMeteo, Usuario.eEthaMeteo2}};
  for (const auto& [teorico, usuario] : gemelos)
    if (casilla == teorico && casilla->text() == usuario->text()) return usuario;
  return casilla;
}

// A comma in unparseable text adds a hint about the decimal point to the message: "3,5" asks for
// "punto decimal (no coma)".
double TFormAurvend::RealDe(const TLabeledEdit* casilla) const {
  const std::string t = casilla->Texto();
  try {
    return StrToReal(t);
  } catch (const std::exception&) {
    const bool coma = t.find(',') != std::string::npos;
    throw Exception("La casilla «" + NombreCasilla(CasillaDelUsuario(casilla)) + "» debe ser un número" +
                    (coma ? " con punto decimal (no coma)" : "") + ": \"" + t + "\"");
  }
}

// The map handlers need a farm whose window FijarVentana has set with positive width and height;
// until then, pointer moves and clicks are ignored.
bool TFormAurvend::MapaAjustado() const {
  return ParqueMT() != nullptr && ParqueMT()->ventana.pw > 0 && ParqueMT()->ventana.ph > 0;
}

// Besides answering, it tells the user what to load when there is no calibrator.
bool TFormAurvend::HayCalibrador() {
  if (CalibradorActual()) return true;
  dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
  return false;
}

// --- Twins ---
void TFormAurvend::eDir1Change() {
  Teorico.eDir->setText(Usuario.eDir1->text());
}
void TFormAurvend::eDirChange() {
  Usuario.eDir1->setText(Teorico.eDir->text());
}
void TFormAurvend::eVAnemoEntrada1Change() {
  Teorico.eVAnemoEntrada->setText(Usuario.eVAnemoEntrada1->text());
}
void TFormAurvend::eVAnemoEntradaChange() {
  Usuario.eVAnemoEntrada1->setText(Teorico.eVAnemoEntrada->text());
}
void TFormAurvend::eAlfaTerreno1Change() {
  Teorico.eAlfaTerreno->setText(Usuario.eAlfaTerreno1->text());
}
void TFormAurvend::eAlfaTerrenoChange() {
  Usuario.eAlfaTerreno1->setText(Teorico.eAlfaTerreno->text());
}
void TFormAurvend::eGamma_Atmosfera1Change() {
  Teorico.eGamma_Atmosfera->setText(Usuario.eGamma_Atmosfera1->text());
}
void TFormAurvend::eGamma_AtmosferaChange() {
  Usuario.eGamma_Atmosfera1->setText(Teorico.eGamma_Atmosfera->text());
}
void TFormAurvend::efpv3pe1Change() {
  Teorico.efpv3pe->setText(Usuario.efpv3pe1->text());
}
void TFormAurvend::efpv3peChange() {
  Usuario.efpv3pe1->setText(Teorico.efpv3pe->text());
}
void TFormAurvend::eFactorPerdidasParque1Change() {
  Teorico.eFactorPerdidasParque->setText(Usuario.eFactorPerdidasParque1->text());
}
void TFormAurvend::eFactorPerdidasParqueChange() {
  Usuario.eFactorPerdidasParque1->setText(Teorico.eFactorPerdidasParque->text());
}
void TFormAurvend::eLimiteDePotencia1Change() {
  Teorico.eLimiteDePotencia->setText(Usuario.eLimiteDePotencia1->text());
}
void TFormAurvend::eLimiteDePotenciaChange() {
  Usuario.eLimiteDePotencia1->setText(Teorico.eLimiteDePotencia->text());
}
void TFormAurvend::eEthaMeteo2Change() {
  Teorico.eEthaMeteo->setText(Usuario.eEthaMeteo2->text());
}
void TFormAurvend::eEthaMeteoChange() {
  Usuario.eEthaMeteo2->setText(Teorico.eEthaMeteo->text());
}
// The curves page writes its eta back to the theoretical page; TabSheet4Show copies it the other
// way when the tab opens.
void TFormAurvend::eEthaMeteo1Change() {
  Teorico.eEthaMeteo->setText(Curvas.eEthaMeteo1->text());
}
void TFormAurvend::TabSheet4Show() {
  Curvas.eEthaMeteo1->setText(Teorico.eEthaMeteo->text());
}
// Results go one way only, from the theoretical page to the read-only copies on the user page.
void TFormAurvend::eVAnemoResultanteChange() {
  Usuario.eVAnemoResultante1->setText(Teorico.eVAnemoResultante->text());
}
void TFormAurvend::ePE_MW_ModeloTeoricoChange() {
  Usuario.ePE_MW_ModeloTeorico1->setText(Teorico.ePE_MW_ModeloTeorico->text());
}
void TFormAurvend::ePE_MW_RepresentantesChange() {
  Usuario.ePE_MW_Representantes1->setText(Teorico.ePE_MW_Representantes->text());
}
void TFormAurvend::eME_PesoChange() {
  Usuario.eME_Peso1->setText(Teorico.eME_Peso->text());
}
// Dates flow only from the user page to the database page, and the restriction runs read the
// database page's dates.
void TFormAurvend::FechaDesde1Change() {
  BaseDatos.FechaDesde->setDate(Usuario.FechaDesde1->date());
}
void TFormAurvend::FechaHasta1Change() {
  BaseDatos.FechaHasta->setDate(Usuario.FechaHasta1->date());
}

// --- Window routines ---
void TFormAurvend::LeerParametrosModeloTeorico() {
  // The numbers are checked here, each naming its box (the station factors are a list, read below).
  for (const TLabeledEdit* e : {Teorico.eAlfaTerreno, Teorico.eGamma_Atmosfera, Teorico.efpv3pe,
                                Teorico.eFactorPerdidasParque, Teorico.eLimiteDePotencia})
    RealDe(e);
  // Once every number has parsed, the raw texts, including the eta list, go to the model's own
  // parameter reader, which writes them into the current farm.
  TTextosParametrosMT t{Teorico.eAlfaTerreno->Texto(),      Teorico.eGamma_Atmosfera->Texto(),
                        Teorico.efpv3pe->Texto(),           Teorico.eFactorPerdidasParque->Texto(),
                        Teorico.eLimiteDePotencia->Texto(), Teorico.eEthaMeteo->Texto()};
  ::LeerParametrosModeloTeorico(*ParqueMT(), t);
}

// Writes the farm's parameters into the boxes of both pages, so the twins agree after a load.
void TFormAurvend::MostrarParametros() {
  const TTextosParametrosMT t = TextosParametrosMT(*ParqueMT());
  Teorico.eGamma_Atmosfera->PonerTexto(t.gamma_atmosfera);
  Teorico.eAlfaTerreno->PonerTexto(t.alfa_terreno);
  Teorico.efpv3pe->PonerTexto(t.fpv3pe);
  Teorico.eFactorPerdidasParque->PonerTexto(t.factor_perdidas);
  Teorico.eLimiteDePotencia->PonerTexto(t.potencia_autorizada_mw);
  Teorico.eEthaMeteo->PonerTexto(t.meteo_etha);
  Usuario.eGamma_Atmosfera1->PonerTexto(t.gamma_atmosfera);
  Usuario.eAlfaTerreno1->PonerTexto(t.alfa_terreno);
  Usuario.efpv3pe1->PonerTexto(t.fpv3pe);
  Usuario.eFactorPerdidasParque1->PonerTexto(t.factor_perdidas);
  Usuario.eLimiteDePotencia1->PonerTexto(t.potencia_autorizada_mw);
  Usuario.eEthaMeteo2->PonerTexto(t.meteo_etha);
}

// Makes the calibrator's farm the current one, then fits its map window to the theoretical map
// box, 30 pixels from the top.
void TFormAurvend::MostrarCalibrador() {
  modelos_.ParqueMTDelCalibrador();
  ParqueMT()->FijarVentana(0, 30, Teorico.pb_Parque_original->Ancho(), Teorico.pb_Parque_original->Alto());
  setWindowTitle(Q("Calibrador cargado, Parque: " + ParqueMT()->nombre));
  MostrarParametros();
  MostrarFactorDeLaBase(ParqueMT()->nid_central);
}

// The box is left empty when there is no database, the farm is missing or the stored factor is not
// positive; the user then types the factor.
void TFormAurvend::MostrarFactorDeLaBase(int nid) {
  std::string texto;
  try {
    if (bd_->ExisteCentral(nid)) {
      const double f = bd_->FactorSMEC(nid);
      if (f > 0) texto = RealATextoGeneral(f);
    }
  } catch (const std::exception&) {
    // No database (or no answer): the factor is typed.
  }
  Usuario.eFactorSMEC1->PonerTexto(texto);
}

void TFormAurvend::MostrarBaseDeDatos() {
  // Called after every action, so the connection and its label follow whatever the action did to
  // the database.
  dbCon = bd_ ? bd_->Conexion() : nullptr;
  Usuario.lBaseDatos1->setText(Q("Base de datos: " + (bd_ ? bd_->Descripcion() : std::string("ninguna"))));
}

// The factor comes from the first source that has one: the typed box, then the database, then a
// question to the user. The result is written back into the box, so the next run uses it without
// asking. It returns nullopt only when the user gives no answer.
std::optional<double> TFormAurvend::FactorParaRestricciones(int nid) {
  auto valido = [](const std::string& texto, const std::string& donde) {
    double f = 0;
    try {
      f = StrToReal(texto);
    } catch (const std::exception&) {
      // Unparseable text becomes −1, so it fails the range check with the same message as "0" or
      // "2.5".
      f = -1;
    }
    if (!FactorValido(f))
      throw Exception(donde + " debe ser un número mayor que 0 y hasta 2 (con punto decimal): \"" + texto +
                      "\"");
    return f;
  };
  const std::string casilla = "La casilla «" + std::string(kCasillaFactor) + "»";
  const std::string tecleado = Recortar(Usuario.eFactorSMEC1->Texto());
  if (!tecleado.empty()) return valido(tecleado, casilla);
  bool existe = false;
  try {
    existe = bd_->ExisteCentral(nid);
  } catch (const std::exception& e) {
    throw Exception(std::string(e.what()) + "\rSin base de datos, escriba el factor en la casilla «" +
                    kCasillaFactor + "».");
  }
  // A farm missing from the database can only continue if its model file exists, because it is
  // registered from that file below.
  if (!existe && !std::ifstream(ArchiModeloMT(nid)))
    throw Exception("La central " + std::to_string(nid) + " no está en la base de datos (" +
                    bd_->Descripcion() + ") ni tiene su modelo en su carpeta (" + ArchiModeloMT(nid) +
                    "). Escriba el factor en la casilla «" + kCasillaFactor +
                    "» o baje la central de la base.");
  // A stored factor of 0 means the database has none for the farm, and the user is asked.
  double f = existe ? bd_->FactorSMEC(nid) : 0;
  if (f == 0) {
    const std::string pregunta = existe ? "La central " + std::to_string(nid) +
                                              " no tiene factor SMEC/SCADA en la base de datos.\r"
                                              "Factor SMEC/SCADA para este cálculo (mayor que 0 y hasta 2):"
                                        : "La central " + std::to_string(nid) +
                                              " no está en la base de datos (" + bd_->Descripcion() +
                                              ").\rSe dará de alta desde su modelo " + ArchiModeloMT(nid) +
                                              " con este factor SMEC/SCADA (mayor que 0 y hasta 2):";
    const std::optional<std::string> r = dialogos_->PedirTexto(kCasillaFactor, pregunta, "");
    if (!r || Recortar(*r).empty()) {
      dialogos_->Informar("No se indicó el factor SMEC/SCADA: no se calculó nada.");
      return std::nullopt;
    }
    f = valido(Recortar(*r), "El factor SMEC/SCADA");
    // A farm missing from the database is registered from its model files, only after a valid
    // factor was given.
    if (!existe) bd_->AltaDesdeArchivos(nid, f);
  }
  Usuario.eFactorSMEC1->PonerTexto(RealATextoGeneral(f));
  return f;
}

void TFormAurvend::CargarCalibrador(const std::string& archivo) {
  std::shared_ptr<TCalibradorParque> c = ::CargarCalibrador(archivo);
  modelos_.PonerCalibrador(std::move(c));
  MostrarCalibrador();
}

void TFormAurvend::CargarModeloCalibrado(const std::string& archivo) {
  std::string comparacion;
  // The comparison text filled by the loader is not used by the window.
  std::shared_ptr<TParque_ModeloCombinado> mc = ::CargarModeloCalibrado(archivo, comparacion);
  modelos_.PonerModeloCalibrado(std::move(mc));
  ArchivoModeloMCActual = archivo;
  // mcDelArchivo_ records which model came from ArchivoModeloMCActual. ArchivoModeloEnUso and
  // btProcesarSeriesConMCClick compare against it to tell whether the model in memory is still
  // that file's.
  mcDelArchivo_ = ModeloMC();
  MostrarCalibrador();
}

// Without a farm it offers a calibrator file; if that is cancelled or loads no farm, it returns
// without drawing.
void TFormAurvend::VelocidadesMT_To_PB(TPaintBox* pb) {
  if (ParqueMT() == nullptr) {
    if (auto f = dialogos_->AbrirArchivo("odCalibrador", odCalibrador)) CargarCalibrador(*f);
    if (ParqueMT() == nullptr) return;
  }
  QCoreApplication::processEvents();
  // The map fits the part of the box in view, so that the whole farm shows without scrolling; the
  // rest of the box stays white.
  const QSize visible = TamanoVisibleDelMapa().boundedTo(QSize(pb->Ancho(), pb->Alto()));
  QImage imagen(pb->Ancho(), pb->Alto(), QImage::Format_ARGB32);
  imagen.fill(Qt::white);
  QPainter p(&imagen);
  p.drawImage(0, 0, ImagenMapaParqueAnotado(*ParqueMT(), visible.width(), visible.height()));
  p.end();
  pb->PonerImagen(imagen);
}

// Uses the box of the page in view and looks up the nearest enclosing scroll area. With a 1200×900
// box and an 800×600 viewport it returns 800×600; with a 250×600 viewport it returns the whole
// 1200×900 box.
QSize TFormAurvend::TamanoVisibleDelMapa() const {
  TPaintBox* pb = PageControl1->currentWidget() == Teorico.TabSheet2 ? Teorico.pb_Parque_original
                                                                     : Usuario.pb_Parque_simple;
  const QSize caja(pb->Ancho(), pb->Alto());
  QWidget* w = pb->parentWidget();
  while (w != nullptr && qobject_cast<QScrollArea*>(w) == nullptr)
    w = w->parentWidget();
  auto* s = qobject_cast<QScrollArea*>(w);
  if (s == nullptr || !s->isVisible()) return caja;
  const QSize vista = s->viewport()->size().boundedTo(caja);
  // A view too small for a readable map (a window shrunk to nearly nothing): the whole box.
  if (vista.width() < 300 || vista.height() < 200) return caja;
  return vista;
}

void TFormAurvend::Graficar_Estadistica_Datos_ME() {
  BaseDatos.PaintBox2->Llenar(Qt::white);
  BaseDatos.PaintBox3->Llenar(Qt::white);
  QPainter pv(&BaseDatos.PaintBox2->Imagen());
  QPainter pd(&BaseDatos.PaintBox3->Imagen());
  const TTablaEstadisticasME t = ::Graficar_Estadistica_Datos_ME(
      *CalibradorActual()->ModeloEmpirico, pv, BaseDatos.PaintBox2->Ancho(), BaseDatos.PaintBox2->Alto(), pd,
      BaseDatos.PaintBox3->Ancho(), BaseDatos.PaintBox3->Alto());
  pv.end();
  pd.end();
  BaseDatos.PaintBox2->Actualizar();
  BaseDatos.PaintBox3->Actualizar();
  // The table is filled as 3 columns of 8 rows, with t indexed column first; the grid must already
  // have those 24 items.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 8; ++r)
      BaseDatos.StringGrid1->item(r, c)->setText(Q(t[size_t(c)][size_t(r)]));
}

// --- Simulation ---
void TFormAurvend::btCalcularClick() {
  // Without a farm, a calibrator is offered; cancelling or loading nothing ends the action with
  // the message.
  if (ParqueMT() == nullptr) {
    if (auto f = dialogos_->AbrirArchivo("odCalibrador", odCalibrador)) CargarCalibrador(*f);
    if (ParqueMT() == nullptr) {
      dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
      return;
    }
  }
  QCoreApplication::processEvents();
  ParqueMT()->FijarVentana(0, 30, Teorico.pb_Parque_original->Ancho(), Teorico.pb_Parque_original->Alto());
  Teorico.pb_Parque_original->Llenar(Qt::white);
  // Wind and direction are parsed before the parameters are written into the farm, so a bad entry
  // stops the action with the model unchanged.
  const double v = RealDe(Teorico.eVAnemoEntrada);
  const double d = RealDe(Teorico.eDir);
  LeerParametrosModeloTeorico();
  const TResultadoSimulacion r = SimularModelos(*ParqueMT(), CalibradorActual(), d, v);
  Teorico.VientoLibre->PonerTexto(RealATextoGeneral(r.mt.v_libre));
  Teorico.ePE_MW_ModeloTeorico->PonerTexto(RealATextoGeneral(r.mt.potencia));
  Teorico.eVAnemoResultante->PonerTexto(RealATextoGeneral(r.mt.v_meteo_modelo));
  // Without an empirical model, both empirical boxes say so instead of keeping old numbers.
  if (r.conModeloEmpirico) {
    Teorico.ePE_MW_Representantes->PonerTexto(RealATextoGeneral(r.P_ME));
    Teorico.eME_Peso->PonerTexto(RealATextoGeneral(r.peso));
  } else {
    Teorico.ePE_MW_Representantes->PonerTexto(kSinModeloEmpirico);
    Teorico.eME_Peso->PonerTexto(kSinModeloEmpirico);
  }
  VelocidadesMT_To_PB(Teorico.pb_Parque_original);
  // Both boxes have the same size: the second receives the same picture.
  if (Usuario.pb_Parque_simple->Ancho() == Teorico.pb_Parque_original->Ancho() &&
      Usuario.pb_Parque_simple->Alto() == Teorico.pb_Parque_original->Alto())
    Usuario.pb_Parque_simple->PonerImagen(Teorico.pb_Parque_original->Imagen());
  else
    VelocidadesMT_To_PB(Usuario.pb_Parque_simple);
}

// --- Map pointer ---
void TFormAurvend::pb_Parque_originalMouseMove(int X, int Y) {
  if (!MapaAjustado()) return;
  Teorico.eCoordenadasXY->setText(Q(TextoCoordenadasXY(*ParqueMT(), X, Y)));
  std::string t;
  if (TextoMolino(*ParqueMT(), X, Y, t)) Teorico.eMolino->setText(Q(t));
}

void TFormAurvend::pb_Parque_simpleMouseMove(int X, int Y) {
  if (!MapaAjustado()) return;
  const TMolino* m = ParqueMT()->MolinoCercano(X, Y);
  if (m == nullptr) {
    Usuario.lMolino1->clear();
    return;
  }
  Usuario.lMolino1->setText(Q("Molino " + std::to_string(m->nid) + ": " + TextoMolinoConUnidades(*m)));
}

void TFormAurvend::pb_Parque_originalMouseDown(int X, int Y) {
  if (!MapaAjustado()) return;
  // A point far from every turbine makes the selection empty, and the eta box and the clipboard
  // keep their previous contents.
  modelos_.SeleccionarMolino(ParqueMT()->MolinoCercano(X, Y));
  if (MolinoSeleccionado() == nullptr) return;
  Teorico.eEthaMolino->PonerTexto(RealATextoGeneral(MolinoSeleccionado()->etha));
  // The map around the selected turbine is cut from the theoretical box's current picture and
  // placed on the clipboard.
  const QImage entorno =
      ImagenEntornoMolino(Teorico.pb_Parque_original->Imagen(), *ParqueMT(), *MolinoSeleccionado());
  QGuiApplication::clipboard()->setImage(entorno);
}

// --- Calibrator files ---
void TFormAurvend::btCargarCalibradorClick() {
  auto f = dialogos_->AbrirArchivo("odCalibrador", odCalibrador);
  if (!f) return;
  // Only this button records the current calibrator file; CargarCalibrador alone does not.
  ArchivoCalibradorActual = *f;
  CargarCalibrador(*f);
}

void TFormAurvend::btGuardarCalibradorClick() {
  if (!HayCalibrador()) return;
  auto f = dialogos_->GuardarArchivo("sdCalibrador", sdCalibrador);
  if (!f) return;
  LeerParametrosModeloTeorico();
  CalibradorActual()->SaveToFile(*f);
}

void TFormAurvend::btCargarMCClick() {
  auto f = dialogos_->AbrirArchivo("odCalibrador", odModeloCalibrado);
  if (!f) return;
  CargarModeloCalibrado(*f);
}

void TFormAurvend::btLoadFromArchi_ModeloMTySeriesClick() {
  // All three numbers are parsed before anything is released, so a bad entry leaves the current
  // models in place.
  const int nid = EnteroDe(BaseDatos.eNidCentral);
  const int inf = EnteroDe(BaseDatos.PorcentajeAjusteCurvaSinf->text(), "Rango de ajuste (inferior)");
  const int sup = EnteroDe(BaseDatos.PorcentajeAjusteCurvaSsup->text(), "Rango de ajuste (superior)");
  modelos_.SoltarParqueMT();
  nidCentral = nid;
  PorcentajeAjusteInf = inf;
  PorcentajeAjusteSup = sup;
  std::shared_ptr<TParque_ModeloTeorico> parque =
      TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(nid));
  modelos_.PonerParqueMT(parque);
  ParqueMT()->FijarVentana(0, 30, Teorico.pb_Parque_original->Ancho(), Teorico.pb_Parque_original->Alto());
  const TTextosParametrosMT t = TextosParametrosMT(*ParqueMT());
  Teorico.eAlfaTerreno->PonerTexto(t.alfa_terreno);
  Teorico.eGamma_Atmosfera->PonerTexto(t.gamma_atmosfera);
  Teorico.efpv3pe->PonerTexto(t.fpv3pe);
  Teorico.eFactorPerdidasParque->PonerTexto(t.factor_perdidas);
  Teorico.eLimiteDePotencia->PonerTexto(t.potencia_autorizada_mw);
  Teorico.eEthaMeteo->PonerTexto(t.meteo_etha);
  // The previous calibrator is dropped before a new one is built from this farm's ten-minute
  // series, and the new one is tied to the farm just loaded.
  modelos_.PonerCalibrador(nullptr);
  std::string archivo;
  std::shared_ptr<TCalibradorParque> c = CrearCalibradorDeParque(
      *parque, ArchiCentral(nid, SUFIJO_SERIES10MIN), PorcentajeAjusteInf, PorcentajeAjusteSup, "", archivo);
  modelos_.PonerCalibrador(std::move(c), parque);
  Graficar_Estadistica_Datos_ME();
  MostrarCalibrador();
}

void TFormAurvend::btCalcularMCClick() {
  const int nid = EnteroDe(BaseDatos.eNidCentral);
  nidCentral = nid;
  std::string archivo;
  // Built from the farm's calibrator file. The path the builder reports becomes the current model
  // file, and the new model is marked as that file's.
  std::shared_ptr<TParque_ModeloCombinado> mc = CrearModeloCombinado(ArchiCalibrador(nid), "", archivo);
  modelos_.PonerModeloMC(std::move(mc));
  ArchivoModeloMCActual = archivo;
  mcDelArchivo_ = ModeloMC();
}

// --- Calibration ---
void TFormAurvend::btCalibrarParqueClick() {
  if (ParqueMT() == nullptr) {
    // Without a farm, a fixed backup calibrator in the scratch folder is loaded; if it is missing,
    // the action only informs the user.
    const std::string respaldo = ArchivoEnCarpeta(CarpetaBasura(), "calibrador_RAZIV U.clp");
    if (!std::ifstream(respaldo)) {
      dialogos_->Informar("No existe el calibrador de respaldo \"" + respaldo + "\".\r" +
                          MENSAJE_SIN_CALIBRADOR);
      return;
    }
    CargarCalibrador(respaldo);
  }
  if (!HayCalibrador()) return;
  std::string archivo;
  const double e = CalibrarParque(*CalibradorActual(), "", archivo);
  Teorico.eErr2Calibrar->PonerTexto(RealATextoGeneral(e));
}

void TFormAurvend::CalibrarSimpleEthaMeteoClick() {
  if (!CalibradorActual()) {
    // The farm number for the console line comes from the box, or nidCentral when the box is not
    // an integer.
    int nid = nidCentral;
    try {
      nid = StrToInt(BaseDatos.eNidCentral->Texto());
    } catch (const std::exception&) {
    }
    TLineaConsola(true) << "No existe el Calibrador de la Central " << nid << ".\n";
    dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
    return;
  }
  CalibracionSimpleEthaMeteo(*CalibradorActual());
  MostrarCalibrador();
}

void TFormAurvend::btCambiar_roClick() {
  // The value is parsed first, so bad text is reported even before the check for a farm.
  const double x = RealDe(Teorico.eEthaMolino);
  if (ParqueMT() == nullptr) {
    dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
    return;
  }
  if (!Teorico.cbCambiarTodosLosRo->isChecked() && MolinoSeleccionado() == nullptr) {
    dialogos_->Informar(
        "Seleccione primero un molino en el mapa del parque, o marque \"Cambiar todos los Ro.\".");
    return;
  }
  CambiarEthaMolinos(*ParqueMT(), x, Teorico.cbCambiarTodosLosRo->isChecked(), MolinoSeleccionado());
}

void TFormAurvend::CalcularvientoClick() {
  const double P = RealDe(Teorico.vientoparapot);
  if (ParqueMT() == nullptr) {
    dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
    return;
  }
  const double d = RealDe(Teorico.eDir);
  const double v = RealDe(Teorico.eVAnemoEntrada);
  const TResultadoVientoMT r = VientoParaPotenciaMT(*ParqueMT(), d, v, P);
  // Above the authorized power only a message appears, and the result box keeps its old value.
  if (r.excedeAutorizada) {
    dialogos_->Informar(MensajePotenciaAutorizada(ParqueMT()->potencia_autorizada_mw));
    return;
  }
  Teorico.VientoDeLaPotMW->PonerTexto(RealATextoGeneral(r.dp_libre));
}

// --- Database ---
void TFormAurvend::btUpdateMTinDBClick() {
  if (!HayCalibrador()) return;
  bd_->ActualizarMT(*CalibradorActual()->ModeloTeorico);
}

void TFormAurvend::btBajarParqueClick() {
  // The current farm is released before the download, so a failing download leaves no farm loaded.
  modelos_.SoltarParqueMT();
  nidCentral = EnteroDe(BaseDatos.eNidCentral);
  std::string archivo;
  std::shared_ptr<TParque_ModeloTeorico> p = bd_->BajarParque(nidCentral, archivo);
  modelos_.PonerParqueMT(std::move(p));
  // The boxes show the downloaded model's parameters, so that a simulation reads them.
  MostrarParametros();
}

void TFormAurvend::CrearSupercentralClick() {
  // The farms to join are read as a list separated by ';'.
  const TDAofNInt nids = StrToDAofNInt(BaseDatos.NIDcentralesAunir->Texto(), ';');
  const int nidMeteo = EnteroDe(BaseDatos.NIDcentralAnemo);
  modelos_.SoltarParqueMT();
  std::string archivoCLP;
  std::shared_ptr<TParque_ModeloTeorico> p =
      bd_->CrearSupercentral(nidMeteo, nids, PorcentajeAjusteInf, PorcentajeAjusteSup, archivoCLP);
  modelos_.PonerParqueMT(p);
  MostrarParametros();
  // A calibrator is loaded only when the creation reports a .clp file.
  if (!archivoCLP.empty()) modelos_.PonerCalibrador(::CargarCalibrador(archivoCLP));
}

void TFormAurvend::BorrarSupercentralClick() {
  const int n = EnteroDe(BaseDatos.NIDsupercentralBorrar);
  std::string mensaje;
  // Deletion asks its questions through the window's dialogs; its message is shown whether or not
  // anything was deleted, and the models are released only after a deletion.
  const bool borrada = bd_->BorrarSupercentral(
      n, [this](const std::string& t, const std::string& p) { return dialogos_->Confirmar(t, p); }, mensaje);
  if (!mensaje.empty()) dialogos_->Informar(mensaje);
  if (borrada) {
    modelos_.SoltarParqueMT();
    modelos_.PonerCalibrador(nullptr);
  }
}

// --- Restrictions ---
bool TFormAurvend::ElegirSeriesDeCentral(int nid) {
  // The farm's default series path is set first; if the dialog is cancelled, that default stays in
  // ArchivoSeriesActual.
  ArchivoSeriesActual = ArchiCentral(nid, SUFIJO_SERIES10MIN);
  // The folder of the combined model the run uses.
  std::string aviso;
  // The dialog opens in the folder of the combined model the run will use; its warning is not
  // needed here.
  odProcesarSeries.carpeta = std::filesystem::path(ArchivoModeloEnUso(nid, aviso)).parent_path().string();
  auto f = dialogos_->AbrirArchivo("odProcesarSeries", odProcesarSeries);
  if (!f) {
    dialogos_->Informar(MENSAJE_SIN_SERIES);
    return false;
  }
  ArchivoSeriesActual = *f;
  return true;
}

// The checks run in order: calibrator, combined model, buffer hours, factor, series file. Each can
// end the action before anything is computed, and cancelling is allowed only during the run
// itself.
void TFormAurvend::btProcesarSeriesConMCClick() {
  if (!HayCalibrador()) return;
  if (!ModeloMC()) {
    dialogos_->Informar("Cargue primero un modelo calibrado (.pmc) con \"Cargar Modelo Calibrado\".");
    return;
  }
  const int nid = CalibradorActual()->ModeloTeorico->nid_central;
  const int B = EnteroDe(Usuario.eHoras_Buffer);
  const std::optional<double> factor = FactorParaRestricciones(nid);
  if (!factor) return;
  if (!ElegirSeriesDeCentral(nid)) return;
  Progreso()->PermitirCancelar();
  TCorridaRO r;
  try {
    r = CorridaConTodosLosDatos(*ModeloMC(), ArchivoSeriesActual, BaseDatos.FechaDesde->Fecha(),
                                BaseDatos.FechaHasta->Fecha(), B, FactorFijo(*factor), false,
                                CarpetaCentral(nid), 0, EstimadorElegido());
  } catch (const ECancelado&) {
    Progreso()->Terminar();
    dialogos_->Informar(MENSAJE_CANCELADO);
    return;
  }
  Progreso()->Terminar(); // the run is over: its box goes before the results are shown
  // The model file is named only while the model in memory is still the one loaded from it.
  const std::string modelo = ModeloMC() == mcDelArchivo_ ? ArchivoModeloMCActual : "(el modelo en memoria)";
  MostrarCorrida(r, modelo, "");
  dialogos_->Informar("Cálculo terminado. Resultados: " + r.periodos.front().archivoResultados);
}

// The check box asks for the censored estimator explicitly: a history too short for its farm curve
// stops the run with its message instead of falling back to the described estimator.
TOpcionEstimador TFormAurvend::EstimadorElegido() const {
  // Unchecked, the default option is used, with no estimator forced.
  if (!Usuario.cbEstimadorCensurado->isChecked()) return {};
  return {TTipoEstimador::Censurado, true};
}

void TFormAurvend::btProcesarRestriccionesClick() {
  if (!HayCalibrador()) return;
  const int n = CalibradorActual()->ModeloTeorico->nid_central;
  std::string aviso;
  // The model file is chosen before the factor and the series, and its warning goes to the results
  // page.
  const std::string pmc = ArchivoModeloEnUso(n, aviso);
  const int B = EnteroDe(Usuario.eHoras_Buffer);
  const std::optional<double> factor = FactorParaRestricciones(n);
  if (!factor) return;
  if (!ElegirSeriesDeCentral(n)) return;
  Progreso()->PermitirCancelar();
  TCorridaRO r;
  try {
    r = CorridaSoloRestricciones(pmc, ArchivoSeriesActual, BaseDatos.FechaDesde->Fecha(),
                                 BaseDatos.FechaHasta->Fecha(), B, FactorFijo(*factor), CarpetaCentral(n), 0,
                                 EstimadorElegido());
  } catch (const ECancelado&) {
    Progreso()->Terminar();
    dialogos_->Informar(MENSAJE_CANCELADO);
    return;
  }
  Progreso()->Terminar(); // the run is over: its box goes before the results are shown
  MostrarCorrida(r, pmc, aviso);
  dialogos_->Informar("Cálculo terminado: " + std::to_string(r.periodos.size()) +
                      " períodos de restricción. Reporte horario: " + r.archivoHorario);
}

// Unlike the restriction runs, this one needs no factor and cannot be cancelled.
void TFormAurvend::btValidarCensuradoClick() {
  if (!HayCalibrador()) return;
  const int n = CalibradorActual()->ModeloTeorico->nid_central;
  std::string aviso;
  const std::string pmc = ArchivoModeloEnUso(n, aviso);
  if (!ElegirSeriesDeCentral(n)) return;
  // The described estimator's comparison evaluates the combined model on every synthetic window (many
  // times the job itself): the window leaves it to `aurvend-cli ro validar`.
  const TResultadoValidacionParque r = ValidarRestriccionesEnParque(
      pmc, ArchivoSeriesActual, BaseDatos.FechaDesde->Fecha(), BaseDatos.FechaHasta->Fecha(), {}, 0, false);
  Progreso()->Terminar();
  const TResultadoValidacionRO& v = r.validacion;
  dialogos_->Informar((aviso.empty() ? "" : aviso + "\r") +
                      "Validación del estimador censurado en la central " + std::to_string(n) + " (" +
                      std::to_string(v.nReales) + " períodos reales, " + std::to_string(v.sinteticos.size()) +
                      " períodos sintéticos):\r" + "error por período " + RealFijoPunto(100 * v.error, 1) +
                      " % de la energía verdadera; " +
                      "cobertura del intervalo del 80 %: " + RealFijoPunto(100 * v.cobertura80, 1) +
                      " %; del 95 %: " + RealFijoPunto(100 * v.cobertura95, 1) + " %.\r" +
                      "La comparación con el estimador descrito: aurvend-cli ro validar.");
}

// The loaded combined model is used only if it came from a file, is still that file's model and
// belongs to this farm; otherwise the farm's own file is used. A loaded file that is not the
// farm's own file is still used, with a warning naming both.
std::string TFormAurvend::ArchivoModeloEnUso(int nid, std::string& aviso) const {
  aviso.clear();
  const std::string propio = ArchiModeloMC(nid);
  if (ModeloMC() == nullptr || ModeloMC() != mcDelArchivo_ || ArchivoModeloMCActual.empty() ||
      ModeloMC()->ModeloTeorico->nid_central != nid)
    return propio;
  std::error_code ec;
  // An error code, for example from a path that does not exist, makes equivalent return false, and
  // the warning is set.
  const bool mismo = std::filesystem::equivalent(ArchivoModeloMCActual, propio, ec);
  if (!mismo)
    aviso = "Se usa el modelo combinado cargado, " + ArchivoModeloMCActual + ", no el de la central, " +
            propio + ".";
  return ArchivoModeloMCActual;
}

void TFormAurvend::MostrarCorrida(const TCorridaRO& corrida, const std::string& archivoModelo,
                                  const std::string& aviso) {
  // Dates in the farm's clock when its series was imported with a zone.
  const std::string zona =
      CalibradorActual() ? ZonaDelParque(CalibradorActual()->ModeloTeorico->nid_central) : "";
  Resultados.Mostrar(corrida, archivoModelo, aviso, zona);
  PageControl1->setCurrentWidget(Resultados.TabSheet6);
}

// --- Curves of the three models ---
void TFormAurvend::Button1Click() {
  if (!HayCalibrador()) return;
  if (!ModeloMC() || ParqueMT() == nullptr) {
    dialogos_->Informar("Cargue primero un modelo calibrado (.pmc) con \"Cargar Modelo Calibrado\".");
    return;
  }
  const double d = RealDe(Teorico.eDir);
  LeerParametrosModeloTeorico();
  const TCurvasModelos c = GraficoCurvasModelos(*ParqueMT(), *CalibradorActual(), *ModeloMC(), d);
  Curvas.PaintBox1->Llenar(Qt::white);
  QPainter p(&Curvas.PaintBox1->Imagen());
  c.grafico->Draw(p, Curvas.PaintBox1->Ancho(), Curvas.PaintBox1->Alto());
  p.end();
  Curvas.PaintBox1->Actualizar();
}

// Page numbers 2 to 6 select array index pagina − 2. A hidden page is shown just for the grab, and
// afterwards the previous page and the tab's visibility are restored.
QImage TFormAurvend::Captura(int pagina) {
  QWidget* paginas[] = {Teorico.TabSheet2, BaseDatos.TabSheet3, Curvas.TabSheet4, Usuario.TabSheet5,
                        Resultados.TabSheet6};
  if (pagina < 2 || pagina > 6)
    throw Exception("La página debe ser 2, 3, 4, 5 o 6: " + std::to_string(pagina));
  QWidget* w = paginas[pagina - 2];
  const int i = PageControl1->indexOf(w);
  const bool visible = PageControl1->isTabVisible(i);
  QWidget* anterior = PageControl1->currentWidget();
  PageControl1->setTabVisible(i, true);
  PageControl1->setCurrentWidget(w);
  // Pending events are processed so the page is laid out and painted before the window is grabbed.
  QCoreApplication::processEvents();
  const QImage img = grab().toImage();
  PageControl1->setCurrentWidget(anterior);
  PageControl1->setTabVisible(i, visible);
  return img;
}
