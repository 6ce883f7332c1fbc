// aurvend-generar-serie: writes a seeded realistic ten-minute series file.
#include <iostream>
#include <map>
#include <string>

#include "generador/generador_series.h"
#include "num/xmatdefs.h"

int main(int argc, char** argv) {
  // Options are keyed by name without the leading dashes; a repeated option keeps its last value.
  std::map<std::string, std::string> o;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      // --help prints the usage and exits with 0 as soon as it is reached, ignoring any later
      // arguments.
      if (a == "--help") {
        std::cout
            << "Uso: aurvend-generar-serie --sas ARCHIVO [--desde aaaa-mm-dd] [--dias 730] [--semilla 1]\n"
               "       [--disp porcentaje|maquinas|pu] [--pmt ARCHIVO]\n";
        return 0;
      }
      static const char* validas[] = {"--sas", "--desde", "--dias", "--semilla", "--disp", "--pmt"};
      bool valida = false;
      for (const char* v : validas)
        valida = valida || a == v;
      if (!valida) throw Exception("Opción desconocida: " + a);
      if (i + 1 >= argc) throw Exception("Falta el valor de la opción " + a);
      // Every accepted option takes the next argument as its value, even one that starts with
      // dashes.
      o[a.substr(2)] = argv[++i];
    }
    if (!o.count("sas")) throw Exception("Falta la opción obligatoria --sas");
    // An absent option reads as empty text here, which ParametrosDeTextos takes as keeping the
    // default.
    TParametrosGenerador p = ParametrosDeTextos(o["desde"], o["dias"], o["semilla"], o["disp"], o["pmt"]);
    GenerarArchivoSeriesInformando(p, o["sas"], std::cout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
