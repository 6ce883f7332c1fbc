// Fuzz target: the gateway client's reading of an answer's data lines (counts, descriptors, names
// and percent-encoded values) into a result set, and the reading of a gateway address.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "comun_fuzz.h"
#include "db/uvesk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  const std::string texto = fuzz::Texto(datos, n);
  std::vector<std::string> lineas;
  size_t ini = 0;
  while (ini <= texto.size()) {
    size_t fin = texto.find('\n', ini);
    if (fin == std::string::npos) fin = texto.size();
    lineas.push_back(texto.substr(ini, fin - ini));
    ini = fin + 1;
  }
  try {
    auto rs = TResultadoQuery::CreateFromLineas(lineas);
  } catch (const std::exception&) {
  }
  try {
    LeerURLPasarela(texto);
  } catch (const std::exception&) {
  }
  DecodificarURL(texto);
  return 0;
}
