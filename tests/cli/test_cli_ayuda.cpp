// aurvend-cli explains itself: --help on every command and family, --version, the output modes, and
// impossible inputs refused with status 1 before any file is written; the two import commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "calibration/comun_calibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "cli/ejecutar_cli.h"
#include "comun/archivos_prueba.h"
#include "generador/generador_series.h"

namespace fs = std::filesystem;
using cli_prueba::Citar;
using cli_prueba::EjecutarCli;

namespace {

// Built from AURVEND_DATA_DIR when the program starts; every mt case reads this farm file, so none
// of them depends on files the test writes.
const std::string kPmt = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";

// A combined model and four generated days with restriction periods, made once per test program.
const fixture::TModeloYSerie& ArchivosRO() {
  // A function-local static, so the model and the series are built on the first call only, and
  // every test in this program reads the same two files.
  static const fixture::TModeloYSerie a =
      fixture::ModeloYSerie("cli_ayuda", "cli_ayuda.sas", fixture::DiasConRestricciones(4, 5, 40));
  return a;
}

class CliAyuda : public prueba::ConCarpetaTemporal {
protected:
  // Each test gets its own temporary folder under this prefix, reached as dir_; every path the
  // commands write below is built from it.
  CliAyuda() : ConCarpetaTemporal("aurvend_cli_ayuda_") {}
};

TEST_F(CliAyuda, CadaComandoYFamiliaTieneAyudaConEjemplo) {
  const char* comandos[] = {"evaluar",
                            "series info",
                            "series generar",
                            "series importar",
                            "mt simular",
                            "mt viento",
                            "mt mapa",
                            "mt importar",
                            "me crear",
                            "calibrador crear",
                            "calibrador calibrar",
                            "calibrador etha",
                            "calibrador objetivo",
                            "mc crear",
                            "mc potencia",
                            "mc curvas",
                            "simular",
                            "ro procesar",
                            "ro ventana"};
  for (const char* c : comandos) {
    SCOPED_TRACE(c);
    // The third form puts --help after an option whose value, x, names no file, and still expects
    // status 0 with the usage text, so help is answered before any option value is checked.
    for (const char* opcion : {" --help", " -h", " --pmt x --help"}) {
      const auto r = EjecutarCli(std::string(c) + opcion);
      EXPECT_EQ(r.estado, 0) << r.error;
      // rfind with position 0 matches only at the start, so this asserts the usage text begins
      // with the command's full name.
      EXPECT_EQ(r.salida.rfind("Uso: aurvend-cli " + std::string(c), 0), 0u) << r.salida;
      EXPECT_NE(r.salida.find("\nEjemplo:\n  aurvend-cli " + std::string(c)), std::string::npos) << r.salida;
    }
  }
  for (const char* f : {"series", "mt", "me", "calibrador", "mc", "ro"}) {
    const auto r = EjecutarCli(std::string(f) + " --help");
    EXPECT_EQ(r.estado, 0) << f;
    // A family's help must list at least one subcommand line, indented by two spaces and starting
    // with the family name.
    EXPECT_NE(r.salida.find("  " + std::string(f) + " "), std::string::npos) << r.salida;
  }
  const auto v = EjecutarCli("--version");
  EXPECT_EQ(v.estado, 0);
  EXPECT_EQ(v.salida.rfind("aurvend-cli ", 0), 0u);
  const auto g = EjecutarCli("--help");
  EXPECT_EQ(g.estado, 0);
  EXPECT_NE(g.salida.find("--tsv"), std::string::npos);
}

TEST_F(CliAyuda, RedirigidaOConTsvLaSalidaExactaConResumenLasUnidades) {
  const std::string base = "mt simular --pmt " + Citar(kPmt) + " --dir 270 --v 9";
  const auto normal = EjecutarCli(base);
  ASSERT_EQ(normal.estado, 0) << normal.error;
  // Output is captured rather than sent to a terminal, so the first line is the full-precision
  // real: 24 characters. --tsv must then add nothing to it.
  EXPECT_EQ(normal.lineas()[0].size(), 24u); // the exact full-precision real
  const auto tsv = EjecutarCli(base + " --tsv");
  EXPECT_EQ(tsv.salida, normal.salida);
  const auto resumen = EjecutarCli(base + " --resumen");
  EXPECT_EQ(resumen.estado, 0);
  // --resumen swaps those lines for a labelled summary, with the farm power given in MW.
  EXPECT_EQ(resumen.lineas()[0].rfind("Potencia del parque: ", 0), 0u) << resumen.salida;
  EXPECT_NE(resumen.lineas()[0].find(" MW"), std::string::npos);
}

TEST_F(CliAyuda, DatosImposiblesSalenConUnoSinEscribirNada) {
  // Four days from 2016-01-01.
  const std::string sas = ArchivosRO().sas, pmc = ArchivosRO().pmc;
  // Nothing creates this folder, and some cases would write their outputs inside it, so the final
  // check in the loop proves that every refusal happens before anything is written.
  const std::string salida = (dir_ / "salida").string();
  // The options shared by the ro cases; together with the four-day series, they let the cases test
  // reversed, empty and out-of-series windows and bad thread counts.
  const std::string ro = " --pmc " + Citar(pmc) + " --sas " + Citar(sas) + " --carpeta " + Citar(salida);
  struct {
    // The mc potencia case names a .pmc that does not exist, and the expected message is still the
    // one about the speed, so --v is checked before the model file is read.
    std::string argumentos, mensaje;
  } casos[] = {
      {"mt simular --pmt " + Citar(kPmt) + " --dir 270 --v -1",
       "La velocidad del viento (--v) no puede ser negativa"},
      {"mt simular --pmt " + Citar(kPmt) + " --dir 361 --v 5", "debe estar entre 0 y 360 grados: 361"},
      {"mt viento --pmt " + Citar(kPmt) + " --dir -5 --v 5 --p 3", "debe estar entre 0 y 360 grados: -5"},
      {"mt mapa --pmt " + Citar(kPmt) + " --dir 90 --v -3 --out " + Citar(salida + "/mapa.png"),
       "no puede ser negativa"},
      {"mc potencia --pmc " + Citar(salida + ".pmc") + " --v -1 --dir 90 --rho 1.225 --cgm 50",
       "no puede ser negativa"},
      {"ro procesar" + ro + " --desde 2016-01-02 --hasta 2016-01-01",
       "La fecha --desde (2016-01-02 00:00) debe ser anterior a --hasta (2016-01-01 00:00)"},
      {"ro ventana" + ro + " --desde 2016-01-02 --hasta 2016-01-02", "debe ser anterior a --hasta"},
      {"ro procesar" + ro + " --desde 2016-02-01 --hasta 2016-02-03", "queda fuera de la serie"},
      {"ro ventana" + ro + " --desde 2015-12-01 --hasta 2015-12-31", "queda fuera de la serie"},
      {"ro procesar" + ro + " --desde 2016-01-01 --hasta 2016-01-02 --hilos 0",
       "El número de hilos (--hilos) debe ser 1 o más: 0"},
      {"ro ventana" + ro + " --desde 2016-01-01 --hasta 2016-01-02 --hilos -2", "debe ser 1 o más"},
      {"series importar --csv " +
           Citar(Escribir(
               "e.csv",
               "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,0,0,0,0\n2016-01-01 00:10,?,0,0,0,0,0,0,0\n")) +
           " --nid 4 --columnas fecha=t,vel=v,dir=d,pe=p,temp=T,pres=P,hr=H,cgm=c,disp=a --sas " +
           Citar(salida + "/s.sas"),
       "línea 3, columna v (vel): no se puede leer el valor \"?\""},
      {"mt importar --molinos " + Citar(Escribir("m.csv", "id,curva,xe,yn\n1,7,0,0\n1,7,9,9\n")) +
           " --curvas " + Citar(Escribir("c.csv", "curva,modelo,diametro,v,p\n7,M,80,3,0\n7,M,80,12,2\n")) +
           " --estacion \"21 H 0 0 0\" --nid 4 --nombre P --potencia-autorizada 2 --pmt " +
           Citar(salida + "/p.pmt"),
       "línea 3, campo id: molino repetido: 1"},
      {"series importar --csv " +
           Citar(Escribir("f.csv", "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n2016-01-01 "
                                   "00:10;1;0;0;0;1000;0;0;0\n")) +
           " --nid 4 --columnas fecha=t,vel=v,dir=d,pe=p,temp=T,pres=P,hr=H,cgm=c,disp=a --sas " +
           Citar(salida + "/s.sas"),
       "línea 3: la fila tiene 1 campos y la cabecera 9 (revise el separador; --omitir-filas-malas descarta "
       "y "
       "cuenta esas filas)"},
      {"series importar --csv " +
           Citar(Escribir("g.csv", "t,v,d,p,T,P,H,c,a\n1900-01-01 00:00,1,0,0,0,1000,0,0,0\n2016-01-01 "
                                   "00:10,1,0,0,0,1000,0,0,0\n")) +
           " --nid 4 --columnas fecha=t,vel=v,dir=d,pe=p,temp=T,pres=P,hr=H,cgm=c,disp=a --sas " +
           Citar(salida + "/s.sas"),
       "(línea 3): más de 50 años de muestras de 10 minutos (6100994); si es correcto, use "
       "--mas-de-50-anios"},
      {"mt importar --molinos " + Citar(Escribir("m2.csv", "id,curva,xe,yn\n1,7,0,0\n")) + " --curvas " +
           Citar(Escribir("c2.csv", "curva,modelo,diametro,v,p\n7,M,80,3,0\n7,M,80,12,2\n")) +
           " --estacion \"21 H 0 0 0\" --nid 4 --nombre " + std::string(300, 'N') +
           " --potencia-autorizada 2 --pmt " + Citar(salida + "/p.pmt"),
       "El nombre del parque (--nombre) tiene 300 bytes; el máximo es 120"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.argumentos);
    const auto r = EjecutarCli(c.argumentos);
    EXPECT_EQ(r.estado, 1);
    EXPECT_NE(r.error.find(c.mensaje), std::string::npos) << r.error;
    // "Reporte horario" only appears once a window has been processed, so its absence shows the
    // run stopped at validation.
    EXPECT_EQ(r.salida.find("Reporte horario"), std::string::npos);
    EXPECT_FALSE(fs::exists(salida)) << "se escribió algo";
  }
}

TEST_F(CliAyuda, ImportarSerieYParqueDesdeLaLineaDeComandos) {
  // Semicolon separator, decimal comma, CRLF line ends and day-first local dates; the two rows are
  // 20 minutes apart, leaving the 01:10 slot with no row.
  const std::string csv = Escribir("scada.csv", "Fecha;WS;WD;P kW;T;SP kW;Disp\r\n"
                                                "01/03/2016 01:00;5,5;270;1200,5;12;50000;100\r\n"
                                                "01/03/2016 01:20;6;280;1300;12,1;50000;100\r\n");
  const std::string sas = (dir_ / "c9_series10min.sas").string();
  // The offset +01:00 turns local 01:00 into 00:00 UTC. The two --kw columns are read in kW, and
  // pressure and humidity, which have no column, come from --constantes.
  const auto r =
      EjecutarCli("series importar --csv " + Citar(csv) +
                  " --nid 9 --columnas \"fecha=Fecha,vel=WS,dir=WD,pe=P kW,temp=T,cgm=SP kW,disp=Disp\""
                  " --separador \";\" --decimal \",\" --formato-fecha \"%d/%m/%Y %H:%M\" --utc-offset "
                  "+01:00 --kw pe,cgm --constantes \"pres=1013,hr=70\" --sas " +
                  Citar(sas));
  ASSERT_EQ(r.estado, 0) << r.error;
  EXPECT_NE(r.salida.find("Período (UTC): 2016-03-01 00:00 a 2016-03-01 00:20\n"), std::string::npos)
      << r.salida;
  // 00:00 to 00:20 holds three 10-minute slots with one missing, so one gap is written and series
  // info later reports nPuntos: 3.
  EXPECT_NE(r.salida.find("Fechas ausentes (escritas como hueco): 1\n"), std::string::npos);
  EXPECT_NE(r.salida.find("  Pre: constante 1013\n"), std::string::npos);
  const auto info = EjecutarCli("series info --sas " + Citar(sas));
  EXPECT_NE(info.salida.find("nPuntos: 3\n"), std::string::npos) << info.salida;
  // Rows with another field count skipped and counted; an impossible power written as a gap.
  const auto malas = EjecutarCli(
      "series importar --csv " +
      Citar(Escribir("malas.csv", "t;v;d;p;T;P;H;c;a\n2016-01-01 00:00;1;0;9;0;1000;0;0;0\n2016-01-01 "
                                  "00:10;1;0;0;0;1000;0;0;0;\n")) +
      " --nid 9 --columnas fecha=t,vel=v,dir=d,pe=p,temp=T,pres=P,hr=H,cgm=c,disp=a --separador \";\" "
      "--omitir-filas-malas --potencia-autorizada 2 --sas " +
      Citar(sas));
  // The second row's trailing ';' gives it 10 fields against the header's 9, so it is dropped. The
  // first row's power of 9 lies past the 6 MW bound printed for --potencia-autorizada 2, so it
  // becomes a gap. This run writes to the same .sas path as the first import.
  ASSERT_EQ(malas.estado, 0) << malas.error;
  EXPECT_NE(malas.salida.find("Aviso: 1 filas con otro número de campos que la cabecera descartadas "
                              "(--omitir-filas-malas)\nAviso: 1 valor imposible de potencia (fuera del rango "
                              "de -1 a 6 MW) escrito como hueco\n"),
            std::string::npos)
      << malas.salida;

  const std::string pmt = (dir_ / "p.pmt").string();
  // Two turbines sharing curve 7, 200 m apart on the x axis; the mt simular run that follows shows
  // the imported .pmt can be used directly.
  const auto m = EjecutarCli(
      "mt importar --molinos " + Citar(Escribir("m.csv", "id,curva,xe,yn\n1,7,100,0\n2,7,-100,0\n")) +
      " --curvas " + Citar(Escribir("c.csv", "curva,modelo,diametro,v,p\n7,M,80,3,0\n7,M,80,12,2\n")) +
      " --estacion \"21 H 0 0 0\" --nid 9 --nombre \"Parque P\" --potencia-autorizada 4 --pmt " + Citar(pmt));
  ASSERT_EQ(m.estado, 0) << m.error;
  EXPECT_NE(m.salida.find("Molinos: 2\n"), std::string::npos) << m.salida;
  const auto s = EjecutarCli("mt simular --pmt " + Citar(pmt) + " --dir 0 --v 20");
  ASSERT_EQ(s.estado, 0) << s.error;
}

TEST_F(CliAyuda, ProcesarConInformeSinLineasNuevasYAvisoDeFactorCero) {
  const std::string pmc = ArchivosRO().pmc, sas = ArchivosRO().sas;
  const std::string base = "ro procesar --pmc " + Citar(pmc) + " --sas " + Citar(sas) +
                           " --desde 2016-01-01 --hasta 2016-01-03 --hilos 1 --carpeta ";
  // --factor 0 must still succeed, but with a warning on standard error; without --informe, no
  // HTML report is written.
  const auto sin = EjecutarCli(base + Citar((dir_ / "a").string()) + " --factor 0");
  ASSERT_EQ(sin.estado, 0) << sin.error;
  EXPECT_NE(sin.error.find("Aviso: factor SMEC/SCADA 0"), std::string::npos) << sin.error;
  EXPECT_FALSE(fs::exists(dir_ / "a" / "informe_restricciones.html"));
  // A non-zero factor gives no warning, and --informe adds the HTML report to folder b.
  const auto con = EjecutarCli(base + Citar((dir_ / "b").string()) + " --informe --factor 1.05");
  ASSERT_EQ(con.estado, 0) << con.error;
  EXPECT_EQ(con.error.find("Aviso: factor"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "b" / "informe_restricciones.html"));
  // The same result lines, the folder aside (the exact output mode adds nothing; progress lines carry
  // elapsed times and are left out of the comparison).
  auto resultados = [](const cli_prueba::TSalidaCli& r, const std::string& carpeta) {
    std::string t;
    for (std::string l : r.lineas()) {
      if (l.rfind("Reporte horario: ", 0) != 0 && l.rfind("Período\t", 0) != 0 && l.rfind("Total\t", 0) != 0)
        continue;
      if (const size_t i = l.find(carpeta); i != std::string::npos) l.erase(i, carpeta.size());
      t += l + "\n";
    }
    return t;
  };
  // The same factor without --informe gives the reference lines, so the report must leave the
  // printed results unchanged.
  const auto conFactor = EjecutarCli(base + Citar((dir_ / "c").string()) + " --factor 1.05");
  const std::string esperado = resultados(conFactor, (dir_ / "c").string());
  EXPECT_EQ(resultados(con, (dir_ / "b").string()), esperado);
  EXPECT_NE(esperado.find("Total\t"), std::string::npos);
  // Counts the PNG files the --informe run left in its folder; at least two are required.
  int png = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "b"))
    png += e.path().extension() == ".png";
  EXPECT_GE(png, 2);
}

} // namespace
