#pragma once
// Error matrices of the theoretical model against the measured power, by direction sector (row),
// speed band (column) and time of day (day from horaDiaIni o'clock inclusive to horaDiaFin exclusive,
// night otherwise), and their file "Matrices_Errores".
//
// Invariants:
// - Matrices are 1-based, nSect x nBandas; every sample falls into exactly one cell (a direction is
//   taken by whole turns into [0, rangoAng), a speed below 0 into the first band and one at or above
//   vMax into the last).
// - Errors in MW while summing; energies in MWh (ten-minute samples) and per-unit statistics of the
//   authorised power after Escribir. A cell without samples shows -99999999 as mean and deviation.
#include <string>

#include "num/matreal.h"

class TMatricesConErroresModelos {
public:
  TMatricesConErroresModelos(int nSect, double vMax, double rangoAng, int nBandas, int horaDiaIni,
                             int horaDiaFin, double pAutorizada);

  // One error sample: t date-time, dir degrees (>= 0; rangoAng falls into row 1), v m/s (speeds at or
  // above vMax fall into the last band), err MW (theoretical minus measured power).
  void AgregarMuestra(double t, double dir, double v, double err);
  // Turns the sums into the statistics and writes the twelve blocks (the file is written to a
  // temporary and renamed when complete). Call once.
  void Escribir(const std::string& archivo);

  int nSect, nBandas;
  double vMax, rangoAng;
  int horaDiaIni, horaDiaFin;
  double pAutorizada, anchoSector, anchoBanda;

  TMatR acumTotal, acumDia, acumNoche;    // error sums; MWh after Escribir
  TMatR medioTotal, medioDia, medioNoche; // mean error per cell, p.u. (after Escribir)
  TMatR desvTotal, desvDia, desvNoche;    // squared-error sums; standard deviations p.u. after Escribir
  TMatR cantTotal, cantDia, cantNoche;    // sample counts
  double eAcumTotal = 0, eAcumDia = 0, eAcumNoche = 0;
  double eMedioTotal = 0, eMedioDia = 0, eMedioNoche = 0;
  double eDesvTotal = 0, eDesvDia = 0, eDesvNoche = 0;

private:
  // The sums become the statistics of every cell and of every group (day, night, total).
  void CalcularEstadisticas();
};
