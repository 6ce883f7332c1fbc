// The restriction job's charts and run report: the files exist, the HTML is well formed, links only
// files beside it, and its energies are those of the .xlt files; the validation statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "calibration/comun_calibrador.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"
#include "series/useriestemporales.h"
#include "workflows/winforme_ro.h"
#include "workflows/wrestricciones.h"

namespace fs = std::filesystem;

namespace {

std::string Leer(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> Lineas(const std::string& texto) {
  std::vector<std::string> r;
  std::istringstream is(texto);
  for (std::string l; std::getline(is, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

std::vector<std::string> Campos(const std::string& linea, char sep = '\t') {
  std::vector<std::string> c;
  std::string x;
  std::istringstream is(linea);
  while (std::getline(is, x, sep))
    c.push_back(x);
  return c;
}

std::string Tres(double x) {
  char b[64];
  std::snprintf(b, sizeof b, "%.3f", x);
  return b;
}

// Every opened element of the report closes in order (void elements aside).
bool HtmlBienFormado(const std::string& h, std::string& error) {
  static const std::set<std::string> vacios = {"meta", "br", "img", "link", "hr", "!DOCTYPE"};
  std::vector<std::string> pila;
  const std::regex etiqueta("<(/?)([!A-Za-z][A-Za-z0-9]*)[^>]*>");
  for (auto it = std::sregex_iterator(h.begin(), h.end(), etiqueta); it != std::sregex_iterator(); ++it) {
    const bool cierre = (*it)[1] == "/";
    const std::string nombre = (*it)[2];
    if (vacios.count(nombre)) continue;
    if (!cierre) {
      pila.push_back(nombre);
    } else if (pila.empty() || pila.back() != nombre) {
      error = "</" + nombre + "> sin abrir (abierto: " + (pila.empty() ? "" : pila.back()) + ")";
      return false;
    } else {
      pila.pop_back();
    }
  }
  if (!pila.empty()) error = "<" + pila.back() + "> sin cerrar";
  return pila.empty();
}

TEST(InformeRestricciones, GraficosEInformeConLasEnergiasDeLosArchivos) {
  auto mc = std::make_unique<TParque_ModeloCombinado>(fixture::ClpRapido("informe_ro.clp"));
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "informe_ro.pmc");
  mc->SaveToFile(pmc);
  TParametrosGenerador p;
  p.nDias = 6;
  p.semilla = 11;
  p.restriccionesPorMes = 40;
  const std::string sas = ArchivoEnCarpeta(CarpetaBasura(), "informe_ro.sas");
  GenerarArchivoSeries(p, sas);
  const std::string carpeta = CarpetaBase() + "/informe_ro";
  fs::remove_all(carpeta);

  const double desde = CodificarFecha(2016, 1, 1), hasta = CodificarFecha(2016, 1, 5);
  const TResultadoRestricciones r =
      CalcularSoloRestricciones(pmc, sas, desde, hasta, 4, FactorFijo(1.1), carpeta, 1);
  ASSERT_GE(r.periodos.size(), 3u);
  const TArchivosInformeRO a = GraficosEInformeRestricciones(r, sas, desde, hasta + 1, true);

  // One PNG per period beside its results file, and the hourly one.
  ASSERT_EQ(a.periodos.size(), r.periodos.size());
  auto esPng = [](const std::string& f) { return Leer(f).rfind("\x89PNG\r\n\x1a\n", 0) == 0; };
  for (const auto& pr : a.periodos) {
    EXPECT_TRUE(esPng(pr.archivoGrafico)) << pr.archivoGrafico;
    EXPECT_EQ(fs::path(pr.archivoGrafico).parent_path(), fs::path(pr.archivoResultados).parent_path());
  }
  EXPECT_TRUE(esPng(a.graficoHorario));
  ASSERT_EQ(a.html, carpeta + "/informe_restricciones.html");
  const std::string html = Leer(a.html);
  std::string error;
  EXPECT_TRUE(HtmlBienFormado(html, error)) << error;
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);

  // Every link and image is a file beside the report (no server, no network).
  const std::regex enlace("(?:href|src)=\"([^\"]+)\"");
  int enlaces = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), enlace); it != std::sregex_iterator(); ++it) {
    const std::string destino = (*it)[1];
    EXPECT_EQ(destino.find('/'), std::string::npos) << destino;
    EXPECT_TRUE(fs::exists(carpeta + "/" + destino)) << destino;
    ++enlaces;
  }
  EXPECT_GE(enlaces, static_cast<int>(3 * r.periodos.size()));

  // Period rows: the energies of each results file's summary line.
  const std::regex fila(
      "<tr><td>[^<]*</td><td>[^<]*</td>(?:<td class=\"n\">([^<]*)</td>){5}<td><a href=\"([^\"]+)\"");
  size_t filas = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), fila); it != std::sregex_iterator(); ++it) {
    const std::vector<std::string> res = Lineas(Leer(carpeta + "/" + (*it)[2].str()));
    const std::vector<std::string> resumen = Campos(res.back());
    ASSERT_EQ(resumen.size(), 5u);
    const std::string celdas = it->str();
    EXPECT_NE(celdas.find("<td class=\"n\">" + Tres(TextoANumero(resumen[2])) + "</td><td class=\"n\">" +
                          Tres(TextoANumero(resumen[4])) + "</td>"),
              std::string::npos)
        << celdas << "\n"
        << res.back();
    ++filas;
  }
  EXPECT_EQ(filas, r.periodos.size());
  // The total: the hourly report's totals line.
  const std::vector<std::string> horario = Lineas(Leer(r.archivoHorario));
  const std::vector<std::string> totales = Campos(horario.back());
  ASSERT_EQ(totales[0], "E[MWh] totales");
  EXPECT_NE(html.find("<td class=\"n\">" + Tres(TextoANumero(totales[1])) + "</td><td class=\"n\">" +
                      Tres(TextoANumero(totales[3])) + "</td>"),
            std::string::npos);

  // Without the report: the charts only.
  fs::remove(a.html);
  const TArchivosInformeRO b = GraficosEInformeRestricciones(r, sas, desde, hasta + 1, false);
  EXPECT_TRUE(b.html.empty());
  EXPECT_FALSE(fs::exists(a.html));
  fs::remove_all(carpeta);
}

TFilaResultadoMC Fila(double minutos, double dir, double pe, double cgm, double P_aj, bool valida = true) {
  TFilaResultadoMC f;
  f.t = CodificarFecha(2016, 1, 1) + minutos / 1440;
  f.v = 8;
  f.dir = dir;
  f.pe = pe;
  f.cgm = cgm;
  f.P_aj = P_aj;
  f.valida = valida;
  return f;
}

TEST(InformeRestricciones, ValidacionPorSectoresDeTreintaGrados) {
  TMuestrasValidacionMC m;
  m.candidatas = 7;
  m.paso = 2;
  m.muestras = {{0, 10, 10, 12}, {0, 359.9, 20, 17}, {0, 45, 40, 41}, {0, 370, 5, 5}};
  const TValidacionMC val = ValidarModeloCombinado(m);
  EXPECT_EQ(val.total.n, 4);
  EXPECT_DOUBLE_EQ(val.total.sesgo, 0.0);
  EXPECT_DOUBLE_EQ(val.total.rmse, std::sqrt((4.0 + 9.0 + 1.0 + 0.0) / 4));
  // Measured 10, 20, 40, 5: mean 18.75, total sum of squares 718.75.
  EXPECT_NEAR(val.total.r2, 1 - 14.0 / 718.75, 1e-12);
  EXPECT_EQ(val.sectores[0].n, 2); // 10° and 370° (10° past a whole turn)
  EXPECT_DOUBLE_EQ(val.sectores[0].sesgo, 1);
  EXPECT_EQ(val.sectores[1].n, 1);
  EXPECT_EQ(val.sectores[11].n, 1);
  EXPECT_DOUBLE_EQ(val.sectores[11].sesgo, -3);
  EXPECT_TRUE(std::isnan(val.sectores[11].r2)); // one sample: no spread to explain
  EXPECT_EQ(val.sectores[5].n, 0);
  EXPECT_TRUE(std::isnan(val.sectores[5].rmse));
  EXPECT_EQ(val.candidatas, 7);
  EXPECT_EQ(val.paso, 2);
}

TEST(InformeRestricciones, MuestrasDeValidacionSinRestriccionDelRangoCadaKEsima) {
  TParque_ModeloCombinado MC(fixture::ClpRapido("informe_validacion.clp"));
  const double PAut = MC.ModeloTeorico->potencia_autorizada_mw;
  const int N = 20;
  TSeriesDeDatos s(9, N, 2016, 1, 1, 0, 0, 0, 1.0 / 6.0);
  for (int k = 1; k <= N; ++k) {
    const double valores[9] = {6 + 0.1 * k, 200.0 + k, 5 + 0.3 * k, 15, 1013, 70, PAut, 100, 0};
    for (int c = 0; c < 9; ++c)
      s.series[c].pon_e(k, valores[c]);
  }
  s.series[6].pon_e(3, PAut - 5);                                   // curtailed
  s.series[0].pon_e(5, -99999);                                     // speed missing
  const double desde = s.dtDeMuestra(2), hasta = s.dtDeMuestra(18); // samples 2 … 17
  const TMuestrasValidacionMC todas = MuestrasValidacionMC(MC, s, desde, hasta, 5000, 1);
  EXPECT_EQ(todas.paso, 1);
  EXPECT_EQ(todas.candidatas, static_cast<int>(todas.muestras.size()));
  EXPECT_LE(todas.candidatas, 14);
  EXPECT_GE(todas.candidatas, 10);
  for (const auto& m : todas.muestras) {
    EXPECT_GE(m.t, desde);
    EXPECT_LT(m.t, hasta);
    EXPECT_NE(m.t, s.dtDeMuestra(3));
    EXPECT_NE(m.t, s.dtDeMuestra(5));
  }
  // Every k-th candidate, the same estimates with two workers.
  const TMuestrasValidacionMC cada = MuestrasValidacionMC(MC, s, desde, hasta, 5, 2);
  EXPECT_EQ(cada.paso, (todas.candidatas + 4) / 5);
  ASSERT_EQ(cada.muestras.size(), (todas.muestras.size() + cada.paso - 1) / cada.paso);
  for (size_t i = 0; i < cada.muestras.size(); ++i) {
    EXPECT_EQ(cada.muestras[i].t, todas.muestras[i * cada.paso].t);
    EXPECT_EQ(cada.muestras[i].estimada, todas.muestras[i * cada.paso].estimada);
    EXPECT_EQ(cada.muestras[i].medida, todas.muestras[i * cada.paso].medida);
  }
  // The estimate is the combined model's power without setpoint at the sample's air density.
  ASSERT_FALSE(todas.muestras.empty());
  const auto& m0 = todas.muestras[0];
  const int k0 = static_cast<int>(std::lround((m0.t - s.dtPrimeraMuestra) * 144)) + 1;
  double PCon = 0, PSin = 0, PTeo = 0;
  TEstimadorModeloCombinado e(MC);
  e.CalcularPotencia(s.series[0].e(k0), s.series[1].e(k0), DensidadAire(15, 1013, 70), PAut, false, PCon,
                     PSin, PTeo);
  EXPECT_EQ(m0.estimada, PSin);
  EXPECT_EQ(m0.medida, s.series[2].e(k0));
}

TEST(InformeRestricciones, ResumenDelPeriodoSoloConSusMuestras) {
  TResultadoVentana v;
  v.E_aj = 2.5;
  v.archivoResultados = "/x/ResultadosMC_201601010020201601010100.xlt";
  v.filas = {Fila(0, 0, 1, 50, 1), Fila(10, 0, 1, 10, 1), Fila(20, 0, 1, -99999, 1), Fila(30, 0, 1, 20, 1)};
  v.filas[1].v = 4;
  v.filas[2].v = -99999;
  v.filas[3].v = 6;
  TRecFechasRestriccion periodo{CodificarFecha(2016, 1, 1) + 10.0 / 1440,
                                CodificarFecha(2016, 1, 1) + 30.0 / 1440};
  const TResumenPeriodoRO p = ResumenPeriodoRO(periodo, v, 1.2);
  EXPECT_EQ(p.muestras, 2);              // minutes 10 and 20; 30 is the exclusive end
  EXPECT_DOUBLE_EQ(p.consignaMedia, 10); // the missing setpoint is not averaged
  EXPECT_DOUBLE_EQ(p.vientoMedio, 4);
  EXPECT_DOUBLE_EQ(p.E_smec, 3.0);
  EXPECT_EQ(p.archivoGrafico, "/x/GraficoRO_201601010020201601010100.png");
}

} // namespace
