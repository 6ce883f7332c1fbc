// Empirical model of the reference farm from two years of generated ten-minute samples: the numeric
// construction (filters, both sector passes, outliers, completion) and the whole construction with
// every report and chart.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "farm/ucurvasaeros.h"
#include "farm/uparques_modeloteorico.h"
#include "generador/generador_series.h"
#include "informes/uinformes_me.h"
#include "num/uconsola.h"

namespace {

// The reference farm fixture; built in memory with the same layout and curves when absent.
std::unique_ptr<TParque_ModeloTeorico> CargarParque() {
  const std::string fijo = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";
  if (std::filesystem::exists(fijo)) return TParque_ModeloTeorico::CreateLoadFromFile(fijo);
  auto parque = std::make_unique<TParque_ModeloTeorico>();
  parque->nid_central = 1;
  for (int k = 0; k < 25; ++k)
    parque->molinos.emplace_back(100 + k, 1, 1, CurvaMolinoReferencia(1, "2 MW 80 m"),
                                 TPosicion(500 + 400 * (k % 5), 600 * (k / 5)));
  parque->n_molinos = 25;
  parque->potencia_nominal = parque->potencia_autorizada_mw = 50;
  parque->Inicializar();
  return parque;
}

const TParque_ModeloTeorico& Parque() {
  static auto p = CargarParque();
  return *p;
}

const TSerieGenerada& DosAnios() {
  static TSerieGenerada g = [] {
    TParametrosGenerador p;
    p.nDias = 730;
    p.semilla = 2016;
    return GenerarSerie(p);
  }();
  return g;
}

std::unique_ptr<TSeriesDeDatos> Copia(const TSeriesDeDatos& s) {
  auto c = std::make_unique<TSeriesDeDatos>(s.nSeries, s.nPuntos, s.anio, s.mes, s.dia, s.hora, s.minuto,
                                            s.segundo, s.dtEntreMuestras_horas);
  c->series = s.series;
  c->archivo = s.archivo;
  return c;
}

// Console lines of the construction go to a string, not to the terminal.
struct TSilencio {
  TConsolaEnTexto texto;
  TConsolaInstalada instalada{texto};
};

void BM_ConstruccionNumerica(benchmark::State& st) {
  const TSeriesDeDatos& s = *DosAnios().datos;
  for (auto _ : st) {
    st.PauseTiming();
    auto c = Copia(s);
    st.ResumeTiming();
    TSilencio silencio;
    TParque_ModeloEmpirico me(Parque(), std::move(c), 5, 95);
    benchmark::DoNotOptimize(me.alfa.e(1));
  }
  st.counters["muestras"] = s.nPuntos;
}
BENCHMARK(BM_ConstruccionNumerica)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConstruccionCompletaConInformes(benchmark::State& st) {
  const std::string archivo = ArchiCentral(Parque().nid_central, SUFIJO_SERIES10MIN);
  EscribirArchivoSeries(*DosAnios().datos, archivo);
  for (auto _ : st) {
    TSilencio silencio;
    TInformesModeloEmpirico informes;
    TParque_ModeloEmpirico me(Parque(), archivo, 5, 95, &informes);
    benchmark::DoNotOptimize(me.alfa.e(1));
  }
}
BENCHMARK(BM_ConstruccionCompletaConInformes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
