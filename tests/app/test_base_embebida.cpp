// The window's own database and the SMEC/SCADA factor box: the embedded gateway started at the first
// database action on loopback and stopped with its owner (no child left), a gateway that died reported
// by the next action, a farm set up from files put into the database with the factor asked for, and
// the factor box's checks. Also the finish of the user's page: the combined-model load dialog's filters
// and the turbine under the pointer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cerrno>
#include <csignal>
#include <filesystem>

#include "app/ventana_prueba.h"
#include "calibration/comun_calibrador.h"
#include "charts/umapaparque.h"
#include "db/uvesk.h"
#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "workflows/wpasarela_embebida.h"

using namespace ventana_prueba;

namespace {

// The gateway program of this build (the window's build tree), or empty when it was not built.
std::string ProgramaDePrueba() {
  const auto p =
      std::filesystem::path(AURVEND_APP_PATH).parent_path().parent_path() / "pasarela" / "aurvend-pasarela";
  return std::filesystem::exists(p) ? p.string() : "";
}

bool ProcesoTerminado(pid_t pid) {
  return kill(pid, 0) == -1 && errno == ESRCH;
}

// A clean embedded database in the base folder, with no gateway configured.
void BaseLimpia() {
  unsetenv("AURVEND_PASARELA");
  std::filesystem::remove(ArchivoEnCarpeta(CarpetaBase(), ARCHIVO_BD_EMBEBIDA));
}

const std::string& ClpPrueba() {
  static const std::string clp = fixture::ClpRapido("embebida.clp", 1, {}, 76);
  return clp;
}

} // namespace

TEST(BaseEmbebida, ArrancaAlPrimerUsoInformaSuCaidaYNoDejaProcesos) {
  const std::string programa = ProgramaDePrueba();
  if (programa.empty()) GTEST_SKIP() << "aurvend-pasarela no está compilado";
  BaseLimpia();
  pid_t primero = -1, segundo = -1;
  {
    TBaseDeTrabajo base("", programa);
    EXPECT_TRUE(base.Embebida());
    EXPECT_EQ(base.Pasarela(), nullptr);
    EXPECT_EQ(base.Conexion().queryInt("SELECT count(*) AS n FROM centrales", -1), 0);
    ASSERT_NE(base.Pasarela(), nullptr);
    EXPECT_EQ(base.Pasarela()->URL().rfind("http://127.0.0.1:", 0), 0u) << base.Pasarela()->URL();
    EXPECT_EQ(base.Descripcion(), ArchivoEnCarpeta(CarpetaBase(), "aurvend.db") + " (pasarela embebida en " +
                                      base.Pasarela()->URL() + ")");
    primero = base.Pasarela()->Pid();
    ASSERT_GT(primero, 0);

    // A gateway that dies is named by the next use, which starts nothing; the one after starts anew.
    kill(primero, SIGKILL);
    for (int i = 0; i < 200 && base.Pasarela()->Viva(); ++i)
      usleep(10000);
    EXPECT_THROW(
        try { base.Conexion(); } catch (const Exception& e) {
          const std::string m = e.what();
          EXPECT_NE(m.find("aurvend.db terminó por la señal 9"), std::string::npos) << m;
          EXPECT_NE(m.find("pasarela.log"), std::string::npos) << m;
          throw;
        },
        Exception);
    EXPECT_TRUE(ProcesoTerminado(primero));
    EXPECT_EQ(base.Conexion().queryInt("SELECT count(*) AS n FROM centrales", -1), 0);
    segundo = base.Pasarela()->Pid();
    EXPECT_NE(segundo, primero);
  }
  EXPECT_TRUE(ProcesoTerminado(segundo));

  // A program that does not answer leaves no child either.
  EXPECT_THROW(TPasarelaEmbebida("/bin/false", "x.db", "/dev/null", 2), Exception);
}

TEST(BaseEmbebida, LaVentanaDaDeAltaLaCentralDeArchivosConElFactorYAlCerrarDetieneLaPasarela) {
  const std::string programa = ProgramaDePrueba();
  if (programa.empty()) GTEST_SKIP() << "aurvend-pasarela no está compilado";
  BaseLimpia();
  const std::string clp = ClpPrueba();
  fixture::ParqueRapido(76)->SaveToArchi(ArchiModeloMT(76));
  TVentana v = CrearVentana(
      std::make_unique<TOperacionesBD>(OperacionesBD(std::make_shared<TBaseDeTrabajo>("", programa))));
  v->CargarCalibrador(clp);
  // Loading asked the database for the factor: the gateway runs; the farm is not there yet.
  ASSERT_NE(v.bd->base->Pasarela(), nullptr);
  const pid_t pid = v.bd->base->Pasarela()->Pid();
  v->MostrarBaseDeDatos();
  EXPECT_NE(v->Usuario.lBaseDatos1->text().indexOf("pasarela embebida en http://127.0.0.1:"), -1);
  EXPECT_EQ(v->Usuario.eFactorSMEC1->Texto(), "");

  // The first restriction action asks for the factor (a wrong one first), puts the farm in.
  v.dialogos->textos = {std::string("12,5")};
  v->Usuario.btProcesarRestricciones1->click();
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_EQ(v.dialogos->errores[0],
            "El factor SMEC/SCADA debe ser un número mayor que 0 y hasta 2 (con punto decimal): \"12,5\"");
  ASSERT_EQ(v.dialogos->preguntas.size(), 1u);
  EXPECT_NE(v.dialogos->preguntas[0].find("La central 76 no está en la base de datos"), std::string::npos);
  EXPECT_EQ(v->dbCon->queryInt("SELECT count(*) AS n FROM centrales", -1), 0);

  v.dialogos->textos = {std::string("0.95")};
  v->Usuario.btProcesarRestricciones1->click(); // the series dialog is cancelled
  EXPECT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_EQ(v.dialogos->informes.back(), MENSAJE_SIN_SERIES);
  EXPECT_EQ(v->dbCon->queryInt("SELECT count(*) AS n FROM molinos WHERE nidcentral = 76", -1), 25);
  EXPECT_EQ(v->Usuario.eFactorSMEC1->Texto(), "0.95");
  // From now on the factor is the database's: nothing is asked.
  v->Usuario.eFactorSMEC1->setText("");
  v->CargarCalibrador(clp);
  EXPECT_EQ(v->Usuario.eFactorSMEC1->Texto(), "0.95");
  v->Usuario.btProcesarRestricciones1->click();
  EXPECT_EQ(v.dialogos->preguntas.size(), 2u);
  EXPECT_EQ(v.dialogos->errores.size(), 1u);

  EXPECT_FALSE(ProcesoTerminado(pid));
  v->close();
  EXPECT_TRUE(ProcesoTerminado(pid));
}

TEST(FactorSMEC, LaCasillaRechazaLoQueNoEstaEnElIntervaloYSinBaseLaNombra) {
  unsetenv("AURVEND_PASARELA");
  TVentana v = CrearVentana();
  v->CargarCalibrador(ClpPrueba());
  const std::string nombre =
      "La casilla «Factor SMEC/SCADA» debe ser un número mayor que 0 y hasta 2 (con punto decimal): ";
  for (const char* t : {"12,5", "0", "2.01", "-1", "abc"}) {
    v.dialogos->errores.clear();
    v->Usuario.eFactorSMEC1->setText(t);
    v->Usuario.btProcesarRestricciones1->click();
    ASSERT_EQ(v.dialogos->errores.size(), 1u) << t;
    EXPECT_EQ(v.dialogos->errores[0], nombre + "\"" + t + "\"");
  }
  EXPECT_TRUE(v.dialogos->dialogosAbiertos.empty());

  // A valid factor goes on to the series dialog (cancelled here).
  v.dialogos->errores.clear();
  v->Usuario.eFactorSMEC1->setText("2");
  v->Usuario.btProcesarRestricciones1->click();
  EXPECT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  EXPECT_EQ(v.dialogos->informes.back(), MENSAJE_SIN_SERIES);

  // Empty, without a database: the database's reason and the box to type it in.
  v->Usuario.eFactorSMEC1->setText("");
  v->Usuario.btProcesarRestricciones1->click();
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_NE(v.dialogos->errores[0].find("escriba el factor en la casilla «Factor SMEC/SCADA»"),
            std::string::npos)
      << v.dialogos->errores[0];
}

TEST(VentanaAcabado, CargarModeloCalibradoOfreceClpPrimeroYPmc) {
  TVentana v = CrearVentana();
  v->Usuario.btCargarMC1->click();
  v->BaseDatos.btCargarMC->click();
  ASSERT_EQ(v.dialogos->filtros.size(), 2u);
  for (const TFiltroDialogo& f : v.dialogos->filtros)
    EXPECT_EQ(f.filtro, "*.clp;;*.pmc");
  EXPECT_EQ(v.dialogos->dialogosAbiertos[0], "odCalibrador");
}

TEST(VentanaAcabado, ElMolinoBajoElPunteroDelMapaDelUsuarioMuestraIdVientoYPotencia) {
  TVentana v = CrearVentana();
  v->CargarCalibrador(ClpPrueba());
  v->Usuario.btCalcular1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  const TMolino& m = v->ParqueMT()->molinos[1];
  int c = 0, r = 0;
  v->ParqueMT()->MundoAPixel(m.posicion.x, m.posicion.y, c, r);
  emit v->Usuario.pb_Parque_simple->MouseMove(c, r);
  EXPECT_EQ(v->Usuario.lMolino1->text().toStdString(),
            "Molino " + std::to_string(m.nid) + ": " + TextoMolinoConUnidades(m));
  EXPECT_NE(v->Usuario.lMolino1->text().indexOf(" m/s, P: "), -1);
  emit v->Usuario.pb_Parque_simple->MouseMove(0, 0);
  EXPECT_EQ(v->Usuario.lMolino1->text(), "");
}

// The window's map shows the whole wake grid (the described map cuts it off for a west wind on this
// farm), each turbine ringed, a north arrow and a scale.
TEST(VentanaAcabado, ElMapaDeLaVentanaMuestraTodaLaEstelaConMolinosEscalaYNorte) {
  TVentana v = CrearVentana();
  v->CargarCalibrador(ClpPrueba());
  v->Usuario.btCalcular1->click();
  ASSERT_TRUE(v.dialogos->errores.empty()) << v.dialogos->errores[0];
  TParque_ModeloTeorico& p = *v->ParqueMT();
  const int W = 978, H = 616;
  const TCampoViento& k = p.campo;
  ASSERT_TRUE(k.grilla_valida);
  auto esquinasDentro = [&] {
    int dentro = 0;
    for (const double xr : {k.rot_xmin, k.rot_xmax})
      for (const double yr : {k.rot_ymin, k.rot_ymax}) {
        int c, r;
        p.MundoAPixel(k.rot_cos * xr + k.rot_sin * yr, -k.rot_sin * xr + k.rot_cos * yr, c, r);
        dentro += c >= 0 && c <= W && r >= ALTO_BARRA_COLORES && r <= H;
      }
    return dentro;
  };
  ImagenMapaParque(p, W, H);
  EXPECT_LT(esquinasDentro(), 4);
  const QImage mapa = ImagenMapaParqueAnotado(p, W, H);
  EXPECT_EQ(esquinasDentro(), 4);
  EXPECT_EQ(v->Usuario.pb_Parque_simple->Imagen(), mapa.convertToFormat(QImage::Format_ARGB32));

  auto oscuro = [&](int c, int r) { return qGray(mapa.pixel(c, r)) < 80; };
  for (const TMolino& m : p.molinos) {
    int c, r;
    p.MundoAPixel(m.posicion.x, m.posicion.y, c, r);
    EXPECT_TRUE(oscuro(c + 3, r) || oscuro(c - 3, r) || oscuro(c, r + 3)) << m.nid;
  }
  EXPECT_TRUE(oscuro(W - 22, ALTO_BARRA_COLORES + 25));  // the north arrow's shaft
  EXPECT_TRUE(oscuro(12, H - 14) && oscuro(40, H - 14)); // the scale bar
}

// Without the farm in the database nor its model file, nothing is asked: the message names both ways out.
TEST(FactorSMEC, UnaCentralSinFilaNiModeloNoPreguntaElFactor) {
  const std::string programa = ProgramaDePrueba();
  if (programa.empty()) GTEST_SKIP() << "aurvend-pasarela no está compilado";
  BaseLimpia();
  std::filesystem::remove(ArchiModeloMT(76));
  TVentana v = CrearVentana(
      std::make_unique<TOperacionesBD>(OperacionesBD(std::make_shared<TBaseDeTrabajo>("", programa))));
  v->CargarCalibrador(ClpPrueba());
  v->Usuario.btProcesarRestricciones1->click();
  EXPECT_TRUE(v.dialogos->preguntas.empty());
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_NE(v.dialogos->errores[0].find("ni tiene su modelo en su carpeta (" + ArchiModeloMT(76) + ")"),
            std::string::npos)
      << v.dialogos->errores[0];
  EXPECT_NE(v.dialogos->errores[0].find("Escriba el factor en la casilla «Factor SMEC/SCADA»"),
            std::string::npos);
}
