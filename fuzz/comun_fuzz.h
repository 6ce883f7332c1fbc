#pragma once
// Shared by the fuzz targets: the input as text.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

inline std::string Texto(const uint8_t* datos, size_t n) {
  return std::string(reinterpret_cast<const char*>(datos), n);
}

} // namespace fuzz
