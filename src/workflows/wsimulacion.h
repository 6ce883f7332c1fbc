#pragma once
// Workflows of the main window around a loaded model: the model parameters as the window shows and
// reads them, the simulation of one wind with the theoretical and the empirical model, loading a
// calibrator or a combined model, the turbine factor edit and the chart of the three models' power
// curves for one direction.
#include <memory>
#include <string>

#include "workflows/wmodeloteorico.h"

class TCalibradorParque;
class TParque_ModeloCombinado;
class TParque_ModeloEmpirico;
class TGrafico;

// The six adjustable parameters of a theoretical model as texts: the general real text of
// alfa_terreno, gamma_atmosfera, fpv3pe, factor_perdidas, potencia_autorizada_mw and the bracketed
// text form of meteo_etha.
struct TTextosParametrosMT {
  std::string alfa_terreno, gamma_atmosfera, fpv3pe, factor_perdidas, potencia_autorizada_mw, meteo_etha;
};

TTextosParametrosMT TextosParametrosMT(const TParque_ModeloTeorico& parque);

// Texts → model, in the order alfa, gamma, fpv3pe, losses, authorised power, station table. Each text
// is evaluated as an expression (StrToReal); the station table is parsed from its bracketed form and
// replaces the previous one only once it has been read whole. A text equal to the text form of the
// model's current value keeps that value to the last bit (a value shown and not edited is not
// rounded to its shown digits). A text that does not evaluate raises the evaluator's error; the
// parameters before it have been set.
void LeerParametrosModeloTeorico(TParque_ModeloTeorico& parque, const TTextosParametrosMT& textos);

// The window's simulation of wind speed v (m/s) from direction dir (degrees): the theoretical model
// under the authorised power of the calibrator's model (its own when there is no calibrator), then the
// empirical band-table power and weight when a calibrator with an empirical model is held.
struct TResultadoSimulacion {
  TResultadoSimulacionMT mt;
  bool conModeloEmpirico = false;
  double P_ME = 0;  // MW
  double peso = -1; // weight of the empirical data (−1 with P_ME 0 when too thin)
};
TResultadoSimulacion SimularModelos(TParque_ModeloTeorico& parque, const TCalibradorParque* calibrador,
                                    double dir, double v);

// Reads a calibrator file.
std::unique_ptr<TCalibradorParque> CargarCalibrador(const std::string& archivo);
// Reads a combined-model file and writes its curve comparison table "compartivacurvas.xlt" in the
// diagnostics folder (its name in `archivoComparacion`).
std::unique_ptr<TParque_ModeloCombinado> CargarModeloCalibrado(const std::string& archivo,
                                                               std::string& archivoComparacion);

// Sets the factor etha of every turbine (`todos`) or of `seleccionado` (when not null) to x. Returns
// how many turbines changed.
int CambiarEthaMolinos(TParque_ModeloTeorico& parque, double x, bool todos, TMolino* seleccionado);

// Power curves of the three models for direction d at the empirical model's band centres: the
// theoretical model (capped at the calibrator's authorised power), the empirical band table and the
// combined model without setpoint. Chart "PE_Cluster"; saved as "curvas_MW_PE_MT_" + trunc(100 d) +
// ".jpg" in the diagnostics folder (2100 × 1000, quality 100).
struct TCurvasModelos {
  TDAofNReal v, MW_ME, MW_MT, MW_MC; // m/s and MW, one entry per band centre
  std::unique_ptr<TGrafico> grafico;
  std::string archivoImagen;
  TCurvasModelos();
  TCurvasModelos(TCurvasModelos&&) noexcept;
  ~TCurvasModelos();
};
TCurvasModelos GraficoCurvasModelos(TParque_ModeloTeorico& parque, const TCalibradorParque& calibrador,
                                    TParque_ModeloCombinado& MC, double d);
