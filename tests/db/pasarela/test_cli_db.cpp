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

// Model file shared by every test here; the import messages below expect it to hold 25 turbines
// and 1 curve.
const std::string kPmt = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";

// The program with standard input away from any terminal.
cli_prueba::TSalidaCli Cli(const std::string& args) {
  // Standard input comes from /dev/null, so any prompt reads end of input instead of waiting; this
  // is why "supercentral borrar" without --si is refused below.
  return EjecutarCli(args + " </dev/null");
}

} // namespace

// Imports farm 51 with factor 0.95, refuses a second import of the same nid, downloads the model,
// reads the factor back and runs one good and one bad query.
TEST(CliDb, ImportarBajarFactorYConsulta) {
  auto imp = Cli("db importar --pmt " + Citar(kPmt) + " --nid 51 --nombre 'Prueba CLI' --factor-smec 0.95");
  ASSERT_EQ(imp.estado, 0) << imp.error;
  // rfind(prefix, 0) == 0 is a starts-with test: the model number printed after "modelo " is
  // assigned by the database, so only the fixed prefix is compared.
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
  // The downloaded file is reloaded to check that the name and turbine count given at import
  // survived the round trip.
  auto bajado = TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(51));
  EXPECT_EQ(bajado->nombre, "Prueba CLI");
  EXPECT_EQ(bajado->n_molinos, 25);

  auto factor = Cli("db factor --nid 51");
  ASSERT_EQ(factor.estado, 0) << factor.error;
  // The expected text goes through RealATexto, so the check does not depend on how 0.95 is
  // formatted.
  EXPECT_EQ(factor.salida, RealATexto(0.95) + "\n");

  auto consulta = Cli("db consulta 'SELECT nid, centralgeneradora AS Nombre FROM centrales WHERE nid = 51'");
  ASSERT_EQ(consulta.estado, 0) << consulta.error;
  // Output is a tab-separated header line then one line per row; the alias Nombre comes back as
  // "nombre".
  EXPECT_EQ(consulta.salida, "nid\tnombre\n51\tPrueba CLI\n");
  auto mala = Cli("db consulta 'SELECT * FROM tabla_que_no_existe'");
  // A failing query exits 1, prints nothing on standard output and puts the gateway's error, with
  // its prefix, on standard error.
  EXPECT_EQ(mala.estado, 1);
  EXPECT_EQ(mala.salida, "");
  EXPECT_EQ(mala.error.rfind("TResultadoQuery.vesk: ", 0), 0u) << mala.error;
}

TEST(CliDb, SubirUnModeloEditado) {
  ASSERT_EQ(Cli("db importar --pmt " + Citar(kPmt) + " --nid 54").estado, 0);
  ASSERT_EQ(Cli("db bajar --nid 54").estado, 0);
  auto m = TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(54));
  // 0.625 and 0.875 are exact in binary, so the EXPECT_EQ checks after the round trip can compare
  // doubles exactly.
  m->alfa_terreno = 0.625;
  m->molinos[3].etha = 0.875;
  const std::string editado = CarpetaCentral(54) + "/editado.pmt";
  m->SaveToArchi(editado);
  auto subir = Cli("db subir --pmt " + Citar(editado));
  ASSERT_EQ(subir.estado, 0) << subir.error;
  // The model number comes from the downloaded file; for this 25-turbine farm the 26 rows fit one
  // per turbine factor plus the model row.
  EXPECT_EQ(subir.salida, "Modelo " + std::to_string(m->nid_modelo) +
                              " de la central 54 actualizado en la base de datos: 26 filas\n");
  ASSERT_EQ(Cli("db bajar --nid 54").estado, 0);
  auto r = TParque_ModeloTeorico::Create_LoadFromArchi(ArchiModeloMT(54));
  EXPECT_EQ(r->alfa_terreno, 0.625);
  EXPECT_EQ(r->molinos[3].etha, 0.875);
  // Without --pmt the command must fail.
  EXPECT_EQ(Cli("db subir").estado, 1);
}

TEST(CliDb, CrearYBorrarSupercentral) {
  ASSERT_EQ(Cli("db importar --pmt " + Citar(kPmt) + " --nid 52").estado, 0);
  ASSERT_EQ(Cli("db importar --pmt " + Citar(kPmt) + " --nid 53").estado, 0);
  // The merged farm's nid is the two nids joined (52, 53 → 5253) and its 50 turbines are the 25 of
  // each farm.
  auto crear = Cli("db supercentral crear --nids '52;53' --meteo 52");
  ASSERT_EQ(crear.estado, 0) << crear.error;
  EXPECT_NE(crear.salida.find("Supercentral 5253 (Superparque_52_53): 50 aerogeneradores\n"),
            std::string::npos)
      << crear.salida;
  EXPECT_NE(crear.salida.find("Modelo: " + ArchiModeloMT(5253) + "\n"), std::string::npos) << crear.salida;
  EXPECT_TRUE(std::filesystem::exists(ArchiModeloMT(5253)));

  // With no terminal and no --si, deletion is refused and the message points to --si.
  auto sinTerminal = Cli("db supercentral borrar --nid 5253");
  EXPECT_EQ(sinTerminal.estado, 1);
  EXPECT_NE(sinTerminal.error.find("--si"), std::string::npos) << sinTerminal.error;
  auto borrar = Cli("db supercentral borrar --nid 5253 --si");
  ASSERT_EQ(borrar.estado, 0) << borrar.error;
  EXPECT_EQ(borrar.salida, "La supercentral 5253 ha sido borrada\n");
  // Deleting again exits 1, but its message goes to standard output, not standard error.
  auto otra = Cli("db supercentral borrar --nid 5253 --si");
  EXPECT_EQ(otra.estado, 1);
  EXPECT_EQ(otra.salida, "La supercentral: 5253 no existe\n");

  // A nid outside 1..99 (here 153) is rejected before anything is created.
  auto rechazo = Cli("db supercentral crear --nids '52;153' --meteo 52");
  EXPECT_EQ(rechazo.estado, 1);
  EXPECT_NE(rechazo.error.find("el NID 153 no está entre 1 y 99"), std::string::npos) << rechazo.error;
}

// Without --factor, the restriction commands take the factor of the model's farm from the database.
TEST(CliDb, RestriccionesConElFactorDeLaBase) {
  // A combined model whose farm is 62 is saved as a .pmc; farm 62 does not exist in the database
  // yet.
  const std::string clp = fixture::ClpRapido("cli_db.clp", 1, {}, 62);
  auto mc = std::make_unique<TParque_ModeloCombinado>(clp);
  const std::string pmc = CarpetaBasura() + "/cli_db_62.pmc";
  mc->SaveToFile(pmc);
  // Three days of series with 60 restrictions per month give the "ro ventana" run restrictions to
  // process.
  TParametrosGenerador p;
  p.nDias = 3;
  p.semilla = 5;
  p.restriccionesPorMes = 60;
  const std::string sas = CarpetaBasura() + "/cli_db_62.sas";
  GenerarArchivoSeries(p, sas);
  // The output folder is removed first, so the check after the failing run only sees what that run
  // made.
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
  // When the factor cannot be read, the command fails before creating its output folder.
  EXPECT_FALSE(std::filesystem::exists(CarpetaBasura() + "/cli_db_ro"));

  // "db consulta" also runs an INSERT; this gives farm 62 a factor of 1.25 in the database.
  auto alta = Cli("db consulta \"INSERT INTO centrales (nid, centralgeneradora, factor_smec_scada) VALUES "
                  "(62, 'R', 1.25)\"");
  ASSERT_EQ(alta.estado, 0) << alta.error;
  auto ro = Cli(args);
  ASSERT_EQ(ro.estado, 0) << ro.error;
  auto fijo = Cli(args + " --factor 1.25");
  ASSERT_EQ(fijo.estado, 0) << fijo.error;
  // Only the text from "Energía no suministrada SCADA" onward is compared; if that heading were
  // missing, substr(npos) would throw std::out_of_range and fail the test.
  auto ultimas = [](const std::string& s) { return s.substr(s.find("Energía no suministrada SCADA")); };
  EXPECT_EQ(ultimas(ro.salida), ultimas(fijo.salida));
}

// An import sends every row in one request after its checks and identifiers; when the gateway refuses
// it, the error names the file and the farm, and nothing else is sent (a scripted gateway: no rows for
// the checks, identifiers, the batch refused).
TEST(ImportarPMT, TodasLasFilasEnUnSoloPedido) {
  // A reply with zero rows and one int4 column "nid", used for the three existence checks an
  // import runs first.
  auto vacio = [](const std::string& c) {
    return RespuestaHTTP("+inicio_" + c + "\n+ok\n0\n1\nint4\nnid\n+fin_" + c + "\n");
  };
  auto nid = [](int n) {
    return RespuestaHTTP("+inicio_next_nid\n+ok\n" + std::to_string(n) + "\n+fin_next_nid\n");
  };
  // The script holds 31 replies: 3 checks, 1 curve id (500), 25 turbine ids (600–624), 1 model id
  // (700) and the refused batch.
  std::vector<TServidorGuion::TRespuesta> guion = {
      {vacio("query")}, {vacio("query")}, {vacio("query")}, {nid(500)}};
  for (int i = 0; i < 25; ++i)
    guion.push_back({nid(600 + i)});
  guion.push_back({nid(700)});
  guion.push_back({RespuestaHTTP("+inicio_exec\n+error\nno hay lugar\n+fin_exec\n")});
  TServidorGuion srv(guion);
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  try {
    ImportarPMT(con, kPmt, 57, "", std::nullopt);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "No se pudo importar " + kPmt +
                                         " como central 57 en la base de datos (no se escribió nada): "
                                         "TResultadoQuery.vesk: no hay lugar");
  }
  const auto p = srv.Pedidos();
  // 31 requests means nothing was sent after the refused batch.
  ASSERT_EQ(p.size(), 31u);
  const std::string& lote = p[30];
  // The batch's body starts right after the blank line ending the HTTP headers, so its first
  // statement must be the INSERT into centrales (URL-encoded, %20 for spaces).
  EXPECT_EQ(lote.find("xo=exec&sql=INSERT%20INTO%20centrales"), lote.find("\n\n") + 2) << lote;
  for (const char* tabla : {"curvas_aerogen", "molinos", "modelo_teorico", "modelo_teorico_etha_molinos"})
    EXPECT_NE(lote.find(std::string("%3B%0AINSERT%20INTO%20") + tabla + "%20"), std::string::npos) << tabla;
  // The batch ends with the update of model 700's parameters.
  EXPECT_NE(lote.find("%20WHERE%20nid%20%3D%20700\n"), std::string::npos) << "la última: los parámetros";
}

namespace {

// Every stored column of a farm: its row, its turbines, its model and the model's factors.
std::string Guardado(int central) {
  // Concatenates the standard output of four queries; the ORDER BY clauses fix the row order so
  // two snapshots compare equal.
  const std::string c = std::to_string(central);
  std::string r;
  for (const std::string& sql : {"SELECT * FROM centrales WHERE nid = " + c,
                                 "SELECT * FROM molinos WHERE nidcentral = " + c + " ORDER BY nid",
                                 "SELECT * FROM modelo_teorico WHERE central = " + c,
                                 "SELECT e.* FROM modelo_teorico_etha_molinos e, modelo_teorico m WHERE "
                                 "e.nid_modelo = m.nid AND m.central "
                                 "= " +
                                     c + " ORDER BY e.nid_molino"}) {
    auto rs = Cli("db consulta " + Citar(sql));
    // EXPECT, not ASSERT, so a failing query still lets the caller compare the collected text.
    EXPECT_EQ(rs.estado, 0) << rs.error;
    r += rs.salida;
  }
  return r;
}

} // namespace

// A download and an upload of the downloaded file change no stored value: not the station height (which
// the file does not carry), nor reals that need 17 digits.
TEST(CliDb, BajarYSubirNoCambiaNingunValor) {
  ASSERT_EQ(Cli("db importar --pmt " + Citar(kPmt) + " --nid 55").estado, 0);
  // These values need 17 significant digits or are not carried by the file (meteo_cota), so they
  // test that the upload does not rewrite or round them.
  auto ajuste =
      Cli("db consulta \"UPDATE modelo_teorico SET meteo_cota = 123.456, alfa_terreno = "
          "0.30000000000000004, meteo_utm_xe = 560123.12345678912, factor_perdidas = 0.1 WHERE central = "
          "55\"");
  ASSERT_EQ(ajuste.estado, 0) << ajuste.error;
  ASSERT_EQ(
      Cli("db consulta \"UPDATE modelo_teorico_etha_molinos SET etha = 0.9876543210987654 WHERE nid_molino = "
          "(SELECT min(nid) FROM molinos WHERE nidcentral = 55)\"")
          .estado,
      0);
  // The download comes after the adjustments, so the file holds the adjusted values.
  ASSERT_EQ(Cli("db bajar --nid 55").estado, 0);
  const std::string antes = Guardado(55);
  // Confirms the station height really is stored before the upload that must leave it alone.
  EXPECT_NE(antes.find("123.456"), std::string::npos) << antes;
  auto subir = Cli("db subir --pmt " + Citar(ArchiModeloMT(55)));
  ASSERT_EQ(subir.estado, 0) << subir.error;
  EXPECT_EQ(Guardado(55), antes);
}

// "db subir" fails (exit 1, no "actualizado") when it cannot reach the gateway and when the file's model
// is not in the database.
TEST(CliDb, SubirFallaSinPasarelaOSinModelo) {
  auto m = TParque_ModeloTeorico::Create_LoadFromArchi(kPmt);
  // Farm 56 with model 999999, which the database does not hold.
  m->nid_central = 56;
  m->nid_modelo = 999999;
  const std::string pmt = CarpetaBasura() + "/sin_modelo.pmt";
  m->SaveToArchi(pmt);
  // Port 1 on the local host is used as an unreachable gateway; the second case reaches the real
  // gateway and misses the model.
  const std::pair<std::string, std::string> casos[] = {
      {" --pasarela http://127.0.0.1:1/scripts/vesk.php",
       "No pude abrir el socket. El servidor: 127.0.0.1 en el puerto: 1"},
      {"", "El modelo teórico 999999 de la central 56 no está en la base de datos: no se actualizó nada."},
  };
  for (const auto& [opcion, error] : casos) {
    auto r = Cli("db subir --pmt " + Citar(pmt) + opcion);
    EXPECT_EQ(r.estado, 1) << opcion;
    EXPECT_EQ(r.salida, "") << opcion;
    EXPECT_NE(r.error.find(error), std::string::npos) << r.error;
  }
}

// A SMEC/SCADA factor outside (0, 2] is refused before anything is written.
TEST(CliDb, ImportarRechazaUnFactorSMECImposible) {
  // -3 and 0 fall below the range, 2.5 and 1e300 above it.
  for (const char* f : {"-3", "0", "2.5", "1e300"}) {
    auto r = Cli("db importar --pmt " + Citar(kPmt) + " --nid 58 --factor-smec " + f);
    EXPECT_EQ(r.estado, 1) << f;
    EXPECT_NE(r.error.find("El factor SMEC/SCADA debe ser mayor que 0 y a lo sumo 2; se indicó "),
              std::string::npos)
        << r.error;
  }
  // None of the refused imports left a row for farm 58.
  auto nada = Cli("db consulta 'SELECT count(*) AS n FROM centrales WHERE nid = 58'");
  EXPECT_EQ(nada.salida, "n\n0\n");
  // 2 is the inclusive upper bound, so this import succeeds.
  EXPECT_EQ(Cli("db importar --pmt " + Citar(kPmt) + " --nid 58 --factor-smec 2").estado, 0);
}
