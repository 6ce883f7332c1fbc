#pragma once
// The files of the restriction job, one writer per format:
// - "ResultadosMC_<inicio><fin>.xlt": one row per sample of a window, then the summary of its interval;
// - "c<nid>_Restricciones_horarias.xlt": the energy report (header, one line per record, the totals);
// - "ENS_intervalos.tsv": the censored estimator's energy and intervals per period, then the total.
// (The error matrices write their own file, "Matrices_Errores.xlt": see umatrices_errores.h.)
//
// Invariants:
// - Every file is written to a temporary and renamed only when complete (TEscritorTexto): a writer
//   destroyed without Cerrar, or a failure, leaves no partial file.
// - Numbers as RealATexto writes them; powers in MW, energies in MWh, the factor per unit; lines end
//   in CR LF.
#include <string>

#include "calibration/uintervalos_ens.h"
#include "calibration/uparques_modelocombinado.h"
#include "num/utexto_archivos.h"

// One row of a window's results file, as written.
struct TFilaResultadoMC {
  double t = 0;           // sample date-time
  double v = 0, dir = 0;  // station wind speed (m/s) and direction (degrees)
  double pe = 0, cgm = 0; // measured power and setpoint, MW (gaps as in the series)
  double P_aj = 0;        // unrestricted estimate with short-term adjustment, MW (excluded: a marker < -1000)
  double R = 0;           // power not supplied, MW (0 outside the interval or where not followed)
  bool valida = false;    // the sample passed the filters (it has an estimate)
  double F_local = 1;     // the censored estimator's local level factor (1 with the described one)
};

// folder/"ResultadosMC_<stamp><stamp>.xlt" of the window ventanaIni .. ventanaFin.
std::string ArchivoResultadosMC(const std::string& carpeta, double ventanaIni, double ventanaFin);

// The results file of one window: the header at construction, then the rows in sample order, then
// the summary of the interval, then Cerrar. With `conFactorLocal` every row ends in the local level
// factor and the header names it "F_local".
class TEscritorResultadosMC {
public:
  TEscritorResultadosMC(const std::string& archivo, bool conFactorLocal);
  void Fila(const TFilaResultadoMC& f);
  // The summary of the interval intervaloIni .. intervaloFin (exclusive; the last sample's stamp is
  // shown) with its energy not supplied on the SCADA scale and, times factorSMEC, on the SMEC scale.
  void Resumen(double intervaloIni, double intervaloFin, double E_scada, double factorSMEC);
  void Cerrar() { f_.Cerrar(); }

private:
  TEscritorTexto f_;
  bool conFactorLocal_;
};

// folder/"c<nid>_Restricciones_horarias.xlt".
std::string ArchivoRestriccionesHorarias(const std::string& carpeta, int nid);

// The energy report: header, one line per record, the totals line.
void EscribirEnergias(const std::string& archivo, double factorSMEC,
                      const TDAofRecsEnergiaPorFecha& energias);

// folder/"ENS_intervalos.tsv".
std::string ArchivoIntervalosENS(const std::string& carpeta);
// One period of the intervals file: its first and last restricted samples (date-times) and its energy.
struct TPeriodoIntervalos {
  double inicio = 0, fin = 0;
  const TIntervaloENS* intervalo = nullptr;
};
// The intervals file (tab-separated, LF line ends): header
// "inicio fin ens_mwh p10_mwh p90_mwh p2_5_mwh p97_5_mwh", one row per period in order (UTC
// "aaaa-mm-dd hh:mm"), then the row "total" (no end date). Numbers with 17 significant digits, so the
// energy reads back as the very number the results file shows.
void EscribirIntervalosENS(const std::string& archivo, const std::vector<TPeriodoIntervalos>& periodos,
                           const TIntervaloENS& total);
