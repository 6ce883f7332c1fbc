// Quoted texts and reals of the program's SQL, and batches sent as one request.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "comun/errores_prueba.h"
#include "db/servidor_guion.h"
#include "db/usql.h"
#include "num/uauxiliares.h"

namespace {

constexpr auto& Error = prueba::MensajeDeError;

} // namespace

TEST(SQL, TextoEntreComillasConLasComillasDobladas) {
  const std::pair<std::string, std::string> casos[] = {
      {"H", "'H'"},
      {"'", "''''"},
      {"O'Higgins ''Sur''", "'O''Higgins ''''Sur'''''"},
      {"", "''"},
      {"a; DROP TABLE centrales; --", "'a; DROP TABLE centrales; --'"},
      {"ñandú \\ %", "'ñandú \\ %'"},
  };
  for (const auto& [texto, literal] : casos)
    EXPECT_EQ(TextoSQL(texto), literal) << texto;
  EXPECT_EQ(Error([] { TextoSQL(std::string("Par\0que", 7)); }),
            "El texto \"Par…\" contiene un byte nulo y no puede guardarse en la base de datos.");
}

// Reals read back to the same double, with "." whatever the regional settings, and the 15-digit text
// of values that have one; a value that is not finite is never written.
TEST(SQL, RealQueSeLeeIgual) {
  TFormatosNumFecha coma;
  coma.separadorDecimal = ",";
  coma.separadorMiles = ".";
  const TFormatosNumFecha antes = FormatosActuales();
  FijarFormatos(coma);
  GuardarFormatosUsuario();
  const std::pair<double, std::string> casos[] = {
      {0.5, "0.5"},
      {12.5, "12.5"},
      {500000, "500000"},
      {0.035, "0.035"},
      {0.123456789012345, "0.123456789012345"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-2.5e-7, "-2.5E-7"},
  };
  for (const auto& [x, texto] : casos) {
    const std::string t = RealSQL(x, "x");
    EXPECT_EQ(t, texto);
    EXPECT_EQ(std::stod(t), x) << t;
  }
  EXPECT_EQ(FormatosActuales().separadorDecimal, ",");
  for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_NE(
        Error([x] { RealSQL(x, "meteo_cota"); }).rfind("El valor de meteo_cota no es un número finito (", 0),
        std::string::npos);
  FijarFormatos(antes);
  GuardarFormatosUsuario();
}

// A batch is one exec of its statements joined by ";" and a line feed; a failure raises the gateway's
// reason on one line, after the action, and nothing else is sent.
TEST(SQL, LoteEnUnSoloPedido) {
  TServidorGuion srv(std::vector<TServidorGuion::TRespuesta>{
      {RespuestaHTTP("+inicio_exec\n+ok\n0\n0\n+fin_exec\n")},
      {RespuestaHTTP("+inicio_exec\n+error\nno such table: x\nsegunda línea\n+fin_exec\n")}});
  TDBveskCon con("", "localhost", srv.Puerto(), "/scripts/vesk.php");
  TLoteSQL lote;
  EXPECT_TRUE(lote.Ejecutar(con)) << "un lote vacío no envía nada";
  lote.Agregar("DELETE FROM a WHERE nid = 1");
  lote.Agregar("INSERT INTO x VALUES ( 'b;c' )");
  EXPECT_EQ(lote.Texto(), "DELETE FROM a WHERE nid = 1;\nINSERT INTO x VALUES ( 'b;c' )");
  EXPECT_TRUE(lote.Ejecutar(con));
  EXPECT_EQ(Error([&] { lote.EjecutarOFallar(con, "borrar a"); }),
            "No se pudo borrar a en la base de datos (no se escribió nada): TResultadoQuery.vesk: no such "
            "table: x segunda línea");
  const auto pedidos = srv.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_NE(pedidos[0].find("xo=exec&sql=DELETE%20FROM%20a%20WHERE%20nid%20%3D%201%3B%0AINSERT"),
            std::string::npos)
      << pedidos[0];
}
