#pragma once
// Direction frequency of measured samples for the statistics view: the share of the samples in each
// 1° bin centred on a whole degree (bin a holds the directions from a − 0.5° up to a + 0.5°, 359.5°
// and above falling into bin 0). Directions are folded into 0 … 360 first. The shares add up to 1
// (all 0 without samples); whatever the resolution of the measurement (0.1°, 1°), each bin reads as
// a share of the samples, not as a density.
#include <array>

#include "num/matreal.h"

std::array<double, 360> FraccionMuestrasPorGrado(const TVectR& direcciones);
