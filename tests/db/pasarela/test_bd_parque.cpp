// The farm model in the central database, against the real gateway on loopback (the test command
// starts it on a temporary SQLite database, or on a throw-away PostgreSQL cluster, and stops it after).
// Each test works on farms of its own nids, so the tests share one database without meeting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "comun/errores_prueba.h"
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

// A farm holds one model row (the schema refuses a second): a row written by hand replaces the first
// load's. Its meteo_etha without "|" loads as the table of ones; its turbines have no factor rows yet,
// which the load completes with the factor 1.
TEST(ParqueEnBD, ModeloEscritoAManoYMeteoEthaSinBarraCargaUnos) {
  CrearCentral(12, 2);
  const int viejo = Cargar(12)->nid_modelo;
  for (const char* etha : {"''", "'5'", "NULL", "'[2|1][1.5][0.5]'"}) {
    const int nuevo = Con().nextNid("modelo_teorico");
    Exec("DELETE FROM modelo_teorico WHERE central = 12");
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
    for (const TMolino& t : m->molinos)
      EXPECT_EQ(t.etha, 1.0);
    EXPECT_EQ(FilasEtha(nuevo), 2);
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

namespace {

// The nids of a farm's turbines, by number.
std::vector<std::string> NidsMolinos(int central) {
  auto rs =
      Con().query("SELECT nid FROM molinos WHERE nidcentral = " + std::to_string(central) + " ORDER BY nro");
  std::vector<std::string> r;
  if (!rs) return r;
  for (int i = 0; i < rs->RecordCount(); ++i)
    r.push_back(rs->RecordAt(i).GetValue(0));
  return r;
}

std::string CargarConConsola(int central, std::string& consola) {
  TConsolaEnTexto texto;
  std::string error;
  {
    TConsolaInstalada instalada(texto);
    error = prueba::MensajeDeError([&] { Cargar(central); });
  }
  consola = texto.Texto();
  return error;
}

} // namespace

// What an interrupted write of an older version left is recognised on load: a model row without its
// parameters and with factor rows for only some turbines, or a complete model missing a factor row, is
// completed in one batch (with a console line) and the next load writes nothing; a model holding the
// factors of turbines the farm does not have (its turbines cut short) is refused naming the farm.
TEST(ParqueEnBD, ModeloIncompletoSeCompletaOSeRechaza) {
  // Farm 18: the first load was cut after the model row and two of its four factor rows.
  CrearCentral(18, 4);
  const auto m18 = NidsMolinos(18);
  const std::string modelo18 = std::to_string(Con().nextNid("modelo_teorico"));
  Exec("INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion )  VALUES ( " + modelo18 +
       ", 18, now(), now() )");
  for (int i = 0; i < 2; ++i)
    Exec("INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( " + modelo18 +
         ", " + m18[size_t(i)] + ", 1 )");
  // Farm 19: a complete model; one factor row lost, another edited.
  CrearCentral(19, 4);
  const auto m19 = NidsMolinos(19);
  const int modelo19 = Cargar(19)->nid_modelo;
  Exec("DELETE FROM modelo_teorico_etha_molinos WHERE nid_molino = " + m19[0]);
  Exec("UPDATE modelo_teorico_etha_molinos SET etha = 0.8 WHERE nid_molino = " + m19[1]);

  std::string consola;
  ASSERT_EQ(CargarConConsola(18, consola), "(sin error)");
  EXPECT_EQ(consola,
            "Aviso: el modelo teórico " + modelo18 +
                " de la central 18 estaba incompleto (sin sus parámetros, sin el factor etha de 2 "
                "aerogeneradores), como lo deja una escritura interrumpida; se completó con los valores "
                "iniciales.\n");
  auto m = Cargar(18);
  EXPECT_EQ(m->n_sectores_dir, 72);
  EXPECT_EQ(m->alfa_terreno, 0.5);
  EXPECT_EQ(m->meteo_cota, 120.0);
  EXPECT_EQ(m->n_molinos, 4);
  EXPECT_EQ(FilasEtha(StrToInt(modelo18)), 4);
  EXPECT_EQ(Con().queryText("SELECT n_sectores_dir FROM modelo_teorico WHERE nid = " + modelo18), "72");

  ASSERT_EQ(CargarConConsola(19, consola), "(sin error)");
  EXPECT_NE(consola.find("estaba incompleto (sin el factor etha de 1 aerogenerador), como"),
            std::string::npos)
      << consola;
  m = Cargar(19);
  EXPECT_EQ(m->molinos[0].etha, 1.0);
  EXPECT_EQ(m->molinos[1].etha, 0.8);
  EXPECT_EQ(FilasEtha(modelo19), 4);
  ASSERT_EQ(CargarConConsola(19, consola), "(sin error)");
  EXPECT_EQ(consola, "") << "la carga de un modelo completo no escribe";

  // Farm 20: an import cut after 2 of its 4 turbines, whose model has the factors of all four.
  CrearCentral(20, 4);
  const int modelo20 = Cargar(20)->nid_modelo;
  Exec("DELETE FROM molinos WHERE nidcentral = 20 AND nro > 2");
  const std::string error = CargarConConsola(20, consola);
  EXPECT_EQ(error.rfind("El modelo teórico " + std::to_string(modelo20) +
                            " de la central 20 tiene el factor etha de 2 aerogeneradores que no son suyos",
                        0),
            0u)
      << error;
  EXPECT_NE(error.find("la central 20 tiene 2 en la tabla molinos"), std::string::npos) << error;
  EXPECT_EQ(FilasEtha(modelo20), 4) << "nada escrito";
}

// Several first loads of one farm at the same time (each with its own connection) leave one model row
// and one factor row per turbine, and every load gets that model.
TEST(ParqueEnBD, CargasSimultaneasDejanUnSoloModelo) {
  constexpr int kHilos = 4;
  for (int central : {24, 25, 26}) {
    CrearCentral(central, 5);
    std::atomic<int> listos{0};
    std::vector<int> modelos(kHilos, 0);
    std::vector<std::string> errores(kHilos);
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h)
      hilos.emplace_back([&, h] {
        errores[size_t(h)] = prueba::MensajeDeError([&] {
          TDBveskCon con(PasarelaDelEntorno());
          auto fila = ConsultarBD(con, "SELECT * FROM centrales WHERE nid = " + std::to_string(central), "");
          ++listos;
          const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (listos < kHilos && std::chrono::steady_clock::now() < limite)
            std::this_thread::yield();
          modelos[size_t(h)] = TParque_ModeloTeorico::Create_FromDB(con, *fila)->nid_modelo;
        });
      });
    for (auto& h : hilos)
      h.join();
    for (int h = 0; h < kHilos; ++h) {
      EXPECT_EQ(errores[size_t(h)], "(sin error)") << central;
      EXPECT_EQ(modelos[size_t(h)], modelos[0]) << central;
    }
    EXPECT_EQ(FilasModelo(central), 1);
    EXPECT_EQ(FilasEtha(modelos[0]), 5);
  }
}

// A batch whose statement fails leaves nothing: an import stopped at its first factor row (a row that
// is in the way) writes neither the farm, nor its curves, turbines or model; once the row is gone the
// same import goes in whole.
TEST(ParqueEnBD, ImportacionQueFallaNoDejaNada) {
  const std::string pmt = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";
  const int curvas = Contar("SELECT count(*) FROM curvas_aerogen");
  // next_nid hands out increasing numbers: the import's model is the next one, its first turbine too.
  const std::string modelo = std::to_string(Con().nextNid("modelo_teorico") + 1);
  const std::string molino = std::to_string(Con().nextNid("molinos") + 1);
  Exec("INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( " + modelo + ", " +
       molino + ", 7 )");
  const std::string error = prueba::MensajeDeError([&] { ImportarPMT(Con(), pmt, 42, "", 0.98); });
  EXPECT_EQ(
      error.rfind("No se pudo importar " + pmt +
                      " como central 42 en la base de datos (no se escribió nada): TResultadoQuery.vesk: ",
                  0),
      0u)
      << error;
  EXPECT_EQ(Contar("SELECT count(*) FROM centrales WHERE nid = 42"), 0);
  EXPECT_EQ(Contar("SELECT count(*) FROM molinos WHERE nidcentral = 42"), 0);
  EXPECT_EQ(FilasModelo(42), 0);
  EXPECT_EQ(Contar("SELECT count(*) FROM curvas_aerogen"), curvas);
  EXPECT_EQ(Con().queryText("SELECT etha FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + modelo),
            "7");

  Exec("DELETE FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + modelo);
  const TResultadoImportacion imp = ImportarPMT(Con(), pmt, 42, "", 0.98);
  EXPECT_EQ(Contar("SELECT count(*) FROM molinos WHERE nidcentral = 42"), imp.nMolinos);
  EXPECT_EQ(FilasEtha(imp.nidModelo), imp.nMolinos);
  EXPECT_EQ(BajarParque(Con(), 42).parque->n_molinos, imp.nMolinos);
}

// A merged farm whose composite nid is an ordinary farm's (its row in centrales, or only turbines) is
// refused before anything is written or saved, and deleting "the merged farm" of an ordinary farm's
// nid deletes nothing.
TEST(ParqueEnBD, SupercentralConElNIDDeUnaCentral) {
  for (int c : {21, 23, 27, 28}) {
    CrearCentral(c, 1);
    Cargar(c);
  }
  CrearCentral(2123, 2);
  BajarParque(Con(), 2123);
  const std::string archivo = ArchiModeloMT(2123);
  const auto antes = std::filesystem::last_write_time(archivo);
  Exec(
      "INSERT INTO molinos (nid, nid_curvaaero, nidcentral, nro, etha, zona_utm, xe, yn, huso_utm) VALUES (" +
      std::to_string(Con().nextNid("molinos")) + ", 1, 2728, 1, 1, 'H', 500100, 4000200, 21)");
  struct TCaso {
    int meteo;
    TDAofNInt nids;
    std::string error;
  };
  const TCaso casos[] = {
      {21,
       {21, 23},
       "Supercentral: el NID 2123 (la unión de 21 y 23) es el de una central que ya existe en la base de "
       "datos "
       "(su fila en la tabla centrales y 2 aerogeneradores en la tabla molinos); no se crea la "
       "supercentral."},
      {28,
       {27, 28},
       "Supercentral: el NID 2728 (la unión de 27 y 28) es el de una central que ya existe en la base de "
       "datos "
       "(1 aerogenerador en la tabla molinos); no se crea la supercentral."},
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(prueba::MensajeDeError([&] { CrearSupercentral(Con(), c.meteo, c.nids, 0, 0); }), c.error);
  EXPECT_EQ(FilasModelo(2728), 0);
  EXPECT_EQ(FilasModelo(2123), 1);
  EXPECT_EQ(std::filesystem::last_write_time(archivo), antes) << "el .pmt de la central 2123 queda";

  bool preguntado = false;
  EXPECT_EQ(prueba::MensajeDeError([&] {
              BorrarSupercentral(Con(), 2123, [&](const std::string&, const std::string&) {
                preguntado = true;
                return true;
              });
            }),
            "La central 2123 no es una supercentral: tiene su fila en la tabla centrales y 2 aerogeneradores "
            "en la tabla molinos. No se borra su modelo.");
  EXPECT_FALSE(preguntado);
  EXPECT_EQ(FilasModelo(2123), 1);
}

// Quotes in a farm name and a station band letter "'" go into the database as text, come back
// unchanged and leave every other row alone.
TEST(ParqueEnBD, ComillasEnElNombreYLaZonaIdaYVuelta) {
  auto original =
      TParque_ModeloTeorico::Create_LoadFromArchi(std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt");
  original->meteo_utm_zona = '\'';
  const std::string pmt = CarpetaBasura() + "/zona_comilla.pmt";
  original->SaveToArchi(pmt);
  const int centrales = Contar("SELECT count(*) FROM centrales");
  const std::string nombre = "Parque 'O''Brien'); DELETE FROM centrales; --";
  ImportarPMT(Con(), pmt, 43, nombre, 0.9);
  EXPECT_EQ(Contar("SELECT count(*) FROM centrales"), centrales + 1);
  EXPECT_EQ(Con().queryText("SELECT meteo_utm_zona FROM modelo_teorico WHERE central = 43"), "'");
  auto b = BajarParque(Con(), 43);
  EXPECT_EQ(b.parque->nombre, nombre);
  EXPECT_EQ(b.parque->meteo_utm_zona, '\'');
  EXPECT_EQ(ActualizarMTenDB(Con(), *b.parque), 1 + b.parque->n_molinos);
  EXPECT_EQ(Con().queryText("SELECT meteo_utm_zona FROM modelo_teorico WHERE central = 43"), "'");
  EXPECT_EQ(Con().queryText("SELECT centralgeneradora FROM centrales WHERE nid = 43"), nombre);
}

// The SMEC/SCADA factor stored for a farm is used only inside (0, 2]; an empty one reads as 0 and the
// restriction computations refuse it.
TEST(ParqueEnBD, FactorSMECFueraDeRangoSeRechaza) {
  CrearCentral(44, 0);
  for (const char* f : {"-5", "0", "2.5"}) {
    Exec(std::string("UPDATE centrales SET factor_smec_scada = ") + f + " WHERE nid = 44");
    EXPECT_EQ(prueba::MensajeDeError([] { LeerFactorSMEC(Con(), 44); }),
              std::string("El factor SMEC/SCADA de la central 44 en la base de datos es ") + f +
                  ": debe ser mayor que 0 y a lo sumo 2.");
  }
  Exec("UPDATE centrales SET factor_smec_scada = 2 WHERE nid = 44");
  EXPECT_EQ(FactorDeBD(Con())(44), 2.0);
  Exec("UPDATE centrales SET factor_smec_scada = NULL WHERE nid = 44");
  EXPECT_EQ(LeerFactorSMEC(Con(), 44), 0.0);
  EXPECT_EQ(
      prueba::MensajeDeError([] { FactorDeBD(Con())(44); }),
      "La central 44 no tiene factor SMEC/SCADA en la base de datos (factor_smec_scada vacío): guárdelo "
      "en la base o indique el factor.");
}
