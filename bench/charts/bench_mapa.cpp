// Farm map of the reference farm at 978 × 616 pixels (the window's map boxes): the per-pixel grid
// evaluation alone and the whole drawing; and a scatter chart of 5 000 and 100 000 samples saved as
// a 2100 × 1000 JPEG (the empirical model writes dozens of those).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>

#include "charts/ugraficador.h"
#include "charts/umapaparque.h"
#include "farm/uparques_modeloteorico.h"

namespace {

// Loads the reference farm and solves it for 9 m/s at standard density from the given direction,
// so the map benchmarks draw an already computed field rather than timing the solve.
std::unique_ptr<TParque_ModeloTeorico> ParqueCalculado(double dir) {
  AsegurarAplicacionGrafica();
  auto p = TParque_ModeloTeorico::Create_LoadFromArchi(std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt");
  const double dp = DensidadPotencia(9, RHO_ESTANDAR);
  p->Preparar(false, dir, dp, RHO_ESTANDAR);
  p->ResolverMeteo(RHO_ESTANDAR, dp, p->potencia_autorizada_mw);
  return p;
}

void BM_CampoVientoMapa(benchmark::State& st) {
  auto p = ParqueCalculado(double(st.range(0)));
  QImage img(978, 616, QImage::Format_RGB32);
  for (auto _ : st) {
    PintarCampoViento(img, *p);
    benchmark::DoNotOptimize(img.constBits());
  }
  // Counts only the 978 × (616 − ALTO_BARRA_COLORES) pixels per iteration, leaving out the rows
  // that constant takes; kIsRate divides the total by elapsed time.
  st.counters["pixeles/s"] = benchmark::Counter(978.0 * (616 - ALTO_BARRA_COLORES) * double(st.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CampoVientoMapa)->Arg(270)->Arg(45)->Unit(benchmark::kMillisecond);

void BM_MapaCompleto(benchmark::State& st) {
  auto p = ParqueCalculado(270);
  QImage img(978, 616, QImage::Format_RGB32);
  for (auto _ : st) {
    // The painter is opened and ended inside each iteration, so the drawing is finished before the
    // image bits are read.
    QPainter q(&img);
    VelocidadesMT_To_PB(q, *p, 978, 616);
    q.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_MapaCompleto)->Unit(benchmark::kMillisecond);

void BM_GraficoJPG(benchmark::State& st) {
  AsegurarAplicacionGrafica();
  const std::string archivo = (std::filesystem::temp_directory_path() / "aurvend_bench_grafico.jpg").string();
  TDAofNReal x, y;
  for (int i = 0; i < st.range(0); ++i) {
    // x spans 0 to 25 evenly; y is a logistic rising to 40 with midpoint at 7 (v = 7 gives 20),
    // plus a sine ripple of ±3.
    const double v = 25.0 * i / double(st.range(0));
    x.push_back(v);
    y.push_back(40 / (1 + std::exp(-0.5 * (v - 7))) + 3 * std::sin(i * 0.37));
  }
  for (auto _ : st) {
    TGrafico g("bench", 2, 0);
    g.titulo = "Muestras";
    g.ejeX.titulo = "x";
    g.ejeY.titulo = "y";
    TSerieGrafico* sx = g.NuevaSerie("x", x, nullptr, "##.##", true);
    TSerieGrafico* sy = g.NuevaSerie("y", y, sx);
    // With no line colour and markers of radius 2, the series is drawn as a scatter of points.
    sy->colorLinea = clNinguno;
    sy->radioMarcador = 2;
    g.SaveToJPG(archivo, 2100, 1000, 100);
  }
  // The JPEG is overwritten each iteration, so one removal at the end suffices.
  std::filesystem::remove(archivo);
}
BENCHMARK(BM_GraficoJPG)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
