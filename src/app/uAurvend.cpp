#include "app/uAurvend.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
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
#include "workflows/wrestricciones.h"
#include "workflows/wsimulacion.h"

const char* const MENSAJE_SIN_CALIBRADOR =
    "Cargue primero un calibrador (.clp) o un modelo calibrado (.pmc).";
const char* const MENSAJE_SIN_SERIES =
    "No se eligió un archivo de series (.sas): no se calculó nada. Elija el archivo de series de la central.";

namespace {

const char* const kSinModeloEmpirico = "Sin modelo empírico";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QPushButton* Boton(const QString& nombre, const QString& texto, QWidget* padre) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(nombre);
  return b;
}

QLabel* Etiqueta(const QString& nombre, const QString& texto, QWidget* padre) {
  auto* l = new QLabel(texto, padre);
  l->setObjectName(nombre);
  return l;
}

// A box larger than the room left for it scrolls inside it (the window keeps its size).
QScrollArea* Desplazable(QWidget* contenido, QWidget* padre) {
  auto* s = new QScrollArea(padre);
  s->setObjectName(contenido->objectName() + "_desplazable");
  s->setWidget(contenido);
  s->setWidgetResizable(false);
  s->setFrameShape(QFrame::NoFrame);
  return s;
}

QLineEdit* Edit(const QString& nombre, const QString& texto, QWidget* padre) {
  auto* e = new QLineEdit(texto, padre);
  e->setObjectName(nombre);
  return e;
}

} // namespace

TFormAurvend::TFormAurvend(std::unique_ptr<TDialogos> dialogos, std::unique_ptr<TOperacionesBD> bd,
                           QWidget* padre)
    : QMainWindow(padre), dialogos_(std::move(dialogos)), bd_(std::move(bd)) {
  if (!dialogos_) dialogos_ = DialogosQt(this);
  CrearControles();
  ConectarHandlers();
  FormCreate();
}

TFormAurvend::~TFormAurvend() {
  FormClose();
}

void TFormAurvend::CrearControles() {
  setObjectName("FormAurvend");
  setWindowTitle("FormAurvend");
  resize(1167, 794);
  for (int i = 0; i < 8; ++i) {
    // The colour bar's swatches (4 to 10 m/s).
    QImage c(28, 28, QImage::Format_ARGB32);
    c.fill(QColor::fromHsv(240 - 240 * i / 7, 255, 255));
    barracolores_imglst.imagenes.push_back(c);
  }

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  setCentralWidget(PageControl1);
  TabSheet2 = new QWidget;
  TabSheet3 = new QWidget;
  TabSheet4 = new QWidget;
  TabSheet5 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  TabSheet3->setObjectName("TabSheet3");
  TabSheet4->setObjectName("TabSheet4");
  TabSheet5->setObjectName("TabSheet5");
  PageControl1->addTab(TabSheet2, "TabSheet2");
  PageControl1->addTab(TabSheet3, "TabSheet3");
  PageControl1->addTab(TabSheet4, "TabSheet4");
  PageControl1->addTab(TabSheet5, "TabSheet5");

  // --- TabSheet5: the user's page ---
  {
    auto* h = new QHBoxLayout(TabSheet5);
    h->setContentsMargins(2, 2, 2, 2);
    pb_Parque_simple = new TPaintBox("pb_Parque_simple", 978, 616, nullptr);
    h->addWidget(Desplazable(pb_Parque_simple, TabSheet5), 1);
    GroupBox2 = new QGroupBox("Entradas", TabSheet5);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setFixedWidth(421);
    h->addWidget(GroupBox2);
    auto* g = new QGridLayout(GroupBox2);
    g->setVerticalSpacing(3);
    QWidget* p = GroupBox2;
    eDir1 = new TLabeledEdit("eDir1", "Dirección E.M. [°]", "270", p);
    eVAnemoEntrada1 = new TLabeledEdit("eVAnemoEntrada1", "Velocidad E.M. [m/s] ", "9.99", p);
    eAlfaTerreno1 = new TLabeledEdit("eAlfaTerreno1", "Alfa terreno:", "0.006", p);
    eGamma_Atmosfera1 = new TLabeledEdit("eGamma_Atmosfera1", "Gamma Atmósfera:", "0.006", p);
    efpv3pe1 = new TLabeledEdit("efpv3pe1", "fpv3pe:", "1", p);
    eFactorPerdidasParque1 = new TLabeledEdit("eFactorPerdidasParque1", "Factor de pérdidas:", "1", p);
    eLimiteDePotencia1 = new TLabeledEdit("eLimiteDePotencia1", "Límite de potencia [MW]", "1", p);
    eEthaMeteo2 = new TLabeledEdit("eEthaMeteo2", "Etha E.M.", "1", p, 190);
    btCargarMC1 = Boton("btCargarMC1", "Cargar Modelo Calibrado", p);
    btCalcular1 = Boton("btCalcular1", "Simular Modelo Teórico", p);
    Label3 = Etiqueta("Label3", "Salidas", p);
    eVAnemoResultante1 = new TLabeledEdit("eVAnemoResultante1", "Velocidad E.M. [m/s] ", "???", p);
    ePE_MW_ModeloTeorico1 =
        new TLabeledEdit("ePE_MW_ModeloTeorico1", "Potencia Modelo Teórico [MW]", "ePE_MW_ModeloTeorico", p);
    ePE_MW_Representantes1 = new TLabeledEdit("ePE_MW_Representantes1", "Potencia Modelo Empírico [MW]",
                                              "ePE_MW_Representantes", p);
    eME_Peso1 = new TLabeledEdit("eME_Peso1", "Peso Datos Modelo Empírico", "eME_Peso", p);
    Label4 = Etiqueta("Label4", "Restricciones Operativas", p);
    Label5 = Etiqueta("Label5", "Desde (>=)", p);
    FechaDesde1 = new TFechaEdit("FechaDesde1", QDate(2015, 10, 28), p);
    Label6 = Etiqueta("Label6", "Hasta (<=)", p);
    FechaHasta1 = new TFechaEdit("FechaHasta1", QDate(2016, 1, 15), p);
    btProcesarSeriesConMC1 = Boton("btProcesarSeriesConMC1", "Calcular con todos los datos", p);
    btProcesarRestricciones1 = Boton("btProcesarRestricciones1", "Calcular solo las R.O.", p);
    cbSoloTeorico = new QCheckBox("Solo Modelo Teórico.", p);
    cbSoloTeorico->setObjectName("cbSoloTeorico");
    // The censored estimator of the energy not supplied, off by default (the described one runs).
    cbEstimadorCensurado = new QCheckBox("Estimador censurado", p);
    cbEstimadorCensurado->setObjectName("cbEstimadorCensurado");
    eHoras_Buffer = new TLabeledEdit("eHoras_Buffer", "Muestras Buffer", "6", p);
    int f = 0;
    g->addWidget(eDir1, f, 0);
    g->addWidget(eVAnemoEntrada1, f++, 1);
    g->addWidget(eAlfaTerreno1, f, 0);
    g->addWidget(eGamma_Atmosfera1, f++, 1);
    g->addWidget(efpv3pe1, f, 0);
    g->addWidget(eFactorPerdidasParque1, f++, 1);
    g->addWidget(eLimiteDePotencia1, f, 0);
    g->addWidget(eEthaMeteo2, f++, 1);
    g->addWidget(btCargarMC1, f, 0);
    g->addWidget(btCalcular1, f++, 1);
    g->addWidget(Label3, f++, 0);
    g->addWidget(eVAnemoResultante1, f, 0);
    g->addWidget(ePE_MW_ModeloTeorico1, f++, 1);
    g->addWidget(ePE_MW_Representantes1, f, 0);
    g->addWidget(eME_Peso1, f++, 1);
    g->addWidget(Label4, f++, 0);
    g->addWidget(Label5, f, 0);
    g->addWidget(Label6, f++, 1);
    g->addWidget(FechaDesde1, f, 0);
    g->addWidget(FechaHasta1, f++, 1);
    g->addWidget(btProcesarSeriesConMC1, f, 0);
    g->addWidget(btProcesarRestricciones1, f++, 1);
    g->addWidget(cbSoloTeorico, f, 0);
    g->addWidget(eHoras_Buffer, f++, 1);
    g->addWidget(cbEstimadorCensurado, f++, 0);
    g->setRowStretch(f, 1);
    for (TLabeledEdit* e : GroupBox2->findChildren<TLabeledEdit*>())
      e->Edit()->setFixedWidth(190);
  }

  // --- TabSheet2: the theoretical model ---
  {
    auto* h = new QHBoxLayout(TabSheet2);
    h->setContentsMargins(2, 2, 2, 2);
    Splitter1 = new QSplitter(Qt::Horizontal, TabSheet2);
    Splitter1->setObjectName("Splitter1");
    h->addWidget(Splitter1);
    pb_Parque_original = new TPaintBox("pb_Parque_original", 978, 616, nullptr);
    Splitter1->addWidget(Desplazable(pb_Parque_original, Splitter1));
    GroupBox1 = new QGroupBox("GroupBox1", Splitter1);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setFixedWidth(349);
    Splitter1->addWidget(GroupBox1);
    QWidget* p = GroupBox1;
    auto* g = new QGridLayout(GroupBox1);
    g->setVerticalSpacing(2);
    const int a = 150;
    eDir = new TLabeledEdit("eDir", "Dirección [°]", "270", p, a);
    eVAnemoEntrada = new TLabeledEdit("eVAnemoEntrada", "VAnemo [m/s] ", "9.99", p, a);
    eAlfaTerreno = new TLabeledEdit("eAlfaTerreno", "Alfa terreno:", "0.006", p, a);
    eGamma_Atmosfera = new TLabeledEdit("eGamma_Atmosfera", "Gamma Atmósfera:", "0.006", p, a);
    efpv3pe = new TLabeledEdit("efpv3pe", "fpv3pe:", "1", p, a);
    eFactorPerdidasParque = new TLabeledEdit("eFactorPerdidasParque", "Factor de pérdidas:", "1", p, a);
    eLimiteDePotencia = new TLabeledEdit("eLimiteDePotencia", "Límite de potencia:", "1", p, a);
    btCargarCalibrador = Boton("btCargarCalibrador", "Cargar Cal.", p);
    btGuardarCalibrador = Boton("btGuardarCalibrador", "Guardar Cal.", p);
    btUpdateMTinDB = Boton("btUpdateMTinDB", "Update MT in DB", p);
    btCalcular = Boton("btCalcular", "Calcular", p);
    btProcesarSeries = Boton("btProcesarSeries", "Procesar Series", p);
    eVAnemoResultante = new TLabeledEdit("eVAnemoResultante", "VAnemo [m/s]", "???", p, a);
    VientoLibre = new TLabeledEdit("VientoLibre", "Viento libre incidente\nen la central (m/s)", "", p, a);
    ePE_MW_ModeloTeorico =
        new TLabeledEdit("ePE_MW_ModeloTeorico", "ePE_MW_ModeloTeorico", "ePE_MW_ModeloTeorico", p, a);
    ePE_MW_Representantes =
        new TLabeledEdit("ePE_MW_Representantes", "[MW] (datos)", "ePE_MW_Representantes", p, a);
    eME_Peso = new TLabeledEdit("eME_Peso", "(peso - Datos ME)", "eME_Peso", p, a);
    eErr2Calibrar = new TLabeledEdit("eErr2Calibrar", "Err2", "eErr2Calibrar", p, a);
    btCalibrarParque = Boton("btCalibrarParque", "Calibrar", p);
    CalcularReduccion = Boton("CalcularReduccion", "Calcular reducción", p);
    Calcularviento = Boton("Calcularviento", "Calcular viento ", p);
    vientoparapot =
        new TLabeledEdit("vientoparapot",
                         "Calcula el viento libre incidente\nen el parque para que se genere\nuna "
                         "potencia determinada.\nEl viento está referido a la densidad base.",
                         "50", p, a);
    VientoDeLaPotMW =
        new TLabeledEdit("VientoDeLaPotMW", "Viento libre asociado\n a la potencia generada.", "", p, a);
    CalibrarSimpleEthaMeteo = Boton("CalibrarSimpleEthaMeteo", "Calibración simple EthaMeteo", p);
    Panel1 = new QWidget(p);
    Panel1->setObjectName("Panel1");
    auto* gp = new QGridLayout(Panel1);
    gp->setContentsMargins(0, 0, 0, 0);
    eEthaMolino = new TLabeledEdit("eEthaMolino", "Molino_etha: ", "1", Panel1, a);
    btCambiar_ro = Boton("btCambiar_ro", "Cambiar ro", Panel1);
    cbCambiarTodosLosRo = new QCheckBox("Cambiar todos los Ro.", Panel1);
    cbCambiarTodosLosRo->setObjectName("cbCambiarTodosLosRo");
    eMolino = Edit("eMolino", "eMolino", Panel1);
    eEthaMeteo = new TLabeledEdit("eEthaMeteo", "Meteo_etha: ", "1", Panel1, a);
    eCoordenadasXY = Edit("eCoordenadasXY", "eCoordenadasXY", Panel1);
    gp->addWidget(eEthaMolino, 0, 0);
    gp->addWidget(btCambiar_ro, 0, 1);
    gp->addWidget(cbCambiarTodosLosRo, 1, 0, 1, 2);
    gp->addWidget(eMolino, 2, 0, 1, 2);
    gp->addWidget(eEthaMeteo, 3, 0);
    gp->addWidget(eCoordenadasXY, 4, 0, 1, 2);
    int f = 0;
    g->addWidget(eDir, f, 0);
    g->addWidget(eVAnemoEntrada, f++, 1);
    g->addWidget(eAlfaTerreno, f, 0);
    g->addWidget(eGamma_Atmosfera, f++, 1);
    g->addWidget(efpv3pe, f, 0);
    g->addWidget(eFactorPerdidasParque, f++, 1);
    g->addWidget(eLimiteDePotencia, f, 0);
    g->addWidget(btCalcular, f++, 1);
    g->addWidget(btCargarCalibrador, f, 0);
    g->addWidget(btGuardarCalibrador, f++, 1);
    g->addWidget(btUpdateMTinDB, f, 0);
    g->addWidget(btProcesarSeries, f++, 1);
    g->addWidget(eVAnemoResultante, f, 0);
    g->addWidget(VientoLibre, f++, 1);
    g->addWidget(ePE_MW_ModeloTeorico, f, 0);
    g->addWidget(ePE_MW_Representantes, f++, 1);
    g->addWidget(eME_Peso, f, 0);
    g->addWidget(eErr2Calibrar, f++, 1);
    g->addWidget(btCalibrarParque, f, 0);
    g->addWidget(CalcularReduccion, f++, 1);
    g->addWidget(vientoparapot, f++, 0, 1, 2);
    g->addWidget(VientoDeLaPotMW, f, 0);
    g->addWidget(Calcularviento, f++, 1, Qt::AlignBottom);
    g->addWidget(CalibrarSimpleEthaMeteo, f++, 0, 1, 2);
    g->addWidget(Panel1, f++, 0, 1, 2);
    g->setRowStretch(f, 1);
  }

  // --- TabSheet3: database and empirical model ---
  {
    QWidget* p = TabSheet3;
    auto* g = new QGridLayout(TabSheet3);
    eNidCentral = new TLabeledEdit("eNidCentral", "NID de la central eólica a seleccionar", "", p);
    btBajarParque = Boton("btBajarParque", "Bajar Parque MT From DB", p);
    btCalcularMC = Boton("btCalcularMC", "Calcular MC", p);
    btCargarMC = Boton("btCargarMC", "Cargar MC", p);
    btLevantarCurvaAeroADB = Boton("btLevantarCurvaAeroADB", "Subir Curvas Aeros", p);
    btLoadFromArchi_ModeloMTySeries =
        Boton("btLoadFromArchi_ModeloMTySeries", "Crear archivo .clp con MT y archivo .sas", p);
    LabelRangoAjuste = Etiqueta("LabelRangoAjuste",
                                "Rango de ajuste en potencia de la curva s en los datos del cluster.\n"
                                "% inferior            % superior ",
                                p);
    PorcentajeAjusteCurvaSinf = Edit("PorcentajeAjusteCurvaSinf", "5", p);
    PorcentajeAjusteCurvaSsup = Edit("PorcentajeAjusteCurvaSsup", "95", p);
    btProcesarSeriesConMC = Boton("btProcesarSeriesConMC", "Procesar seris con MC.", p);
    FechaDesde = new TFechaEdit("FechaDesde", QDate(2015, 10, 28), p);
    FechaHasta = new TFechaEdit("FechaHasta", QDate(2016, 1, 15), p);
    btProcesarRestricciones = Boton("btProcesarRestricciones", "btProcesarRestricciones", p);
    NIDcentralesAunir = new TLabeledEdit(
        "NIDcentralesAunir", "Introducir el NID de las centrales separado por \";\"", "20;21;28", p);
    NIDcentralAnemo = new TLabeledEdit(
        "NIDcentralAnemo", "NID de la central que asocia su Estación\n Meteorológica con la supercentral",
        "20", p);
    CrearSupercentral = Boton("CrearSupercentral", "Crear supercentral", p);
    Label7 = Etiqueta("Label7",
                      "Se crea una supercentral que modela en conjunto las centrales especificadas. \n"
                      "Se puede elegir que central asocia su EM con la supercentral.\n"
                      "El NID de la supercentral  es la unión de los NID de las centrales individuales. \n"
                      "Se crea el correspondiente MT y se guarda en la BD.\n"
                      "Se crea un archivo calibrador (.clp) a partir del MT y un archivo de series de datos "
                      "(.sas). \n"
                      "El calibrador se guarda en la carpeta correspondiente a la central.",
                      p);
    Label7->setWordWrap(true);
    BorrarSupercentral = Boton("BorrarSupercentral", "Borrar supercentral", p);
    Label8 = Etiqueta(
        "Label8", "Borra la supercentral de la BD.\nLa supercentral a borrar se especifica según su NID.", p);
    NIDsupercentralBorrar =
        new TLabeledEdit("NIDsupercentralBorrar", "NID de la supercentral a borrar", "202128", p);
    auto* graficos = new QWidget;
    graficos->setObjectName("graficosME");
    auto* vg = new QVBoxLayout(graficos);
    PaintBox2 = new TPaintBox("PaintBox2", 541, 325, graficos);
    PaintBox3 = new TPaintBox("PaintBox3", 541, 325, graficos);
    vg->addWidget(PaintBox2);
    vg->addWidget(PaintBox3);
    graficos->adjustSize();
    StringGrid1 = new QTableWidget(8, 3, p);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setFixedSize(3 * 130 + 4, 8 * 24 + 4);
    for (int c = 0; c < 3; ++c)
      StringGrid1->setColumnWidth(c, 130);
    for (int r = 0; r < 8; ++r) {
      StringGrid1->setRowHeight(r, 24);
      for (int c = 0; c < 3; ++c)
        StringGrid1->setItem(r, c, new QTableWidgetItem(""));
    }
    auto* izq = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{eNidCentral, btBajarParque,
                                                      btLoadFromArchi_ModeloMTySeries, LabelRangoAjuste})
      izq->addWidget(w);
    auto* pct = new QHBoxLayout;
    pct->addWidget(PorcentajeAjusteCurvaSinf);
    pct->addWidget(PorcentajeAjusteCurvaSsup);
    izq->addLayout(pct);
    for (QWidget* w : std::initializer_list<QWidget*>{btCalcularMC, btCargarMC, btLevantarCurvaAeroADB,
                                                      btProcesarSeriesConMC, FechaDesde, FechaHasta,
                                                      btProcesarRestricciones})
      izq->addWidget(w);
    izq->addStretch(1);
    auto* centro = new QVBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{NIDcentralesAunir, NIDcentralAnemo, CrearSupercentral, Label7,
                                         NIDsupercentralBorrar, BorrarSupercentral, Label8, StringGrid1})
      centro->addWidget(w);
    centro->addStretch(1);
    g->addLayout(izq, 0, 0);
    g->addLayout(centro, 0, 1);
    g->addWidget(Desplazable(graficos, p), 0, 2);
    g->setColumnStretch(2, 1);
  }

  // --- TabSheet4 ---
  {
    auto* g = new QGridLayout(TabSheet4);
    PaintBox1 = new TPaintBox("PaintBox1", 797, 501, TabSheet4);
    Button1 = Boton("Button1", "Button1", TabSheet4);
    eEthaMeteo1 = new TLabeledEdit("eEthaMeteo1", "Meteo_etha: ", "1", TabSheet4, 190);
    g->addWidget(PaintBox1, 0, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    g->setColumnStretch(1, 1);
    g->addWidget(Button1, 0, 1);
    g->addWidget(eEthaMeteo1, 1, 1);
    g->setRowStretch(2, 1);
  }
  PageControl1->setCurrentWidget(TabSheet5);
}

template <class F> void TFormAurvend::Conectar(QPushButton* b, F f) {
  connect(b, &QPushButton::clicked, this, [this, f] { Ejecutar([this, f] { (this->*f)(); }); });
}

void TFormAurvend::ConectarHandlers() {
  // Twins wired to their source's change event (the others exist and are raised by nothing).
  auto par = [this](TLabeledEdit* e, void (TFormAurvend::*h)()) {
    connect(e, &TLabeledEdit::Change, this, [this, h] { (this->*h)(); });
  };
  par(eDir1, &TFormAurvend::eDir1Change);
  par(eVAnemoEntrada1, &TFormAurvend::eVAnemoEntrada1Change);
  par(eAlfaTerreno1, &TFormAurvend::eAlfaTerreno1Change);
  par(eAlfaTerreno, &TFormAurvend::eAlfaTerrenoChange);
  par(eGamma_Atmosfera1, &TFormAurvend::eGamma_Atmosfera1Change);
  par(eGamma_Atmosfera, &TFormAurvend::eGamma_AtmosferaChange);
  par(efpv3pe1, &TFormAurvend::efpv3pe1Change);
  par(eFactorPerdidasParque1, &TFormAurvend::eFactorPerdidasParque1Change);
  par(eLimiteDePotencia1, &TFormAurvend::eLimiteDePotencia1Change);
  par(eEthaMeteo2, &TFormAurvend::eEthaMeteo2Change);
  par(eEthaMeteo, &TFormAurvend::eEthaMeteoChange);
  par(eEthaMeteo1, &TFormAurvend::eEthaMeteo1Change);
  par(eVAnemoResultante, &TFormAurvend::eVAnemoResultanteChange);
  par(ePE_MW_ModeloTeorico, &TFormAurvend::ePE_MW_ModeloTeoricoChange);
  par(ePE_MW_Representantes, &TFormAurvend::ePE_MW_RepresentantesChange);
  par(eME_Peso, &TFormAurvend::eME_PesoChange);
  par(eHoras_Buffer, &TFormAurvend::eHoras_BufferChange);
  par(NIDcentralAnemo, &TFormAurvend::NIDcentralAnemoChange);
  par(NIDcentralesAunir, &TFormAurvend::NIDcentralesAunirChange);
  connect(PorcentajeAjusteCurvaSinf, &QLineEdit::textChanged, this,
          [this] { PorcentajeAjusteCurvaSinfChange(); });
  connect(FechaDesde1, &QDateEdit::dateChanged, this, [this] { FechaDesde1Change(); });
  connect(FechaHasta1, &QDateEdit::dateChanged, this, [this] { FechaHasta1Change(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
    if (PageControl1->widget(i) == TabSheet4) TabSheet4Show();
  });
  TabSheet3->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TabSheet3, &QWidget::customContextMenuRequested, this, [this] { TabSheet3ContextPopup(); });

  Conectar(btCalcular, &TFormAurvend::btCalcularClick);
  Conectar(btCalcular1, &TFormAurvend::btCalcularClick);
  Conectar(btCargarCalibrador, &TFormAurvend::btCargarCalibradorClick);
  Conectar(btGuardarCalibrador, &TFormAurvend::btGuardarCalibradorClick);
  Conectar(btCalibrarParque, &TFormAurvend::btCalibrarParqueClick);
  Conectar(btCambiar_ro, &TFormAurvend::btCambiar_roClick);
  Conectar(CalibrarSimpleEthaMeteo, &TFormAurvend::CalibrarSimpleEthaMeteoClick);
  Conectar(Calcularviento, &TFormAurvend::CalcularvientoClick);
  Conectar(btUpdateMTinDB, &TFormAurvend::btUpdateMTinDBClick);
  Conectar(btBajarParque, &TFormAurvend::btBajarParqueClick);
  Conectar(btLoadFromArchi_ModeloMTySeries, &TFormAurvend::btLoadFromArchi_ModeloMTySeriesClick);
  Conectar(btCalcularMC, &TFormAurvend::btCalcularMCClick);
  Conectar(btCargarMC, &TFormAurvend::btCargarMCClick);
  Conectar(btCargarMC1, &TFormAurvend::btCargarMCClick);
  Conectar(btProcesarSeriesConMC, &TFormAurvend::btProcesarSeriesConMCClick);
  Conectar(btProcesarSeriesConMC1, &TFormAurvend::btProcesarSeriesConMCClick);
  Conectar(btProcesarRestricciones, &TFormAurvend::btProcesarRestriccionesClick);
  Conectar(btProcesarRestricciones1, &TFormAurvend::btProcesarRestriccionesClick);
  Conectar(CrearSupercentral, &TFormAurvend::CrearSupercentralClick);
  Conectar(BorrarSupercentral, &TFormAurvend::BorrarSupercentralClick);
  Conectar(Button1, &TFormAurvend::Button1Click);
  Conectar(btLevantarCurvaAeroADB, &TFormAurvend::btLevantarCurvaAeroADBClick);
  Conectar(CalcularReduccion, &TFormAurvend::CalcularReduccionClick);

  for (TPaintBox* pb : {pb_Parque_original, pb_Parque_simple}) {
    connect(pb, &TPaintBox::MouseMove, this,
            [this](int x, int y) { Ejecutar([this, x, y] { pb_Parque_originalMouseMove(x, y); }); });
    connect(pb, &TPaintBox::MouseDown, this,
            [this](int x, int y) { Ejecutar([this, x, y] { pb_Parque_originalMouseDown(x, y); }); });
  }
  connect(pb_Parque_simple, &TPaintBox::Click, this, [this] { pb_Parque_simpleClick(); });
  for (TPaintBox* pb : {PaintBox1, PaintBox2, PaintBox3})
    connect(pb, &TPaintBox::Click, this, [this] { PaintBox1Click(); });
}

void TFormAurvend::FormCreate() {
  ParqueMT = nullptr;
  calibrador_.reset();
  mc_.reset();
  if (!bd_) bd_ = std::make_unique<TOperacionesBD>(OperacionesBD());
  dbCon = bd_->con.get();
  eVAnemoEntrada->PonerTexto(RealATextoGeneral(9.9));
  eGamma_Atmosfera->PonerTexto(RealATextoGeneral(0.4));
  eAlfaTerreno->PonerTexto(RealATextoGeneral(0.5));
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), false);
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), false);
  PageControl1->setCurrentWidget(TabSheet5);
}

void TFormAurvend::FormClose() {
  if (cerrado_) return;
  cerrado_ = true;
  MolinoSeleccionado = nullptr;
  ParqueMT = nullptr;
  mc_.reset();
  calibrador_.reset();
  baseCalibrador_.reset();
  parque_.reset();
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
    Consola().Vaciar();
    progreso_->Terminar();
    dialogos_->Error(e.what());
  } catch (...) {
    ok = false;
    progreso_->Terminar();
    dialogos_->Error("Error desconocido");
  }
  progresosUltimaAccion_ = progreso_->Llamadas();
  progreso_.reset();
  Consola().Vaciar();
  ocupado_ = false;
  return ok;
}

int TFormAurvend::EnteroDe(const QString& texto) const {
  return StrToInt(texto.toStdString());
}

bool TFormAurvend::MapaAjustado() const {
  return ParqueMT != nullptr && ParqueMT->ventana.pw > 0 && ParqueMT->ventana.ph > 0;
}

bool TFormAurvend::HayCalibrador() {
  if (calibrador_) return true;
  dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
  return false;
}

void TFormAurvend::SoltarParqueMT() {
  MolinoSeleccionado = nullptr;
  ParqueMT = nullptr;
  parque_.reset();
}

void TFormAurvend::PonerParqueMT(std::shared_ptr<TParque_ModeloTeorico> p) {
  SoltarParqueMT();
  parque_ = std::move(p);
  ParqueMT = parque_.get();
}

void TFormAurvend::PonerCalibrador(std::shared_ptr<TCalibradorParque> c,
                                   std::shared_ptr<TParque_ModeloTeorico> base) {
  // ParqueMT and the selected turbine are forgotten when the objects replaced here held them.
  const TParque_ModeloTeorico* p = ParqueMT;
  const bool sigueRetenido = p == parque_.get() || p == base.get() || (c && p == c->ModeloTeorico) ||
                             (mc_ && p == mc_->ModeloTeorico);
  if (!sigueRetenido) {
    ParqueMT = nullptr;
    MolinoSeleccionado = nullptr;
  }
  calibrador_.reset(); // the calibrator goes before the farm it reads
  baseCalibrador_ = std::move(base);
  calibrador_ = std::move(c);
}

// --- Twins ---
void TFormAurvend::eDir1Change() {
  eDir->setText(eDir1->text());
}
void TFormAurvend::eDirChange() {
  eDir1->setText(eDir->text());
}
void TFormAurvend::eVAnemoEntrada1Change() {
  eVAnemoEntrada->setText(eVAnemoEntrada1->text());
}
void TFormAurvend::eVAnemoEntradaChange() {
  eVAnemoEntrada1->setText(eVAnemoEntrada->text());
}
void TFormAurvend::eAlfaTerreno1Change() {
  eAlfaTerreno->setText(eAlfaTerreno1->text());
}
void TFormAurvend::eAlfaTerrenoChange() {
  eAlfaTerreno1->setText(eAlfaTerreno->text());
}
void TFormAurvend::eGamma_Atmosfera1Change() {
  eGamma_Atmosfera->setText(eGamma_Atmosfera1->text());
}
void TFormAurvend::eGamma_AtmosferaChange() {
  eGamma_Atmosfera1->setText(eGamma_Atmosfera->text());
}
void TFormAurvend::efpv3pe1Change() {
  efpv3pe->setText(efpv3pe1->text());
}
void TFormAurvend::efpv3peChange() {
  efpv3pe1->setText(efpv3pe->text());
}
void TFormAurvend::eFactorPerdidasParque1Change() {
  eFactorPerdidasParque->setText(eFactorPerdidasParque1->text());
}
void TFormAurvend::eFactorPerdidasParqueChange() {
  eFactorPerdidasParque1->setText(eFactorPerdidasParque->text());
}
void TFormAurvend::eLimiteDePotencia1Change() {
  eLimiteDePotencia->setText(eLimiteDePotencia1->text());
}
void TFormAurvend::eLimiteDePotenciaChange() {
  eLimiteDePotencia1->setText(eLimiteDePotencia->text());
}
void TFormAurvend::eEthaMeteo2Change() {
  eEthaMeteo->setText(eEthaMeteo2->text());
}
void TFormAurvend::eEthaMeteoChange() {
  eEthaMeteo2->setText(eEthaMeteo->text());
}
void TFormAurvend::eEthaMeteo1Change() {
  eEthaMeteo->setText(eEthaMeteo1->text());
}
void TFormAurvend::TabSheet4Show() {
  eEthaMeteo1->setText(eEthaMeteo->text());
}
void TFormAurvend::eVAnemoResultanteChange() {
  eVAnemoResultante1->setText(eVAnemoResultante->text());
}
void TFormAurvend::ePE_MW_ModeloTeoricoChange() {
  ePE_MW_ModeloTeorico1->setText(ePE_MW_ModeloTeorico->text());
}
void TFormAurvend::ePE_MW_RepresentantesChange() {
  ePE_MW_Representantes1->setText(ePE_MW_Representantes->text());
}
void TFormAurvend::eME_PesoChange() {
  eME_Peso1->setText(eME_Peso->text());
}
void TFormAurvend::FechaDesde1Change() {
  FechaDesde->setDate(FechaDesde1->date());
}
void TFormAurvend::FechaHasta1Change() {
  FechaHasta->setDate(FechaHasta1->date());
}

// --- Window routines ---
void TFormAurvend::LeerParametrosModeloTeorico() {
  TTextosParametrosMT t{eAlfaTerreno->Texto(),          eGamma_Atmosfera->Texto(),  efpv3pe->Texto(),
                        eFactorPerdidasParque->Texto(), eLimiteDePotencia->Texto(), eEthaMeteo->Texto()};
  ::LeerParametrosModeloTeorico(*ParqueMT, t);
}

void TFormAurvend::MostrarParametros() {
  const TTextosParametrosMT t = TextosParametrosMT(*ParqueMT);
  eGamma_Atmosfera->PonerTexto(t.gamma_atmosfera);
  eAlfaTerreno->PonerTexto(t.alfa_terreno);
  efpv3pe->PonerTexto(t.fpv3pe);
  eFactorPerdidasParque->PonerTexto(t.factor_perdidas);
  eLimiteDePotencia->PonerTexto(t.potencia_autorizada_mw);
  eEthaMeteo->PonerTexto(t.meteo_etha);
  eGamma_Atmosfera1->PonerTexto(t.gamma_atmosfera);
  eAlfaTerreno1->PonerTexto(t.alfa_terreno);
  efpv3pe1->PonerTexto(t.fpv3pe);
  eFactorPerdidasParque1->PonerTexto(t.factor_perdidas);
  eLimiteDePotencia1->PonerTexto(t.potencia_autorizada_mw);
  eEthaMeteo2->PonerTexto(t.meteo_etha);
}

void TFormAurvend::MostrarCalibrador() {
  TCalibradorParque* c = calibrador_.get();
  MolinoSeleccionado = nullptr;
  ParqueMT = c->ModeloTeorico;
  parque_.reset();
  ParqueMT->FijarVentana(0, 30, pb_Parque_original->Ancho(), pb_Parque_original->Alto());
  setWindowTitle(Q("Calibrador cargado, Parque: " + ParqueMT->nombre));
  MostrarParametros();
}

void TFormAurvend::CargarCalibrador(const std::string& archivo) {
  std::shared_ptr<TCalibradorParque> c = ::CargarCalibrador(archivo);
  PonerCalibrador(std::move(c), nullptr);
  MostrarCalibrador();
}

void TFormAurvend::CargarModeloCalibrado(const std::string& archivo) {
  std::string comparacion;
  std::shared_ptr<TParque_ModeloCombinado> mc = ::CargarModeloCalibrado(archivo, comparacion);
  mc_ = mc;
  PonerCalibrador(mc, nullptr);
  MostrarCalibrador();
}

void TFormAurvend::VelocidadesMT_To_PB(TPaintBox* pb) {
  if (ParqueMT == nullptr) {
    if (auto f = dialogos_->AbrirArchivo("odCalibrador", odCalibrador)) CargarCalibrador(*f);
    if (ParqueMT == nullptr) return;
  }
  QCoreApplication::processEvents();
  pb->PonerImagen(ImagenMapaParque(*ParqueMT, pb->Ancho(), pb->Alto()));
}

void TFormAurvend::Graficar_Estadistica_Datos_ME() {
  PaintBox2->Llenar(Qt::white);
  PaintBox3->Llenar(Qt::white);
  QPainter pv(&PaintBox2->Imagen());
  QPainter pd(&PaintBox3->Imagen());
  const TTablaEstadisticasME t =
      ::Graficar_Estadistica_Datos_ME(*calibrador_->ModeloEmpirico, pv, PaintBox2->Ancho(), PaintBox2->Alto(),
                                      pd, PaintBox3->Ancho(), PaintBox3->Alto());
  pv.end();
  pd.end();
  PaintBox2->Actualizar();
  PaintBox3->Actualizar();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 8; ++r)
      StringGrid1->item(r, c)->setText(Q(t[size_t(c)][size_t(r)]));
}

// --- Simulation ---
void TFormAurvend::btCalcularClick() {
  if (ParqueMT == nullptr) {
    if (auto f = dialogos_->AbrirArchivo("odCalibrador", odCalibrador)) CargarCalibrador(*f);
    if (ParqueMT == nullptr) {
      dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
      return;
    }
  }
  QCoreApplication::processEvents();
  ParqueMT->FijarVentana(0, 30, pb_Parque_original->Ancho(), pb_Parque_original->Alto());
  pb_Parque_original->Llenar(Qt::white);
  const double v = StrToReal(eVAnemoEntrada->Texto());
  const double d = StrToReal(eDir->Texto());
  LeerParametrosModeloTeorico();
  const TResultadoSimulacion r = SimularModelos(*ParqueMT, calibrador_.get(), d, v);
  VientoLibre->PonerTexto(RealATextoGeneral(r.mt.v_libre));
  ePE_MW_ModeloTeorico->PonerTexto(RealATextoGeneral(r.mt.potencia));
  eVAnemoResultante->PonerTexto(RealATextoGeneral(r.mt.v_meteo_modelo));
  if (r.conModeloEmpirico) {
    ePE_MW_Representantes->PonerTexto(RealATextoGeneral(r.P_ME));
    eME_Peso->PonerTexto(RealATextoGeneral(r.peso));
  } else {
    ePE_MW_Representantes->PonerTexto(kSinModeloEmpirico);
    eME_Peso->PonerTexto(kSinModeloEmpirico);
  }
  VelocidadesMT_To_PB(pb_Parque_original);
  // Both boxes have the same size: the second receives the same picture.
  if (pb_Parque_simple->Ancho() == pb_Parque_original->Ancho() &&
      pb_Parque_simple->Alto() == pb_Parque_original->Alto())
    pb_Parque_simple->PonerImagen(pb_Parque_original->Imagen());
  else
    VelocidadesMT_To_PB(pb_Parque_simple);
}

// --- Map pointer ---
void TFormAurvend::pb_Parque_originalMouseMove(int X, int Y) {
  if (!MapaAjustado()) return;
  eCoordenadasXY->setText(Q(TextoCoordenadasXY(*ParqueMT, X, Y)));
  std::string t;
  if (TextoMolino(*ParqueMT, X, Y, t)) eMolino->setText(Q(t));
}

void TFormAurvend::pb_Parque_originalMouseDown(int X, int Y) {
  if (!MapaAjustado()) return;
  MolinoSeleccionado = ParqueMT->MolinoCercano(X, Y);
  if (MolinoSeleccionado == nullptr) return;
  eEthaMolino->PonerTexto(RealATextoGeneral(MolinoSeleccionado->etha));
  const QImage entorno = ImagenEntornoMolino(pb_Parque_original->Imagen(), *ParqueMT, *MolinoSeleccionado);
  QGuiApplication::clipboard()->setImage(entorno);
}

// --- Calibrator files ---
void TFormAurvend::btCargarCalibradorClick() {
  auto f = dialogos_->AbrirArchivo("odCalibrador", odCalibrador);
  if (!f) return;
  ArchivoCalibradorActual = *f;
  CargarCalibrador(*f);
}

void TFormAurvend::btGuardarCalibradorClick() {
  if (!HayCalibrador()) return;
  auto f = dialogos_->GuardarArchivo("sdCalibrador", sdCalibrador);
  if (!f) return;
  LeerParametrosModeloTeorico();
  calibrador_->SaveToFile(*f);
}

void TFormAurvend::btCargarMCClick() {
  auto f = dialogos_->AbrirArchivo("odCalibrador", odCalibrador);
  if (!f) return;
  CargarModeloCalibrado(*f);
}

void TFormAurvend::btLoadFromArchi_ModeloMTySeriesClick() {
  const int nid = EnteroDe(eNidCentral->text());
  const int inf = EnteroDe(PorcentajeAjusteCurvaSinf->text());
  const int sup = EnteroDe(PorcentajeAjusteCurvaSsup->text());
  SoltarParqueMT();
  nidCentral = nid;
  PorcentajeAjusteInf = inf;
  PorcentajeAjusteSup = sup;
  std::shared_ptr<TParque_ModeloTeorico> parque =
      TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(nid));
  PonerParqueMT(parque);
  ParqueMT->FijarVentana(0, 30, pb_Parque_original->Ancho(), pb_Parque_original->Alto());
  const TTextosParametrosMT t = TextosParametrosMT(*ParqueMT);
  eAlfaTerreno->PonerTexto(t.alfa_terreno);
  eGamma_Atmosfera->PonerTexto(t.gamma_atmosfera);
  efpv3pe->PonerTexto(t.fpv3pe);
  eFactorPerdidasParque->PonerTexto(t.factor_perdidas);
  eLimiteDePotencia->PonerTexto(t.potencia_autorizada_mw);
  eEthaMeteo->PonerTexto(t.meteo_etha);
  PonerCalibrador(nullptr, nullptr);
  std::string archivo;
  std::shared_ptr<TCalibradorParque> c = CrearCalibradorDeParque(
      *parque, ArchiCentral(nid, SUFIJO_SERIES10MIN), PorcentajeAjusteInf, PorcentajeAjusteSup, "", archivo);
  PonerCalibrador(std::move(c), parque);
  Graficar_Estadistica_Datos_ME();
  MostrarCalibrador();
}

void TFormAurvend::btCalcularMCClick() {
  const int nid = EnteroDe(eNidCentral->text());
  nidCentral = nid;
  std::string archivo;
  std::shared_ptr<TParque_ModeloCombinado> mc = CrearModeloCombinado(ArchiCalibrador(nid), "", archivo);
  mc_ = std::move(mc);
}

// --- Calibration ---
void TFormAurvend::btCalibrarParqueClick() {
  if (ParqueMT == nullptr) {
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
  const double e = CalibrarParque(*calibrador_, "", archivo);
  eErr2Calibrar->PonerTexto(RealATextoGeneral(e));
}

void TFormAurvend::CalibrarSimpleEthaMeteoClick() {
  if (!calibrador_) {
    int nid = nidCentral;
    try {
      nid = StrToInt(eNidCentral->Texto());
    } catch (const std::exception&) {
    }
    TLineaConsola(true) << "No existe el Calibrador de la Central " << nid << ".\n";
    dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
    return;
  }
  CalibracionSimpleEthaMeteo(*calibrador_);
  MostrarCalibrador();
}

void TFormAurvend::btCambiar_roClick() {
  const double x = StrToReal(eEthaMolino->Texto());
  if (ParqueMT == nullptr) {
    dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
    return;
  }
  if (!cbCambiarTodosLosRo->isChecked() && MolinoSeleccionado == nullptr) {
    dialogos_->Informar(
        "Seleccione primero un molino en el mapa del parque, o marque \"Cambiar todos los Ro.\".");
    return;
  }
  CambiarEthaMolinos(*ParqueMT, x, cbCambiarTodosLosRo->isChecked(), MolinoSeleccionado);
}

void TFormAurvend::CalcularvientoClick() {
  const double P = StrToReal(vientoparapot->Texto());
  if (ParqueMT == nullptr) {
    dialogos_->Informar(MENSAJE_SIN_CALIBRADOR);
    return;
  }
  const double d = StrToReal(eDir->Texto());
  const double v = StrToReal(eVAnemoEntrada->Texto());
  const TResultadoVientoMT r = VientoParaPotenciaMT(*ParqueMT, d, v, P);
  if (r.excedeAutorizada) {
    dialogos_->Informar(MensajePotenciaAutorizada(ParqueMT->potencia_autorizada_mw));
    return;
  }
  VientoDeLaPotMW->PonerTexto(RealATextoGeneral(r.dp_libre));
}

// --- Database ---
void TFormAurvend::btUpdateMTinDBClick() {
  if (!HayCalibrador()) return;
  bd_->ActualizarMT(*calibrador_->ModeloTeorico);
}

void TFormAurvend::btBajarParqueClick() {
  SoltarParqueMT();
  nidCentral = EnteroDe(eNidCentral->text());
  std::string archivo;
  std::shared_ptr<TParque_ModeloTeorico> p = bd_->BajarParque(nidCentral, archivo);
  PonerParqueMT(std::move(p));
  // The boxes show the downloaded model's parameters, so that a simulation reads them.
  MostrarParametros();
}

void TFormAurvend::CrearSupercentralClick() {
  const TDAofNInt nids = StrToDAofNInt(NIDcentralesAunir->Texto(), ';');
  const int nidMeteo = EnteroDe(NIDcentralAnemo->text());
  SoltarParqueMT();
  std::string archivoCLP;
  std::shared_ptr<TParque_ModeloTeorico> p =
      bd_->CrearSupercentral(nidMeteo, nids, PorcentajeAjusteInf, PorcentajeAjusteSup, archivoCLP);
  PonerParqueMT(p);
  MostrarParametros();
  if (!archivoCLP.empty()) PonerCalibrador(::CargarCalibrador(archivoCLP), nullptr);
}

void TFormAurvend::BorrarSupercentralClick() {
  const int n = EnteroDe(NIDsupercentralBorrar->text());
  std::string mensaje;
  const bool borrada = bd_->BorrarSupercentral(
      n, [this](const std::string& t, const std::string& p) { return dialogos_->Confirmar(t, p); }, mensaje);
  if (!mensaje.empty()) dialogos_->Informar(mensaje);
  if (borrada) {
    SoltarParqueMT();
    PonerCalibrador(nullptr, nullptr);
  }
}

// --- Restrictions ---
bool TFormAurvend::ElegirSeriesDeCentral(int nid) {
  ArchivoSeriesActual = ArchiCentral(nid, SUFIJO_SERIES10MIN);
  odProcesarSeries.carpeta = CarpetaCentral(nid);
  auto f = dialogos_->AbrirArchivo("odProcesarSeries", odProcesarSeries);
  if (!f) {
    dialogos_->Informar(MENSAJE_SIN_SERIES);
    return false;
  }
  ArchivoSeriesActual = *f;
  return true;
}

void TFormAurvend::btProcesarSeriesConMCClick() {
  if (!HayCalibrador()) return;
  if (!mc_) {
    dialogos_->Informar("Cargue primero un modelo calibrado (.pmc) con \"Cargar Modelo Calibrado\".");
    return;
  }
  const int nid = calibrador_->ModeloTeorico->nid_central;
  if (!ElegirSeriesDeCentral(nid)) return;
  const int B = EnteroDe(eHoras_Buffer->text());
  TDAofRecsEnergiaPorFecha energias;
  const TResultadoVentana r = CalcularConTodosLosDatos(*mc_, ArchivoSeriesActual, FechaDesde->Fecha(),
                                                       FechaHasta->Fecha(), B, bd_->FactorSMEC, false, false,
                                                       energias, CarpetaCentral(nid), 0, EstimadorElegido());
  dialogos_->Informar("Cálculo terminado. Resultados: " + r.archivoResultados);
}

// The check box asks for the censored estimator explicitly: a history too short for its farm curve
// stops the run with its message instead of falling back to the described estimator.
TOpcionEstimador TFormAurvend::EstimadorElegido() const {
  if (!cbEstimadorCensurado->isChecked()) return {};
  return {TTipoEstimador::Censurado, true};
}

void TFormAurvend::btProcesarRestriccionesClick() {
  if (!HayCalibrador()) return;
  const int n = calibrador_->ModeloTeorico->nid_central;
  const std::string pmc = ArchiModeloMC(n);
  if (!ElegirSeriesDeCentral(n)) return;
  const int B = EnteroDe(eHoras_Buffer->text());
  const TResultadoRestricciones r =
      CalcularSoloRestricciones(pmc, ArchivoSeriesActual, FechaDesde->Fecha(), FechaHasta->Fecha(), B,
                                bd_->FactorSMEC, CarpetaCentral(n), 0, EstimadorElegido());
  dialogos_->Informar("Cálculo terminado: " + std::to_string(r.periodos.size()) +
                      " períodos de restricción. Reporte horario: " + r.archivoHorario);
}

// --- Curves of the three models ---
void TFormAurvend::Button1Click() {
  if (!HayCalibrador()) return;
  if (!mc_ || ParqueMT == nullptr) {
    dialogos_->Informar("Cargue primero un modelo calibrado (.pmc) con \"Cargar Modelo Calibrado\".");
    return;
  }
  const double d = StrToReal(eDir->Texto());
  LeerParametrosModeloTeorico();
  const TCurvasModelos c = GraficoCurvasModelos(*ParqueMT, *calibrador_, *mc_, d);
  PaintBox1->Llenar(Qt::white);
  QPainter p(&PaintBox1->Imagen());
  c.grafico->Draw(p, PaintBox1->Ancho(), PaintBox1->Alto());
  p.end();
  PaintBox1->Actualizar();
}

QImage TFormAurvend::Captura(int pagina) {
  QWidget* paginas[] = {TabSheet2, TabSheet3, TabSheet4, TabSheet5};
  if (pagina < 2 || pagina > 5) throw Exception("La página debe ser 2, 3, 4 o 5: " + std::to_string(pagina));
  QWidget* w = paginas[pagina - 2];
  const int i = PageControl1->indexOf(w);
  const bool visible = PageControl1->isTabVisible(i);
  QWidget* anterior = PageControl1->currentWidget();
  PageControl1->setTabVisible(i, true);
  PageControl1->setCurrentWidget(w);
  QCoreApplication::processEvents();
  const QImage img = grab().toImage();
  PageControl1->setCurrentWidget(anterior);
  PageControl1->setTabVisible(i, visible);
  return img;
}
