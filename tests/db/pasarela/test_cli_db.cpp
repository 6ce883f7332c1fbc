// aurvend-cli db … and the restriction commands reading the SMEC/SCADA factor from the database, run
// as separate processes against the gateway of the test command (AURVEND_PASARELA).
#include <gtest/gtest.h>

#include <filesystem>

#include "calibration/comun_calibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "cli/ejecutar_cli.h"
#include "db/servidor_guion.h"
#include "farm/ucarpetas.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"
#include "workflows/wbasedatos.h"

namespace {

using cli_prueba::Citar;
using cli_prueba::EjecutarCli;

const std::string kPmt = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";

// The program with standard input away from any terminal.
cli_prueba::TSalidaCli Cli(const std::string& args) {
  return EjecutarCli(args + " </dev/null");
}

} // namespace

TEST(CliDb, ImportarBajarFactorYConsulta) {
  auto imp = Cli("db importar --pmt " + Citar(kPmt) + " --nid 51 --nombre 'Prueba CLI' --factor-smec 0.95");
  ASSERT_EQ(imp.estado, 0) << imp.error;
  EXPECT_EQ(imp.salida.rfind("Central 51 importada: 25 aerogeneradores, 1 curvas, modelo ", 0), 0u)
      << imp.salida;
  auto otra = Cli("db importar --pmt " + Citar(kPmt) + " --nid 51");
  EXPECT_EQ(otra.estado, 1);
  EXPECT_NE(otra.error.find("La central 51 ya existe en la base de datos"), std::string::npos) << otra.error;

  auto bajar = Cli("db bajar --nid 51");
  ASSERT_EQ(bajar.estado, 0) << bajar.error;
  EXPECT_EQ(bajar.salida,
            "... espere por favor ... conectando a la DB\n... el Parque fue guardado en disco: " +
                ArchiModeloMT(51) + "\n");
  auto bajado = TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(51));
  EXPECT_EQ(bajado->nombre, "Prueba CLI");
  EXPECT_EQ(bajado->n_molinos, 25);

  auto factor = Cli("db factor --nid 51");
  ASSERT_EQ(factor.estado, 0) << factor.error;
  EXPECT_EQ(factor.salida, RealATexto(0.95) + "\n");

  auto consulta = Cli("db consulta 'SELECT nid, centralgeneradora AS Nombre FROM centrales WHERE nid = 51'");
  ASSERT_EQ(consulta.estado, 0) << consulta.error;
  EXPECT_EQ(consulta.salida, "nid\tnombre\n51\tPrueba CLI\n");
  auto mala = Cli("db consulta 'SELECT * FROM tabla_que_no_existe'");
  EXPECT_EQ(mala.estado, 1);
  EXPECT_EQ(mala.salida, "");
  EXPECT_EQ(mala.error.rfind("TResultadoQuery.vesk: ", 0), 0u) << mala.error;
}

TEST(CliDb, SubirUnModeloEditado) {
  ASSERT_EQ(Cli("db importar --pmt " + Citar(kPmt) + " --nid 54").estado, 0);
  ASSERT_EQ(Cli("db bajar --nid 54").estado, 0);
  auto m = TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(54));
  m->alfa_terreno = 0.625;
  m->molinos[3].etha = 0.875;
  const std::string editado = CarpetaCentral(54) + "/editado.pmt";
  m->SaveToArchi(editado);
  auto subir = Cli("db subir --pmt " + Citar(editado));
  ASSERT_EQ(subir.estado, 0) << subir.error;
  EXPECT_EQ(subir.salida, "Modelo " + std::to_string(m->nid_modelo) +
                              " de la central 54 actualizado en la base de datos\n");
  ASSERT_EQ(Cli("db bajar --nid 54").estado, 0);
  auto r = TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(54));
  EXPECT_EQ(r->alfa_terreno, 0.625);
  EXPECT_EQ(r->molinos[3].etha, 0.875);
  EXPECT_EQ(Cli("db subir").estado, 1);
}

TEST(CliDb, CrearYBorrarSupercentral) {
  ASSERT_EQ(Cli("db importar --pmt " + Citar(kPmt) + " --nid 52").estado, 0);
  ASSERT_EQ(Cli("db importar --pmt " + Citar(kPmt) + " --nid 53").estado, 0);
  auto crear = Cli("db supercentral crear --nids '52;53' --meteo 52");
  ASSERT_EQ(crear.estado, 0) << crear.error;
  EXPECT_NE(crear.salida.find("Supercentral 5253 (Superparque_52_53): 50 aerogeneradores\n"),
            std::string::npos)
      << crear.salida;
  EXPECT_NE(crear.salida.find("Modelo: " + ArchiModeloMT(5253) + "\n"), std::string::npos) << crear.salida;
  EXPECT_TRUE(std::filesystem::exists(ArchiModeloMT(5253)));

  auto sinTerminal = Cli("db supercentral borrar --nid 5253");
  EXPECT_EQ(sinTerminal.estado, 1);
  EXPECT_NE(sinTerminal.error.find("--si"), std::string::npos) << sinTerminal.error;
  auto borrar = Cli("db supercentral borrar --nid 5253 --si");
  ASSERT_EQ(borrar.estado, 0) << borrar.error;
  EXPECT_EQ(borrar.salida, "La supercentral 5253 ha sido borrada\n");
  auto otra = Cli("db supercentral borrar --nid 5253 --si");
  EXPECT_EQ(otra.estado, 1);
  EXPECT_EQ(otra.salida, "La supercentral: 5253 no existe\n");

  auto rechazo = Cli("db supercentral crear --nids '52;153' --meteo 52");
  EXPECT_EQ(rechazo.estado, 1);
  EXPECT_NE(rechazo.error.find("el NID 153 no está entre 1 y 99"), std::string::npos) << rechazo.error;
}

// Without --factor, the restriction commands take the factor of the model's farm from the database.
TEST(CliDb, RestriccionesConElFactorDeLaBase) {
  const std::string clp = fixture::ClpRapido("cli_db.clp", 1, {}, 62);
  auto mc = std::make_unique<TParque_ModeloCombinado>(clp);
  const std::string pmc = CarpetaBasura() + "/cli_db_62.pmc";
  mc->SaveToFile(pmc);
  TParametrosGenerador p;
  p.nDias = 3;
  p.semilla = 5;
  p.restriccionesPorMes = 60;
  const std::string sas = CarpetaBasura() + "/cli_db_62.sas";
  GenerarArchivoSeries(p, sas);
  std::filesystem::remove_all(CarpetaBasura() + "/cli_db_ro");
  const std::string args = "ro ventana --pmc " + Citar(pmc) + " --sas " + Citar(sas) +
                           " --desde 2016-01-01 --hasta 2016-01-02 --carpeta " +
                           Citar(CarpetaBasura() + "/cli_db_ro");

  auto sinCentral = Cli(args);
  EXPECT_EQ(sinCentral.estado, 1);
  EXPECT_NE(
      sinCentral.error.find("No se pudo leer el factor SMEC/SCADA de la central 62: la central no existe"),
      std::string::npos)
      << sinCentral.error;
  EXPECT_FALSE(std::filesystem::exists(CarpetaBasura() + "/cli_db_ro"));

  auto alta = Cli("db consulta \"INSERT INTO centrales (nid, centralgeneradora, factor_smec_scada) VALUES "
                  "(62, 'R', 1.25)\"");
  ASSERT_EQ(alta.estado, 0) << alta.error;
  auto ro = Cli(args);
  ASSERT_EQ(ro.estado, 0) << ro.error;
  auto fijo = Cli(args + " --factor 1.25");
  ASSERT_EQ(fijo.estado, 0) << fijo.error;
  auto ultimas = [](const std::string& s) { return s.substr(s.find("Energía no suministrada SCADA")); };
  EXPECT_EQ(ultimas(ro.salida), ultimas(fijo.salida));
}

// An import whose statement fails deletes the rows it had written and reports the gateway's error
// (a scripted gateway: no rows for the checks, identifiers, the farm's row accepted, the curve's refused).
TEST(ImportarPMT, SentenciaQueFallaDeshaceLoEscrito) {
  auto vacio = [](const std::string& c) {
    return RespuestaHTTP("+inicio_" + c + "\n+ok\n0\n1\nint4\nnid\n+fin_" + c + "\n");
  };
  auto nid = [](int n) {
    return RespuestaHTTP("+inicio_next_nid\n+ok\n" + std::to_string(n) + "\n+fin_next_nid\n");
  };
  std::vector<TServidorGuion::TRespuesta> guion = {{vacio("query")}, {vacio("query")}, {nid(500)}};
  for (int i = 0; i < 25; ++i)
    guion.push_back({nid(600 + i)});
  guion.push_back({nid(700)});
  guion.push_back({RespuestaHTTP("+inicio_exec\n+ok\n0\n0\n+fin_exec\n")});
  guion.push_back({RespuestaHTTP("+inicio_exec\n+error\nno hay lugar\n+fin_exec\n")});
  guion.push_back({RespuestaHTTP("+inicio_exec\n+ok\n0\n0\n+fin_exec\n")});
  TServidorGuion srv(guion);
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  try {
    ImportarPMT(con, kPmt, 57, "", std::nullopt);
    FAIL();
  } catch (const Exception& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("No se pudo importar " + kPmt + " como central 57 (INSERT INTO curvas_aerogen", 0), 0u)
        << m;
    EXPECT_NE(m.find("): TResultadoQuery.vesk: no hay lugar\r\n"), std::string::npos) << m;
  }
  const auto p = srv.Pedidos();
  ASSERT_EQ(p.size(), 32u);
  EXPECT_NE(p[29].find("xo=exec&sql=INSERT%20INTO%20centrales"), std::string::npos);
  EXPECT_NE(p[31].find("xo=exec&sql=DELETE%20FROM%20centrales%20WHERE%20nid%20%3D%2057\n"), std::string::npos)
      << p[31];
}
