// aurvend-cli family "calibrador": the farm calibrator (.clp).
#include <iostream>

#include "cli/comandos.h"
#include "workflows/wcalibrador.h"

namespace {

// calibrador crear --pmt F --sas F [--inf 5 --sup 95] [--out F.clp] [--sin-informes]
int CalibradorCrear(const cli::TArgs& args) {
  // Any option other than the five with values and the one flag raises before the calibrator is
  // built.
  cli::TOpciones op(args, {"pmt", "sas", "inf", "sup", "out"}, {"sin-informes"});
  // The callee fills `archivo` with the path it actually saved to, so the message below names the
  // real file even when --out is absent and the empty text is passed on.
  std::string archivo;
  // The percentiles default to 5 and 95, and each must lie in 0..100 or TOpciones raises. The
  // reports are built unless --sin-informes is given.
  CrearCalibradorDesdeArchivos(op.texto("pmt"), op.texto("sas"), op.entero("inf", 5, 0, 100),
                               op.entero("sup", 95, 0, 100), op.texto("out", ""), archivo,
                               !op.tiene("sin-informes"));
  std::cout << "Calibrador guardado en: " << archivo << "\n";
  return 0;
}

// calibrador calibrar --clp F [--out F.clp]
int CalibradorCalibrar(const cli::TArgs& args) {
  cli::TOpciones op(args, {"clp", "out"});
  std::string archivo;
  // The saved path is printed first and the final objective last, so a script reading the
  // objective takes the last line.
  const double fo = CalibrarDesdeArchivo(op.texto("clp"), op.texto("out", ""), archivo);
  std::cout << "Calibrador guardado en: " << archivo << "\n";
  std::cout << cli::RealCLI(fo) << "\n";
  return 0;
}

// calibrador etha --clp F [--out F.clp]
int CalibradorEtha(const cli::TArgs& args) {
  cli::TOpciones op(args, {"clp", "out"});
  // The loop runs over rows 1..nf of the first column, printing one RealCLI value per line.
  const TMatR m = CalibracionSimpleEthaMeteoDesdeArchivo(op.texto("clp"), op.texto("out", ""));
  for (int i = 1; i <= m.nf(); ++i)
    std::cout << cli::RealCLI(m.e(i, 1)) << "\n";
  return 0;
}

// calibrador objetivo --clp F
int CalibradorObjetivo(const cli::TArgs& args) {
  cli::TOpciones op(args, {"clp"});
  // Only the objective of the parameters already in the file is printed; no output path is taken.
  std::cout << cli::RealCLI(ObjetivoDesdeArchivo(op.texto("clp"))) << "\n";
  return 0;
}

// These static objects register their commands during static initialization, before main
// dispatches on "calibrador crear" and the rest.
cli::TRegistroComando regCrear(
    "calibrador crear",
    "  calibrador crear --pmt ARCHIVO --sas ARCHIVO [--inf 5 --sup 95] [--out ARCHIVO.clp] [--sin-informes]\n"
    "                    construye el calibrador (modelo empírico con sus informes) y lo guarda\n"
    "                    (por omisión en el archivo .clp del parque)",
    &CalibradorCrear);
cli::TRegistroComando regCalibrar(
    "calibrador calibrar",
    "  calibrador calibrar --clp ARCHIVO [--out ARCHIVO.clp]\n"
    "                    búsqueda aleatoria de los parámetros; imprime sus líneas y el objetivo final\n"
    "                    (por omisión guarda en basura/calibrador_<nombre>_FIN_.clp)",
    &CalibradorCalibrar);
cli::TRegistroComando regEtha("calibrador etha",
                              "  calibrador etha --clp ARCHIVO [--out ARCHIVO.clp]\n"
                              "                    calibración simple de EthaMeteo instalada en el modelo\n"
                              "                    (escribe Metha.txt; guarda el calibrador solo con --out)",
                              &CalibradorEtha);
cli::TRegistroComando regObjetivo("calibrador objetivo",
                                  "  calibrador objetivo --clp ARCHIVO\n"
                                  "                    imprime la función objetivo (semilla 31) de los "
                                  "parámetros actuales",
                                  &CalibradorObjetivo);

} // namespace
