// Statistics view of the empirical model: two frequency charts and the table of minima and maxima.
#include "workflows/westadisticas_me.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "charts/ugraficador.h"
#include "farm/ucarpetas.h"
#include "informes/ufrecuencia_direccion.h"
#include "num/fddp.h"
#include "num/uauxiliares.h"

namespace {

std::string Redondeado(double x, int decimales) {
  // Scales by 10^decimales, rounds to the nearest whole number and scales back: 3.14159 with 4
  // decimals gives round(31415.9) / 10000 = 3.1416.
  const double f = std::pow(10.0, decimales);
  return RealATextoGeneral(std::round(x * f) / f);
}

// A frequency curve: x series "v", an unnamed y series drawn as a line with square markers.
std::unique_ptr<TGrafico> GraficoFrecuencia(const std::string& nombre, const std::string& titulo,
                                            const std::string& tituloX, const TDAofNReal& x,
                                            const TDAofNReal& y, TColor color) {
  auto g = std::make_unique<TGrafico>(nombre, 2, 0);
  g->titulo = titulo;
  g->ejeX.titulo = tituloX;
  g->ejeY.titulo = "Frecuencia [p.u]";
  // The x series is created first and has no reference series, so the y series can be tied to it
  // as its abscissa.
  TSerieGrafico* sx = g->NuevaSerie("v", x, nullptr, "##.##", true);
  TSerieGrafico* sy = g->NuevaSerie("", y, sx, "##.##", false);
  sy->colorLinea = color;
  sy->colorMarcador = color;
  sy->colorRelleno = color;
  // Line, marker and fill share one colour, so the only difference between the two charts is the
  // colour each caller passes.
  sy->marcador = TM_Cuadro;
  sy->radioMarcador = 2;
  return g;
}

} // namespace

TTablaEstadisticasME TablaEstadisticasME(const TEstadisticasME& e) {
  TTablaEstadisticasME t;
  // Column 0 holds the labels, column 1 the minima and column 2 the maxima; row 0 is the header,
  // so its first cell stays empty.
  t[0][0] = "";
  t[1][0] = "Mínimo";
  t[2][0] = "Máximo";
  struct TFila {
    const char* etiqueta;
    double mn, mx;
    int decimales;
  };
  // Each row keeps its own rounding: pressure keeps 6 decimals, speed and power 4, the rest 3.
  const TFila filas[7] = {
      {"Velocidad [m/s]", e.minVel, e.maxVel, 4},
      {"Potencia [MW]", e.minPE, e.maxPE, 4},
      {"Presión [hPa]", e.minPre, e.maxPre, 6},
      {"Hum. Relativa [%]", e.minHumRel, e.maxHumRel, 3},
      {"Disponibilidad [p.u.]", e.minfDisp, e.maxfDisp, 3},
      {"Temperatura [ºC]", e.minTemp, e.maxTemp, 3},
      {"CGM [MW]", e.minCGM, e.maxCGM, 3},
  };
  // Data rows start at 1 because row 0 is the header, hence filas[r - 1].
  for (int r = 1; r <= 7; ++r) {
    const TFila& f = filas[r - 1];
    t[0][r] = f.etiqueta;
    t[1][r] = Redondeado(f.mn, f.decimales);
    t[2][r] = Redondeado(f.mx, f.decimales);
  }
  return t;
}

std::unique_ptr<TGrafico> GraficoFrecuenciaVelocidad(const TEstadisticasME& e) {
  TDAofNReal x, y;
  // 26 points at whole m/s from 0 to 25; weibullVel must be set, since it is dereferenced for each
  // point.
  for (int v = 0; v <= 25; ++v) {
    x.push_back(v);
    y.push_back(e.weibullVel->densidad(v));
  }
  return GraficoFrecuencia("Frecuencia_velocidad_WB", "Frecuencia velocidad Weibull",
                           "Velocidad de viento [m/s]", x, y, ColorRGB(0, 128, 0));
}

std::unique_ptr<TGrafico> GraficoFrecuenciaDireccion(const TEstadisticasME& e) {
  // The share of the selected samples per 1° bin: the sample density at whole degrees is 10^6 wherever two
  // sorted directions are equal, which whole-degree or 0.1° measurements make almost everywhere.
  const std::array<double, 360> fraccion = FraccionMuestrasPorGrado(e.ddpAng->muestras);
  TDAofNReal x, y;
  // One point per whole degree, 0 to 359, read straight from the 360 bins.
  for (int a = 0; a <= 359; ++a) {
    x.push_back(a);
    y.push_back(fraccion[static_cast<size_t>(a)]);
  }
  auto g = GraficoFrecuencia("Frecuencia_direccion", "Frecuencia Dirección", "Dirección del viento [º]", x, y,
                             ColorRGB(255, 0, 0));
  // Shares of a few per cent: enough decimals for the ticks to differ.
  const double maximo = *std::max_element(fraccion.begin(), fraccion.end());
  // Example: a largest share of 0.035 gives 3 decimals, 0.005 gives 4, and 0.2 gives 2. The array
  // always has 360 entries, so max_element never returns end.
  g->ejeY.decimalesFormato = maximo < 0.01 ? 4 : (maximo < 0.1 ? 3 : 2);
  return g;
}

TTablaEstadisticasME Graficar_Estadistica_Datos_ME(const TParque_ModeloEmpirico& me, QPainter& lienzoVel,
                                                   int wVel, int hVel, QPainter& lienzoDir, int wDir,
                                                   int hDir) {
  AsegurarAplicacionGrafica();
  // The statistics are computed once, so both charts and the table describe the same samples.
  const TEstadisticasME e = me.Estadisticas();
  GraficoFrecuenciaVelocidad(e)->Draw(lienzoVel, wVel, hVel);
  GraficoFrecuenciaDireccion(e)->Draw(lienzoDir, wDir, hDir);
  return TablaEstadisticasME(e);
}

TTablaEstadisticasME GuardarGraficosEstadisticaME(const TEstadisticasME& e, const std::string& carpeta,
                                                  int ancho, int alto) {
  AsegurarAplicacionGrafica();
  // Each chart object is temporary, built only to be saved and then released at the end of the
  // statement.
  GraficoFrecuenciaVelocidad(e)->SaveToJPG(ArchivoEnCarpeta(carpeta, "Frecuencia_velocidad_WB.jpg"), ancho,
                                           alto, 100);
  GraficoFrecuenciaDireccion(e)->SaveToJPG(ArchivoEnCarpeta(carpeta, "Frecuencia_direccion.jpg"), ancho, alto,
                                           100);
  return TablaEstadisticasME(e);
}
