// Fuzz target: the expression evaluator and the vector and matrix text forms built on it.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "comun_fuzz.h"
#include "num/matreal.h"
#include "num/uevaluador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  if (n == 0) return 0;
  const std::string texto = fuzz::Texto(datos + 1, n - 1);
  try {
    switch (datos[0] % 3) {
    case 0:
      TextoAReal(texto);
      break;
    case 1: {
      const TVectR v = TVectR::Create_FromStr(texto);
      TVectR::Create_FromStr(v.ToStr());
      break;
    }
    default: {
      const TMatR m = TMatR::Create_FromStr(texto);
      TMatR::Create_FromStr(m.ToStr());
      if (m.nf() >= 2 && m.nc() >= 1) m.interpol2(1.5, 1.5);
      break;
    }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
