// The farm model in the central database, against the real gateway on loopback (the test command
// starts it on a temporary SQLite database, or on a throw-away PostgreSQL cluster, and stops it after).
// Each test works on farms of its own nids, so the tests share one database without meeting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "comun/pasarela_prueba.h"
#include "db/uparques_bd.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "workflows/wbasedatos.h"

namespace {

using prueba::Con;
using prueba::Exec;

int Contar(const std::string& sql) {
  const int n = Con().queryInt(sql, -1);
  EXPECT_GE(n, 0) << sql << "\n" << Con().lastError;
  return n;
}

int FilasModelo(int central) {
  return Contar("SELECT count(*) FROM modelo_teorico WHERE central = " + std::to_string(central));
}

int FilasEtha(int nidModelo) {
  return Contar("SELECT count(*) FROM modelo_teorico_etha_molinos WHERE nid_modelo = " +
                std::to_string(nidModelo));
}

// Farm `nid` with `n` turbines 150 m apart eastwards.
void CrearCentral(int nid, int n, double potencia = 20, const char* factor = "0.97") {
  prueba::CrearCentral(nid, n, 150, potencia, factor);
}

std::unique_ptr<TParque_ModeloTeorico> Cargar(int nid) {
  auto rs = Con().query("SELECT * FROM centrales WHERE nid = " + std::to_string(nid));
  if (!rs) throw Exception(Con().lastError);
  return TParque_ModeloTeorico::Create_FromDB(Con(), *rs);
}

} // namespace

TEST(ParqueEnBD, PrimeraCargaCreaElModeloYLaSegundaNoCreaNada) {
  CrearCentral(11, 3);
  auto m = Cargar(11);
  EXPECT_EQ(m->nid_central, 11);
  EXPECT_EQ(m->nombre, "Central 11");
  ASSERT_EQ(m->n_molinos, 3);
  EXPECT_EQ(FilasModelo(11), 1);
  EXPECT_EQ(FilasEtha(m->nid_modelo), 3);
  // The new row holds the defaults written by UpdateInDB.
  EXPECT_EQ(
      Con().queryText("SELECT alfa_terreno FROM modelo_teorico WHERE nid = " + std::to_string(m->nid_modelo)),
      "0.5");
  EXPECT_EQ(
      Con()
          .queryText("SELECT meteo_etha FROM modelo_teorico WHERE nid = " + std::to_string(m->nid_modelo))
          .substr(0, 9),
      "[72|1][1]");
  EXPECT_EQ(RealATexto(m->potencia_nominal), RealATexto(20));
  for (const TMolino& t : m->molinos)
    EXPECT_EQ(t.etha, 1.0);
  // Relative coordinates: UTM differences to the station.
  EXPECT_EQ(m->molinos[0].posicion.x, 150.0);
  EXPECT_EQ(m->molinos[2].posicion.x, 450.0);
  EXPECT_EQ(m->molinos[1].posicion.y, 200.0);
  EXPECT_EQ(m->molinos[0].curva.modelo, "T-2000");

  auto otra = Cargar(11);
  EXPECT_EQ(otra->nid_modelo, m->nid_modelo);
  EXPECT_EQ(FilasModelo(11), 1);
  EXPECT_EQ(FilasEtha(m->nid_modelo), 3);
}

TEST(ParqueEnBD, GanaElModeloMasRecienteYMeteoEthaSinBarraCargaUnos) {
  CrearCentral(12, 2);
  const int viejo = Cargar(12)->nid_modelo;
  for (const char* etha : {"''", "'5'", "NULL", "'[2|1][1.5][0.5]'"}) {
    const int nuevo = Con().nextNid("modelo_teorico");
    Exec("INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion, n_sectores_dir, "
         "alfa_terreno, "
         "gamma_atmosfera, fpv3pe, factor_perdidas, potencia_autorizada_mw, potencia_nominal, meteo_etha, "
         "grilla_rotada_dx, grilla_rotada_dy, grilla_rotada_margen_dx, meteo_utm_zona, meteo_utm_huso, "
         "meteo_utm_xe, "
         "meteo_utm_yn, meteo_cota) VALUES (" +
         std::to_string(nuevo) + ", 12, now(), now(), 72, 0.7, 0.4, 1.8, 0.035, 20, 20, " + etha +
         ", 9, 1, 1000, 'H', 21, 500000, 4000000, 120)");
    auto m = Cargar(12);
    EXPECT_EQ(m->nid_modelo, nuevo) << etha;
    EXPECT_NE(m->nid_modelo, viejo);
    EXPECT_EQ(m->alfa_terreno, 0.7);
    if (std::string(etha).find('|') != std::string::npos) {
      ASSERT_EQ(m->meteo_etha.nf(), 2);
      EXPECT_EQ(m->meteo_etha.e(1, 1), 1.5);
    } else {
      EXPECT_EQ(m->meteo_etha.ToStr(), MeteoEthaUnitaria().ToStr()) << etha;
    }
    // The new model has no etha rows: its turbines get -1.
    for (const TMolino& t : m->molinos)
      EXPECT_EQ(t.etha, -1.0);
  }
}

TEST(ParqueEnBD, UpdateInDBIdaYVuelta) {
  CrearCentral(13, 3);
  auto m = Cargar(13);
  m->alfa_terreno = 0.123456789012345;
  m->factor_perdidas = 0.05;
  m->potencia_autorizada_mw = 18.5;
  m->molinos[1].etha = 0.93;
  m->meteo_etha = TMatR(72, 2);
  for (int i = 1; i <= 72; ++i)
    for (int j = 1; j <= 2; ++j)
      m->meteo_etha.pon_e(i, j, 1.0 + i / 700.0 + j / 3.0);
  m->UpdateInDB(Con());
  auto r = Cargar(13);
  EXPECT_EQ(r->nid_modelo, m->nid_modelo);
  EXPECT_EQ(r->alfa_terreno, 0.123456789012345);
  EXPECT_EQ(r->factor_perdidas, 0.05);
  EXPECT_EQ(r->potencia_autorizada_mw, 18.5);
  EXPECT_EQ(r->molinos[1].etha, 0.93);
  EXPECT_EQ(r->molinos[0].etha, 1.0);
  // The station table is stored at 5 significant digits.
  EXPECT_EQ(r->meteo_etha.ToStr(), m->meteo_etha.ToStr());
  EXPECT_NE(r->meteo_etha.e(1, 1), m->meteo_etha.e(1, 1));
  EXPECT_NEAR(r->meteo_etha.e(1, 1), m->meteo_etha.e(1, 1), 5e-5);
  EXPECT_EQ(FilasModelo(13), 1);
}

TEST(ParqueEnBD, SupercentralDeLasCentrales3y7) {
  CrearCentral(3, 2, 10);
  CrearCentral(7, 1, 5);
  Exec("UPDATE centrales SET meteo_utm_xe = 500100, meteo_utm_yn = 4000050 WHERE nid = 7");
  Cargar(3);
  Cargar(7);
  auto s = TParque_ModeloTeorico::Create_Superparque(Con(), 7, {3, 7});
  EXPECT_EQ(s->nid_central, 307);
  EXPECT_EQ(s->nombre, "Superparque_3_7");
  ASSERT_EQ(s->n_molinos, 3);
  EXPECT_EQ(s->molinos[2].nidcentral, 7);
  EXPECT_EQ(s->potencia_autorizada_mw, 15.0);
  EXPECT_EQ(s->meteo_utm_xe, 500100.0);
  EXPECT_EQ(s->molinos[0].posicion.x, 50.0);
  EXPECT_EQ(FilasModelo(307), 1);
  EXPECT_EQ(FilasEtha(s->nid_modelo), 3);

  auto otra = TParque_ModeloTeorico::Create_Superparque(Con(), 7, {3, 7});
  EXPECT_EQ(otra->nid_modelo, s->nid_modelo);
  EXPECT_EQ(otra->nombre, "Superparque_3_7");
  EXPECT_EQ(FilasModelo(307), 1);

  // Deleting: a No deletes nothing; a Yes deletes the model and its etha rows.
  std::string pregunta;
  TResultadoBorrado no = BorrarSupercentral(Con(), 307, [&](const std::string& t, const std::string& p) {
    pregunta = t + " " + p;
    return false;
  });
  EXPECT_FALSE(no.borrada);
  EXPECT_EQ(pregunta, "ATENCIÓN! ¿Está seguro que desea borrar la supercentral: 307 ?");
  EXPECT_EQ(FilasModelo(307), 1);
  TResultadoBorrado si =
      BorrarSupercentral(Con(), 307, [](const std::string&, const std::string&) { return true; });
  EXPECT_TRUE(si.borrada);
  EXPECT_EQ(si.mensaje, "La supercentral 307 ha sido borrada");
  EXPECT_EQ(FilasModelo(307), 0);
  EXPECT_EQ(FilasEtha(s->nid_modelo), 0);
  EXPECT_EQ(FilasModelo(3), 1) << "los miembros quedan";
  TResultadoBorrado nada =
      BorrarSupercentral(Con(), 307, [](const std::string&, const std::string&) { return true; });
  EXPECT_EQ(nada.mensaje, "La supercentral: 307 no existe");
}

TEST(ParqueEnBD, ImportarYBajarDevuelveElMismoParque) {
  const std::string pmt = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";
  auto original = TParque_ModeloTeorico::Create_LoadFromArchi(pmt);
  TResultadoImportacion imp = ImportarPMT(Con(), pmt, 41, "", 0.98);
  EXPECT_EQ(imp.nMolinos, original->n_molinos);
  EXPECT_THROW(ImportarPMT(Con(), pmt, 41, "", 0.98), Exception) << "una central que existe no se importa";
  EXPECT_EQ(Contar("SELECT count(*) FROM molinos WHERE nidcentral = 41"), original->n_molinos);

  TResultadoBajada b = BajarParque(Con(), 41);
  EXPECT_EQ(b.archivo, ArchiModeloMT(41));
  const TParque_ModeloTeorico& m = *b.parque;
  EXPECT_EQ(m.nid_modelo, imp.nidModelo);
  EXPECT_EQ(m.nombre, original->nombre);
  EXPECT_EQ(m.alfa_terreno, original->alfa_terreno);
  EXPECT_EQ(m.potencia_nominal, original->potencia_nominal);
  EXPECT_EQ(m.meteo_etha.ToStr(), original->meteo_etha.ToStr());
  ASSERT_EQ(m.n_molinos, original->n_molinos);
  for (int i = 0; i < m.n_molinos; ++i) {
    EXPECT_EQ(m.molinos[size_t(i)].posicion.xe, original->molinos[size_t(i)].posicion.xe);
    EXPECT_NEAR(m.molinos[size_t(i)].posicion.x, original->molinos[size_t(i)].posicion.x, 1e-6);
    EXPECT_EQ(m.molinos[size_t(i)].etha, original->molinos[size_t(i)].etha);
    EXPECT_EQ(m.molinos[size_t(i)].curva.curva_P.ToStr(), original->molinos[size_t(i)].curva.curva_P.ToStr());
  }
  EXPECT_EQ(LeerFactorSMEC(Con(), 41), 0.98);
  EXPECT_EQ(FilasModelo(41), 1);
  BajarParque(Con(), 41);
  EXPECT_EQ(FilasModelo(41), 1);
}

TEST(ParqueEnBD, FactorSMECNuloEsCeroYCentralInexistenteEsUnError) {
  CrearCentral(14, 1, 20, "NULL");
  EXPECT_EQ(LeerFactorSMEC(Con(), 14), 0.0);
  try {
    LeerFactorSMEC(Con(), 99999);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "No se pudo leer el factor SMEC/SCADA de la central 99999: la central "
                                     "no existe en la tabla centrales.");
  }
}

TEST(ParqueEnBD, SentenciaQueFallaImprimeUnAviso) {
  TConsolaEnTexto consola;
  {
    TConsolaInstalada instalada(consola);
    EXPECT_FALSE(EjecutarBD(Con(), "UPDATE tabla_que_no_existe SET a = 1"));
  }
  const std::string salida = consola.Texto();
  EXPECT_EQ(
      salida.rfind("Aviso: falló la sentencia: UPDATE tabla_que_no_existe SET a = 1 — TResultadoQuery.vesk: ",
                   0),
      0u)
      << salida;
  EXPECT_EQ(std::count(salida.begin(), salida.end(), '\n'), 1) << "una sola línea";
}

TEST(ParqueEnBD, CentralInexistenteYMiembroSinModelo) {
  try {
    BajarParque(Con(), 99998);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "La central 99998 no existe en la tabla centrales.");
  }
  CrearCentral(15, 1);
  CrearCentral(16, 1);
  Cargar(15);
  try {
    TParque_ModeloTeorico::Create_Superparque(Con(), 15, {15, 16});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Supercentral: la central 16 no tiene modelo teórico en la base de datos; bájela primero.");
  }
  EXPECT_EQ(FilasModelo(1516), 0) << "nada escrito";
}

// Blanks, quotes, "&", "=", "%", "+", line feeds and non-ASCII bytes reach the database unchanged and
// come back unchanged.
TEST(ParqueEnBD, TextoIdaYVueltaPorLaPasarela) {
  const std::string texto = "a b & c=d %25 + ñandú 'q'\nsegunda línea\t;";
  std::string literal = "'";
  for (char c : texto)
    literal += c == '\'' ? std::string("''") : std::string(1, c);
  literal += "'";
  EXPECT_EQ(Con().queryText("SELECT " + literal + " AS v"), texto);
  CrearCentral(17, 0);
  Exec("UPDATE centrales SET centralgeneradora = " + literal + " WHERE nid = 17");
  auto rs = Con().query("SELECT * FROM centrales WHERE nid = 17");
  ASSERT_TRUE(rs) << Con().lastError;
  EXPECT_EQ(rs->FieldByName("CentralGeneradora").AsString(), texto);
  // A farm without turbines loads with none (and no farm curve).
  auto m = Cargar(17);
  EXPECT_EQ(m->n_molinos, 0);
  EXPECT_FALSE(m->curva_parque);
  EXPECT_EQ(m->nombre, texto);
}
