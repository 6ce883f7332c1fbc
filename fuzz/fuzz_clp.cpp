// Fuzz target: the calibrator file (.clp), then the empirical model's answers for a few samples.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "calibration/ucalibrador.h"
#include "comun_fuzz.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  try {
    TEnFormatosDB formatos;
    TLectorTexto f = TLectorTexto::DesdeTexto(fuzz::Texto(datos, n), "fuzz.clp");
    auto c = TCalibradorParque::CreateLoadFromText(f);
    for (double dir : {0.0, 187.5, 359.9, -30.0, 1e308})
      c->ModeloEmpirico->PotenciaCurvaS(dir, DensidadPotencia(8, 1.2), 1.2);
  } catch (const std::exception&) {
  }
  return 0;
}
