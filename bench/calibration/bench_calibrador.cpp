// Calibrator and combined model on the reference farm, with the empirical model built from a generated
// two-year series: one objective evaluation (both cores and one) and its conditions one by one, the
// combined-model build, the per-sample estimate (curtailed and free sample) and a whole calibration
// search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "calibration/ucalibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "generador/generador_series.h"
#include "num/uconsola.h"

namespace {

// Console lines of the models go to a string while they are built or searched.
struct TSilencio {
  TConsolaEnTexto texto;
  TConsolaInstalada instalada{texto};
};

struct TEscenario {
  std::unique_ptr<TParque_ModeloTeorico> parque;
  std::unique_ptr<TCalibradorParque> calibrador;
  std::string clp;
  std::unique_ptr<TParque_ModeloCombinado> mc;
};

TEscenario& Escenario() {
  static TEscenario e = [] {
    if (!std::getenv("AURVEND_BASE"))
      setenv("AURVEND_BASE", (std::filesystem::temp_directory_path() / "aurvend_bench_calibracion").c_str(),
             1);
    TEscenario r;
    r.parque =
        TParque_ModeloTeorico::Create_LoadFromArchi(std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt");
    TParametrosGenerador p; // two years
    const std::string sas = ArchiCentral(r.parque->nid_central, SUFIJO_SERIES10MIN);
    GenerarArchivoSeries(p, sas);
    TSilencio s;
    r.calibrador = TCalibradorParque::Create(*r.parque, sas, 5, 95);
    r.clp = ArchiCalibrador(r.parque->nid_central);
    r.calibrador->SaveToFile(r.clp);
    r.mc = TParque_ModeloCombinado::Create(r.clp);
    return r;
  }();
  return e;
}

void BM_FuncionObjetivo(benchmark::State& st) {
  TCalibradorParque& cal = *Escenario().calibrador;
  cal.HilosObjetivo = int(st.range(0));
  for (auto _ : st)
    benchmark::DoNotOptimize(cal.FuncionObjetivo(31, cal.Parametros));
  cal.HilosObjetivo = 2;
}
BENCHMARK(BM_FuncionObjetivo)->Arg(1)->Arg(2)->ArgName("hilos")->Unit(benchmark::kMillisecond);

// Why two threads gain what they gain on FuncionObjetivo: each of its 25 conditions timed alone on
// a copy of the farm (thread CPU time, so other processes on the machine do not count). Counters:
// trabajo_ms (all conditions), ruta_critica_ms (the slowest one, which no schedule can split),
// cota_2_hilos = trabajo / max(trabajo / 2, ruta critica), the best two workers can do.
double SegundosCPUHilo() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_CondicionesObjetivo(benchmark::State& st) {
  auto mt = Escenario().calibrador->ModeloTeorico->Create_Copia();
  mt->campo.guardarGrilla = false; // as FuncionObjetivo runs them
  const TCondicionesObjetivo cond = CondicionesObjetivo(31);
  double trabajo = 1e300, ruta = 1e300;
  long long pasadas = 0;
  for (auto _ : st) {
    double t = 0, r = 0;
    const long long p0 = mt->campo.nPasadas;
    for (const TCondicionObjetivo& c : cond) {
      const double t0 = SegundosCPUHilo();
      mt->Preparar(false, c.dir, c.pd, 1.225);
      benchmark::DoNotOptimize(mt->ResolverMeteo(1.225, c.pd, mt->potencia_autorizada_mw));
      const double dt = SegundosCPUHilo() - t0;
      t += dt;
      r = std::max(r, dt);
    }
    pasadas = mt->campo.nPasadas - p0;
    trabajo = std::min(trabajo, t);
    ruta = std::min(ruta, r);
  }
  st.counters["trabajo_ms"] = trabajo * 1e3;
  st.counters["ruta_critica_ms"] = ruta * 1e3;
  st.counters["cota_2_hilos"] = trabajo / std::max(trabajo / 2, ruta);
  st.counters["pasadas"] = double(pasadas);
}
BENCHMARK(BM_CondicionesObjetivo)->Unit(benchmark::kMillisecond);

void BM_ConstruirModeloCombinado(benchmark::State& st) {
  const std::string clp = Escenario().clp;
  for (auto _ : st) {
    TSilencio s;
    benchmark::DoNotOptimize(TParque_ModeloCombinado::Create(clp));
  }
}
BENCHMARK(BM_ConstruirModeloCombinado)->Unit(benchmark::kMillisecond);

// One sample at 9 m/s from 250 degrees: free (setpoint at the authorised power) and curtailed.
void BM_CalcularPotencia(benchmark::State& st) {
  TParque_ModeloCombinado& mc = *Escenario().mc;
  const double cgm = st.range(0) ? 20.0 : 50.0;
  const long long pasadas0 = mc.ModeloTeorico->campo.nPasadas;
  for (auto _ : st)
    benchmark::DoNotOptimize(mc.CalcularPotencia(9.0, 250.0, 1.2, cgm, false));
  st.counters["pasadas_por_muestra"] =
      double(mc.ModeloTeorico->campo.nPasadas - pasadas0) / double(std::max<int64_t>(1, st.iterations()));
}
BENCHMARK(BM_CalcularPotencia)->Arg(0)->Arg(1)->ArgName("restringida")->Unit(benchmark::kMillisecond);

void BM_CalibrarCompleto(benchmark::State& st) {
  for (auto _ : st) {
    auto cal = TCalibradorParque::CreateLoadFromFile(Escenario().clp);
    int evaluaciones = 0;
    TSilencio s;
    benchmark::DoNotOptimize(cal->CalibrarCon({}, [&](const TDAofNReal& p) {
      ++evaluaciones;
      return cal->FuncionObjetivo(31, p);
    }));
    st.counters["evaluaciones"] = evaluaciones;
  }
}
BENCHMARK(BM_CalibrarCompleto)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
