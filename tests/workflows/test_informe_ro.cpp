// The restriction job's charts and run report: the files exist, the HTML is well formed, links only
// files beside it, and its energies are those of the .xlt files.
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
#include "num/uconsola.h"
#include "workflows/winforme_ro.h"
#include "workflows/wrestricciones.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary so the PNG signature bytes and the line endings come back
// unchanged; a file that cannot be opened gives an empty string.
std::string Leer(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Splits on '\n' and drops a trailing '\r', so CRLF and LF files compare alike; a final newline
// adds no empty last line, so back() is the last written line.
std::vector<std::string> Lineas(const std::string& texto) {
  std::vector<std::string> r;
  std::istringstream is(texto);
  for (std::string l; std::getline(is, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

// Consecutive separators give empty fields ("a\t\tb" gives three), but a trailing separator adds
// none ("a\t" gives one), which matters for the field counts checked below.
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
  // Void elements never get a closing tag, so they are skipped; "!DOCTYPE" can match because the
  // name may start with '!'.
  static const std::set<std::string> vacios = {"meta", "br", "img", "link", "hr", "!DOCTYPE"};
  std::vector<std::string> pila;
  // Group 1 holds the slash of a closing tag and group 2 the element name; attributes are passed
  // over by [^>]*.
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
  // Anything left on the stack was never closed; the innermost one is reported.
  if (!pila.empty()) error = "<" + pila.back() + "> sin cerrar";
  return pila.empty();
}

TEST(InformeRestricciones, GraficosEInformeConLasEnergiasDeLosArchivos) {
  // The model is written to a file because the job takes the model's path, not the object.
  auto mc = std::make_unique<TParque_ModeloCombinado>(fixture::ClpRapido("informe_ro.clp"));
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "informe_ro.pmc");
  mc->SaveToFile(pmc);
  TParametrosGenerador p;
  p.nDias = 6;
  p.semilla = 11;
  // Many curtailments a month so that the four days hold the three or more periods asserted below.
  p.restriccionesPorMes = 40;
  const std::string sas = ArchivoEnCarpeta(CarpetaBasura(), "informe_ro.sas");
  GenerarArchivoSeries(p, sas);
  const std::string carpeta = CarpetaBase() + "/informe_ro";
  // Clearing the folder first keeps files from an earlier run from passing the existence checks.
  fs::remove_all(carpeta);

  const double desde = CodificarFecha(2016, 1, 1), hasta = CodificarFecha(2016, 1, 5);
  const TResultadoRestricciones r =
      CalcularSoloRestricciones(pmc, sas, desde, hasta, 4, FactorFijo(1.1), carpeta, 1);
  ASSERT_GE(r.periodos.size(), 3u);
  const TArchivosInformeRO a = GraficosEInformeRestricciones(r, sas, desde, hasta + 1, true);

  // One PNG per period beside its results file, and the hourly one.
  ASSERT_EQ(a.periodos.size(), r.periodos.size());
  // The first eight bytes must be the PNG signature; rfind at position 0 is a prefix test.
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
  // Without the censored estimator the report has neither the method section nor any p10 text.
  EXPECT_EQ(html.find("<h2>Método</h2>"), std::string::npos); // the censored estimator's only
  EXPECT_EQ(html.find("p10"), std::string::npos);

  // Every link and image is a file beside the report (no server, no network).
  const std::regex enlace("(?:href|src)=\"([^\"]+)\"");
  int enlaces = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), enlace); it != std::sregex_iterator(); ++it) {
    const std::string destino = (*it)[1];
    // A target with a '/' would point outside the report's folder or into a subfolder; only bare
    // file names pass.
    EXPECT_EQ(destino.find('/'), std::string::npos) << destino;
    EXPECT_TRUE(fs::exists(carpeta + "/" + destino)) << destino;
    ++enlaces;
  }
  // Each period contributes at least three links or images, so fewer means some period's files are
  // missing from the page.
  EXPECT_GE(enlaces, static_cast<int>(3 * r.periodos.size()));

  // Period rows: the energies of each results file's summary line.
  const std::regex fila(
      "<tr><td>[^<]*</td><td>[^<]*</td>(?:<td class=\"n\">([^<]*)</td>){5}<td><a href=\"([^\"]+)\"");
  size_t filas = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), fila); it != std::sregex_iterator(); ++it) {
    // The linked results file is read back; its last line is the summary the row must agree with.
    const std::vector<std::string> res = Lineas(Leer(carpeta + "/" + (*it)[2].str()));
    const std::vector<std::string> resumen = Campos(res.back());
    ASSERT_EQ(resumen.size(), 5u);
    const std::string celdas = it->str();
    // Summary fields 2 and 4, printed to three decimals, must appear as two adjacent numeric cells
    // of that row.
    EXPECT_NE(celdas.find("<td class=\"n\">" + Tres(TextoANumero(resumen[2])) + "</td><td class=\"n\">" +
                          Tres(TextoANumero(resumen[4])) + "</td>"),
              std::string::npos)
        << celdas << "\n"
        << res.back();
    ++filas;
  }
  // One row per period: no period dropped or drawn twice.
  EXPECT_EQ(filas, r.periodos.size());
  // The total: the hourly report's totals line.
  const std::vector<std::string> horario = Lineas(Leer(r.archivoHorario));
  // The hourly file ends with the totals line; its fields 1 and 3 must appear as adjacent cells of
  // the report.
  const std::vector<std::string> totales = Campos(horario.back());
  ASSERT_EQ(totales[0], "E[MWh] totales");
  EXPECT_NE(html.find("<td class=\"n\">" + Tres(TextoANumero(totales[1])) + "</td><td class=\"n\">" +
                      Tres(TextoANumero(totales[3])) + "</td>"),
            std::string::npos);

  // Without the report: the charts only.
  fs::remove(a.html);
  // With the report flag off the html path comes back empty and the deleted file is not written
  // again.
  const TArchivosInformeRO b = GraficosEInformeRestricciones(r, sas, desde, hasta + 1, false);
  EXPECT_TRUE(b.html.empty());
  EXPECT_FALSE(fs::exists(a.html));
  fs::remove_all(carpeta);
}

// With the censored estimator: each period's energy with its 80 % interval, and the method.
TEST(InformeRestricciones, ConElEstimadorCensuradoIntervalosYMetodo) {
  auto mc = std::make_unique<TParque_ModeloCombinado>(fixture::ClpRapido("informe_ro_cens.clp"));
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "informe_ro_cens.pmc");
  mc->SaveToFile(pmc);
  TParametrosGenerador p;
  p.nDias = 30; // room, away from the real periods, for the back-test's synthetic ones
  p.semilla = 11;
  p.restriccionesPorMes = 20;
  const std::string sas = ArchivoEnCarpeta(CarpetaBasura(), "informe_ro_cens.sas");
  GenerarArchivoSeries(p, sas);
  const std::string carpeta = CarpetaBase() + "/informe_ro_cens";
  fs::remove_all(carpeta);
  const double desde = CodificarFecha(2016, 1, 1), hasta = CodificarFecha(2016, 1, 5);
  const TResultadoRestricciones r = CalcularSoloRestricciones(pmc, sas, desde, hasta, 4, FactorFijo(1),
                                                              carpeta, 1, {TTipoEstimador::Censurado, true});
  // The censored run must return its estimator and exactly one interval per period.
  ASSERT_NE(r.censurado, nullptr);
  ASSERT_EQ(r.intervalos.size(), r.periodos.size());
  ASSERT_GE(r.periodos.size(), 1u);
  const TArchivosInformeRO a = GraficosEInformeRestricciones(r, sas, desde, hasta + 1, true, 1);
  const std::string html = Leer(a.html);
  std::string error;
  EXPECT_TRUE(HtmlBienFormado(html, error)) << error;
  // Uses the library's fixed-point formatter to match the report's own text, not printf as Tres
  // does.
  auto tres = [](double x) { return RealFijoPunto(x, 3); };
  // The header and every cell use an en dash between p10 and p90, so the searched text must too.
  EXPECT_NE(html.find("<th>E [p10 – p90] MWh</th>"), std::string::npos);
  for (const TIntervaloENS& i : r.intervalos)
    EXPECT_NE(html.find("<td class=\"n\">" + tres(i.E) + " [" + tres(i.p10) + " – " + tres(i.p90) + "]</td>"),
              std::string::npos)
        << tres(i.E);
  // The method: its parameters as the run found them, the assumptions and the limits.
  EXPECT_NE(html.find("<h2>Método</h2>"), std::string::npos);
  // Tau is expected with four decimals and kappaF with three, as the run found them.
  EXPECT_NE(html.find("<td class=\"n\">" + RealFijoPunto(r.censurado->Tau(), 4) + "</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"n\">" + RealFijoPunto(r.censurado->Correlacion().kappaF, 3) + "</td>"),
            std::string::npos);
  // The stated assumption and limit of the method must both be in the page.
  EXPECT_NE(html.find("supone períodos independientes"), std::string::npos);
  EXPECT_NE(html.find("dentro de muestra"), std::string::npos);
  // The censored estimator's back-test on this series, with the described one left to ro validar.
  EXPECT_NE(html.find("<table id=\"prueba\">"), std::string::npos);
  EXPECT_NE(html.find("no calculado con este informe (lo calcula <code>aurvend-cli ro validar</code>)"),
            std::string::npos);
  fs::remove_all(carpeta);
}

// The report draws what the job returned: it reads no series (the file may be gone) and prints no
// line of its own.
TEST(InformeRestricciones, InformeSinLeerLaSerieNiRepetirLineas) {
  auto mc = std::make_unique<TParque_ModeloCombinado>(fixture::ClpRapido("informe_ro_solo.clp"));
  const std::string pmc = ArchivoEnCarpeta(CarpetaBasura(), "informe_ro_solo.pmc");
  mc->SaveToFile(pmc);
  TParametrosGenerador p;
  p.nDias = 3;
  p.semilla = 5;
  p.restriccionesPorMes = 40;
  const std::string sas = ArchivoEnCarpeta(CarpetaBasura(), "informe_ro_solo.sas");
  GenerarArchivoSeries(p, sas);
  const std::string carpeta = CarpetaBase() + "/informe_ro_solo";
  fs::remove_all(carpeta);
  const double desde = CodificarFecha(2016, 1, 1), hasta = CodificarFecha(2016, 1, 2);
  const TResultadoRestricciones r =
      CalcularSoloRestricciones(pmc, sas, desde, hasta, 4, FactorFijo(1), carpeta, 1);
  ASSERT_GE(r.periodos.size(), 1u);
  // Deleting the series before drawing proves the report uses only the job's result; its name
  // still appears in the page (checked below).
  fs::remove(sas);

  TConsolaEnTexto consola;
  TArchivosInformeRO a;
  {
    // The text console is installed only inside this block, so it captures exactly what the report
    // call prints.
    const TConsolaInstalada instalada(consola);
    a = GraficosEInformeRestricciones(r, sas, desde, hasta + 1, true, 1);
  }
  // An empty capture means the report printed no line of its own.
  EXPECT_EQ(consola.Texto(), "");
  const std::string html = Leer(a.html);
  EXPECT_NE(html.find("informe_ro_solo.sas"), std::string::npos);
  EXPECT_NE(html.find("<table id=\"validacion\">"), std::string::npos);
  fs::remove_all(carpeta);
}

} // namespace
