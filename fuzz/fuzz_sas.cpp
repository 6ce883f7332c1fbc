// Fuzz target: the data-series file (.sas).
#include <cstddef>
#include <cstdint>
#include <exception>

#include "comun_fuzz.h"
#include "series/useriestemporales.h"

// Input the reader rejects throws and is ignored; an accepted series with points also has the
// stamp of sample nPuntos formatted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  try {
    auto s = TSeriesDeDatos::Create_LeerDeTexto(fuzz::Texto(datos, n), "fuzz.sas");
    if (s->nPuntos > 0) FechaCompacta(s->dtDeMuestra(s->nPuntos));
  } catch (const std::exception&) {
  }
  return 0;
}
