#pragma once
// The main window: the pages of inputs and outputs, the farm maps, the statistics charts and every
// action of the program as a thin handler over the workflows.
//
// The controls live on four pages, each built by its own builder (app/upaginas.h) and reached by
// the window through its page: Usuario (TabSheet5), Teorico (TabSheet2), BaseDatos (TabSheet3) and
// Curvas (TabSheet4); a fifth page, Resultados (TabSheet6, app/uresultados.h), shows the last
// restriction run. Twin edit boxes across pages are wired by the window.
//
// The restriction actions compute with the combined model on screen (its own file, when the held
// model was read from or written to one) and write each run into a new folder of its own under the
// farm's folder; their progress box can stop them (nothing of a stopped run is left).
//
// Ownership: the models the window holds (ParqueMT, CalibradorActual, ModeloMC) and the selected
// turbine are kept by one TModelosRetenidos, which releases each object once, when nothing held
// refers to it any more.
//
// Every handler runs through one guard (Ejecutar): a failure ends the handler where it arose and
// its message is shown in an error box; the window stays usable. While one action runs no other can
// start. Dialogs and message boxes go through TDialogos.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ubdventana.h"
#include "app/ucontroles.h"
#include "app/udialogos.h"
#include "app/ulogoZorvek.h"
#include "app/umodelosretenidos.h"
#include "app/upaginas.h"
#include "app/uresultados.h"
#include "calibration/uestimador_censurado.h"

class QPushButton;
class QTabWidget;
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
  TParque_ModeloTeorico* ParqueMT() const { return modelos_.ParqueMT(); }
  TCalibradorParque* CalibradorActual() const { return modelos_.CalibradorActual(); }
  TParque_ModeloCombinado* ModeloMC() const { return modelos_.ModeloMC(); }
  TMolino* MolinoSeleccionado() const { return modelos_.MolinoSeleccionado(); }
  int PorcentajeAjusteInf = 0, PorcentajeAjusteSup = 0;
  std::string ArchivoCalibradorActual, ArchivoSeriesActual;
  int nidCentral = 0;
  // The one gateway connection (held by the database operations; none when it could not be set up).
  TDBveskCon* dbCon = nullptr;

  // --- Pages and controls ---
  QTabWidget* PageControl1 = nullptr;
  TControlesPaginaUsuario Usuario;     // TabSheet5
  TControlesPaginaTeorico Teorico;     // TabSheet2
  TControlesPaginaBaseDatos BaseDatos; // TabSheet3
  TControlesPaginaCurvas Curvas;       // TabSheet4
  TVistaResultados Resultados;         // TabSheet6: the last restriction run
  // The file the held combined model was read from or written to (empty when unknown).
  std::string ArchivoModeloMCActual;
  TImageList barracolores_imglst{28, 28, {}};
  // The file dialogs (shown through TDialogos under these names).
  TFiltroDialogo odCalibrador{"*.clp", "", ""};
  // The calibrator dialog when it loads a combined model: its files too.
  TFiltroDialogo odModeloCalibrado{"*.clp;;*.pmc", "", ""};
  TFiltroDialogo sdCalibrador{"*.clp", "clp", ""};
  TFiltroDialogo OpenDialog1{"", "", ""};
  TFiltroDialogo odProcesarSeries{"*.sas", "", ""};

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
  // The censored estimator's back-test on the farm's series between the two dates (its error and the
  // coverage of its intervals on synthetic curtailment matched to the real periods).
  void btValidarCensuradoClick();
  TOpcionEstimador EstimadorElegido() const;
  void CrearSupercentralClick();
  void BorrarSupercentralClick();
  void Button1Click();
  void pb_Parque_originalMouseMove(int X, int Y);
  void pb_Parque_originalMouseDown(int X, int Y);
  // The turbine under the pointer on the user's map: its id, wind and power in lMolino1.
  void pb_Parque_simpleMouseMove(int X, int Y);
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
  // Draws the farm map of ParqueMT on a paint box (kept in its picture), fitted to the part in view.
  void VelocidadesMT_To_PB(TPaintBox* pb);
  // The part of the map box in view on the page shown (the whole box when the window is hidden).
  QSize TamanoVisibleDelMapa() const;
  void Graficar_Estadistica_Datos_ME();
  // The SMEC/SCADA factor of farm nid for a restriction action: the typed one, else the database's (a
  // farm set up from files is put into the database first, with the factor asked for). None when the
  // user cancelled (said so).
  std::optional<double> FactorParaRestricciones(int nid);
  // The factor box shows farm nid's factor from the database (empty when it has none or there is no
  // database).
  void MostrarFactorDeLaBase(int nid);
  // The database label and dbCon, as the database operations stand now.
  void MostrarBaseDeDatos();
  // The number in a box; a text that is not one raises naming the box by its caption (of its twin on
  // the user's page when it has one there: the box the user typed in).
  double RealDe(const TLabeledEdit* casilla) const;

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
  void CrearBarraDeColores();
  void ConectarHandlers();
  void ConectarGemelos();
  void ConectarBotones();
  void ConectarMapasYPaginas();
  void FormCreate();
  void FormClose();
  template <class F> void Conectar(QPushButton* b, F f);
  // Asks for the 10-minute series file of farm `nid` (its folder and default file offered); on cancel
  // says so and returns false, else the choice becomes ArchivoSeriesActual.
  bool ElegirSeriesDeCentral(int nid);
  // The combined model file the restriction actions of farm `nid` compute with: the held combined
  // model's own file when the model on screen is that farm's, else the farm's .pmc. `aviso`: what the
  // window says when that file is not the farm's own .pmc (else empty).
  std::string ArchivoModeloEnUso(int nid, std::string& aviso) const;
  // Shows a run on the results page and brings that page forward.
  void MostrarCorrida(const TCorridaRO& corrida, const std::string& archivoModelo, const std::string& aviso);
  // The precondition message when no calibrator is held.
  bool HayCalibrador();
  // ParqueMT is held and its map viewport has been fitted to a box.
  bool MapaAjustado() const;
  // The integer in a box; a text that is not one raises naming the box (`casilla`).
  static int EnteroDe(const QString& texto, const std::string& casilla);
  static int EnteroDe(const TLabeledEdit* casilla);
  // The twin of a theoretical-model box on the user's page (the box itself when it has none).
  const TLabeledEdit* CasillaDelUsuario(const TLabeledEdit* casilla) const;

  std::unique_ptr<TDialogos> dialogos_;
  std::unique_ptr<TOperacionesBD> bd_;
  TModelosRetenidos modelos_;
  std::unique_ptr<TProgresoVentana> progreso_;
  long long progresosUltimaAccion_ = 0;
  const TParque_ModeloCombinado* mcDelArchivo_ = nullptr; // the model ArchivoModeloMCActual belongs to
  bool ocupado_ = false;
  bool cerrado_ = false;
};

extern const char* const MENSAJE_SIN_CALIBRADOR;
extern const char* const MENSAJE_SIN_SERIES;
extern const char* const MENSAJE_CANCELADO;
