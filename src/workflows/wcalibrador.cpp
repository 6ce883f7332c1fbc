/*
 * Workflows that load a farm model or calibrator file, run one calibration step, and save the
 * result. Each saving function fills `archivoEscrito` with the caller's path, or with a default
 * named from the farm's nid or name when that path is empty. A calibrator keeps referring to the
 * farm it was built on, so TCalibradorConParque carries both and frees the calibrator before the
 * farm. Replacing the station table in CalibracionSimpleEthaMeteo requires TomarParametros to run
 * afterwards.
 */
#include "workflows/wcalibrador.h"

#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "informes/uinformes_me.h"
#include "num/uconsola.h"

// These are defaulted here, where the farm type is complete, because the header only
// forward-declares it and unique_ptr needs the full type to destroy it.
TCalibradorConParque::TCalibradorConParque() = default;
TCalibradorConParque::TCalibradorConParque(TCalibradorConParque&&) noexcept = default;
TCalibradorConParque::~TCalibradorConParque() {
  // The reset runs in the body, before any member is destroyed, so the calibrator is gone while
  // the farm it refers to still exists.
  Calibrador.reset();
}

TCalibradorConParque CrearCalibradorDesdeArchivos(const std::string& archivoPmt,
                                                  const std::string& archivoSeries, int PorcentajeAjusteInf,
                                                  int PorcentajeAjusteSup, const std::string& archivoSalida,
                                                  std::string& archivoEscrito, bool conReportes) {
  TCalibradorConParque r;
  // The farm is loaded first because the calibrator is built on *r.ModeloTeorico, which keeps its
  // address when r is moved out.
  r.ModeloTeorico = TParque_ModeloTeorico::Create_LoadFromArchi(archivoPmt);
  // The reports object lives only for this call and is passed only when conReportes is true.
  TInformesModeloEmpirico informes;
  r.Calibrador = TCalibradorParque::Create(*r.ModeloTeorico, archivoSeries, PorcentajeAjusteInf,
                                           PorcentajeAjusteSup, conReportes ? &informes : nullptr);
  archivoEscrito = archivoSalida.empty() ? ArchiCalibrador(r.ModeloTeorico->nid_central) : archivoSalida;
  r.Calibrador->SaveToFile(archivoEscrito);
  return r;
}

std::unique_ptr<TCalibradorParque> CrearCalibradorDeParque(TParque_ModeloTeorico& parque,
                                                           const std::string& archivoSeries,
                                                           int PorcentajeAjusteInf, int PorcentajeAjusteSup,
                                                           const std::string& archivoSalida,
                                                           std::string& archivoEscrito) {
  TInformesModeloEmpirico informes;
  auto cal =
      TCalibradorParque::Create(parque, archivoSeries, PorcentajeAjusteInf, PorcentajeAjusteSup, &informes);
  archivoEscrito = archivoSalida.empty() ? ArchiCalibrador(parque.nid_central) : archivoSalida;
  cal->SaveToFile(archivoEscrito);
  return cal;
}

double CalibrarParque(TCalibradorParque& calibrador, const std::string& archivoSalida,
                      std::string& archivoEscrito) {
  // The objective is returned only after the save, so a failing save raises without returning it.
  const double e = calibrador.Calibrar({});
  archivoEscrito =
      archivoSalida.empty()
          ? ArchivoEnCarpeta(CarpetaBasura(), "calibrador_" +
                                                  ParteDeNombreArchivo(calibrador.ModeloTeorico->nombre) +
                                                  "_FIN_.clp")
          : archivoSalida;
  calibrador.SaveToFile(archivoEscrito);
  return e;
}

double CalibrarDesdeArchivo(const std::string& archivoClp, const std::string& archivoSalida,
                            std::string& archivoEscrito) {
  // The loaded calibrator is released on return, so only the saved file keeps the calibration.
  auto cal = TCalibradorParque::CreateLoadFromFile(archivoClp);
  return CalibrarParque(*cal, archivoSalida, archivoEscrito);
}

TMatR CalibracionSimpleEthaMeteo(TCalibradorParque& calibrador) {
  TMatR m = calibrador.CalibrarSimpleEthaMeteo();
  // The table is installed before the parameters are refreshed.
  calibrador.ModeloTeorico->meteo_etha = m;
  // The parameter references point into the station table just replaced.
  calibrador.TomarParametros();
  TLineaConsola(true) << "Calibración de EthaMeteo de la Central " << calibrador.ModeloTeorico->nid_central
                      << " terminada.\n";
  m.print();
  return m;
}

TMatR CalibracionSimpleEthaMeteoDesdeArchivo(const std::string& archivoClp,
                                             const std::string& archivoSalida) {
  auto cal = TCalibradorParque::CreateLoadFromFile(archivoClp);
  TMatR m = CalibracionSimpleEthaMeteo(*cal);
  // With an empty path the new table is printed and returned but is lost when the calibrator is
  // released.
  if (!archivoSalida.empty()) cal->SaveToFile(archivoSalida);
  return m;
}

double ObjetivoDesdeArchivo(const std::string& archivoClp) {
  auto cal = TCalibradorParque::CreateLoadFromFile(archivoClp);
  // The objective is evaluated at the parameters loaded from the file.
  return cal->FuncionObjetivo(31, cal->Parametros);
}

std::unique_ptr<TParque_ModeloCombinado> CrearModeloCombinado(const std::string& archivoClp,
                                                              const std::string& archivoSalida,
                                                              std::string& archivoEscrito) {
  auto mc = TParque_ModeloCombinado::Create(archivoClp);
  // The default file is named from the nid of the farm inside the combined model.
  archivoEscrito = archivoSalida.empty() ? ArchiModeloMC(mc->ModeloTeorico->nid_central) : archivoSalida;
  mc->SaveToFile(archivoEscrito);
  return mc;
}

std::string CrearModeloCombinadoDesdeArchivo(const std::string& archivoClp,
                                             const std::string& archivoSalida) {
  std::string archivo;
  // The combined model is released on return; only the name of the written file is kept.
  CrearModeloCombinado(archivoClp, archivoSalida, archivo);
  return archivo;
}

TPotenciasMC PotenciaModeloCombinadoDesdeArchivo(const std::string& archivoPmc, double v, double dir,
                                                 double rho, double cgm, bool soloTeorico) {
  // The .pmc file is read again on every call.
  auto mc = TParque_ModeloCombinado::CreateLoadFromFile(archivoPmc);
  return mc->CalcularPotencia(v, dir, rho, cgm, soloTeorico);
}
