#pragma once
// The four pages of the main window, each a set of named controls with its own builder: the user's
// page (TabSheet5), the theoretical model (TabSheet2), the database and empirical model (TabSheet3)
// and the model curves (TabSheet4). A builder lays its controls, with their captions, initial texts
// and sizes, on a page widget that already exists; it connects nothing (the window wires the
// handlers and the twins across pages).
//
// A new page: a struct of its controls and a builder here, a member of the window, and one line in
// the window's CrearControles (its handlers in ConectarBotones).
//
// Ownership: the page widget owns its controls (toolkit parent); the structs only name them. Every
// pointer is set by the builder and lives as long as the page.
// Units: sizes in pixels.
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QWidget;
class TFechaEdit;
class TLabeledEdit;
class TPaintBox;

// TabSheet5: the farm map and the inputs and outputs the user works with.
struct TControlesPaginaUsuario {
  QWidget* TabSheet5 = nullptr;
  TPaintBox* pb_Parque_simple = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  // Inputs: twins of the theoretical model's boxes on TabSheet2.
  TLabeledEdit *eDir1 = nullptr, *eVAnemoEntrada1 = nullptr, *eAlfaTerreno1 = nullptr,
               *eGamma_Atmosfera1 = nullptr, *efpv3pe1 = nullptr, *eFactorPerdidasParque1 = nullptr,
               *eLimiteDePotencia1 = nullptr, *eEthaMeteo2 = nullptr;
  QPushButton *btCargarMC1 = nullptr, *btCalcular1 = nullptr;
  QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
  // Outputs: mirrors of TabSheet2's.
  TLabeledEdit *eVAnemoResultante1 = nullptr, *ePE_MW_ModeloTeorico1 = nullptr,
               *ePE_MW_Representantes1 = nullptr, *eME_Peso1 = nullptr;
  // The restriction computations.
  TFechaEdit *FechaDesde1 = nullptr, *FechaHasta1 = nullptr;
  QPushButton *btProcesarSeriesConMC1 = nullptr, *btProcesarRestricciones1 = nullptr;
  QCheckBox* cbSoloTeorico = nullptr;
  QCheckBox* cbEstimadorCensurado = nullptr;
  // The censored estimator's back-test on the farm's own series.
  QPushButton* btValidarCensurado1 = nullptr;
  TLabeledEdit* eHoras_Buffer = nullptr;
  // The SMEC/SCADA factor the restriction actions use (empty: read from the database).
  TLabeledEdit* eFactorSMEC1 = nullptr;
  // Which database the window uses.
  QLabel* lBaseDatos1 = nullptr;
  // The turbine under the pointer on the map: its id, wind and power.
  QLabel* lMolino1 = nullptr;
};

// TabSheet2: the theoretical model, its parameters, calibration and turbine editing.
struct TControlesPaginaTeorico {
  QWidget* TabSheet2 = nullptr;
  TPaintBox* pb_Parque_original = nullptr;
  QSplitter* Splitter1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  TLabeledEdit *eDir = nullptr, *eVAnemoEntrada = nullptr, *eAlfaTerreno = nullptr,
               *eGamma_Atmosfera = nullptr, *efpv3pe = nullptr, *eFactorPerdidasParque = nullptr,
               *eLimiteDePotencia = nullptr;
  QPushButton *btCargarCalibrador = nullptr, *btGuardarCalibrador = nullptr, *btUpdateMTinDB = nullptr,
              *btCalcular = nullptr, *btProcesarSeries = nullptr;
  TLabeledEdit *eVAnemoResultante = nullptr, *VientoLibre = nullptr, *ePE_MW_ModeloTeorico = nullptr,
               *ePE_MW_Representantes = nullptr, *eME_Peso = nullptr, *eErr2Calibrar = nullptr;
  QPushButton *btCalibrarParque = nullptr, *CalcularReduccion = nullptr, *Calcularviento = nullptr;
  TLabeledEdit *vientoparapot = nullptr, *VientoDeLaPotMW = nullptr;
  QPushButton* CalibrarSimpleEthaMeteo = nullptr;
  // Panel1: the turbine picked on the map and the station factors.
  QWidget* Panel1 = nullptr;
  TLabeledEdit* eEthaMolino = nullptr;
  QPushButton* btCambiar_ro = nullptr;
  QCheckBox* cbCambiarTodosLosRo = nullptr;
  QLineEdit* eMolino = nullptr;
  TLabeledEdit* eEthaMeteo = nullptr;
  QLineEdit* eCoordenadasXY = nullptr;
};

// TabSheet3: the database workflows, the empirical model's statistics and the merged farms.
struct TControlesPaginaBaseDatos {
  QWidget* TabSheet3 = nullptr;
  TLabeledEdit* eNidCentral = nullptr;
  QPushButton *btBajarParque = nullptr, *btCalcularMC = nullptr, *btCargarMC = nullptr,
              *btLevantarCurvaAeroADB = nullptr, *btLoadFromArchi_ModeloMTySeries = nullptr;
  QLabel* LabelRangoAjuste = nullptr;
  QLineEdit *PorcentajeAjusteCurvaSinf = nullptr, *PorcentajeAjusteCurvaSsup = nullptr;
  QPushButton* btProcesarSeriesConMC = nullptr;
  TFechaEdit *FechaDesde = nullptr, *FechaHasta = nullptr;
  QPushButton* btProcesarRestricciones = nullptr;
  TLabeledEdit *NIDcentralesAunir = nullptr, *NIDcentralAnemo = nullptr;
  QPushButton* CrearSupercentral = nullptr;
  QLabel* Label7 = nullptr;
  QPushButton* BorrarSupercentral = nullptr;
  QLabel* Label8 = nullptr;
  TLabeledEdit* NIDsupercentralBorrar = nullptr;
  // The statistics charts (541 × 325 each) and table (3 columns × 8 rows).
  TPaintBox *PaintBox2 = nullptr, *PaintBox3 = nullptr;
  QTableWidget* StringGrid1 = nullptr;
};

// TabSheet4: the power curves of the three models for one direction.
struct TControlesPaginaCurvas {
  QWidget* TabSheet4 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  TLabeledEdit* eEthaMeteo1 = nullptr;
};

// Each builder fills `pagina` (empty, without layout) with its controls.
TControlesPaginaUsuario CrearPaginaUsuario(QWidget* pagina);
TControlesPaginaTeorico CrearPaginaTeorico(QWidget* pagina);
TControlesPaginaBaseDatos CrearPaginaBaseDatos(QWidget* pagina);
TControlesPaginaCurvas CrearPaginaCurvas(QWidget* pagina);
