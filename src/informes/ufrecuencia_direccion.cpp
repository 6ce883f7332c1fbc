// Direction frequency per 1° bin.
#include "informes/ufrecuencia_direccion.h"

#include <cmath>

// Rounds each direction to the nearest whole degree: 12.4 falls in bin 12, and 359.6 rounds to
// 360, which wraps to bin 0.
std::array<double, 360> FraccionMuestrasPorGrado(const TVectR& direcciones) {
  std::array<double, 360> f{};
  long long n = 0;
  for (int i = 1; i <= direcciones.n(); ++i) {
    double d = std::fmod(direcciones.e(i), 360.0);
    // fmod of an infinite or NaN reading is NaN, so such readings are skipped and left out of n.
    if (!std::isfinite(d)) continue;
    if (d < 0) d += 360.0;
    int a = static_cast<int>(std::floor(d + 0.5));
    if (a >= 360) a -= 360;
    f[static_cast<size_t>(a)] += 1;
    ++n;
  }
  if (n > 0)
    for (double& x : f)
      x /= static_cast<double>(n);
  return f;
}
