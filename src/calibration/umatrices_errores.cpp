// Error matrices of the theoretical model.
#include "calibration/umatrices_errores.h"

#include <algorithm>
#include <cmath>

#include "calibration/umuestras_restriccion.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

namespace {

// Also written as the group mean and deviation when a whole group (day, night or total) has no
// sample.
constexpr double kSinDatos = -99999999; // mean and deviation of an empty cell

} // namespace

// The widths split the ranges evenly: rangoAng 360 over 12 sectors gives 30-degree sectors.
TMatricesConErroresModelos::TMatricesConErroresModelos(int nSect_, double vMax_, double rangoAng_,
                                                       int nBandas_, int horaDiaIni_, int horaDiaFin_,
                                                       double pAutorizada_)
    : nSect(nSect_), nBandas(nBandas_), vMax(vMax_), rangoAng(rangoAng_), horaDiaIni(horaDiaIni_),
      horaDiaFin(horaDiaFin_), pAutorizada(pAutorizada_), anchoSector(rangoAng_ / nSect_),
      anchoBanda(vMax_ / nBandas_), acumTotal(nSect_, nBandas_), acumDia(nSect_, nBandas_),
      acumNoche(nSect_, nBandas_), medioTotal(nSect_, nBandas_), medioDia(nSect_, nBandas_),
      medioNoche(nSect_, nBandas_), desvTotal(nSect_, nBandas_), desvDia(nSect_, nBandas_),
      desvNoche(nSect_, nBandas_), cantTotal(nSect_, nBandas_), cantDia(nSect_, nBandas_),
      cantNoche(nSect_, nBandas_) {
  if (nSect_ < 1 || nBandas_ < 1)
    throw Exception("Matrices de errores: se necesita al menos un sector y una banda (sectores: " +
                    std::to_string(nSect_) + ", bandas: " + std::to_string(nBandas_) + ")");
}

// Each sample adds 1, err and err squared to its total cell and to exactly one of its day or night
// cells, so cantTotal equals cantDia plus cantNoche cell by cell.
void TMatricesConErroresModelos::AgregarMuestra(double t, double dir, double v, double err) {
  if (std::isnan(dir) || std::isnan(v) || std::isnan(err)) return;
  // A direction below 0 is taken by whole turns into the range, a speed below 0 into the first band,
  // so no sample can fall outside the tables.
  if (dir < 0) dir -= std::floor(dir / rangoAng) * rangoAng;
  // With 30-degree sectors in 360: 375 gives trunc(12.5) = 12 and 12 % 12 = 0, so row 1. A
  // direction of -30 was first taken to 330, giving row 12, and exactly 360 also lands in row 1.
  int i = static_cast<int>(static_cast<long long>(std::trunc(dir / anchoSector)) % nSect) + 1;
  // Speeds are held under vMax: with 1 m/s bands up to 25, v = 30 becomes 24.999 and falls in band
  // 25.
  double u = std::min(v, vMax - 0.001);
  if (u < 0) u = 0;
  int j = static_cast<int>(std::trunc(u / anchoBanda)) + 1;
  if (j > nBandas) j = nBandas;

  const double err2 = err * err;
  cantTotal.acum_e(i, j, 1);
  acumTotal.acum_e(i, j, err);
  desvTotal.acum_e(i, j, err2);
  const long long s = SegundoDelDia(t);
  // With 7 and 19, 07:00:00 is day and 19:00:00 is night. If horaDiaIni is not below horaDiaFin,
  // every sample is night.
  if (horaDiaIni * 3600LL <= s && s < horaDiaFin * 3600LL) {
    cantDia.acum_e(i, j, 1);
    acumDia.acum_e(i, j, err);
    desvDia.acum_e(i, j, err2);
  } else {
    cantNoche.acum_e(i, j, 1);
    acumNoche.acum_e(i, j, err);
    desvNoche.acum_e(i, j, err2);
  }
}

// Reads each cell's count, sum and squared sum before overwriting desv with the deviation. The
// squared sums of non-empty cells are kept in sumaQ for the group deviation.
void TMatricesConErroresModelos::CalcularEstadisticas() {
  struct TGrupo {
    TMatR *acum, *medio, *desv, *cant;
    double *eAcum, *eMedio, *eDesv;
    double sumaQ = 0;
  };
  TGrupo grupos[3] = {
      {&acumDia, &medioDia, &desvDia, &cantDia, &eAcumDia, &eMedioDia, &eDesvDia},
      {&acumNoche, &medioNoche, &desvNoche, &cantNoche, &eAcumNoche, &eMedioNoche, &eDesvNoche},
      {&acumTotal, &medioTotal, &desvTotal, &cantTotal, &eAcumTotal, &eMedioTotal, &eDesvTotal}};
  const double pAut2 = pAutorizada * pAutorizada;

  for (int i = 1; i <= nSect; ++i)
    for (int j = 1; j <= nBandas; ++j)
      for (TGrupo& g : grupos) {
        const double n = g.cant->e(i, j);
        const double S = g.acum->e(i, j);
        const double Q = g.desv->e(i, j);
        if (n < 0.999) {
          g.medio->pon_e(i, j, kSinDatos);
          g.desv->pon_e(i, j, kSinDatos);
        } else {
          const double medio = S / n / pAutorizada;
          g.medio->pon_e(i, j, medio);
          g.sumaQ += Q;
          // For example, errors of 2 and 4 MW with pAutorizada 50 give a mean of 6 / 2 / 50 = 0.06
          // p.u., a variance of (20 / 2) / 2500 - 0.0036 = 0.0004 and a deviation of 0.02 p.u. The
          // float cast rounds the variance, and rounding below zero is clamped.
          double varianza = static_cast<float>((Q / n) / pAut2 - medio * medio);
          if (varianza < 0) varianza = 0;
          g.desv->pon_e(i, j, std::sqrt(varianza));
        }
      }

  // Turns MW sums of ten-minute samples into MWh. It must follow the means, which use the MW sums.
  for (TGrupo& g : grupos)
    g.acum->PorReal(1.0 / 6.0);

  // The group mean weights each cell mean by its count, so empty cells (marker times 0) add
  // nothing. The deviation pools sumaQ over the group's cells.
  for (TGrupo& g : grupos) {
    double eAcum = 0, sumaMedio = 0, sumaCant = 0;
    for (int i = 1; i <= nSect; ++i)
      for (int j = 1; j <= nBandas; ++j) {
        eAcum += g.acum->e(i, j);
        sumaMedio += g.medio->e(i, j) * g.cant->e(i, j);
        sumaCant += g.cant->e(i, j);
      }
    *g.eAcum = eAcum;
    if (sumaCant < 0.999) { // no sample in the group: no mean or dispersion to show
      *g.eMedio = kSinDatos;
      *g.eDesv = kSinDatos;
    } else {
      *g.eMedio = sumaMedio / sumaCant;
      const double varianza = (g.sumaQ / pAut2) / sumaCant - *g.eMedio * *g.eMedio;
      *g.eDesv = std::sqrt(varianza > 0 ? varianza : 0.0);
    }
  }
}

// Must run only once: the statistics overwrite the sums in place, so a second call would scale
// acum by 1/6 again and read the deviations as squared sums.
void TMatricesConErroresModelos::Escribir(const std::string& archivo) {
  CalcularEstadisticas();
  struct TBloque {
    const char* titulo;
    double escalar;
    const TMatR* m;
  };
  // Each block's title line carries its group scalar, and the count blocks carry the SumaTotal of
  // their matrix.
  const TBloque bloques[12] = {
      {"Errores Acumulados - Total [MWh]", eAcumTotal, &acumTotal},
      {"Errores Acumulados - Día [MWh]", eAcumDia, &acumDia},
      {"Errores Acumulados - Noche [MWh]", eAcumNoche, &acumNoche},
      {"Errores Medios Respecto a PAutorizada - Total [p.u]", eMedioTotal, &medioTotal},
      {"Errores Medios Respecto a PAutorizada - Día [p.u]", eMedioDia, &medioDia},
      {"Errores Medios Respecto a PAutorizada - Noche [p.u]", eMedioNoche, &medioNoche},
      {"Desviación estándar del error respecto a la PAutorizada - Total [p.u]", eDesvTotal, &desvTotal},
      {"Desviación estándar del error respecto a la PAutorizada - Día [p.u]", eDesvDia, &desvDia},
      {"Desviación estándar del error respecto a la PAutorizada - Noche [p.u]", eDesvNoche, &desvNoche},
      {"Cantidad de datos por sector y tramo - Total [cant]", cantTotal.SumaTotal(), &cantTotal},
      {"Cantidad de datos por sector y tramo - Día [cant]", cantDia.SumaTotal(), &cantDia},
      {"Cantidad de datos por sector y tramo - Noche [cant]", cantNoche.SumaTotal(), &cantNoche}};

  TEscritorTexto f(archivo);
  for (const TBloque& b : bloques) {
    f.EscribirLinea(std::string(b.titulo) + "\t" + RealATexto(b.escalar));
    b.m->WriteTabla(f);
    f.EscribirLinea();
  }
  f.Cerrar();
}
