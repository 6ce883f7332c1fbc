// The database workflows send exactly these statements, byte for byte, in this order (a scripted
// gateway records them): the farm's row, the SMEC/SCADA factor, the deletion of a merged farm and the
// import of a model file.
#include <gtest/gtest.h>

#include <functional>

#include "comun/archivos_prueba.h"
#include "comun/errores_prueba.h"
#include "comun/parque_referencia.h"
#include "db/servidor_guion.h"
#include "workflows/wbasedatos.h"

namespace {

// A model file of two turbines on two curves whose identifiers are in the opposite order of the
// turbines (curve 9, then curve 3), with a station, reals that need 17 digits and a quote in the name.
std::string ArchivoDosCurvas(const std::string& carpeta) {
  auto m = prueba::ParqueCon({});
  // The quote in the name must reach the SQL doubled, as 'D''Alba'.
  m->nombre = "D'Alba";
  m->meteo_utm_huso = 21;
  m->meteo_utm_zona = 'H';
  m->meteo_utm_xe = 500000;
  m->meteo_utm_yn = 4000000.1;
  m->potencia_autorizada_mw = 4.2;
  m->potencia_nominal = 4.2;
  // Turbine 11 uses curve 9 and turbine 12 curve 3; ids 500 and 501 are handed out in turbine
  // order, yet the expected INSERTs send curve 3 (501) before curve 9 (500).
  const int curvas[] = {9, 3};
  for (int i = 0; i < 2; ++i) {
    // The second turbine's easting becomes 500100.1 and its etha 0.96, values that the expected
    // statements must show unrounded.
    m->molinos.emplace_back(11 + i, curvas[i], 1, prueba::CurvaReferencia(curvas[i], "T" + std::to_string(i)),
                            TPosicion::Create_UTM(21, 'H', 500100 + 0.1 * i, 4000200), 0.95 + 0.01 * i);
  }
  m->n_molinos = 2;
  m->Inicializar();
  const std::string archivo = carpeta + "/dos_curvas.pmt";
  m->SaveToArchi(archivo);
  return archivo;
}

struct TCaso {
  std::string nombre;
  // Replies the scripted gateway gives, in order, one per request.
  std::vector<std::string> respuestas;
  std::function<void(TDBveskCon&)> flujo;
  std::string error;                   // "(sin error)" when the workflow ends well
  std::vector<std::string> sentencias; // "" for next_nid
};

} // namespace

TEST(SentenciasDeLosFlujos, TextoYOrdenExactos) {
  const std::string pmt = ArchivoDosCurvas(prueba::CarpetaDePrueba("sentencias_flujos"));
  // A zero-row query result, meaning "not found" for existence checks.
  const std::string vacia = Filas("query", {"nid"}, {});
  const std::string etha = MeteoEthaUnitaria().ToStr();
  const std::vector<TCaso> casos = {
      {"bajar una central que no existe",
       {vacia},
       [](TDBveskCon& con) { BajarParque(con, 77); },
       "La central 77 no existe en la tabla centrales.",
       {"SELECT * FROM centrales WHERE nid = 77"}},
      {"factor SMEC/SCADA",
       {Filas("query", {"factor_smec_scada"}, {{"0.98"}})},
       [](TDBveskCon& con) { EXPECT_EQ(LeerFactorSMEC(con, 41), 0.98); },
       "(sin error)",
       {"SELECT factor_smec_scada from centrales where nid=41"}},
      {"borrar una supercentral",
       {Filas("query", {"nid", "central"}, {{"12", "307"}}),
        Filas("query", {"centrales", "molinos"}, {{"0", "0"}}), kOk},
       [](TDBveskCon& con) {
         // The callback always answers true, so deletion goes ahead without a terminal.
         EXPECT_TRUE(BorrarSupercentral(con, 307, [](const std::string&, const std::string&) {
                       return true;
                     }).borrada);
       },
       "(sin error)",
       {"SELECT * FROM modelo_teorico WHERE central = 307 ORDER BY dt_creacion DESC LIMIT 1",
        "SELECT (SELECT count(*) FROM centrales WHERE nid = 307) AS centrales, (SELECT count(*) FROM molinos "
        "WHERE nidcentral = 307) AS molinos",
        "DELETE FROM modelo_teorico WHERE central = 307;\n"
        "DELETE FROM modelo_teorico_etha_molinos WHERE nid_modelo = 12"}},
      {"importar un archivo de modelo",
       {vacia, vacia, vacia, SiguienteNid(500), SiguienteNid(501), SiguienteNid(600), SiguienteNid(601),
        SiguienteNid(700), kOk},
       [&pmt](TDBveskCon& con) {
         // The 0.97 factor must appear as the last value of the centrales INSERT.
         const TResultadoImportacion r = ImportarPMT(con, pmt, 57, "", 0.97);
         EXPECT_EQ(r.nidModelo, 700);
         EXPECT_EQ(r.nCurvas, 2);
         EXPECT_EQ(r.nMolinos, 2);
       },
       "(sin error)",
       {"SELECT nid FROM centrales WHERE nid = 57", "SELECT nid FROM modelo_teorico WHERE central = 57",
        "SELECT nid FROM molinos WHERE nidcentral = 57 LIMIT 1", "", "", "", "", "",
        "INSERT INTO centrales (nid, centralgeneradora, potencia_autorizada_mw, meteo_utm_zona, "
        "meteo_utm_huso, meteo_utm_xe, meteo_utm_yn, meteo_cota, factor_smec_scada) VALUES ( 57, 'D''Alba', "
        "4.2, 'H', 21, 500000, 4000000.1, 0, 0.97 );\n"
        "INSERT INTO curvas_aerogen (nid, modelo, diametro, curva_v, curva_P) VALUES ( 501, 'T1', 80, '" +
            prueba::CurvaReferencia(3, "T1").curva_v.ToStr() + "', '" +
            prueba::CurvaReferencia(3, "T1").curva_P.ToStr() +
            "' );\n"
            "INSERT INTO curvas_aerogen (nid, modelo, diametro, curva_v, curva_P) VALUES ( 500, 'T0', 80, '" +
            prueba::CurvaReferencia(9, "T0").curva_v.ToStr() + "', '" +
            prueba::CurvaReferencia(9, "T0").curva_P.ToStr() +
            "' );\n"
            "INSERT INTO molinos (nid, nid_curvaaero, nidcentral, nro, etha, zona_utm, xe, yn, huso_utm) "
            "VALUES "
            "( 600, 500, 57, 1, 0.95, 'H', 500100, 4000200, 21 );\n"
            "INSERT INTO molinos (nid, nid_curvaaero, nidcentral, nro, etha, zona_utm, xe, yn, huso_utm) "
            "VALUES "
            "( 601, 501, 57, 2, 0.96, 'H', 500100.1, 4000200, 21 );\n"
            "INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion )  VALUES ( 700, 57, "
            "now(), "
            "now() );\n"
            "INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( 700, 600, "
            "0.95 );\n"
            "INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( 700, 601, "
            "0.96 );\n"
            "UPDATE modelo_teorico_etha_molinos SET etha = 0.95 WHERE nid_modelo = 700 AND nid_molino = "
            "600;\n"
            "UPDATE modelo_teorico_etha_molinos SET etha = 0.96 WHERE nid_modelo = 700 AND nid_molino = "
            "601;\n"
            "UPDATE modelo_teorico SET n_sectores_dir= 72, alfa_terreno = 0.5, gamma_atmosfera = 0.4, fpv3pe "
            "= "
            "1.8, factor_perdidas = 0.035, potencia_autorizada_mw =4.2, potencia_nominal = 4.2, meteo_etha = "
            "'" +
            etha +
            "', meteo_cota = 0, grilla_rotada_dx = 9, grilla_rotada_dy = 1, grilla_rotada_margen_dx = 1000, "
            "meteo_utm_zona = 'H', meteo_utm_huso = 21, meteo_utm_xe = 500000, meteo_utm_yn = 4000000.1 "
            "WHERE "
            "nid = 700"}},
  };
  // Each case gets a fresh scripted gateway and connection, so no request or reply leaks between
  // cases.
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<TServidorGuion::TRespuesta> guion;
    for (const std::string& r : c.respuestas)
      guion.push_back({r});
    TServidorGuion srv(guion);
    TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
    EXPECT_EQ(prueba::MensajeDeError([&] { c.flujo(con); }), c.error);
    const auto pedidos = srv.Pedidos();
    // The request count is checked first, so a missing or extra statement fails before the texts
    // are compared one by one.
    ASSERT_EQ(pedidos.size(), c.sentencias.size());
    for (size_t i = 0; i < pedidos.size(); ++i)
      EXPECT_EQ(SQLDelPedido(pedidos[i]), c.sentencias[i]) << i;
  }
}
