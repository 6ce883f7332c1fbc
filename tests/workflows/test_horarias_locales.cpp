// The hourly energies in the operator's clock: local hour with its offset, UTC start, plain decimals.
#include <gtest/gtest.h>

#include "calibration/uescritor_horarias_locales.h"
#include "comun/archivos_prueba.h"
#include "num/uauxiliares.h"
#include "workflows/wimportar_zona.h"

namespace {

class HorariasLocales : public prueba::ConCarpetaTemporal {
protected:
  HorariasLocales() : ConCarpetaTemporal("aurvend_horarias_locales_") {}
};

// Madrid across both changes of 2016: the spring hour after 01:00 local is 03:00; in autumn the two
// 02:00 hours stay apart by their offset and UTC start. Energies in plain decimals, however small.
TEST_F(HorariasLocales, CadaEnergiaEnSuHoraLocal) {
  const double hora = 1.0 / 24.0;
  const double primavera = TextoAFecha("2016-03-27"), otono = TextoAFecha("2016-10-30");
  const TDAofRecsEnergiaPorFecha horarias = {{primavera + 0 * hora, 0.5},
                                             {primavera + 1 * hora, 1.25},
                                             {otono + 0 * hora, 2},
                                             {otono + 1 * hora, 0.000001},
                                             {otono + 2 * hora, 1e-20}};
  const TZonaHoraria madrid("Europe/Madrid");
  const std::string archivo = ArchivoHorariasLocales((dir_ / "c3_Restricciones_horarias.xlt").string());
  EXPECT_EQ(archivo, (dir_ / "c3_Restricciones_horarias.csv").string());
  EscribirEnergiasHorariasLocales(archivo, 0.5, horarias, [&](long long m) { return madrid.DesfaseEn(m); });
  EXPECT_EQ(prueba::LeerTodo(archivo), "hora_local,inicio_utc,energia_scada_mwh,energia_smec_mwh\r\n"
                                       "2016-03-27T01:00+01:00,2016-03-27T00:00Z,0.5,0.25\r\n"
                                       "2016-03-27T03:00+02:00,2016-03-27T01:00Z,1.25,0.625\r\n"
                                       "2016-10-30T02:00+02:00,2016-10-30T00:00Z,2,1\r\n"
                                       "2016-10-30T02:00+01:00,2016-10-30T01:00Z,0.000001,0.0000005\r\n"
                                       "2016-10-30T03:00+01:00,2016-10-30T02:00Z,0.00000000000000000001,"
                                       "0.000000000000000000005\r\n");
}

} // namespace
