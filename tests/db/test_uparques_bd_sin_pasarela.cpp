// The farm model's database load when the gateway cannot be reached, and the merged-farm refusals:
// clear messages, no model, nothing sent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/servidor_guion.h"
#include "db/uparques_bd.h"
#include "farm/uparques_modeloteorico.h"

namespace {

std::string Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sin error)";
}

// The row of centrales of farm 5.
std::unique_ptr<TDataSetGenerico> FilaCentral() {
  auto ds = std::make_unique<TDataSetGenerico>(1, 2);
  ds->Descripciones()[0].nombreCampo = "nid";
  ds->Descripciones()[1].nombreCampo = "centralgeneradora";
  ds->RecordAt(0).SetValue(0, "5");
  ds->RecordAt(0).SetValue(1, "Cinco");
  return ds;
}

} // namespace

TEST(ParqueBD, ConsultaQueFallaTerminaLaCargaConElUltimoError) {
  TServidorGuion srv(
      RespuestaHTTP("+inicio_query\n+error\nrelation \"modelo_teorico\" does not exist\n+fin_query\n"));
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  auto fila = FilaCentral();
  std::unique_ptr<TParque_ModeloTeorico> m;
  EXPECT_EQ(Error([&] { m = TParque_ModeloTeorico::Create_FromDB(con, *fila); }),
            "No se pudo leer el modelo teórico de la central 5 de la base de datos (SELECT * FROM "
            "modelo_teorico WHERE "
            "central = 5 ORDER BY dt_creacion DESC LIMIT 1): TResultadoQuery.vesk: relation "
            "\"modelo_teorico\" does "
            "not exist\r\n");
  EXPECT_FALSE(m);
  ASSERT_EQ(srv.Pedidos().size(), 1u) << "la carga se detiene en la primera consulta que falla";
}

TEST(ParqueBD, SupercentralRechazadaAntesDeEscribir) {
  struct TCaso {
    int meteo;
    TDAofNInt nids;
    std::string error;
  };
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
  TServidorGuion srv(std::vector<TServidorGuion::TRespuesta>{});
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  for (const TCaso& c : casos)
    EXPECT_EQ(Error([&] { TParque_ModeloTeorico::Create_Superparque(con, c.meteo, c.nids); }), c.error);
  EXPECT_TRUE(srv.Pedidos().empty()) << "nada se envía a la pasarela";
  EXPECT_EQ(NidSuperparque(7, {3, 7}), 307);
  EXPECT_EQ(NidSuperparque(20, {20, 21, 28}), 202128);
}
