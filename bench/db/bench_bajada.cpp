// Download of a 100-turbine farm through the gateway on loopback ("Bajar Parque MT From DB": the farm's
// row, the model built from the database, the .pmt written): the first download, which creates the
// model's rows (about 400 requests), and a later one, which only reads them (about 200).
// Run under the gateway: tools/con-pasarela.sh -- build/release/bench/bench_db
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "num/uauxiliares.h"
#include "workflows/wbasedatos.h"

namespace {

constexpr int kNid = 77;
constexpr int kMolinos = 100;

TDBveskCon* Conexion(benchmark::State& state) {
  static std::unique_ptr<TDBveskCon> con;
  if (std::getenv("AURVEND_PASARELA") == nullptr) {
    state.SkipWithError("AURVEND_PASARELA no está definida: ejecute con tools/con-pasarela.sh");
    return nullptr;
  }
  if (!con) {
    if (std::getenv("AURVEND_BASE") == nullptr) {
      const std::string base = (std::filesystem::temp_directory_path() / "aurvend_bench_db").string();
      setenv("AURVEND_BASE", base.c_str(), 1);
    }
    con = ConexionPasarela();
    // The farm: one power curve, 100 turbines on a 10 × 10 layout.
    if (con->queryInt("SELECT count(*) FROM centrales WHERE nid = " + std::to_string(kNid), -1) == 0) {
      con->exec("INSERT INTO centrales (nid, centralgeneradora, potencia_autorizada_mw, meteo_utm_zona, "
                "meteo_utm_huso, meteo_utm_xe, meteo_utm_yn, meteo_cota, factor_smec_scada) VALUES (" +
                std::to_string(kNid) + ", 'Cien', 200, 'H', 21, 500000, 4000000, 100, 0.98)");
      const int curva = con->nextNid("curvas_aerogen");
      con->exec("INSERT INTO curvas_aerogen (nid, modelo, diametro, curva_v, curva_P) VALUES (" +
                std::to_string(curva) +
                ", 'T-2000', 80, '[13|3;4;5;6;7;8;9;10;11;12;13;14;25]', "
                "'[13|0;0.05;0.15;0.3;0.5;0.75;1.05;1.4;1.7;1.9;2;2;2]')");
      for (int i = 0; i < kMolinos; ++i)
        con->exec(
            "INSERT INTO molinos (nid, nid_curvaaero, nidcentral, nro, etha, zona_utm, xe, yn, huso_utm) "
            "VALUES (" +
            std::to_string(con->nextNid("molinos")) + ", " + std::to_string(curva) + ", " +
            std::to_string(kNid) + ", " + std::to_string(i + 1) + ", 1, 'H', " +
            std::to_string(500000 + 300 * (i % 10)) + ", " + std::to_string(4000000 + 300 * (i / 10)) +
            ", 21)");
    }
  }
  return con.get();
}

void BorrarModelos(TDBveskCon& con) {
  con.exec(
      "DELETE FROM modelo_teorico_etha_molinos WHERE nid_modelo IN (SELECT nid FROM modelo_teorico WHERE "
      "central = " +
      std::to_string(kNid) + ")");
  con.exec("DELETE FROM modelo_teorico WHERE central = " + std::to_string(kNid));
}

void BM_BajarParque100_Primera(benchmark::State& state) {
  TDBveskCon* con = Conexion(state);
  if (!con) return;
  for (auto _ : state) {
    state.PauseTiming();
    BorrarModelos(*con);
    state.ResumeTiming();
    TResultadoBajada r = BajarParque(*con, kNid);
    benchmark::DoNotOptimize(r.parque->n_molinos);
  }
}
BENCHMARK(BM_BajarParque100_Primera)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BajarParque100_Siguiente(benchmark::State& state) {
  TDBveskCon* con = Conexion(state);
  if (!con) return;
  BajarParque(*con, kNid); // the model's rows exist from here on
  for (auto _ : state) {
    TResultadoBajada r = BajarParque(*con, kNid);
    benchmark::DoNotOptimize(r.parque->n_molinos);
  }
}
BENCHMARK(BM_BajarParque100_Siguiente)->Unit(benchmark::kMillisecond)->UseRealTime();

// One query request (connect, send, answer of one row, close) for scale.
void BM_UnaConsulta(benchmark::State& state) {
  TDBveskCon* con = Conexion(state);
  if (!con) return;
  for (auto _ : state)
    benchmark::DoNotOptimize(con->queryText("SELECT factor_smec_scada FROM centrales WHERE nid = 77"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnaConsulta)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
