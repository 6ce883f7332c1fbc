// The wake grid, the program's hot loop, on the reference farm at 9 m/s for four directions:
// Preparar, one Simular pass and a whole ResolverMeteo, in cells per second, beside two references
// measured in the same run:
// - the streaming kernel: as many doubles as the grid has cells written row after row, each one
//   multiply and one add on a row held in cache (the memory traffic of a pass that stores the grid),
//   vectorised like the pass;
// - the compute bound: the cell update itself (3 multiplies and 3 adds, no fused multiply–add) over
//   two rows held in cache, vectorised like the pass, per cell.
// Counters: "celdas/s" (grid cells per second, cells the pass skips included); for the stored pass
// "razon_vs_kernel" = time per cell of the pass / time per element of the kernel; for the two-row pass
// "razon_vs_computo" = time per cell of the pass / time per cell of the compute bound, and
// "razon_con_vs_sin_grilla" = best time of the stored-grid pass / best time of the two-row pass. Larger farms
// (100 and 400 turbines on the reference layout's spacing) show the cost per cell as the grid grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "farm/uparques_modeloteorico.h"

namespace {

std::unique_ptr<TParque_ModeloTeorico> Referencia() {
  static const std::unique_ptr<TParque_ModeloTeorico> p =
      TParque_ModeloTeorico::Create_LoadFromArchi(std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt");
  return p->Create_Copia();
}

const double kDp = DensidadPotencia(9, RHO_ESTANDAR);

// Cells of the grid laid by the last Preparar (stored or not).
double Celdas(const TParque_ModeloTeorico& p) {
  return double(p.campo.rot_ny + 1) * double(p.campo.rot_nx + 1);
}

// Best time of one Simular pass over several repetitions.
double MejorSegundosPasada(TParque_ModeloTeorico& p) {
  double d, mejor = 1e30;
  for (int rep = 0; rep < 30; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(p.Simular(RHO_ESTANDAR, kDp, 100, d));
    const auto t1 = std::chrono::steady_clock::now();
    mejor = std::min(mejor, std::chrono::duration<double>(t1 - t0).count());
  }
  return mejor;
}

// n doubles written row after row (rows of nc), each a · row[j] + b from one row held in cache: the
// write traffic of a pass that stores the grid, at one multiply and one add per element.
__attribute__((target_clones("avx512f", "avx2", "default"))) void
Kernel(const double* __restrict fila, double* __restrict x, size_t n, size_t nc, double a, double b) {
  for (size_t i0 = 0; i0 < n; i0 += nc) {
    const size_t m = std::min(nc, n - i0);
    double* __restrict y = x + i0;
    for (size_t j = 0; j < m; ++j)
      y[j] = a * fila[j] + b;
  }
}

// The cell update of the pass over n cells of one row from the row upstream (ant[-1] and ant[n] the
// outer neighbours): the same operations per cell.
__attribute__((target_clones("avx512f", "avx2", "default"))) void Celdas(const double* __restrict ant,
                                                                         double* __restrict act, int n,
                                                                         double pl, double pc, double pret,
                                                                         double rec) {
  for (int j = 0; j < n; ++j)
    act[j] = (pl * (ant[j - 1] + ant[j + 1]) + pc * ant[j]) * pret + rec;
}

// Seconds per element of the kernel over n doubles in rows of nc (best of several repetitions).
double SegundosPorElementoKernel(size_t n, size_t nc) {
  std::vector<double> x(n, 1.0), fila(nc, 1.0);
  double mejor = 1e30;
  for (int rep = 0; rep < 30; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    Kernel(fila.data(), x.data(), n, nc, 0.999999, 1e-7);
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    mejor = std::min(mejor, std::chrono::duration<double>(t1 - t0).count());
  }
  benchmark::DoNotOptimize(x.data());
  return mejor / double(n);
}

// Seconds per cell of the cell update over nf rows of nc cells alternating between two rows in cache
// (best of several repetitions).
double SegundosPorCeldaComputo(int nf, int nc) {
  std::vector<double> filas(2 * size_t(nc), 1.0);
  double* const f[2] = {filas.data(), filas.data() + nc};
  double mejor = 1e30;
  for (int rep = 0; rep < 30; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 1; r < nf; ++r)
      Celdas(f[(r - 1) & 1] + 1, f[r & 1] + 1, nc - 2, 0.2, 0.6, 0.99, 0.01);
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    mejor = std::min(mejor, std::chrono::duration<double>(t1 - t0).count());
  }
  benchmark::DoNotOptimize(filas.data());
  return mejor / (double(nf - 1) * double(nc - 2));
}

void BM_Preparar(benchmark::State& st) {
  auto p = Referencia();
  const double dir = double(st.range(0));
  p->Preparar(false, dir, kDp, RHO_ESTANDAR);
  for (auto _ : st) {
    p->Preparar(false, dir, kDp, RHO_ESTANDAR);
    benchmark::ClobberMemory();
  }
  st.counters["celdas"] = Celdas(*p);
}

// Times one Simular pass of the reference farm in the benchmark loop and sets the common counters;
// returns the prepared model for the per-cell comparisons.
std::unique_ptr<TParque_ModeloTeorico> TiempoPasada(benchmark::State& st, bool guardarGrilla) {
  auto p = Referencia();
  p->campo.guardarGrilla = guardarGrilla;
  p->Preparar(false, double(st.range(0)), kDp, RHO_ESTANDAR);
  double d;
  p->Simular(RHO_ESTANDAR, kDp, 100, d);
  const long long antes = p->campo.nPasadas;
  for (auto _ : st)
    benchmark::DoNotOptimize(p->Simular(RHO_ESTANDAR, kDp, 100, d));
  const double pasadas = double(p->campo.nPasadas - antes);
  const double celdas = Celdas(*p);
  st.counters["celdas"] = celdas;
  st.counters["pasadas_por_iter"] = pasadas / double(st.iterations());
  st.counters["celdas/s"] = benchmark::Counter(celdas * pasadas, benchmark::Counter::kIsRate);
  return p;
}

void BM_PasadaSimular(benchmark::State& st) {
  auto p = TiempoPasada(st, true);
  const double celdas = Celdas(*p);
  // Best-case time per cell of a pass, measured here to compare with the kernel in the same run.
  const double porCelda = MejorSegundosPasada(*p) / celdas;
  const double porElemento = SegundosPorElementoKernel(size_t(celdas), size_t(p->campo.rot_nx + 1));
  st.counters["ns_por_celda"] = porCelda * 1e9;
  st.counters["ns_por_elem_kernel"] = porElemento * 1e9;
  st.counters["razon_vs_kernel"] = porCelda / porElemento;
}

void BM_PasadaSimularSinGrilla(benchmark::State& st) {
  auto p = TiempoPasada(st, false);
  // The same pass storing the grid, on another copy, in the same run.
  auto q = Referencia();
  double d;
  q->Preparar(false, double(st.range(0)), kDp, RHO_ESTANDAR);
  q->Simular(RHO_ESTANDAR, kDp, 100, d);
  const double sin = MejorSegundosPasada(*p), con = MejorSegundosPasada(*q);
  const double porCelda = sin / Celdas(*p);
  const double computo = SegundosPorCeldaComputo(p->campo.rot_ny + 1, p->campo.rot_nx + 1);
  st.counters["ns_por_celda"] = porCelda * 1e9;
  st.counters["ns_por_celda_computo"] = computo * 1e9;
  st.counters["razon_vs_computo"] = porCelda / computo;
  st.counters["razon_con_vs_sin_grilla"] = con / sin;
}

// A farm of n × n turbines of the reference on the reference layout's spacing (400 m east–west, 600 m
// north–south), the station 500 m west of the south-west turbine.
std::unique_ptr<TParque_ModeloTeorico> ParqueCuadrado(int n) {
  auto p = Referencia();
  const TMolino modelo = p->molinos.front();
  p->molinos.clear();
  for (int f = 0; f < n; ++f)
    for (int c = 0; c < n; ++c) {
      TMolino m = modelo;
      m.nid = 1000 + f * n + c;
      m.posicion = TPosicion(500 + 400 * c, 600 * f);
      p->molinos.push_back(m);
    }
  p->n_molinos = int(p->molinos.size());
  p->potencia_nominal = p->potencia_autorizada_mw = 2.0 * n * n;
  p->Inicializar();
  return p;
}

// The two-row pass on farms of 25, 100 and 400 turbines (argument: turbines per side), wind from 270°:
// time per cell and against the compute bound.
void BM_PasadaSinGrillaParqueGrande(benchmark::State& st) {
  auto p = ParqueCuadrado(int(st.range(0)));
  p->campo.guardarGrilla = false;
  const double dp = DensidadPotencia(9, RHO_ESTANDAR);
  p->Preparar(false, 270, dp, RHO_ESTANDAR);
  double d;
  const double limite = p->potencia_autorizada_mw;
  p->Simular(RHO_ESTANDAR, dp, limite, d);
  const long long antes = p->campo.nPasadas;
  for (auto _ : st)
    benchmark::DoNotOptimize(p->Simular(RHO_ESTANDAR, dp, limite, d));
  const double pasadas = double(p->campo.nPasadas - antes);
  const double celdas = Celdas(*p);
  double mejor = 1e30;
  for (int rep = 0; rep < 10; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(p->Simular(RHO_ESTANDAR, dp, limite, d));
    const auto t1 = std::chrono::steady_clock::now();
    mejor = std::min(mejor, std::chrono::duration<double>(t1 - t0).count());
  }
  const double computo = SegundosPorCeldaComputo(p->campo.rot_ny + 1, p->campo.rot_nx + 1);
  st.counters["molinos"] = double(p->molinos.size());
  st.counters["celdas"] = celdas;
  st.counters["celdas/s"] = benchmark::Counter(celdas * pasadas, benchmark::Counter::kIsRate);
  st.counters["ns_por_celda"] = mejor / celdas * 1e9;
  st.counters["razon_vs_computo"] = mejor / celdas / computo;
}

// A whole station iteration, with or without the stored grid.
void ResolverMeteoCon(benchmark::State& st, bool guardarGrilla) {
  auto p = Referencia();
  p->campo.guardarGrilla = guardarGrilla;
  const double dir = double(st.range(0));
  p->Preparar(false, dir, kDp, RHO_ESTANDAR);
  const long long antes = p->campo.nPasadas;
  for (auto _ : st)
    benchmark::DoNotOptimize(p->ResolverMeteo(RHO_ESTANDAR, kDp, 50));
  const double pasadas = double(p->campo.nPasadas - antes);
  st.counters["celdas"] = Celdas(*p);
  st.counters["pasadas_por_iter"] = pasadas / double(st.iterations());
  st.counters["celdas/s"] = benchmark::Counter(Celdas(*p) * pasadas, benchmark::Counter::kIsRate);
}

void BM_ResolverMeteoSinGrilla(benchmark::State& st) {
  ResolverMeteoCon(st, false);
}

void BM_ResolverMeteo(benchmark::State& st) {
  ResolverMeteoCon(st, true);
}

void BM_KernelStreaming(benchmark::State& st) {
  auto p = Referencia();
  p->Preparar(false, double(st.range(0)), kDp, RHO_ESTANDAR);
  const size_t n = size_t(Celdas(*p)), nc = size_t(p->campo.rot_nx + 1);
  std::vector<double> x(n, 1.0), fila(nc, 1.0);
  for (auto _ : st) {
    Kernel(fila.data(), x.data(), n, nc, 0.999999, 1e-7);
    benchmark::ClobberMemory();
  }
  st.counters["elementos/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

#define DIRECCIONES Arg(0)->Arg(45)->Arg(90)->Arg(270)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Preparar)->DIRECCIONES;
BENCHMARK(BM_PasadaSimular)->DIRECCIONES;
BENCHMARK(BM_PasadaSimularSinGrilla)->DIRECCIONES;
BENCHMARK(BM_ResolverMeteo)->DIRECCIONES;
BENCHMARK(BM_ResolverMeteoSinGrilla)->DIRECCIONES;
BENCHMARK(BM_KernelStreaming)->DIRECCIONES;
BENCHMARK(BM_PasadaSinGrillaParqueGrande)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
