// The files of the restriction job.
#include "calibration/uescritores_restricciones.h"

#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "series/useriestemporales.h"

// The two compact stamps are joined with no separator between them.
std::string ArchivoResultadosMC(const std::string& carpeta, double ventanaIni, double ventanaFin) {
  return ArchivoEnCarpeta(carpeta,
                          "ResultadosMC_" + FechaCompacta(ventanaIni) + FechaCompacta(ventanaFin) + ".xlt");
}

TEscritorResultadosMC::TEscritorResultadosMC(const std::string& archivo, bool conFactorLocal)
    : f_(archivo), conFactorLocal_(conFactorLocal) {
  // The header has seven columns, or eight with the local factor. Fila writes its fields in the
  // same order and adds F_local under the same flag, so every row matches the header.
  f_.EscribirLinea(
      std::string("dt\tVel[m/s]\tDir[gr]\tP_MW_Dato[MW]\tCGM_Dato[MW]\tP_MW_MC_conAjCP\tpRed_conAjCP[MW]") +
      (conFactorLocal_ ? "\tF_local" : ""));
}

void TEscritorResultadosMC::Fila(const TFilaResultadoMC& f) {
  // Only the fields named in the header are written; `valida` does not appear in the file.
  f_.EscribirLinea(FechaHoraATexto(f.t) + "\t" + RealATexto(f.v) + "\t" + RealATexto(f.dir) + "\t" +
                   RealATexto(f.pe) + "\t" + RealATexto(f.cgm) + "\t" + RealATexto(f.P_aj) + "\t" +
                   RealATexto(f.R) + (conFactorLocal_ ? "\t" + RealATexto(f.F_local) : std::string()));
}

void TEscritorResultadosMC::Resumen(double intervaloIni, double intervaloFin, double E_scada,
                                    double factorSMEC) {
  // The empty line separates the sample rows from the summary block.
  f_.EscribirLinea();
  f_.EscribirLinea(
      "Fecha inicio\tFecha fin\t Energía no suministrada SCADA [MWh]\t Factor SMEC/SCADA [p.u] \t "
      "Energía no suministrada SMEC [MWh]");
  // The interval is exclusive at its end, so ten minutes are taken off to show the last sample's
  // stamp. For example, an end of 12:00 is shown as 11:50.
  f_.EscribirLinea(FormatearFechaHora("dd-mm-yyyy hh:mm", intervaloIni) + "\t" +
                   FormatearFechaHora("dd-mm-yyyy hh:mm", intervaloFin - 10.0 / 1440.0) + "\t" +
                   RealATexto(E_scada) + "\t" + RealATexto(factorSMEC) + "\t" +
                   RealATexto(factorSMEC * E_scada));
}

std::string ArchivoRestriccionesHorarias(const std::string& carpeta, int nid) {
  return ArchivoEnCarpeta(carpeta, "c" + std::to_string(nid) + "_Restricciones_horarias.xlt");
}

void EscribirEnergias(const std::string& archivo, double factorSMEC,
                      const TDAofRecsEnergiaPorFecha& energias) {
  TEscritorTexto f(archivo);
  f.EscribirLinea("Fecha\t Energía no suministrada SCADA [MWh]\t Factor SMEC/SCADA [p.u] \t Energía no "
                  "suministrada SMEC [MWh]");
  // Only the SCADA energy is summed. The SMEC total is the factor times that sum, and the totals
  // line leaves the factor column empty ("\t\t").
  double total = 0;
  for (const TRecEnergiaPorFecha& e : energias) {
    f.EscribirLinea(RealATexto(e.fecha) + "\t" + RealATexto(e.energia) + "\t" + RealATexto(factorSMEC) +
                    "\t" + RealATexto(factorSMEC * e.energia));
    total += e.energia;
  }
  f.EscribirLinea("E[MWh] totales\t" + RealATexto(total) + "\t\t" + RealATexto(factorSMEC * total));
  f.Cerrar();
}

std::string ArchivoIntervalosENS(const std::string& carpeta) {
  return ArchivoEnCarpeta(carpeta, "ENS_intervalos.tsv");
}

namespace {

// Writes the five numbers in header order, each preceded by a tab, with 17 significant digits.
std::string CamposIntervalo(const TIntervaloENS& i) {
  std::string t;
  for (double x : {i.E, i.p10, i.p90, i.p2_5, i.p97_5})
    t += "\t" + RealATextoGeneral(x, 17);
  return t;
}

} // namespace

void EscribirIntervalosENS(const std::string& archivo, const std::vector<TPeriodoIntervalos>& periodos,
                           const TIntervaloENS& total) {
  TEscritorTexto f(archivo);
  // Escribir with an explicit "\n" gives LF line ends here, unlike the EscribirLinea writers
  // above.
  f.Escribir("inicio\tfin\tens_mwh\tp10_mwh\tp90_mwh\tp2_5_mwh\tp97_5_mwh\n");
  for (const TPeriodoIntervalos& p : periodos)
    f.Escribir(FormatearFechaHora("yyyy-mm-dd hh:nn", p.inicio) + "\t" +
               FormatearFechaHora("yyyy-mm-dd hh:nn", p.fin) + CamposIntervalo(*p.intervalo) + "\n");
  // "total" is followed by an empty end-date column, because CamposIntervalo starts with its own
  // tab.
  f.Escribir("total\t" + CamposIntervalo(total) + "\n");
  f.Cerrar();
}
