// Fuzz target: the combined-model file (.pmc), then one sample of a model that was accepted.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "calibration/uparques_modelocombinado.h"
#include "comun_fuzz.h"
#include "grilla_fuzz.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  try {
    TEnFormatosDB formatos;
    TLectorTexto f = TLectorTexto::DesdeTexto(fuzz::Texto(datos, n), "fuzz.pmc");
    auto mc = TParque_ModeloCombinado::CreateLoadFromText(f);
    if (fuzz::GrillaPequena(*mc->ModeloTeorico)) mc->CalcularPotencia(8, 200, 1.2, 1e9, false);
  } catch (const std::exception&) {
  }
  return 0;
}
