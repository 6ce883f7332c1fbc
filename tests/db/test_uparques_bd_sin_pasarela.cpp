// The farm model's database load when the gateway cannot be reached, and the merged-farm refusals:
// clear messages, no model, nothing sent.
#include <gtest/gtest.h>

#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "comun/errores_prueba.h"
#include "db/servidor_guion.h"
#include "db/uparques_bd.h"
#include "farm/uparques_modeloteorico.h"

namespace {

constexpr auto& Error = prueba::MensajeDeError;

// The row of centrales of farm 5.
std::unique_ptr<TDataSetGenerico> FilaCentral() {
  // One record with two fields. Only the field names are set, not their type descriptors.
  auto ds = std::make_unique<TDataSetGenerico>(1, 2);
  ds->Descripciones()[0].nombreCampo = "nid";
  ds->Descripciones()[1].nombreCampo = "centralgeneradora";
  // Farm nid 5 is the number that appears in the expected SQL and in the error text.
  ds->RecordAt(0).SetValue(0, "5");
  ds->RecordAt(0).SetValue(1, "Cinco");
  return ds;
}

} // namespace

TEST(ParqueBD, ConsultaQueFallaTerminaLaCargaConElUltimoError) {
  // The script has a single answer: the first query gets +error with the gateway's text.
  TServidorGuion srv(
      RespuestaHTTP("+inicio_query\n+error\nrelation \"modelo_teorico\" does not exist\n+fin_query\n"));
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  auto fila = FilaCentral();
  std::unique_ptr<TParque_ModeloTeorico> m;
  // The expected message joins the action, the farm nid, the SQL that failed and the gateway's
  // reason, which keeps its trailing CR LF.
  EXPECT_EQ(Error([&] { m = TParque_ModeloTeorico::Create_FromDB(con, *fila); }),
            "No se pudo leer el modelo teórico de la central 5 de la base de datos (SELECT * FROM "
            "modelo_teorico WHERE "
            "central = 5 ORDER BY dt_creacion DESC LIMIT 1): TResultadoQuery.vesk: relation "
            "\"modelo_teorico\" does "
            "not exist\r\n");
  EXPECT_FALSE(m);
  // A single recorded request shows that no later read or write was attempted after the failed
  // query.
  ASSERT_EQ(srv.Pedidos().size(), 1u) << "la carga se detiene en la primera consulta que falla";
}

TEST(ParqueBD, SupercentralRechazadaAntesDeEscribir) {
  struct TCaso {
    int meteo;
    TDAofNInt nids;
    std::string error;
  };
  // Each case breaks one rule: NID 107 is outside 1..99; station 5 is not among {3, 7}; the list
  // is empty; 3 appears twice; five farms exceed the limit of four.
  const std::vector<TCaso> casos = {
      {3,
       {3, 107},
       "Supercentral: el NID 107 no está entre 1 y 99; el NID de la supercentral (la unión de los NID) "
       "sería ambiguo."},
      {5,
       {3, 7},
       "Supercentral: la central de la estación meteorológica (5) no está entre las centrales a unir."},
      {3, {}, "Supercentral: no se indicó ninguna central a unir."},
      {3, {3, 3}, "Supercentral: la central 3 está repetida."},
      {1,
       {1, 2, 3, 4, 5},
       "Supercentral: se pueden unir a lo sumo 4 centrales (su NID es la unión de los NID); se "
       "indicaron 5."},
  };
  // The script is empty, so any connection would get an empty default answer. The check after the
  // loop shows that no connection was made at all.
  TServidorGuion srv(std::vector<TServidorGuion::TRespuesta>{});
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  for (const TCaso& c : casos)
    EXPECT_EQ(Error([&] { TParque_ModeloTeorico::Create_Superparque(con, c.meteo, c.nids); }), c.error);
  EXPECT_TRUE(srv.Pedidos().empty()) << "nada se envía a la pasarela";
  // The result packs each NID into two decimal digits in list order, whatever the first argument:
  // 3·100 + 7 = 307.
  EXPECT_EQ(NidSuperparque(7, {3, 7}), 307);
  // Worked: (20·100 + 21)·100 + 28 = 202128.
  EXPECT_EQ(NidSuperparque(20, {20, 21, 28}), 202128);
}

namespace {

// The answers to a first load's reads of farm 5 (one turbine, nid 31, curve 4), from the model query to
// the curve.
std::vector<TServidorGuion::TRespuesta> LecturasPrimeraCarga() {
  // The order is fixed by the load. An empty model query means there is no model yet, so next_nid
  // is asked (giving 9), then the turbine count (1), the turbines, and curve 4.
  return {{Filas("query", {"nid", "central"}, {})},
          {RespuestaHTTP("+inicio_next_nid\n+ok\n9\n+fin_next_nid\n")},
          {Filas("query", {"count"}, {{"1"}})},
          {Filas("query",
                 {"nid", "nid_curvaaero", "nidcentral", "nro", "etha", "zona_utm", "xe", "yn", "huso_utm"},
                 {{"31", "4", "5", "1", "1", "H", "500150.5", "4000200", "21"}})},
          {Filas("query", {"nid", "modelo", "diametro", "curva_v", "curva_P"},
                 {{"4", "T", "80", "[13|3;4;5;6;7;8;9;10;11;12;13;14;25]",
                   "[13|0;0.05;0.15;0.3;0.5;0.75;1.05;1.4;1.7;1.9;2;2;2]"}})}};
}

// The row of centrales of farm 5 with its station.
void FilaCentralConEstacion(TDataSetGenerico& fila) {
  // The column names and values of one centrales row. The target set must have one record and at
  // least eight fields.
  const char* campos[] = {"nid",
                          "centralgeneradora",
                          "potencia_autorizada_mw",
                          "meteo_utm_zona",
                          "meteo_utm_huso",
                          "meteo_utm_xe",
                          "meteo_utm_yn",
                          "meteo_cota"};
  const char* valores[] = {"5", "Cinco", "12.5", "H", "21", "500000", "4000000", "120"};
  for (int j = 0; j < 8; ++j) {
    fila.Descripciones()[size_t(j)].nombreCampo = campos[j];
    fila.RecordAt(0).SetValue(j, valores[j]);
  }
}

} // namespace

// The first load of a farm of one turbine reads the farm, then sends the new model's rows and its
// parameters as one batch: the model row, the turbine's factor row, the write-back.
TEST(ParqueBD, SentenciasDeLaPrimeraCarga) {
  // The five reads plus kOk, which answers the single exec that carries the whole batch.
  auto guion = LecturasPrimeraCarga();
  guion.push_back({kOk});
  TServidorGuion srv(guion);
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  TDataSetGenerico fila(1, 8);
  FilaCentralConEstacion(fila);
  auto m = TParque_ModeloTeorico::Create_FromDB(con, fila);
  // 150.5 is the turbine's xe of 500150.5 minus the station's meteo_utm_xe of 500000.
  EXPECT_EQ(m->molinos[0].posicion.x, 150.5);
  EXPECT_EQ(m->molinos[0].etha, 1.0);
  // Entry 1 is "" because the next_nid request carries no &sql= part. Entry 5 is the whole batch
  // as one SQL text, its statements joined by ";" and a line feed.
  const std::vector<std::string> esperadas = {
      "SELECT * FROM modelo_teorico WHERE central = 5 ORDER BY dt_creacion DESC LIMIT 1",
      "",
      "SELECT count(*) FROM molinos WHERE nidcentral=5",
      "SELECT * FROM molinos WHERE nidcentral=5",
      "SELECT * FROM curvas_aerogen WHERE nid =4",
      "INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion )  VALUES ( 9, 5, now(), "
      "now() );\n"
      "INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( 9, 31, 1 );\n"
      "UPDATE modelo_teorico_etha_molinos SET etha = 1 WHERE nid_modelo = 9 AND nid_molino = 31;\n"
      "UPDATE modelo_teorico SET n_sectores_dir= 72, alfa_terreno = 0.5, gamma_atmosfera = 0.4, fpv3pe = "
      "1.8, "
      "factor_perdidas = 0.035, potencia_autorizada_mw =12.5, potencia_nominal = 12.5, meteo_etha = '" +
          MeteoEthaUnitaria().ToStr() +
          "', meteo_cota = 120, grilla_rotada_dx = 9, grilla_rotada_dy = 1, grilla_rotada_margen_dx = 1000, "
          "meteo_utm_zona = 'H', meteo_utm_huso = 21, meteo_utm_xe = 500000, meteo_utm_yn = 4000000 WHERE "
          "nid = 9"};
  const auto pedidos = srv.Pedidos();
  ASSERT_EQ(pedidos.size(), esperadas.size());
  for (size_t i = 0; i < esperadas.size(); ++i)
    EXPECT_EQ(SQLDelPedido(pedidos[i]), esperadas[i]) << i;
  // The body of request 1 names the table whose next nid is asked for.
  EXPECT_NE(pedidos[1].find("\n\nxo=next_nid&tabla=modelo_teorico\n"), std::string::npos);
  EXPECT_NE(pedidos[5].find("\n\nxo=exec&sql="), std::string::npos);
}

namespace {

// The columns of a modelo_teorico row, as the load reads them.
const std::vector<std::string>& CamposModeloTeorico() {
  // The column order of a modelo_teorico row. The ganador and restos rows below give their values
  // in this same order.
  static const std::vector<std::string> campos = {"nid",
                                                  "central",
                                                  "n_sectores_dir",
                                                  "alfa_terreno",
                                                  "gamma_atmosfera",
                                                  "fpv3pe",
                                                  "factor_perdidas",
                                                  "potencia_autorizada_mw",
                                                  "potencia_nominal",
                                                  "meteo_etha",
                                                  "grilla_rotada_dx",
                                                  "grilla_rotada_dy",
                                                  "grilla_rotada_margen_dx",
                                                  "meteo_utm_zona",
                                                  "meteo_utm_huso",
                                                  "meteo_utm_xe",
                                                  "meteo_utm_yn",
                                                  "meteo_cota"};
  return campos;
}

} // namespace

// When the batch of a first load fails, the model row is read again: if another load created it
// meanwhile (the loser of two simultaneous first loads), that model is loaded and nothing is written;
// otherwise the load fails naming the farm and the gateway's reason, and nothing more is sent.
TEST(ParqueBD, PrimeraCargaCuyoLoteFalla) {
  // The exec answer that rejects the batch, used as request 5 in both runs.
  const std::string fallo =
      RespuestaHTTP("+inicio_exec\n+error\nUNIQUE constraint failed: modelo_teorico.central\n+fin_exec\n");
  const std::vector<std::string>& campos = CamposModeloTeorico();
  // The winning model has nid 8 for central 5, and its meteo_etha text is "[1|1][1]".
  const std::vector<std::string> ganador = {"8",     "5",    "72",   "0.5",      "0.4",     "1.8",
                                            "0.035", "12.5", "12.5", "[1|1][1]", "9",       "1",
                                            "1000",  "H",    "21",   "500000",   "4000000", "120"};
  for (const bool otraCargaLoCreo : {false, true}) {
    SCOPED_TRACE(otraCargaLoCreo);
    // Requests 0 to 4 are the reads and request 5 is the failing batch, so the re-read of the
    // model row is request 6.
    auto guion = LecturasPrimeraCarga();
    guion.push_back({fallo});
    if (!otraCargaLoCreo) {
      // The re-read finds no row, so the load fails after 7 requests.
      guion.push_back({Filas("query", {"nid", "central"}, {})});
    } else {
      // The model row is answered twice: once by the re-read after the failure and once by the
      // load of the winner's model. Then come the count, the turbines and the curve, and finally
      // the factor table.
      guion.push_back({Filas("query", campos, {ganador})});
      guion.push_back({Filas("query", campos, {ganador})});
      auto lecturas = LecturasPrimeraCarga();
      guion.push_back(lecturas[2]);
      guion.push_back(lecturas[3]);
      guion.push_back(lecturas[4]);
      // The winner's factor for turbine 31 is 0.75, which the loaded model must show instead of
      // the first load's 1.
      guion.push_back({Filas("query", {"nid_molino", "etha"}, {{"31", "0.75"}})});
    }
    TServidorGuion srv(guion);
    TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
    TDataSetGenerico fila(1, 8);
    FilaCentralConEstacion(fila);
    std::unique_ptr<TParque_ModeloTeorico> m;
    // When the callable does not throw, Error yields "(sin error)", which the second run expects.
    const std::string error = Error([&] { m = TParque_ModeloTeorico::Create_FromDB(con, fila); });
    const auto pedidos = srv.Pedidos();
    if (!otraCargaLoCreo) {
      EXPECT_EQ(error,
                "No se pudo crear el modelo teórico de la central 5 en la base de datos (no se escribió "
                "nada): TResultadoQuery.vesk: UNIQUE constraint failed: modelo_teorico.central");
      EXPECT_FALSE(m);
      // 7 = five reads + the failed batch + one re-read.
      EXPECT_EQ(pedidos.size(), 7u);
    } else {
      ASSERT_EQ(error, "(sin error)");
      EXPECT_EQ(m->nid_modelo, 8);
      EXPECT_EQ(m->molinos[0].etha, 0.75);
      // 12 = the 6 requests up to the failure + 2 model-row reads + count, turbines and curve +
      // the factor query.
      ASSERT_EQ(pedidos.size(), 12u);
      EXPECT_EQ(SQLDelPedido(pedidos[11]),
                "SELECT nid_molino, etha FROM modelo_teorico_etha_molinos WHERE nid_modelo = 8");
    }
    // From request 6 on, no request is an exec, so after the failed batch the load only reads.
    for (size_t i = 6; i < pedidos.size(); ++i)
      EXPECT_EQ(pedidos[i].find("xo=exec"), std::string::npos) << "nada más se escribe: " << pedidos[i];
  }
}

// A stored model row without its parameters (an interrupted write) is completed with exactly the
// first load's values: none of the row's leftovers (factor table, powers, grid, station) survives.
TEST(ParqueBD, ModeloSinParametrosSeCompletaComoUnaPrimeraCarga) {
  const std::vector<std::string>& campos = CamposModeloTeorico();
  // The stored row has an empty n_sectores_dir, and every other parameter differs from the
  // first-load values (for example alfa_terreno 0.9 against 0.5).
  const std::vector<std::string> restos = {"8",           "5", "",  "0.9", "0.1", "2.5", "0.2", "99", "98",
                                           "[2|1][3][4]", "4", "2", "50",  "J",   "19",  "1",   "2",  "7"};
  auto lecturas = LecturasPrimeraCarga();
  // The model row exists, so there is no next_nid and no INSERT: the script is count, turbines,
  // curve, factor table, then one batch, 6 requests in all.
  TServidorGuion srv({{Filas("query", campos, {restos})},
                      lecturas[2],
                      lecturas[3],
                      lecturas[4],
                      {Filas("query", {"nid_molino", "etha"}, {{"31", "1"}})},
                      {kOk}});
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  TDataSetGenerico fila(1, 8);
  FilaCentralConEstacion(fila);
  auto m = TParque_ModeloTeorico::Create_FromDB(con, fila);
  EXPECT_EQ(m->nid_modelo, 8);
  // The stored "[2|1][3][4]" is replaced by the unit meteo_etha.
  EXPECT_EQ(m->meteo_etha.ToStr(), MeteoEthaUnitaria().ToStr());
  const auto pedidos = srv.Pedidos();
  ASSERT_EQ(pedidos.size(), 6u);
  // The batch only updates: first the turbine's factor back to 1, then every parameter of model 8
  // with the first load's values.
  EXPECT_EQ(
      SQLDelPedido(pedidos[5]),
      "UPDATE modelo_teorico_etha_molinos SET etha = 1 WHERE nid_modelo = 8 AND nid_molino = 31;\n"
      "UPDATE modelo_teorico SET n_sectores_dir= 72, alfa_terreno = 0.5, gamma_atmosfera = 0.4, fpv3pe = "
      "1.8, factor_perdidas = 0.035, potencia_autorizada_mw =12.5, potencia_nominal = 12.5, meteo_etha = '" +
          MeteoEthaUnitaria().ToStr() +
          "', meteo_cota = 120, grilla_rotada_dx = 9, grilla_rotada_dy = 1, grilla_rotada_margen_dx = 1000, "
          "meteo_utm_zona = 'H', meteo_utm_huso = 21, meteo_utm_xe = 500000, meteo_utm_yn = 4000000 WHERE "
          "nid = 8");
}
