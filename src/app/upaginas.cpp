/*
 * Builds the four pages of the main window from Qt widgets. Each public builder puts a layout on
 * the page it is given and returns a struct that only points at the new controls; the widgets stay
 * alive through their Qt parents. A Crear* helper makes every control with its object name,
 * caption and initial text. A Colocar* helper then reads those pointers and lays the controls into
 * grid or box layouts in a fixed order. So every Crear step must run before the Colocar step that
 * places its controls, or null pointers reach the layouts.
 */
#include "app/upaginas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "app/ucontroles.h"

namespace {

// A control of kind W made with its text, on `padre`, under the name the window's code and tests use.
template <class W> W* Control(const QString& nombre, const QString& texto, QWidget* padre) {
  // W must have a constructor taking the text and the parent, as the QPushButton, QLabel,
  // QCheckBox and QLineEdit uses below do.
  auto* w = new W(texto, padre);
  // Controls are found and wired by this name, so two controls with the same name on one page
  // would make such a lookup ambiguous.
  w->setObjectName(nombre);
  return w;
}

QPushButton* Boton(const QString& nombre, const QString& texto, QWidget* padre) {
  return Control<QPushButton>(nombre, texto, padre);
}
QLabel* Etiqueta(const QString& nombre, const QString& texto, QWidget* padre) {
  return Control<QLabel>(nombre, texto, padre);
}
QCheckBox* Casilla(const QString& nombre, const QString& texto, QWidget* padre) {
  return Control<QCheckBox>(nombre, texto, padre);
}
QLineEdit* Edit(const QString& nombre, const QString& texto, QWidget* padre) {
  return Control<QLineEdit>(nombre, texto, padre);
}

// The box gets a fixed width so it never grows or shrinks with the window. The neighbouring map,
// added with a stretch, takes all the spare width.
QGroupBox* Grupo(const QString& nombre, const QString& titulo, int ancho, QWidget* padre) {
  auto* g = new QGroupBox(titulo, padre);
  g->setObjectName(nombre);
  g->setFixedWidth(ancho);
  return g;
}

// A box larger than the room left for it scrolls inside it (the window keeps its size).
QScrollArea* Desplazable(QWidget* contenido, QWidget* padre) {
  // The scroll area becomes the page-side parent. setWidget reparents `contenido`, which is why
  // the paint boxes and the chart box can be created with no parent.
  auto* s = new QScrollArea(padre);
  // The name is derived from the content's name. For example, "pb_Parque_simple" gives
  // "pb_Parque_simple_desplazable".
  s->setObjectName(contenido->objectName() + "_desplazable");
  s->setWidget(contenido);
  // Without resizing, the content keeps its own size (for example the 978 × 616 map). A smaller
  // area then shows scroll bars instead of squeezing the content.
  s->setWidgetResizable(false);
  s->setFrameShape(QFrame::NoFrame);
  return s;
}

// One row of a two-column grid: the left control and the right one (none: the row has one).
using TFilaDeDos = std::pair<QWidget*, QWidget*>;

// Lays `filas` on `g` from row `f`, one grid row each; returns the row after the last.
int ColocarEnDosColumnas(QGridLayout* g, int f, std::initializer_list<TFilaDeDos> filas) {
  // Each pair takes one row: the first widget in column 0 and the second in column 1.
  for (const TFilaDeDos& fila : filas) {
    g->addWidget(fila.first, f, 0);
    // A null second widget leaves column 1 of that row empty, as with the caption rows "Salidas"
    // and "Restricciones Operativas".
    if (fila.second != nullptr) g->addWidget(fila.second, f, 1);
    ++f;
  }
  // For example, starting at row 0 with 15 pairs gives rows 0 to 14 and returns 15.
  return f;
}

// Adds the controls top to bottom in list order, with no stretch. Callers add their own stretch
// afterwards.
void AgregarEnColumna(QVBoxLayout* columna, std::initializer_list<QWidget*> controles) {
  for (QWidget* w : controles)
    columna->addWidget(w);
}

// --- TabSheet5 ---

// The inputs, outputs and restriction controls of the group box "Entradas".
void CrearEntradasUsuario(TControlesPaginaUsuario& c) {
  // Every control is parented to GroupBox2, so the caller must create that box first. The output
  // edits start with placeholder texts until the window writes results into them.
  QWidget* p = c.GroupBox2;
  c.eDir1 = new TLabeledEdit("eDir1", "Dirección E.M. [°]", "270", p);
  c.eVAnemoEntrada1 = new TLabeledEdit("eVAnemoEntrada1", "Velocidad E.M. [m/s] ", "9.99", p);
  c.eAlfaTerreno1 = new TLabeledEdit("eAlfaTerreno1", "Alfa terreno:", "0.006", p);
  c.eGamma_Atmosfera1 = new TLabeledEdit("eGamma_Atmosfera1", "Gamma Atmósfera:", "0.006", p);
  c.efpv3pe1 = new TLabeledEdit("efpv3pe1", "fpv3pe:", "1", p);
  c.eFactorPerdidasParque1 = new TLabeledEdit("eFactorPerdidasParque1", "Factor de pérdidas:", "1", p);
  c.eLimiteDePotencia1 = new TLabeledEdit("eLimiteDePotencia1", "Límite de potencia [MW]", "1", p);
  c.eEthaMeteo2 = new TLabeledEdit("eEthaMeteo2", "Etha E.M.", "1", p, 190);
  c.btCargarMC1 = Boton("btCargarMC1", "Cargar Modelo Calibrado", p);
  c.btCalcular1 = Boton("btCalcular1", "Simular Modelo Teórico", p);
  c.Label3 = Etiqueta("Label3", "Salidas", p);
  c.eVAnemoResultante1 = new TLabeledEdit("eVAnemoResultante1", "Velocidad E.M. [m/s] ", "???", p);
  c.ePE_MW_ModeloTeorico1 =
      new TLabeledEdit("ePE_MW_ModeloTeorico1", "Potencia Modelo Teórico [MW]", "ePE_MW_ModeloTeorico", p);
  c.ePE_MW_Representantes1 =
      new TLabeledEdit("ePE_MW_Representantes1", "Potencia Modelo Empírico [MW]", "ePE_MW_Representantes", p);
  c.eME_Peso1 = new TLabeledEdit("eME_Peso1", "Peso Datos Modelo Empírico", "eME_Peso", p);
  c.Label4 = Etiqueta("Label4", "Restricciones Operativas", p);
  c.Label5 = Etiqueta("Label5", "Desde (>=)", p);
  c.FechaDesde1 = new TFechaEdit("FechaDesde1", QDate(2015, 10, 28), p);
  c.Label6 = Etiqueta("Label6", "Hasta (<=)", p);
  c.FechaHasta1 = new TFechaEdit("FechaHasta1", QDate(2016, 1, 15), p);
  c.btProcesarSeriesConMC1 = Boton("btProcesarSeriesConMC1", "Calcular con todos los datos", p);
  c.btProcesarRestricciones1 = Boton("btProcesarRestricciones1", "Calcular solo las R.O.", p);
  c.cbSoloTeorico = Casilla("cbSoloTeorico", "Solo Modelo Teórico.", p);
  // The censored estimator of the energy not supplied, off by default (the described one runs).
  c.cbEstimadorCensurado = Casilla("cbEstimadorCensurado", "Estimador censurado", p);
  c.btValidarCensurado1 = Boton("btValidarCensurado1", "Validar estimador censurado", p);
  c.eHoras_Buffer = new TLabeledEdit("eHoras_Buffer", "Muestras Buffer", "6", p);
  // The SMEC/SCADA factor of both restriction actions: read from the database, or typed.
  c.eFactorSMEC1 = new TLabeledEdit("eFactorSMEC1", "Factor SMEC/SCADA", "", p);
  c.lBaseDatos1 = Etiqueta("lBaseDatos1", "Base de datos:", p);
  // Wrapping keeps a long database name inside the fixed 421-pixel box. Making the text selectable
  // lets the user copy it.
  c.lBaseDatos1->setWordWrap(true);
  c.lBaseDatos1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Starts empty; the label has no text until something sets it.
  c.lMolino1 = Etiqueta("lMolino1", "", p);
}

void ColocarEntradasUsuario(const TControlesPaginaUsuario& c) {
  // The grid is installed on GroupBox2, which then owns every control placed in it.
  auto* g = new QGridLayout(c.GroupBox2);
  g->setVerticalSpacing(3);
  // The 15 pairs fill rows 0 to 14, so f is 15.
  const int f = ColocarEnDosColumnas(g, 0,
                                     {{c.eDir1, c.eVAnemoEntrada1},
                                      {c.eAlfaTerreno1, c.eGamma_Atmosfera1},
                                      {c.efpv3pe1, c.eFactorPerdidasParque1},
                                      {c.eLimiteDePotencia1, c.eEthaMeteo2},
                                      {c.btCargarMC1, c.btCalcular1},
                                      {c.Label3, nullptr},
                                      {c.eVAnemoResultante1, c.ePE_MW_ModeloTeorico1},
                                      {c.ePE_MW_Representantes1, c.eME_Peso1},
                                      {c.Label4, nullptr},
                                      {c.Label5, c.Label6},
                                      {c.FechaDesde1, c.FechaHasta1},
                                      {c.btProcesarSeriesConMC1, c.btProcesarRestricciones1},
                                      {c.cbSoloTeorico, c.eHoras_Buffer},
                                      {c.cbEstimadorCensurado, c.eFactorSMEC1},
                                      {c.btValidarCensurado1, nullptr}});
  // The two information labels span both columns, at rows f and f + 1 (15 and 16).
  g->addWidget(c.lBaseDatos1, f, 0, 1, 2);
  g->addWidget(c.lMolino1, f + 1, 0, 1, 2);
  // A stretch on the row after the last (row 17) takes the spare height, so all rows keep their
  // natural height at the top of the box.
  g->setRowStretch(f + 2, 1);
  // findChildren searches recursively, so it finds every TLabeledEdit under GroupBox2, including
  // eEthaMeteo2, which was built with its own width. All edit fields end up 190 pixels wide. This
  // must run after CrearEntradasUsuario, since it only reaches edits that already exist.
  for (TLabeledEdit* e : c.GroupBox2->findChildren<TLabeledEdit*>())
    e->Edit()->setFixedWidth(190);
}

// --- TabSheet2 ---

const int kAnchoEditTeorico = 150;

// Panel1: the turbine picked on the map, its factor and the station factors.
void CrearPanelMolino(TControlesPaginaTeorico& c, QWidget* padre) {
  const int a = kAnchoEditTeorico;
  // Panel1 is parented to the caller's widget (GroupBox1) and placed later by
  // ColocarControlesTeorico as one row spanning both columns.
  c.Panel1 = new QWidget(padre);
  c.Panel1->setObjectName("Panel1");
  auto* gp = new QGridLayout(c.Panel1);
  // Zero margins line the panel's contents up with the columns of the surrounding grid.
  gp->setContentsMargins(0, 0, 0, 0);
  c.eEthaMolino = new TLabeledEdit("eEthaMolino", "Molino_etha: ", "1", c.Panel1, a);
  c.btCambiar_ro = Boton("btCambiar_ro", "Cambiar ro", c.Panel1);
  c.cbCambiarTodosLosRo = Casilla("cbCambiarTodosLosRo", "Cambiar todos los Ro.", c.Panel1);
  c.eMolino = Edit("eMolino", "eMolino", c.Panel1);
  c.eEthaMeteo = new TLabeledEdit("eEthaMeteo", "Meteo_etha: ", "1", c.Panel1, a);
  c.eCoordenadasXY = Edit("eCoordenadasXY", "eCoordenadasXY", c.Panel1);
  gp->addWidget(c.eEthaMolino, 0, 0);
  gp->addWidget(c.btCambiar_ro, 0, 1);
  // The check box, the turbine text and the coordinates each span both columns. eEthaMeteo stays
  // in column 0 of row 3.
  gp->addWidget(c.cbCambiarTodosLosRo, 1, 0, 1, 2);
  gp->addWidget(c.eMolino, 2, 0, 1, 2);
  gp->addWidget(c.eEthaMeteo, 3, 0);
  gp->addWidget(c.eCoordenadasXY, 4, 0, 1, 2);
}

// The parameters, the simulation, the calibration and the free wind for a target power.
void CrearControlesTeorico(TControlesPaginaTeorico& c) {
  // Every control here is parented to GroupBox1, so the caller must create the box before calling
  // this.
  QWidget* p = c.GroupBox1;
  const int a = kAnchoEditTeorico;
  c.eDir = new TLabeledEdit("eDir", "Dirección [°]", "270", p, a);
  c.eVAnemoEntrada = new TLabeledEdit("eVAnemoEntrada", "VAnemo [m/s] ", "9.99", p, a);
  c.eAlfaTerreno = new TLabeledEdit("eAlfaTerreno", "Alfa terreno:", "0.006", p, a);
  c.eGamma_Atmosfera = new TLabeledEdit("eGamma_Atmosfera", "Gamma Atmósfera:", "0.006", p, a);
  c.efpv3pe = new TLabeledEdit("efpv3pe", "fpv3pe:", "1", p, a);
  c.eFactorPerdidasParque = new TLabeledEdit("eFactorPerdidasParque", "Factor de pérdidas:", "1", p, a);
  c.eLimiteDePotencia = new TLabeledEdit("eLimiteDePotencia", "Límite de potencia:", "1", p, a);
  c.btCargarCalibrador = Boton("btCargarCalibrador", "Cargar Cal.", p);
  c.btGuardarCalibrador = Boton("btGuardarCalibrador", "Guardar Cal.", p);
  c.btUpdateMTinDB = Boton("btUpdateMTinDB", "Update MT in DB", p);
  c.btCalcular = Boton("btCalcular", "Calcular", p);
  c.btProcesarSeries = Boton("btProcesarSeries", "Procesar Series", p);
  c.eVAnemoResultante = new TLabeledEdit("eVAnemoResultante", "VAnemo [m/s]", "???", p, a);
  c.VientoLibre = new TLabeledEdit("VientoLibre", "Viento libre incidente\nen la central (m/s)", "", p, a);
  c.ePE_MW_ModeloTeorico =
      new TLabeledEdit("ePE_MW_ModeloTeorico", "ePE_MW_ModeloTeorico", "ePE_MW_ModeloTeorico", p, a);
  c.ePE_MW_Representantes =
      new TLabeledEdit("ePE_MW_Representantes", "[MW] (datos)", "ePE_MW_Representantes", p, a);
  c.eME_Peso = new TLabeledEdit("eME_Peso", "(peso - Datos ME)", "eME_Peso", p, a);
  c.eErr2Calibrar = new TLabeledEdit("eErr2Calibrar", "Err2", "eErr2Calibrar", p, a);
  c.btCalibrarParque = Boton("btCalibrarParque", "Calibrar", p);
  c.CalcularReduccion = Boton("CalcularReduccion", "Calcular reducción", p);
  c.Calcularviento = Boton("Calcularviento", "Calcular viento ", p);
  c.vientoparapot =
      new TLabeledEdit("vientoparapot",
                       "Calcula el viento libre incidente\nen el parque para que se genere\nuna "
                       "potencia determinada.\nEl viento está referido a la densidad base.",
                       "50", p, a);
  c.VientoDeLaPotMW =
      new TLabeledEdit("VientoDeLaPotMW", "Viento libre asociado\n a la potencia generada.", "", p, a);
  c.CalibrarSimpleEthaMeteo = Boton("CalibrarSimpleEthaMeteo", "Calibración simple EthaMeteo", p);
  // The turbine panel is built last and also sits inside GroupBox1.
  CrearPanelMolino(c, p);
}

void ColocarControlesTeorico(const TControlesPaginaTeorico& c) {
  auto* g = new QGridLayout(c.GroupBox1);
  g->setVerticalSpacing(2);
  // The ten pairs fill rows 0 to 9, so f is 10.
  int f = ColocarEnDosColumnas(g, 0,
                               {{c.eDir, c.eVAnemoEntrada},
                                {c.eAlfaTerreno, c.eGamma_Atmosfera},
                                {c.efpv3pe, c.eFactorPerdidasParque},
                                {c.eLimiteDePotencia, c.btCalcular},
                                {c.btCargarCalibrador, c.btGuardarCalibrador},
                                {c.btUpdateMTinDB, c.btProcesarSeries},
                                {c.eVAnemoResultante, c.VientoLibre},
                                {c.ePE_MW_ModeloTeorico, c.ePE_MW_Representantes},
                                {c.eME_Peso, c.eErr2Calibrar},
                                {c.btCalibrarParque, c.CalcularReduccion}});
  // The long multi-line caption gets a row of its own spanning both columns (row 10). The
  // post-increment moves f to 11.
  g->addWidget(c.vientoparapot, f++, 0, 1, 2);
  // No increment here, so the button on the next line shares row 11 with this edit.
  g->addWidget(c.VientoDeLaPotMW, f, 0);
  // Bottom alignment keeps the button at the foot of the row, whose height comes from the edit
  // with its two-line caption. Row 11 is then closed, so f becomes 12.
  g->addWidget(c.Calcularviento, f++, 1, Qt::AlignBottom);
  g->addWidget(c.CalibrarSimpleEthaMeteo, f++, 0, 1, 2);
  // Row 12 holds the single calibration button and row 13 the turbine panel. After the increments,
  // f is 14, the row that gets the stretch.
  g->addWidget(c.Panel1, f++, 0, 1, 2);
  g->setRowStretch(f, 1);
}

// --- TabSheet3 ---

const char* const kAyudaSupercentral =
    "Se crea una supercentral que modela en conjunto las centrales especificadas. \n"
    "Se puede elegir que central asocia su EM con la supercentral.\n"
    "El NID de la supercentral  es la unión de los NID de las centrales individuales. \n"
    "Se crea el correspondiente MT y se guarda en la BD.\n"
    "Se crea un archivo calibrador (.clp) a partir del MT y un archivo de series de datos "
    "(.sas). \n"
    "El calibrador se guarda en la carpeta correspondiente a la central.";

// The farm's download, its calibrator and combined model, and the restriction computations.
void CrearControlesCentral(TControlesPaginaBaseDatos& c) {
  // These controls are parented straight to the page, with no group box. ColocarPaginaBaseDatos
  // puts them in the left column.
  QWidget* p = c.TabSheet3;
  c.eNidCentral = new TLabeledEdit("eNidCentral", "NID de la central eólica a seleccionar", "", p);
  c.btBajarParque = Boton("btBajarParque", "Bajar Parque MT From DB", p);
  c.btCalcularMC = Boton("btCalcularMC", "Calcular MC", p);
  c.btCargarMC = Boton("btCargarMC", "Cargar MC", p);
  c.btLevantarCurvaAeroADB = Boton("btLevantarCurvaAeroADB", "Subir Curvas Aeros", p);
  c.btLoadFromArchi_ModeloMTySeries =
      Boton("btLoadFromArchi_ModeloMTySeries", "Crear archivo .clp con MT y archivo .sas", p);
  c.LabelRangoAjuste = Etiqueta("LabelRangoAjuste",
                                "Rango de ajuste en potencia de la curva s en los datos del cluster.\n"
                                "% inferior            % superior ",
                                p);
  // The lower and upper percentages start at 5 and 95.
  c.PorcentajeAjusteCurvaSinf = Edit("PorcentajeAjusteCurvaSinf", "5", p);
  c.PorcentajeAjusteCurvaSsup = Edit("PorcentajeAjusteCurvaSsup", "95", p);
  c.btProcesarSeriesConMC = Boton("btProcesarSeriesConMC", "Procesar seris con MC.", p);
  c.FechaDesde = new TFechaEdit("FechaDesde", QDate(2015, 10, 28), p);
  c.FechaHasta = new TFechaEdit("FechaHasta", QDate(2016, 1, 15), p);
  c.btProcesarRestricciones = Boton("btProcesarRestricciones", "btProcesarRestricciones", p);
}

// The merged farms: creation with its help label, deletion with its own.
void CrearControlesSupercentral(TControlesPaginaBaseDatos& c) {
  QWidget* p = c.TabSheet3;
  // The central NIDs are typed as one text, separated by ";" as the caption says.
  c.NIDcentralesAunir = new TLabeledEdit(
      "NIDcentralesAunir", "Introducir el NID de las centrales separado por \";\"", "20;21;28", p);
  c.NIDcentralAnemo = new TLabeledEdit(
      "NIDcentralAnemo", "NID de la central que asocia su Estación\n Meteorológica con la supercentral", "20",
      p);
  c.CrearSupercentral = Boton("CrearSupercentral", "Crear supercentral", p);
  c.Label7 = Etiqueta("Label7", kAyudaSupercentral, p);
  c.Label7->setWordWrap(true);
  c.BorrarSupercentral = Boton("BorrarSupercentral", "Borrar supercentral", p);
  c.Label8 = Etiqueta(
      "Label8", "Borra la supercentral de la BD.\nLa supercentral a borrar se especifica según su NID.", p);
  c.NIDsupercentralBorrar =
      new TLabeledEdit("NIDsupercentralBorrar", "NID de la supercentral a borrar", "202128", p);
}

// The empirical model's two statistics charts, one above the other, in a box of their own (unparented:
// the caller places it).
QWidget* CrearGraficosEstadisticas(TControlesPaginaBaseDatos& c) {
  // The box has no parent here. Desplazable, called from ColocarPaginaBaseDatos, later gives it
  // one by setting it as the scroll area's content.
  auto* graficos = new QWidget;
  graficos->setObjectName("graficosME");
  auto* vg = new QVBoxLayout(graficos);
  // Both charts are 541 × 325 pixels and are stacked by the vertical layout.
  c.PaintBox2 = new TPaintBox("PaintBox2", 541, 325, graficos);
  c.PaintBox3 = new TPaintBox("PaintBox3", 541, 325, graficos);
  vg->addWidget(c.PaintBox2);
  vg->addWidget(c.PaintBox3);
  // The scroll area does not resize its content, so this sets the size the box keeps: two stacked
  // charts plus the layout's margins and spacing. Scroll bars appear when the column is smaller
  // than that.
  graficos->adjustSize();
  return graficos;
}

// The statistics table: 3 columns of 130 and 8 rows of 24 pixels, no headers, every cell empty.
QTableWidget* CrearTablaEstadisticas(QWidget* padre) {
  // The table is parented to the page and placed by ColocarPaginaBaseDatos in the centre column,
  // under the merged-farm controls.
  auto* t = new QTableWidget(8, 3, padre);
  t->setObjectName("StringGrid1");
  t->horizontalHeader()->hide();
  t->verticalHeader()->hide();
  // A fixed size of 3 × 130 + 4 = 394 by 8 × 24 + 4 = 196 pixels: the cell sizes set below plus 4
  // pixels in each direction.
  t->setFixedSize(3 * 130 + 4, 8 * 24 + 4);
  for (int col = 0; col < 3; ++col)
    t->setColumnWidth(col, 130);
  for (int fila = 0; fila < 8; ++fila) {
    t->setRowHeight(fila, 24);
    for (int col = 0; col < 3; ++col)
      t->setItem(fila, col, new QTableWidgetItem(""));
  }
  return t;
}

// Three columns: the farm's workflows, the merged farms with the table, the charts.
void ColocarPaginaBaseDatos(const TControlesPaginaBaseDatos& c, QGridLayout* g, QWidget* graficos) {
  // The left column runs top to bottom: NID, download, file creation, and the fit-range caption
  // with its two percentage boxes side by side. Then come the MC, curve, series and restriction
  // controls.
  auto* izq = new QVBoxLayout;
  AgregarEnColumna(izq,
                   {c.eNidCentral, c.btBajarParque, c.btLoadFromArchi_ModeloMTySeries, c.LabelRangoAjuste});
  auto* pct = new QHBoxLayout;
  pct->addWidget(c.PorcentajeAjusteCurvaSinf);
  pct->addWidget(c.PorcentajeAjusteCurvaSsup);
  izq->addLayout(pct);
  AgregarEnColumna(izq, {c.btCalcularMC, c.btCargarMC, c.btLevantarCurvaAeroADB, c.btProcesarSeriesConMC,
                         c.FechaDesde, c.FechaHasta, c.btProcesarRestricciones});
  // The stretch at the end of each column keeps the controls packed at the top.
  izq->addStretch(1);
  auto* centro = new QVBoxLayout;
  AgregarEnColumna(centro, {c.NIDcentralesAunir, c.NIDcentralAnemo, c.CrearSupercentral, c.Label7,
                            c.NIDsupercentralBorrar, c.BorrarSupercentral, c.Label8, c.StringGrid1});
  centro->addStretch(1);
  g->addLayout(izq, 0, 0);
  g->addLayout(centro, 0, 1);
  g->addWidget(Desplazable(graficos, c.TabSheet3), 0, 2);
  // Only the chart column stretches, so the left and centre columns keep their natural width and
  // the charts get the rest.
  g->setColumnStretch(2, 1);
}

} // namespace

// The map is created with no parent and reparented by Desplazable. It gets stretch 1, so it takes
// all the width left over by GroupBox2's fixed 421 pixels. GroupBox2 must exist before
// CrearEntradasUsuario parents the controls to it and ColocarEntradasUsuario lays them out.
TControlesPaginaUsuario CrearPaginaUsuario(QWidget* pagina) {
  TControlesPaginaUsuario c;
  c.TabSheet5 = pagina;
  auto* h = new QHBoxLayout(pagina);
  h->setContentsMargins(2, 2, 2, 2);
  c.pb_Parque_simple = new TPaintBox("pb_Parque_simple", 978, 616, nullptr);
  h->addWidget(Desplazable(c.pb_Parque_simple, pagina), 1);
  c.GroupBox2 = Grupo("GroupBox2", "Entradas", 421, pagina);
  h->addWidget(c.GroupBox2);
  CrearEntradasUsuario(c);
  ColocarEntradasUsuario(c);
  return c;
}

// The map's scroll area and GroupBox1 (fixed at 349 pixels) are the splitter's two panes, left and
// right. GroupBox1 must exist before CrearControlesTeorico parents the controls to it and
// ColocarControlesTeorico lays them out.
TControlesPaginaTeorico CrearPaginaTeorico(QWidget* pagina) {
  TControlesPaginaTeorico c;
  c.TabSheet2 = pagina;
  auto* h = new QHBoxLayout(pagina);
  h->setContentsMargins(2, 2, 2, 2);
  c.Splitter1 = new QSplitter(Qt::Horizontal, pagina);
  c.Splitter1->setObjectName("Splitter1");
  h->addWidget(c.Splitter1);
  c.pb_Parque_original = new TPaintBox("pb_Parque_original", 978, 616, nullptr);
  c.Splitter1->addWidget(Desplazable(c.pb_Parque_original, c.Splitter1));
  c.GroupBox1 = Grupo("GroupBox1", "GroupBox1", 349, c.Splitter1);
  c.Splitter1->addWidget(c.GroupBox1);
  CrearControlesTeorico(c);
  ColocarControlesTeorico(c);
  return c;
}

// The grid is installed on the page first. The controls, the chart box and the table are then
// built, and they are placed only at the end, because ColocarPaginaBaseDatos needs every pointer,
// StringGrid1 included.
TControlesPaginaBaseDatos CrearPaginaBaseDatos(QWidget* pagina) {
  TControlesPaginaBaseDatos c;
  c.TabSheet3 = pagina;
  auto* g = new QGridLayout(pagina);
  CrearControlesCentral(c);
  CrearControlesSupercentral(c);
  QWidget* graficos = CrearGraficosEstadisticas(c);
  c.StringGrid1 = CrearTablaEstadisticas(pagina);
  ColocarPaginaBaseDatos(c, g, graficos);
  return c;
}

TControlesPaginaCurvas CrearPaginaCurvas(QWidget* pagina) {
  TControlesPaginaCurvas c;
  c.TabSheet4 = pagina;
  auto* g = new QGridLayout(pagina);
  c.PaintBox1 = new TPaintBox("PaintBox1", 797, 501, pagina);
  c.Button1 = Boton("Button1", "Button1", pagina);
  c.eEthaMeteo1 = new TLabeledEdit("eEthaMeteo1", "Meteo_etha: ", "1", pagina, 190);
  // PaintBox1 spans rows 0 to 2 of column 0, anchored top-left so it keeps its 797 × 501 size.
  g->addWidget(c.PaintBox1, 0, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
  // Column 1 takes the spare width, and the stretch on row 2 keeps the button and the edit at the
  // top of that column.
  g->setColumnStretch(1, 1);
  g->addWidget(c.Button1, 0, 1);
  g->addWidget(c.eEthaMeteo1, 1, 1);
  g->setRowStretch(2, 1);
  return c;
}
