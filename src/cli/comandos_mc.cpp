// aurvend-cli family "mc": the combined model (.pmc).
#include <iostream>

#include "cli/ayuda.h"
#include "cli/comandos.h"
#include "workflows/wcalibrador.h"

namespace {

// mc crear --clp F [--out F.pmc]
int McCrear(const cli::TArgs& args) {
  // TOpciones accepts only --clp and --out here, both taking a value; any other option throws
  // before anything is built, and texto("clp") throws when --clp is missing.
  cli::TOpciones op(args, {"clp", "out"});
  // Without --out an empty text is passed on, and the path printed is the one the workflow
  // returns, not the option's text.
  const std::string archivo = CrearModeloCombinadoDesdeArchivo(op.texto("clp"), op.texto("out", ""));
  std::cout << "Modelo combinado guardado en: " << archivo << "\n";
  return 0;
}

// mc potencia --pmc F --v M_S --dir GRADOS --rho KG_M3 --cgm MW [--solo-teorico]
int McPotencia(const cli::TArgs& args) {
  // --solo-teorico is a bare flag; the five other options take a value and, being read without
  // defaults, are all required.
  cli::TOpciones op(args, {"pmc", "v", "dir", "rho", "cgm"}, {"solo-teorico"});
  // The wind options are checked here, before the model file is opened.
  cli::ValidarViento(op);
  const TPotenciasMC p =
      PotenciaModeloCombinadoDesdeArchivo(op.texto("pmc"), op.real("v"), op.real("dir"), op.real("rho"),
                                          op.real("cgm"), op.tiene("solo-teorico"));
  // The comma expression prints the summary and returns 0; otherwise three bare numbers follow,
  // one per line, in the fixed order PConCGM, PSinCGM, PTeoSinCGM, so a script can read them by
  // position.
  if (cli::SalidaResumen()) return cli::ResumenPotenciasMC(p), 0;
  std::cout << cli::RealCLI(p.PConCGM) << "\n"
            << cli::RealCLI(p.PSinCGM) << "\n"
            << cli::RealCLI(p.PTeoSinCGM) << "\n";
  return 0;
}

// The entry is stored during static initialisation under "mc crear", which is how main finds it
// from the first two words.
cli::TRegistroComando regCrear("mc crear",
                               "  mc crear --clp ARCHIVO [--out ARCHIVO.pmc]\n"
                               "                    construye el modelo combinado desde un calibrador y lo "
                               "guarda\n"
                               "                    (por omisión en el archivo .pmc del parque)",
                               &McCrear);
cli::TRegistroComando
    regPotencia("mc potencia",
                "  mc potencia --pmc ARCHIVO --v M_S --dir GRADOS --rho KG_M3 --cgm MW [--solo-teorico]\n"
                "                    imprime PConCGM, PSinCGM y PTeoSinCGM de una muestra",
                &McPotencia);

} // namespace
