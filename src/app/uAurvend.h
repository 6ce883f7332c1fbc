#pragma once
// The main window: the pages of inputs and outputs, the farm maps, the statistics charts and every
// action of the program as a thin handler over the workflows.
//
// Ownership: the window holds at most one theoretical model (ParqueMT), one calibrator
// (CalibradorActual) and one combined model (ModeloMC). A combined model may be held as both
// ModeloMC and CalibradorActual, and ParqueMT is usually the calibrator's own model; each object is
// released once, when no name refers to it any more (the holders are shared), and a calibrator built
// on a farm keeps that farm alive.
//
// Every handler runs through one guard (Ejecutar): a failure ends the handler where it arose and
// its message is shown in an error box; the window stays usable. While one action runs no other can
// start. Dialogs and message boxes go through TDialogos.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "app/ubdventana.h"
#include "app/ucontroles.h"
#include "app/udialogos.h"
#include "app/ulogoZorvek.h"
#include "calibration/uestimador_censurado.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class TCalibradorParque;
class TDBveskCon;
class TParque_ModeloCombinado;
class TParque_ModeloTeorico;
class TMolino;
class TProgresoVentana;

class TFormAurvend : public QMainWindow {
  Q_OBJECT
public:
  // `dialogos` null: the toolkit's dialogs. `bd` null: the operations over the configured gateway.
  explicit TFormAurvend(std::unique_ptr<TDialogos> dialogos = nullptr,
                        std::unique_ptr<TOperacionesBD> bd = nullptr, QWidget* padre = nullptr);
  ~TFormAurvend() override;

  // --- Held models (see Ownership) ---
  TParque_ModeloTeorico* ParqueMT = nullptr;
  TCalibradorParque* CalibradorActual() const { return calibrador_.get(); }
  TParque_ModeloCombinado* ModeloMC() const { return mc_.get(); }
  TMolino* MolinoSeleccionado = nullptr;
  int PorcentajeAjusteInf = 0, PorcentajeAjusteSup = 0;
  std::string ArchivoCalibradorActual, ArchivoSeriesActual;
  int nidCentral = 0;
  // The one gateway connection (held by the database operations; none when it could not be set up).
  TDBveskCon* dbCon = nullptr;

  // --- Pages and controls ---
  QTabWidget* PageControl1;
  QWidget *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5;
  TImageList barracolores_imglst{28, 28, {}};
  // The file dialogs (shown through TDialogos under these names).
  TFiltroDialogo odCalibrador{"*.clp", "", ""};
  TFiltroDialogo sdCalibrador{"*.clp", "clp", ""};
  TFiltroDialogo OpenDialog1{"", "", ""};
  TFiltroDialogo odProcesarSeries{"*.sas", "", ""};

  // TabSheet5
  TPaintBox* pb_Parque_simple;
  QGroupBox* GroupBox2;
  TLabeledEdit *eDir1, *eVAnemoEntrada1, *eAlfaTerreno1, *eGamma_Atmosfera1, *efpv3pe1,
      *eFactorPerdidasParque1, *eLimiteDePotencia1, *eEthaMeteo2;
  QPushButton *btCargarMC1, *btCalcular1;
  QLabel *Label3, *Label4, *Label5, *Label6;
  TLabeledEdit *eVAnemoResultante1, *ePE_MW_ModeloTeorico1, *ePE_MW_Representantes1, *eME_Peso1;
  TFechaEdit *FechaDesde1, *FechaHasta1;
  QPushButton *btProcesarSeriesConMC1, *btProcesarRestricciones1;
  QCheckBox* cbSoloTeorico;
  QCheckBox* cbEstimadorCensurado;
  TLabeledEdit* eHoras_Buffer;

  // TabSheet2
  TPaintBox* pb_Parque_original;
  QSplitter* Splitter1;
  QGroupBox* GroupBox1;
  TLabeledEdit *eDir, *eVAnemoEntrada, *eAlfaTerreno, *eGamma_Atmosfera, *efpv3pe, *eFactorPerdidasParque,
      *eLimiteDePotencia;
  QPushButton *btCargarCalibrador, *btGuardarCalibrador, *btUpdateMTinDB, *btCalcular, *btProcesarSeries;
  TLabeledEdit *eVAnemoResultante, *VientoLibre, *ePE_MW_ModeloTeorico, *ePE_MW_Representantes, *eME_Peso,
      *eErr2Calibrar;
  QPushButton *btCalibrarParque, *CalcularReduccion, *Calcularviento;
  TLabeledEdit *vientoparapot, *VientoDeLaPotMW;
  QPushButton* CalibrarSimpleEthaMeteo;
  QWidget* Panel1;
  TLabeledEdit* eEthaMolino;
  QPushButton* btCambiar_ro;
  QCheckBox* cbCambiarTodosLosRo;
  QLineEdit* eMolino;
  TLabeledEdit* eEthaMeteo;
  QLineEdit* eCoordenadasXY;

  // TabSheet3
  TLabeledEdit* eNidCentral;
  QPushButton *btBajarParque, *btCalcularMC, *btCargarMC, *btLevantarCurvaAeroADB,
      *btLoadFromArchi_ModeloMTySeries;
  QLabel* LabelRangoAjuste;
  QLineEdit *PorcentajeAjusteCurvaSinf, *PorcentajeAjusteCurvaSsup;
  QPushButton* btProcesarSeriesConMC;
  TFechaEdit *FechaDesde, *FechaHasta;
  QPushButton* btProcesarRestricciones;
  TLabeledEdit *NIDcentralesAunir, *NIDcentralAnemo;
  QPushButton* CrearSupercentral;
  QLabel* Label7;
  QPushButton* BorrarSupercentral;
  QLabel* Label8;
  TLabeledEdit* NIDsupercentralBorrar;
  TPaintBox *PaintBox2, *PaintBox3;
  QTableWidget* StringGrid1;

  // TabSheet4
  TPaintBox* PaintBox1;
  QPushButton* Button1;
  TLabeledEdit* eEthaMeteo1;

  // --- Handlers ---
  void btCalcularClick();
  void btCargarCalibradorClick();
  void btGuardarCalibradorClick();
  void btCalibrarParqueClick();
  void btCambiar_roClick();
  void CalibrarSimpleEthaMeteoClick();
  void CalcularvientoClick();
  void btUpdateMTinDBClick();
  void btBajarParqueClick();
  void btLoadFromArchi_ModeloMTySeriesClick();
  void btCalcularMCClick();
  void btCargarMCClick();
  void btProcesarSeriesConMCClick();
  void btProcesarRestriccionesClick();
  TOpcionEstimador EstimadorElegido() const;
  void CrearSupercentralClick();
  void BorrarSupercentralClick();
  void Button1Click();
  void pb_Parque_originalMouseMove(int X, int Y);
  void pb_Parque_originalMouseDown(int X, int Y);
  void TabSheet4Show();
  // Twins: each copies its control's text (or date) into one other control.
  void eDir1Change(), eDirChange(), eVAnemoEntrada1Change(), eVAnemoEntradaChange(), eAlfaTerreno1Change(),
      eAlfaTerrenoChange(), eGamma_Atmosfera1Change(), eGamma_AtmosferaChange(), efpv3pe1Change(),
      efpv3peChange(), eFactorPerdidasParque1Change(), eFactorPerdidasParqueChange(),
      eLimiteDePotencia1Change(), eLimiteDePotenciaChange(), eEthaMeteo2Change(), eEthaMeteoChange(),
      eEthaMeteo1Change(), eVAnemoResultanteChange(), ePE_MW_ModeloTeoricoChange(),
      ePE_MW_RepresentantesChange(), eME_PesoChange(), FechaDesde1Change(), FechaHasta1Change();
  // Handlers that do nothing.
  void eHoras_BufferChange() {}
  void btLevantarCurvaAeroADBClick() {}
  void CalcularReduccionClick() {}
  void GroupBox2Click() {}
  void Label7Click() {}
  void NIDcentralAnemoChange() {}
  void NIDcentralesAunirChange() {}
  void PaintBox1Click() {}
  void pb_Parque_simpleClick() {}
  void PorcentajeAjusteCurvaSinfChange() {}
  void TabSheet3ContextPopup() {}

  // --- Window routines ---
  void LeerParametrosModeloTeorico();
  // The six parameters of ParqueMT in the boxes of TabSheet2 and their twins on TabSheet5.
  void MostrarParametros();
  void MostrarCalibrador();
  void CargarCalibrador(const std::string& archivo);
  void CargarModeloCalibrado(const std::string& archivo);
  // Draws the farm map of ParqueMT on a paint box (kept in its picture).
  void VelocidadesMT_To_PB(TPaintBox* pb);
  void Graficar_Estadistica_Datos_ME();

  // Runs a handler through the guard: nothing when an action is running; a failure is shown in an
  // error box. Returns false when the handler failed or did not run.
  bool Ejecutar(const std::function<void()>& handler);
  bool Ocupado() const { return ocupado_; }
  TDialogos& Dialogos() { return *dialogos_; }
  // The progress sink of the running action (none between actions).
  TProgresoVentana* Progreso() const { return progreso_.get(); }
  // Progress reports the last action showed.
  long long ProgresosUltimaAccion() const { return progresosUltimaAccion_; }
  // Renders the whole window with page TabSheet<pagina> shown (hidden pages included).
  QImage Captura(int pagina);

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void CrearControles();
  void ConectarHandlers();
  void FormCreate();
  void FormClose();
  template <class F> void Conectar(QPushButton* b, F f);
  // Gives up ParqueMT and forgets the selected turbine.
  void SoltarParqueMT();
  // Asks for the 10-minute series file of farm `nid` (its folder and default file offered); on cancel
  // says so and returns false, else the choice becomes ArchivoSeriesActual.
  bool ElegirSeriesDeCentral(int nid);
  void PonerParqueMT(std::shared_ptr<TParque_ModeloTeorico> p);
  void PonerCalibrador(std::shared_ptr<TCalibradorParque> c, std::shared_ptr<TParque_ModeloTeorico> base);
  // The precondition message when no calibrator is held.
  bool HayCalibrador();
  // ParqueMT is held and its map viewport has been fitted to a box.
  bool MapaAjustado() const;
  int EnteroDe(const QString& texto) const;

  std::unique_ptr<TDialogos> dialogos_;
  std::unique_ptr<TOperacionesBD> bd_;
  std::shared_ptr<TParque_ModeloTeorico> parque_;         // ParqueMT when the window owns it
  std::shared_ptr<TParque_ModeloTeorico> baseCalibrador_; // the farm a built calibrator reads
  std::shared_ptr<TCalibradorParque> calibrador_;
  std::shared_ptr<TParque_ModeloCombinado> mc_;
  std::unique_ptr<TProgresoVentana> progreso_;
  long long progresosUltimaAccion_ = 0;
  bool ocupado_ = false;
  bool cerrado_ = false;
};

extern const char* const MENSAJE_SIN_CALIBRADOR;
extern const char* const MENSAJE_SIN_SERIES;
