// aurvend-cli series info: the header of a series file, and the error path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "cli/ejecutar_cli.h"

namespace fs = std::filesystem;

namespace {

// Standard output and standard error together, in that order.
struct TSalida {
  int estado;
  std::string texto;
};

TSalida Ejecutar(const std::string& argumentos) {
  const auto r = cli_prueba::EjecutarCli(argumentos);
  return {r.estado, r.salida + r.error};
}

TEST(CliSeries, InfoPrintsTheHeader) {
  // The folder name carries the process id, so two test programs running at once never write to
  // the same series file.
  fs::path dir = fs::temp_directory_path() / ("aurvend_cli_series_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string archivo = (dir / "c1_series10min.sas").string();
  // The header lines end in "\r\n". The interval "1/6" is read as a fraction of an hour and
  // printed as 1/6 = 1.6666666666666666E-001 hours. Of the two header counts, only the number of
  // series (2) and the number of points (2) are echoed in the expected text.
  std::ofstream(archivo, std::ios::binary)
      << "VERSION_FORMATO_SERIES 1\r\n2\r\n2016 3 5 14 30 0\r\n1/6\r\n2\r\n144\r\n"
         "xe\r\nVel Dir\r\n1 5.5 270\r\n2 6 280\r\n";
  // The reported state comes only from the file's header and the names line, in the order the
  // lines are listed.
  TSalida s = Ejecutar("series info --sas " + archivo);
  EXPECT_EQ(s.estado, 0) << s.texto;
  EXPECT_EQ(s.texto, "version: 1\n"
                     "nSeries: 2\n"
                     "primera muestra: 2016-03-05 14:30:00\n"
                     "dtEntreMuestras_horas:  1.6666666666666666E-001\n"
                     "nPuntos: 2\n"
                     "serie 1: Vel SALIDA\n"
                     "serie 2: Dir ENTRADA\n");

  std::ofstream(archivo, std::ios::binary) << "2\n2016 3 5 14 30 0\n1/6\nX\n";
  s = Ejecutar("series info --sas " + archivo);
  EXPECT_EQ(s.estado, 1);
  EXPECT_NE(s.texto.find("Error leyendo línea: 4"), std::string::npos) << s.texto;
  // Reached even when an EXPECT above fails, because no ASSERT stops this test early.
  fs::remove_all(dir);
}

} // namespace

namespace {

// series importar of a per-turbine export in Madrid time, both layouts, with the farm's own layout
// (mt importar) found by its number: the same UTC series, and the change of time named.
TEST(CliSeries, ImportaExportacionesPorMolinoEnHoraLocal) {
  const fs::path dir = fs::temp_directory_path() / ("aurvend_cli_molinos_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Returns the path already quoted by Citar, so it can be pasted straight into a command line.
  auto escribir = [&](const std::string& nombre, const std::string& texto) {
    std::ofstream(dir / nombre, std::ios::binary) << texto;
    return cli_prueba::Citar((dir / nombre).string());
  };
  const std::string molinos =
      escribir("molinos.csv", "id,curva,xe,yn\n1,1,560000,6180000\n2,1,560300,6180000\n");
  const std::string curvas =
      escribir("curvas.csv", "curva,modelo,diametro,v,p\n1,T,80,3,0\n1,T,80,12,2\n1,T,80,25,2\n");
  // Farm 41 must exist before the series import, which looks it up through its --nid. The ASSERT
  // stops the test if the farm cannot be built.
  TSalida s = Ejecutar("mt importar --molinos " + molinos + " --curvas " + curvas +
                       " --estacion \"30 T 560100 6179900 100\" --nid 41 --nombre P --potencia-autorizada 4");
  ASSERT_EQ(s.estado, 0) << s.texto;
  // 02:00 and 02:10 local on 25 October 2026 twice (summer, then winter time), then 02:20 winter.
  const std::string largo = escribir("largo.csv", "Date_time,Turbine,Ws_avg,Wa_avg,P_avg,Ot_avg,Setpoint\n"
                                                  "2026-10-25 02:00,1,6,90,1,10,4\n"
                                                  "2026-10-25 02:00,2,8,90,1,12,4\n"
                                                  "2026-10-25 02:10,1,6,90,1,10,4\n"
                                                  "2026-10-25 02:00,1,7,90,2,10,4\n"
                                                  "2026-10-25 02:00,2,7,90,2,10,4\n"
                                                  "2026-10-25 02:10,2,6,90,1,10,4\n"
                                                  "2026-10-25 02:20,1,5,90,1.5,10,4\n");
  // In the wide layout, {molino} in a column name stands for the turbine number. An empty cell
  // means that turbine has no reading at that time. The rows carry the same readings as the long
  // file.
  const std::string ancho = escribir("ancho.csv", "Fecha,WS_1,WS_2,WD_1,WD_2,P_1,P_2,T_1,T_2,SP\n"
                                                  "2026-10-25 02:00,6,8,90,90,1,1,10,12,4\n"
                                                  "2026-10-25 02:10,6,,90,90,1,,10,,4\n"
                                                  "2026-10-25 02:00,7,7,90,90,2,2,10,10,4\n"
                                                  "2026-10-25 02:10,,6,90,90,,1,,10,4\n"
                                                  "2026-10-25 02:20,5,,90,,1.5,,10,,4\n");
  // Expected third line and data rows. At 02:00 CEST (00:00 UTC), speeds 6 and 8 average to 7 and
  // powers 1 and 1 add to 2. At 00:10 UTC only turbine 1 reports, giving 0.5 and 1 in the last two
  // columns instead of 1 and 2. The slots from 00:20 to 00:50 UTC are filled with -99999 but keep
  // the constants. The repeated 02:00 is read as CET, which is 01:00 UTC, giving 7 and 4. The long
  // file tells summer rows from winter rows by their order: its "02:10" for turbine 1 comes before
  // the second "02:00".
  const std::vector<std::string> registros = {"2026 10 25 0 0 0\tprimera muestra (UTC)",
                                              "1\t7\t90\t2\t11\t1013\t70\t4\t1\t2",
                                              "2\t6\t90\t1\t10\t1013\t70\t4\t0.5\t1",
                                              "3\t-99999\t-99999\t-99999\t-99999\t1013\t70\t-99999\t0\t0",
                                              "4\t-99999\t-99999\t-99999\t-99999\t1013\t70\t-99999\t0\t0",
                                              "5\t-99999\t-99999\t-99999\t-99999\t1013\t70\t-99999\t0\t0",
                                              "6\t-99999\t-99999\t-99999\t-99999\t1013\t70\t-99999\t0\t0",
                                              "7\t7\t90\t4\t10\t1013\t70\t4\t1\t2",
                                              "8\t6\t90\t1\t10\t1013\t70\t4\t0.5\t1",
                                              "9\t5\t90\t1.5\t10\t1013\t70\t4\t0.5\t1"};
  const std::string sas = (dir / "s.sas").string();
  for (const std::string& orden :
       {"--csv " + largo +
            " --por-molino largo --columnas "
            "\"fecha=Date_time,molino=Turbine,vel=Ws_avg,dir=Wa_avg,pe=P_avg,temp=Ot_avg,cgm=Setpoint\"",
        "--csv " + ancho +
            " --por-molino ancho --columnas "
            "\"fecha=Fecha,vel=WS_{molino},dir=WD_{molino},pe=P_{molino},temp=T_{molino},cgm=SP\""}) {
    // Labels any failure inside the loop with the layout being tried.
    SCOPED_TRACE(orden);
    // Europe/Madrid makes the times local. --constantes fills the pressure and humidity columns
    // with 1013 and 70 in every row, including empty ones.
    s = Ejecutar("series importar --nid 41 " + orden +
                 " --zona Europe/Madrid --constantes \"pres=1013,hr=70\" --sas " + cli_prueba::Citar(sas));
    ASSERT_EQ(s.estado, 0) << s.texto;
    EXPECT_NE(
        s.texto.find("Cambio de hora el 2026-10-25: a las 03:00 (CEST, +02:00) el reloj pasa a las 02:00 "
                     "(CET, +01:00)"),
        std::string::npos)
        << s.texto;
    std::ifstream f(sas, std::ios::binary);
    std::vector<std::string> l;
    int n = 0;
    for (std::string x; std::getline(f, x);)
      if (++n == 3 || n > 8) l.push_back(x.substr(0, x.size() - 1));
    EXPECT_EQ(l, registros);
  }
  fs::remove_all(dir);
}

} // namespace
