// Fuzz target: the farm model file (.pmt), then one wind field of a model that was accepted.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "comun_fuzz.h"
#include "farm/uparques_modeloteorico.h"
#include "grilla_fuzz.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  try {
    TLectorTexto f = TLectorTexto::DesdeTexto(fuzz::Texto(datos, n), "fuzz.pmt");
    auto p = TParque_ModeloTeorico::Create_LoadFromText(f);
    if (fuzz::GrillaPequena(*p)) {
      p->Preparar(false, 250, DensidadPotencia(9, 1.225), 1.225);
      p->Simular(1.225, DensidadPotencia(9, 1.225), 1e9);
      p->DpEnPunto(0, 0);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
