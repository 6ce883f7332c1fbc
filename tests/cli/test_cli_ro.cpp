// aurvend-cli ro procesar / ro ventana: the same numbers as the workflows run in-process, the files
// written, and the errors (buffer below 1, missing file) reported with status 1 and nothing written.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/comun_calibrador.h"
#include "cli/ejecutar_cli.h"
#include "comun/archivos_prueba.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"
#include "series/useriestemporales.h"
#include "workflows/wrestricciones.h"

namespace {

using TSalida = cli_prueba::TSalidaLineas;

TSalida Ejecutar(const std::string& args) {
  return cli_prueba::EjecutarCliLineas(args);
}

using TArchivosRO = fixture::TModeloYSerie;

const TArchivosRO& Archivos() {
  static const TArchivosRO a =
      fixture::ModeloYSerie("cli_ro", "cli_ro.sas", fixture::DiasConRestricciones(6, 11, 40));
  return a;
}

std::vector<std::string> LineasQueEmpiezan(const TSalida& s, const std::string& prefijo) {
  std::vector<std::string> r;
  for (const auto& l : s.lineas)
    if (l.rfind(prefijo, 0) == 0) r.push_back(l);
  return r;
}

TEST(CliRo, ProcesarImprimeLosPeriodosYLosTotalesDelFlujo) {
  const TArchivosRO& a = Archivos();
  const std::string carpeta = CarpetaBase() + "/cli_ro_procesar";
  std::filesystem::remove_all(carpeta);
  TSalida s = Ejecutar("ro procesar --pmc " + a.pmc + " --sas " + a.sas +
                       " --desde 2016-01-01 --hasta 2016-01-05 --buffer 4 --factor 1.1 --carpeta " + carpeta);
  ASSERT_EQ(s.estado, 0) << s.error;

  TResultadoRestricciones r =
      CalcularSoloRestricciones(a.pmc, a.sas, CodificarFecha(2016, 1, 1), CodificarFecha(2016, 1, 5), 4,
                                FactorFijo(1.1), CarpetaBase() + "/cli_ro_procesar_ref", 1);
  ASSERT_FALSE(r.periodos.empty());
  auto periodos = LineasQueEmpiezan(s, "Período\t");
  ASSERT_EQ(periodos.size(), r.periodos.size());
  for (size_t i = 0; i < r.periodos.size(); ++i)
    EXPECT_EQ(periodos[i], "Período\t" + FormatearFechaHora("yyyy-mm-dd hh:nn", r.periodos[i].fechaInicio) +
                               "\t" + FormatearFechaHora("yyyy-mm-dd hh:nn", r.periodos[i].fechaFin) + "\t" +
                               RealATexto(r.ventanas[i].E_aj) + "\t" + RealATexto(1.1 * r.ventanas[i].E_aj));
  auto total = LineasQueEmpiezan(s, "Total\t");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_NE(total[0].find(RealATexto(r.E_total) + "\t" + RealATexto(1.1 * r.E_total)), std::string::npos);
  EXPECT_EQ(LineasQueEmpiezan(s, "Fin cálculo del Modelo Combinado").size(), r.periodos.size());
  EXPECT_TRUE(std::filesystem::exists(carpeta + "/c61_Restricciones_horarias.xlt"));
  EXPECT_FALSE(std::filesystem::exists(carpeta + "/ENS_intervalos.tsv")); // the censored estimator's only
  // The last chosen day is included whole: nothing is detected after the start of the next day.
  for (const auto& p : r.periodos)
    EXPECT_LT(p.fechaInicio, CodificarFecha(2016, 1, 6));
}

TEST(CliRo, VentanaConMatricesYErrores) {
  const TArchivosRO& a = Archivos();
  const std::string carpeta = CarpetaBase() + "/cli_ro_ventana";
  std::filesystem::remove_all(carpeta);
  TSalida s = Ejecutar("ro ventana --pmc " + a.pmc + " --sas " + a.sas +
                       " --desde 2016-01-02 --hasta 2016-01-03 --matrices --factor 0 --carpeta " + carpeta);
  ASSERT_EQ(s.estado, 0) << s.error;
  EXPECT_TRUE(std::filesystem::exists(carpeta + "/Matrices_Errores.xlt"));
  EXPECT_TRUE(std::filesystem::exists(carpeta + "/ResultadosMC_2016010220160103.xlt"));
  EXPECT_EQ(LineasQueEmpiezan(s, "02/01/2016").size(), 144u); // one console line per sample

  const std::string vacia = CarpetaBase() + "/cli_ro_error";
  std::filesystem::remove_all(vacia);
  TSalida e = Ejecutar("ro ventana --pmc " + a.pmc + " --sas " + a.sas +
                       " --desde 2016-01-02 --hasta 2016-01-03 --buffer 0 --factor 0 --carpeta " + vacia);
  EXPECT_EQ(e.estado, 1);
  EXPECT_NE(e.error.find("buffer"), std::string::npos) << e.error;
  EXPECT_FALSE(std::filesystem::exists(vacia));
  TSalida f = Ejecutar("ro procesar --pmc " + a.pmc + " --sas " + vacia +
                       "/no_existe.sas --desde 2016-01-01 "
                       "--hasta 2016-01-02 --factor 0 --carpeta " +
                       vacia);
  EXPECT_EQ(f.estado, 1);
  EXPECT_NE(f.error.find("no_existe.sas"), std::string::npos) << f.error;
}

TEST(CliRo, EstimadorCensuradoEnProcesarYVentana) {
  const TArchivosRO& a = Archivos();
  const std::string carpeta = CarpetaBase() + "/cli_ro_censurado";
  std::filesystem::remove_all(carpeta);
  TSalida s = Ejecutar(
      "ro procesar --pmc " + a.pmc + " --sas " + a.sas +
      " --desde 2016-01-01 --hasta 2016-01-05 --factor 1.1 --estimador censurado --carpeta " + carpeta);
  ASSERT_EQ(s.estado, 0) << s.error;
  TResultadoRestricciones r = CalcularSoloRestricciones(
      a.pmc, a.sas, CodificarFecha(2016, 1, 1), CodificarFecha(2016, 1, 5), 6, FactorFijo(1.1),
      CarpetaBase() + "/cli_ro_censurado_ref", 1, {TTipoEstimador::Censurado, true});
  ASSERT_NE(r.censurado, nullptr);
  ASSERT_FALSE(r.periodos.empty());
  auto linea = LineasQueEmpiezan(s, "Estimador censurado: ");
  ASSERT_EQ(linea.size(), 1u);
  EXPECT_EQ(linea[0], "Estimador censurado: τ_G = " + RealATextoFijo(r.censurado->Tau(), 4) +
                          ", a = " + RealATextoFijo(r.censurado->Correlacion().a, 3) +
                          ", T = " + TextoEscalaT(r.censurado->Correlacion().T) +
                          ", κ_f = " + RealATextoFijo(r.censurado->Correlacion().kappaF, 3) +
                          ", tramos de la curva: " + std::to_string(r.censurado->nTramosCurva()));
  auto total = LineasQueEmpiezan(s, "Total\t");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_NE(total[0].find(RealATexto(r.E_total) + "\t" + RealATexto(1.1 * r.E_total)), std::string::npos);
  for (const auto& v : r.ventanas) {
    std::ifstream f(carpeta + "/" + std::filesystem::path(v.archivoResultados).filename().string());
    std::string cabecera;
    std::getline(f, cabecera);
    EXPECT_EQ(cabecera,
              "dt\tVel[m/s]\tDir[gr]\tP_MW_Dato[MW]\tCGM_Dato[MW]\tP_MW_MC_conAjCP\tpRed_conAjCP[MW]"
              "\tF_local\r");
  }
  // The intervals file: one row per period whose energy is the job's own, then the total.
  {
    std::ifstream f(carpeta + "/ENS_intervalos.tsv");
    std::vector<std::string> filas;
    for (std::string l; std::getline(f, l);)
      filas.push_back(l);
    ASSERT_EQ(filas.size(), r.periodos.size() + 2);
    EXPECT_EQ(filas[0], "inicio\tfin\tens_mwh\tp10_mwh\tp90_mwh\tp2_5_mwh\tp97_5_mwh");
    for (size_t i = 0; i < r.periodos.size(); ++i) {
      std::stringstream ss(filas[i + 1]);
      std::string ini, fin, ens;
      std::getline(ss, ini, '\t');
      std::getline(ss, fin, '\t');
      std::getline(ss, ens, '\t');
      EXPECT_EQ(ini, FormatearFechaHora("yyyy-mm-dd hh:nn", r.periodos[i].fechaInicio));
      EXPECT_EQ(fin, FormatearFechaHora("yyyy-mm-dd hh:nn", r.periodos[i].fechaFin - 10.0 / 1440));
      EXPECT_EQ(std::stod(ens), r.ventanas[i].E_aj);
    }
    EXPECT_EQ(filas.back().rfind("total\t\t", 0), 0u);
  }
  // The summary shows each period's energy with its 80 % interval.
  TSalida res =
      Ejecutar("ro procesar --pmc " + a.pmc + " --sas " + a.sas +
               " --desde 2016-01-01 --hasta 2016-01-05 --factor 1.1 --estimador censurado --resumen "
               "--carpeta " +
               carpeta);
  ASSERT_EQ(res.estado, 0) << res.error;
  const TIntervaloENS& i0 = r.intervalos.at(0);
  const std::string cabecera = "\tE [p10 – p90] MWh", primero = "\t" + RealFijoPunto(i0.E, 3) + " [" +
                                                                RealFijoPunto(i0.p10, 3) + " – " +
                                                                RealFijoPunto(i0.p90, 3) + "]";
  auto terminaEn = [](const std::string& l, const std::string& fin) {
    return l.size() >= fin.size() && l.compare(l.size() - fin.size(), fin.size(), fin) == 0;
  };
  int nCabecera = 0, nPrimero = 0;
  for (const std::string& l : res.lineas) {
    nCabecera += terminaEn(l, cabecera);
    nPrimero += terminaEn(l, primero);
  }
  EXPECT_EQ(nCabecera, 1);
  EXPECT_GE(nPrimero, 1);
  EXPECT_EQ(LineasQueEmpiezan(res, "Total E [p10 – p90] MWh: ").size(), 1u);

  TSalida w = Ejecutar("ro ventana --pmc " + a.pmc + " --sas " + a.sas +
                       " --desde 2016-01-02 --hasta 2016-01-03 --factor 1 --estimador censurado --carpeta " +
                       carpeta);
  ASSERT_EQ(w.estado, 0) << w.error;
  EXPECT_EQ(LineasQueEmpiezan(w, "Estimador censurado: ").size(), 1u);
  // The whole range is one period of the intervals file.
  {
    std::ifstream f(carpeta + "/ENS_intervalos.tsv");
    std::vector<std::string> filas;
    for (std::string l; std::getline(f, l);)
      filas.push_back(l);
    ASSERT_EQ(filas.size(), 3u);
    const auto energia = LineasQueEmpiezan(w, "Energía no suministrada SCADA [MWh]\t");
    ASSERT_EQ(energia.size(), 1u);
    const double E = std::stod(energia[0].substr(energia[0].find('\t') + 1));
    const std::string ens = filas[1].substr(0, filas[1].find('\t', filas[1].find('\t') + 1) + 1);
    EXPECT_NEAR(std::stod(filas[1].substr(ens.size())), E, 1e-12 * std::max(1.0, E));
    EXPECT_EQ(filas[2].rfind("total\t\t", 0), 0u);
  }

  const std::string vacia = CarpetaBase() + "/cli_ro_censurado_error";
  std::filesystem::remove_all(vacia);
  TSalida e =
      Ejecutar("ro ventana --pmc " + a.pmc + " --sas " + a.sas +
               " --desde 2016-01-02 --hasta 2016-01-03 --factor 1 --estimador tobit --carpeta " + vacia);
  EXPECT_EQ(e.estado, 1);
  EXPECT_NE(e.error.find("\"tobit\""), std::string::npos) << e.error;
  EXPECT_FALSE(std::filesystem::exists(vacia));
}

// A copy of a series file whose data records (after the 8 header lines) are rewritten by `registro`
// (sample number from 1, the record's tokens: the leading number and one per series).
std::string CopiaDeSeries(const std::string& origen, const std::string& nombre,
                          const std::function<std::string(int, std::vector<std::string>&)>& registro) {
  std::ifstream f(origen, std::ios::binary);
  std::string texto, l;
  for (int i = 0; std::getline(f, l); ++i) {
    if (i < 8) {
      texto += l + "\n";
      continue;
    }
    std::istringstream is(l);
    std::vector<std::string> t;
    for (std::string x; is >> x;)
      t.push_back(x);
    texto += registro(i - 7, t);
  }
  const std::string destino = CarpetaBase() + "/" + nombre;
  std::ofstream(destino, std::ios::binary) << texto;
  return destino;
}

std::string Unir(const std::vector<std::string>& t, size_t desde, size_t hasta) {
  std::string r;
  for (size_t i = desde; i < hasta && i < t.size(); ++i)
    r += (i > desde ? " " : "") + t[i];
  return r;
}

std::vector<std::string> Resultados(const TSalida& s) {
  std::vector<std::string> r = LineasQueEmpiezan(s, "Período\t");
  for (const auto& l : LineasQueEmpiezan(s, "Total\t"))
    r.push_back(l);
  return r;
}

std::string ProcesarEn(const std::string& sas, const std::string& carpeta, TSalida& s) {
  std::filesystem::remove_all(CarpetaBase() + "/" + carpeta);
  s = Ejecutar("ro procesar --pmc " + Archivos().pmc + " --sas " + sas +
               " --desde 2016-01-01 --hasta 2016-01-05 --buffer 4 --factor 1.1 --carpeta " + CarpetaBase() +
               "/" + carpeta);
  return s.error;
}

// The engine reads a file whose records run over two lines (a counter as leading number) exactly as
// the same file with one record per line.
TEST(CliRo, ValidarImprimeUnaLineaPorEstimador) {
  // A month: room for synthetic periods away from the real ones.
  static const TArchivosRO a =
      fixture::ModeloYSerie("cli_ro_validar", "cli_ro_validar.sas", fixture::DiasConRestricciones(30, 5, 10));
  const std::string base = "ro validar --pmc " + a.pmc + " --sas " + a.sas +
                           " --desde 2016-01-01 --hasta 2016-01-31 --rondas 1 --semilla 2 --hilos 1";
  TSalida s = Ejecutar(base + " --tsv");
  ASSERT_EQ(s.estado, 0) << s.error;
  const auto lineas = LineasQueEmpiezan(s, "validacion\t");
  ASSERT_EQ(lineas.size(), 2u);
  auto campos = [](const std::string& l) {
    std::vector<std::string> c;
    std::stringstream ss(l);
    for (std::string x; std::getline(ss, x, '\t');)
      c.push_back(x);
    return c;
  };
  const auto c = campos(lineas[0]), d = campos(lineas[1]);
  ASSERT_EQ(c.size(), 6u);
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(c[1], "censurado");
  EXPECT_EQ(d[1], "descrito");
  for (int i : {2, 3, 4}) {
    EXPECT_GE(std::stod(c[size_t(i)]), 0) << lineas[0];
    EXPECT_EQ(c[size_t(i)].size() - c[size_t(i)].find('.'), 4u) << lineas[0]; // three decimals
  }
  EXPECT_LE(std::stod(c[3]), std::stod(c[4]) + 1e-9); // 80 % inside 95 %
  EXPECT_GE(std::stod(d[2]), 0);
  EXPECT_EQ(d[3], "-");
  EXPECT_EQ(d[4], "-");
  EXPECT_GT(std::stoi(c[5]), 0);
  EXPECT_EQ(c[5], d[5]);
  // The same seed gives the same lines; without the described estimator its line has no figures.
  TSalida otra = Ejecutar(base + " --tsv");
  EXPECT_EQ(LineasQueEmpiezan(otra, "validacion\t"), lineas);
  TSalida sin = Ejecutar(base + " --sin-descrito --tsv");
  EXPECT_EQ(LineasQueEmpiezan(sin, "validacion\t"),
            (std::vector<std::string>{lineas[0], "validacion\tdescrito\t-\t-\t-\t" + c[5]}));
}

TEST(CliRo, RegistrosPartidosEnDosLineasDanLosMismosResultados) {
  const TArchivosRO& a = Archivos();
  const std::string partido =
      CopiaDeSeries(a.sas, "cli_ro_partido.sas", [](int, std::vector<std::string>& t) {
        return Unir(t, 0, 5) + "\n   " + Unir(t, 5, t.size()) + "\n";
      });
  TSalida original, dosLineas;
  ASSERT_EQ(ProcesarEn(a.sas, "cli_ro_una_linea", original), "");
  ASSERT_EQ(ProcesarEn(partido, "cli_ro_dos_lineas", dosLineas), "");
  ASSERT_EQ(dosLineas.estado, 0);
  ASSERT_GT(Resultados(original).size(), 1u);
  EXPECT_EQ(Resultados(dosLineas), Resultados(original));
}

// An impossible value (a speed, power or setpoint of 1e300, a pressure of 5000 hPa) is a gap for the
// whole job: the results equal those of the same file with recorded gaps there, and each channel's
// count is on the console.
TEST(CliRo, ValoresImposiblesSonHuecosYSeCuentan) {
  const TArchivosRO& a = Archivos();
  // Samples 200 to 400 hold restriction periods of the fixture's series.
  auto conValores = [&](const std::string& nombre, const std::string& velocidad, const std::string& potencia,
                        const std::string& presion) {
    return CopiaDeSeries(a.sas, nombre, [&](int k, std::vector<std::string>& t) {
      if (k % 7 == 0 && k >= 200 && k <= 400) t[1 + C_VEL] = velocidad;
      if (k % 11 == 0 && k >= 200 && k <= 400) t[1 + C_PE] = potencia;
      if (k % 13 == 0 && k >= 200 && k <= 400) t[1 + C_CGM] = potencia;
      if (k == 300) t[1 + C_PRE] = presion;
      return Unir(t, 0, t.size()) + "\n";
    });
  };
  TSalida imposibles, huecos;
  ASSERT_EQ(ProcesarEn(conValores("cli_ro_imposibles.sas", "1e300", "1e300", "5000"), "cli_ro_imposibles",
                       imposibles),
            "");
  ASSERT_EQ(
      ProcesarEn(conValores("cli_ro_huecos.sas", "-99999", "-99999", "-99999"), "cli_ro_huecos", huecos), "");
  EXPECT_EQ(Resultados(imposibles), Resultados(huecos));
  const auto cuentas = LineasQueEmpiezan(imposibles, "Archivo ");
  ASSERT_EQ(cuentas.size(), 4u) << imposibles.error;
  EXPECT_NE(cuentas[0].find(": 29 valores imposibles de velocidad (fuera del rango de -10 a 80 m/s) se toman "
                            "como huecos"),
            std::string::npos)
      << cuentas[0];
  EXPECT_NE(cuentas[2].find("1 valor imposible de presión"), std::string::npos) << cuentas[2];
  EXPECT_TRUE(LineasQueEmpiezan(huecos, "Archivo ").empty());
}

// A SMEC/SCADA factor outside (0, 2] (0: none) stops the run before anything is written.
TEST(CliRo, FactorFueraDeRangoNoEscribeNada) {
  const TArchivosRO& a = Archivos();
  for (const char* factor : {"-3", "2.5", "1e300"}) {
    const std::string carpeta = CarpetaBase() + "/cli_ro_factor";
    std::filesystem::remove_all(carpeta);
    TSalida s =
        Ejecutar("ro procesar --pmc " + a.pmc + " --sas " + a.sas +
                 " --desde 2016-01-01 --hasta 2016-01-05 --factor " + factor + " --carpeta " + carpeta);
    EXPECT_EQ(s.estado, 1) << factor;
    EXPECT_NE(s.error.find("La opción --factor debe estar entre 0 y 2"), std::string::npos) << s.error;
    EXPECT_FALSE(std::filesystem::exists(carpeta)) << factor;
  }
}

// Without --factor the factor comes from the central database; when the gateway cannot be reached the
// run stops before any file is written, naming the farm and the gateway's error.
TEST(CliRo, SinFactorYSinPasarelaNoEscribeNada) {
  const TArchivosRO& a = Archivos();
  for (const char* comando : {"ro procesar", "ro ventana"}) {
    const std::string carpeta = CarpetaBase() + "/cli_ro_sin_pasarela";
    std::filesystem::remove_all(carpeta);
    TSalida s =
        Ejecutar(std::string(comando) + " --pmc " + a.pmc + " --sas " + a.sas +
                 " --desde 2016-01-01 --hasta 2016-01-05 --pasarela http://127.0.0.1:1/scripts/vesk.php"
                 " --carpeta " +
                 carpeta);
    EXPECT_EQ(s.estado, 1) << comando;
    EXPECT_NE(s.error.find("No se pudo leer el factor SMEC/SCADA de la central "), std::string::npos)
        << s.error;
    EXPECT_NE(s.error.find("en el puerto: 1 no contesto la solicitud"), std::string::npos) << s.error;
    EXPECT_FALSE(std::filesystem::exists(carpeta)) << comando;
  }
}

// The files of a folder by name, without the lock file.
std::map<std::string, std::string> ArchivosDe(const std::string& carpeta) {
  std::map<std::string, std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(carpeta))
    if (e.path().filename() != ".aurvend.lock") {
      std::ifstream is(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << is.rdbuf();
      r[e.path().filename().string()] = ss.str();
    }
  return r;
}

std::string SinTiempos(std::string s) {
  // The elapsed times differ between runs.
  for (const std::string marca : {"tiempo: ", "calculadas en "})
    for (size_t p = s.find(marca); p != std::string::npos; p = s.find(marca, p + 1)) {
      const size_t fin = s.find(" s", p + marca.size());
      s.replace(p + marca.size(), fin - p - marca.size(), "T");
    }
  return s;
}

// Two runs at once into one folder that holds leftovers of a killed run (temporary and provisional
// files of the text reports under any name a run ever used): both end well with the output of a run alone,
// the folder holds exactly the files of a run alone, and the leftovers are neither taken for results nor
// touched.
TEST(CliRo, DosEjecucionesALaVezEnUnaCarpeta) {
  const TArchivosRO& a = Archivos();
  const std::string base = CarpetaBase() + "/cli_ro_a_la_vez";
  std::filesystem::remove_all(base);
  const std::string args = "ro procesar --pmc " + a.pmc + " --sas " + a.sas +
                           " --desde 2016-01-01 --hasta 2016-01-05 --buffer 4 --factor 1.1 --carpeta ";
  const cli_prueba::TSalidaCli sola = cli_prueba::EjecutarCli(args + base + "/sola");
  ASSERT_EQ(sola.estado, 0) << sola.error;
  const auto archivosSola = ArchivosDe(base + "/sola");
  ASSERT_GE(archivosSola.size(), 3u);

  const std::string carpeta = base + "/dos";
  std::filesystem::create_directories(carpeta);
  std::map<std::string, std::string> restos;
  for (const auto& [nombre, texto] : archivosSola)
    if (nombre.size() > 4 && nombre.compare(nombre.size() - 4, 4, ".xlt") == 0)
      for (const std::string resto : {".tmp", ".nuevo", ".0123456789ABCDEF.tmp"})
        restos[nombre + resto] = "restos de una ejecución interrumpida";
  for (const auto& [nombre, texto] : restos)
    std::ofstream(carpeta + "/" + nombre, std::ios::binary) << texto;

  // Both started together by one shell, each bounded in time.
  std::string orden;
  for (int i : {1, 2})
    orden += "(timeout 120 " + std::string(AURVEND_CLI_PATH) + " " + args + carpeta + " > " + base +
             "/salida" + std::to_string(i) + " 2> " + base + "/error" + std::to_string(i) + "; echo $? > " +
             base + "/estado" + std::to_string(i) + ") & ";
  ASSERT_EQ(std::system(("sh -c " + cli_prueba::Citar(orden + "wait")).c_str()), 0);
  for (int i : {1, 2}) {
    const auto leer = [&](const std::string& nombre) { return ArchivosDe(base)[nombre + std::to_string(i)]; };
    EXPECT_EQ(leer("estado"), "0\n") << leer("error");
    std::string salida = SinTiempos(leer("salida"));
    for (size_t p = salida.find(carpeta); p != std::string::npos; p = salida.find(carpeta, p))
      salida.replace(p, carpeta.size(), base + "/sola");
    EXPECT_EQ(salida, SinTiempos(sola.salida));
  }
  auto archivos = ArchivosDe(carpeta);
  for (const auto& [nombre, texto] : restos) {
    EXPECT_EQ(archivos[nombre], texto) << nombre;
    archivos.erase(nombre);
  }
  EXPECT_EQ(archivos, archivosSola);
}

// The folder lock against a holder outside this process's count: the second taker waits, then stops
// naming the folder; inside one process the lock is counted; released, it is taken at once.
TEST(CliRo, CerrojoDeCarpetaEsperaYNombraLaCarpeta) {
  const std::string carpeta = CarpetaBase() + "/cli_ro_cerrojo";
  std::filesystem::remove_all(carpeta);
  std::filesystem::create_directories(carpeta);
  const int otro = ::open((carpeta + "/.aurvend.lock").c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(otro, 0);
  ASSERT_EQ(::flock(otro, LOCK_EX | LOCK_NB), 0);
  const auto inicio = std::chrono::steady_clock::now();
  try {
    TCerrojoCarpeta c(carpeta, std::chrono::milliseconds(300));
    ADD_FAILURE() << "sin error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "La carpeta " + carpeta + " está en uso por otro cálculo (bloqueo " +
                                         carpeta +
                                         "/.aurvend.lock); se esperó 1 s. Vuelva a intentarlo "
                                         "cuando termine o use otra carpeta");
  }
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(300));
  ::close(otro); // the holder ends
  {
    TCerrojoCarpeta c(carpeta, std::chrono::milliseconds(0));
    { TCerrojoCarpeta otraVez(carpeta + "/.", std::chrono::milliseconds(0)); } // counted, not blocked
    const int tercero = ::open((carpeta + "/.aurvend.lock").c_str(), O_RDWR);
    EXPECT_NE(::flock(tercero, LOCK_EX | LOCK_NB), 0); // still held after one release
    ::close(tercero);
  }
  const int cuarto = ::open((carpeta + "/.aurvend.lock").c_str(), O_RDWR);
  EXPECT_EQ(::flock(cuarto, LOCK_EX | LOCK_NB), 0); // released with the last holder
  ::close(cuarto);
}

} // namespace

// Progress goes to standard error as a bar only when standard error is a terminal; standard output is
// the same byte for byte either way.
TEST(CliRo, BarraDeProgresoSoloEnUnaTerminalYLaSalidaIgual) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "sin el programa script";
  const TArchivosRO& a = Archivos();
  const std::string carpeta = CarpetaBase() + "/cli_ro_barra";
  const std::string args = "ro procesar --pmc " + a.pmc + " --sas " + a.sas +
                           " --desde 2016-01-01 --hasta 2016-01-05 --buffer 4 --factor 0 --carpeta " +
                           carpeta;
  const cli_prueba::TSalidaCli sinTerminal = cli_prueba::EjecutarCli(args);
  ASSERT_EQ(sinTerminal.estado, 0) << sinTerminal.error;
  // No bar: only the warning that the run had no SMEC/SCADA factor.
  EXPECT_EQ(sinTerminal.error,
            "Aviso: factor SMEC/SCADA 0 (--factor): las energías en escala SMEC resultan 0\n");

  // `script` gives the program a terminal for standard error; standard output goes to a file.
  const std::string salida = CarpetaBase() + "/cli_ro_barra_salida.txt";
  const std::string terminal = CarpetaBase() + "/cli_ro_barra_terminal.txt";
  const std::string orden = std::string(AURVEND_CLI_PATH) + " " + args + " > " + cli_prueba::Citar(salida);
  ASSERT_EQ(std::system(("script -qc " + cli_prueba::Citar(orden) + " /dev/null > " +
                         cli_prueba::Citar(terminal) + " 2>&1 </dev/null")
                            .c_str()),
            0);
  auto leer = [](const std::string& f) {
    std::ifstream is(f, std::ios::binary);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
  };
  const auto sinTiempos = [](std::string s) {
    // The elapsed times differ between runs.
    for (const std::string marca : {"tiempo: ", "calculadas en "})
      for (size_t p = s.find(marca); p != std::string::npos; p = s.find(marca, p + 1)) {
        const size_t fin = s.find(" s", p + marca.size());
        s.replace(p + marca.size(), fin - p - marca.size(), "T");
      }
    return s;
  };
  EXPECT_EQ(sinTiempos(leer(salida)), sinTiempos(sinTerminal.salida));
  const std::string barra = leer(terminal);
  EXPECT_NE(barra.find("Restricciones: períodos ["), std::string::npos) << barra;
  EXPECT_NE(barra.find("Restricciones: muestras de la ventana ["), std::string::npos) << barra;
}

namespace {

// --zona: the hourly energies also in the operator's clock, one line per line of the hourly report;
// an unknown zone stops the run before anything is written.
TEST(CliRo, ProcesarConZonaEscribeLasHorariasEnHoraLocal) {
  const TArchivosRO& a = Archivos();
  const std::string carpeta = CarpetaBase() + "/cli_ro_zona";
  std::filesystem::remove_all(carpeta);
  TSalida s = Ejecutar("ro procesar --pmc " + a.pmc + " --sas " + a.sas +
                       " --desde 2016-01-01 --hasta 2016-01-05 --factor 0.5 --zona Europe/Madrid --carpeta " +
                       carpeta);
  ASSERT_EQ(s.estado, 0) << s.error;
  const std::string csv = carpeta + "/c61_Restricciones_horarias.csv";
  EXPECT_EQ(LineasQueEmpiezan(s, "Reporte horario en hora local (Europe/Madrid): " + csv).size(), 1u);
  const auto horarias = prueba::LeerLineas(carpeta + "/c61_Restricciones_horarias.xlt");
  const auto locales = prueba::LeerLineas(csv);
  ASSERT_GE(horarias.size(), 3u);
  ASSERT_EQ(locales.size(), horarias.size() - 1); // the report's header and totals, the table's header
  EXPECT_EQ(locales[0], "hora_local,inicio_utc,energia_scada_mwh,energia_smec_mwh");
  for (size_t i = 1; i < locales.size(); ++i) {
    // Winter in Madrid: the local hour is the UTC hour plus one, same energies as the report.
    const double t = std::stod(horarias[i].substr(0, horarias[i].find('\t')));
    const double e = std::stod(horarias[i].substr(horarias[i].find('\t') + 1));
    const std::string utc = FormatearFechaHora("yyyy-mm-dd", t) + "T" + FormatearFechaHora("hh:nn", t);
    const double l = t + 1.0 / 24.0;
    const std::string local = FormatearFechaHora("yyyy-mm-dd", l) + "T" + FormatearFechaHora("hh:nn", l);
    EXPECT_EQ(locales[i].substr(0, locales[i].find(',', locales[i].find(',') + 1)),
              local + "+01:00," + utc + "Z");
    const size_t c = locales[i].find(',', locales[i].find(',') + 1) + 1;
    EXPECT_DOUBLE_EQ(std::stod(locales[i].substr(c)), e);
  }

  const std::string otra = CarpetaBase() + "/cli_ro_zona_mala";
  std::filesystem::remove_all(otra);
  s = Ejecutar("ro procesar --pmc " + a.pmc + " --sas " + a.sas +
               " --desde 2016-01-01 --hasta 2016-01-05 --factor 0.5 --zona Europe/Nada --carpeta " + otra);
  EXPECT_EQ(s.estado, 1);
  EXPECT_NE(s.error.find("zona horaria desconocida \"Europe/Nada\""), std::string::npos) << s.error;
  EXPECT_FALSE(std::filesystem::exists(otra));
}

} // namespace
