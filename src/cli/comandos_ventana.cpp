// aurvend-cli: what the main window computes for a loaded model, in the window's own text form, so
// that its numbers can be checked from the console ("simular", "mc curvas").
#include <iostream>
#include <memory>

#include "calibration/ucalibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "cli/ayuda.h"
#include "cli/comandos.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "workflows/wsimulacion.h"

namespace {

// simular (--pmc F | --clp F | --pmt F) [--dir 270] [--v 9.9]: the window's simulation outputs.
int Simular(const cli::TArgs& args) {
  cli::TOpciones op(args, {"pmc", "clp", "pmt", "dir", "v"});
  const int fuentes = int(op.tiene("pmc")) + int(op.tiene("clp")) + int(op.tiene("pmt"));
  if (fuentes != 1) throw Exception("Indique exactamente uno de --pmc, --clp o --pmt");
  const double dir = op.real("dir", 270), v = op.real("v", 9.9);
  std::unique_ptr<TCalibradorParque> cal;
  std::unique_ptr<TParque_ModeloTeorico> parque;
  if (op.tiene("pmc")) {
    std::string comparacion;
    cal = CargarModeloCalibrado(op.texto("pmc"), comparacion);
  } else if (op.tiene("clp")) {
    cal = CargarCalibrador(op.texto("clp"));
  } else {
    parque = TParque_ModeloTeorico::Create_LoadFromArchi(op.texto("pmt"));
  }
  TParque_ModeloTeorico& p = cal ? *cal->ModeloTeorico : *parque;
  const TResultadoSimulacion r = SimularModelos(p, cal.get(), dir, v);
  const std::string sinME = "Sin modelo empírico";
  std::cout << "VientoLibre\t" << RealATextoGeneral(r.mt.v_libre) << "\n"
            << "ePE_MW_ModeloTeorico\t" << RealATextoGeneral(r.mt.potencia) << "\n"
            << "eVAnemoResultante\t" << RealATextoGeneral(r.mt.v_meteo_modelo) << "\n"
            << "ePE_MW_Representantes\t" << (r.conModeloEmpirico ? RealATextoGeneral(r.P_ME) : sinME) << "\n"
            << "eME_Peso\t" << (r.conModeloEmpirico ? RealATextoGeneral(r.peso) : sinME) << "\n";
  return 0;
}

// mc curvas --pmc F --dir D: the three models' curves for one direction (chart in the diagnostics
// folder), one line per point: v, ME, MT, MC.
int McCurvas(const cli::TArgs& args) {
  cli::TOpciones op(args, {"pmc", "dir"});
  auto mc = TParque_ModeloCombinado::CreateLoadFromFile(op.texto("pmc"));
  const TCurvasModelos c = GraficoCurvasModelos(*mc->ModeloTeorico, *mc, *mc, op.real("dir"));
  std::cout << "Gráfico: " << c.archivoImagen << "\n";
  for (size_t k = 0; k < c.v.size(); ++k)
    std::cout << cli::RealCLI(c.v[k]) << "\t" << cli::RealCLI(c.MW_ME[k]) << "\t" << cli::RealCLI(c.MW_MT[k])
              << "\t" << cli::RealCLI(c.MW_MC[k]) << "\n";
  return 0;
}

cli::TRegistroComando regSimular(
    "simular",
    "  simular (--pmc ARCHIVO | --clp ARCHIVO | --pmt ARCHIVO) [--dir 270] [--v 9.9]\n"
    "                    la simulación de la ventana: viento libre, potencia del modelo teórico,\n"
    "                    velocidad en la estación, potencia y peso del modelo empírico (texto general)",
    &Simular);
cli::TRegistroComando regCurvas("mc curvas",
                                "  mc curvas --pmc ARCHIVO --dir GRADOS\n"
                                "                    curvas de potencia de los modelos empírico, teórico y\n"
                                "                    combinado para una dirección (gráfico en basura/)",
                                &McCurvas);

cli::TRegistroEjemplo ejSimular("simular", "simular --pmc c1/c1.pmc --dir 270 --v 9.9");
cli::TRegistroEjemplo ejCurvas("mc curvas", "mc curvas --pmc c1/c1.pmc --dir 270");

} // namespace
