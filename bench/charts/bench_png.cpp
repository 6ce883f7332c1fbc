// A restriction period's chart (1500 × 700, the size the job writes) encoded as PNG by Qt's writer and
// by the charts' own encoder (the same bytes); the ratio of the two is the figure to quote.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

#include "charts/ugraficador.h"
#include "charts/upng.h"

namespace {

QImage GraficoDePeriodo() {
  AsegurarAplicacionGrafica();
  TDAofNReal t, p, c;
  for (int i = 0; i < 90; ++i) {
    t.push_back(i / 144.0);
    p.push_back(20 + 15 * std::sin(i * 0.11) + 3 * std::sin(i * 0.9));
    c.push_back(i > 20 && i < 70 ? 18 : 40);
  }
  TGrafico g("Período", 2, 0);
  g.titulo = "Potencia";
  TSerieGrafico* x = g.NuevaSerie("t", t, nullptr, "##.##", true);
  g.NuevaSerie("P", p, x);
  g.NuevaSerie("C", c, x);
  QImage img(1500, 700, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter q(&img);
  g.Draw(q, 1500, 700);
  return img;
}

void BM_PNGConQt(benchmark::State& st) {
  const QImage img = GraficoDePeriodo();
  for (auto _ : st) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, "png").write(img);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_PNGConQt)->Unit(benchmark::kMillisecond);

void BM_PNGPropio(benchmark::State& st) {
  const QImage img = GraficoDePeriodo();
  for (auto _ : st)
    benchmark::DoNotOptimize(CodificarPNG(img));
}
BENCHMARK(BM_PNGPropio)->Unit(benchmark::kMillisecond);

} // namespace
