#pragma once
// Shared by the farm-model fuzz targets: a farm small enough to simulate within one execution.
#include <cmath>

#include "farm/uparques_modeloteorico.h"

namespace fuzz {

// Whether a wind field of the farm stays below about 10⁵ cells in every direction (its turbines'
// extent plus the margin, over the cell sizes), so that a simulation takes milliseconds.
inline bool GrillaPequena(const TParque_ModeloTeorico& p) {
  double r = 0;
  for (const TMolino& m : p.molinos)
    r = std::fmax(r, std::hypot(m.posicion.x, m.posicion.y));
  const double lado = 2 * r + 2 * p.grilla_rotada_margen_dx;
  const double celdas = (lado / p.grilla_rotada_dx + 2) * (lado / p.grilla_rotada_dy + 2);
  return std::isfinite(celdas) && celdas < 1e5 && p.molinos.size() < 200;
}

} // namespace fuzz
