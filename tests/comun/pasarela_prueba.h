#pragma once
// Helpers of the tests that run against the real gateway on loopback (the test command starts it on a
// temporary database and stops it after): the one connection of the test program, statements that
// must succeed, and small farms written straight into the central tables.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "num/uauxiliares.h"
#include "workflows/wbasedatos.h"

namespace prueba {

// The connection to the gateway named by AURVEND_PASARELA, opened once per test program.
inline TDBveskCon& Con() {
  static std::unique_ptr<TDBveskCon> con = [] {
    if (std::getenv("AURVEND_PASARELA") == nullptr)
      throw std::runtime_error("AURVEND_PASARELA no está definida: ejecute con tools/con-pasarela.sh");
    return ConexionPasarela();
  }();
  return *con;
}

// Runs `sql`; a failure fails the test with the statement and the gateway's message.
inline void Exec(const std::string& sql) {
  ASSERT_EQ(Con().exec(sql), 0) << sql << "\n" << Con().lastError;
}

// Farm `nid` in centrales with `n` turbines of 2 MW `separacion` m apart eastwards of a station at
// (500000, 4000000), the turbines 200 m north of it; one power curve, authorised power `potencia`.
inline void CrearCentral(int nid, int n, int separacion, double potencia = 20, const char* factor = "0.97") {
  const std::string c = std::to_string(nid);
  Exec("INSERT INTO centrales (nid, centralgeneradora, potencia_autorizada_mw, meteo_utm_zona, "
       "meteo_utm_huso, "
       "meteo_utm_xe, meteo_utm_yn, meteo_cota, factor_smec_scada) VALUES (" +
       c + ", 'Central " + c + "', " + RealATextoGeneral(potencia) + ", 'H', 21, 500000, 4000000, 120, " +
       factor + ")");
  const int curva = Con().nextNid("curvas_aerogen");
  Exec("INSERT INTO curvas_aerogen (nid, modelo, diametro, curva_v, curva_P) VALUES (" +
       std::to_string(curva) +
       ", 'T-2000', 80, '[13|3;4;5;6;7;8;9;10;11;12;13;14;25]', "
       "'[13|0;0.05;0.15;0.3;0.5;0.75;1.05;1.4;1.7;1.9;2;2;2]')");
  for (int i = 1; i <= n; ++i)
    Exec("INSERT INTO molinos (nid, nid_curvaaero, nidcentral, nro, etha, zona_utm, xe, yn, huso_utm) VALUES "
         "(" +
         std::to_string(Con().nextNid("molinos")) + ", " + std::to_string(curva) + ", " + c + ", " +
         std::to_string(i) + ", 1, 'H', " + std::to_string(500000 + separacion * i) + ", 4000200, 21)");
}

} // namespace prueba
