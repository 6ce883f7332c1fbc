// The restriction job with the censored estimator on generated series whose true unrestricted power is
// known: per-period error below the described estimator's, the report layouts (one more column
// "F_local"), and the too-short history (fallback to the described estimator, or a stop when the
// censored one was required).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "calibration/comun_calibrador.h"
#include "calibration/ucalcrestriccionesoperativas.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"

namespace {

// Reads every entry of the folder whole, in binary mode, into a map keyed by file name. A folder
// that does not exist gives an empty map, so the tests can use an empty result to check that a run
// wrote nothing.
std::map<std::string, std::string> ArchivosDe(const std::string& carpeta) {
  std::map<std::string, std::string> r;
  if (!std::filesystem::exists(carpeta)) return r;
  for (const auto& e : std::filesystem::directory_iterator(carpeta)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    r[e.path().filename().string()] = ss.str();
  }
  return r;
}

// Splits a line on tabs. std::getline does not return a trailing empty field, so "a\tb\t" gives
// two fields and an empty line gives none.
std::vector<std::string> Campos(const std::string& linea) {
  std::vector<std::string> c;
  std::stringstream ss(linea);
  std::string x;
  while (std::getline(ss, x, '\t'))
    c.push_back(x);
  return c;
}

// Splits text into lines and drops a trailing '\r', so files with CRLF endings compare equal to LF
// ones. A final newline adds no empty line: "x\r\ny\n" gives {"x", "y"}.
std::vector<std::string> Lineas(const std::string& texto) {
  std::vector<std::string> r;
  std::stringstream ss(texto);
  std::string l;
  while (std::getline(ss, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

// Console lines go to a string while the job runs.
struct TConsolaCapturada {
  // Declared first so that it is constructed before the installer that is built from it, and
  // destroyed after that installer.
  TConsolaEnTexto texto;
  TConsolaInstalada instalada{texto};
};

using TEscenario = fixture::TModeloYSerie;

// Sixty days of the reference farm with frequent curtailment, and a combined model of the same farm.
const TEscenario& Escenario() {
  // A function-local static, so the model and series are generated once, on the first call, and
  // every test shares them.
  static const TEscenario e =
      fixture::ModeloYSerie("ro_cens_modelo", "ro_cens_serie.sas",
                            fixture::DiasConRestricciones(60, 23, 12, TFormatoDisponibilidad::PorUnidad));
  return e;
}

// The true energy not supplied of each period: over the samples the computation counts (valid,
// following their setpoint), the generator's unrestricted power minus the delivered power.
std::vector<double> EnergiasVerdaderas(const TResultadoRestricciones& r, const TSerieGenerada& g) {
  const TSeriesDeDatos& s = *g.datos;
  const TParque_ModeloTeorico& MT = *r.ModeloMC->ModeloTeorico;
  const double PAut = MT.potencia_autorizada_mw;
  TVectR PE = s.series[2], fDisp = s.series[7];
  TDAOfBoolean huecos, coherencia, cgm, distancia, disp;
  // Fills the per-sample flag arrays. Only the gap and coherence flags are used below.
  FiltrarMuestras(MT, s.series[0], s.series[1], PE, s.series[6], fDisp, false, huecos, coherencia, cgm,
                  distancia, disp);
  std::vector<double> verdad;
  for (const auto& p : r.periodos) {
    double e = 0;
    // Counts samples from the start index up to, but not including, the end index, and never past
    // nPuntos. Sample indices are 1-based.
    for (int k = IndiceDeMuestra(s, p.fechaInicio); k < IndiceDeMuestra(s, p.fechaFin) && k <= s.nPuntos;
         ++k) {
      const double c = s.series[6].e(k), pe = s.series[2].e(k);
      if (huecos[size_t(k)] || coherencia[size_t(k)]) continue;
      // Counts a sample only when its setpoint is above -1 and below PAut - 0.5, and the delivered
      // power is within 3 % of PAut of that setpoint. With PAut = 50 and c = 30, pe must lie in
      // (28.5, 31.5). Dividing the shortfall by 6 gives the same per-sample energy the job's rows
      // sum to: a 3 MW shortfall adds 0.5.
      if (c > -1 && c < PAut - 0.5 && c - 0.03 * PAut < pe && pe < c + 0.03 * PAut)
        e += std::max(0.0, g.PSinRestriccion.e(k) - pe) / 6;
    }
    verdad.push_back(e);
  }
  return verdad;
}

struct TErrores {
  double porPeriodo, total; // sum |E - truth| / sum truth; |sum E - sum truth| / sum truth
};

// Pairs ventanas[i] with verdad[i] by index, so the windows must be in period order and there must
// be at least as many windows as truths. With truths {2, 4} and estimates {3, 4}, both ratios are
// 1/6. A zero total truth makes both ratios infinite or NaN.
TErrores Errores(const TResultadoRestricciones& r, const std::vector<double>& verdad) {
  double suma = 0, sumaAbs = 0, sumaE = 0;
  for (size_t i = 0; i < verdad.size(); ++i) {
    suma += verdad[i];
    sumaE += r.ventanas[i].E_aj;
    sumaAbs += std::fabs(r.ventanas[i].E_aj - verdad[i]);
  }
  return {sumaAbs / suma, std::fabs(sumaE - suma) / suma};
}

TEST(RestriccionesCensurado, ErrorPorPeriodoMenorQueElDescritoYMismosReportes) {
  const TEscenario& e = Escenario();
  const double desde = CodificarFecha(2016, 1, 1), hasta = CodificarFecha(2016, 3, 1);
  const std::string carpetaD = CarpetaBase() + "/ro_cens_descrito",
                    carpetaC = CarpetaBase() + "/ro_cens_censurado";
  // Clears both folders so that the file comparison below sees only what this run wrote.
  std::filesystem::remove_all(carpetaD);
  std::filesystem::remove_all(carpetaC);
  // No estimator option is given, so this run uses the described estimator; d.censurado is
  // expected to be null.
  TResultadoRestricciones d = ProcesarRestricciones(
      nullptr, e.pmc, e.sas, {.fechaIni = desde, .fechaFin = hasta, .carpeta = carpetaD, .nHilos = 2});
  std::string consola;
  // The capture lives only inside the lambda, so only the censored run's console lines are
  // collected, and the capture is removed before the assertions run.
  TResultadoRestricciones c = [&] {
    TConsolaCapturada cap;
    auto r = ProcesarRestricciones(nullptr, e.pmc, e.sas,
                                   {.fechaIni = desde,
                                    .fechaFin = hasta,
                                    .carpeta = carpetaC,
                                    .nHilos = 2,
                                    .estimador = {TTipoEstimador::Censurado, true}});
    // Copied out before the capture is destroyed at the end of the lambda.
    consola = cap.texto.Texto();
    return r;
  }();
  EXPECT_EQ(d.censurado, nullptr);
  ASSERT_NE(c.censurado, nullptr);
  ASSERT_GE(d.periodos.size(), 10u);
  ASSERT_EQ(c.periodos.size(), d.periodos.size());
  // The console line must carry the estimator's own parameters, formatted with the same helpers
  // and decimal places.
  EXPECT_NE(consola.find("Estimador censurado: τ_G = " + RealATextoFijo(c.censurado->Tau(), 4) +
                         ", a = " + RealATextoFijo(c.censurado->Correlacion().a, 3) +
                         ", T = " + TextoEscalaT(c.censurado->Correlacion().T) +
                         ", κ_f = " + RealATextoFijo(c.censurado->Correlacion().kappaF, 3) +
                         ", tramos de la curva: " + std::to_string(c.censurado->nTramosCurva())),
            std::string::npos);
  // The combined model is not evaluated for the censored estimate.
  for (const auto& v : c.ventanas)
    EXPECT_EQ(v.nEstimaciones, 0);

  // The truth is built from d's model and periods and reused for c. This relies on both runs
  // having the same periods in the same order, which is checked above.
  const std::vector<double> verdad = EnergiasVerdaderas(d, e.serie);
  const TErrores ed = Errores(d, verdad), ec = Errores(c, verdad);
  std::cout << "Error por período (suma |E - verdad| / suma verdad): descrito " << ed.porPeriodo
            << ", censurado " << ec.porPeriodo << "; error del total: descrito " << ed.total << ", censurado "
            << ec.total << " (" << d.periodos.size() << " períodos)" << std::endl;
  RecordProperty("error_periodo_descrito", std::to_string(ed.porPeriodo));
  RecordProperty("error_periodo_censurado", std::to_string(ec.porPeriodo));
  // The censored estimate must beat the described one and stay under 15 % relative error per
  // period.
  EXPECT_LT(ec.porPeriodo, ed.porPeriodo);
  EXPECT_LT(ec.porPeriodo, 0.15);

  // The intervals: each period's estimate is the job's own, and the truth falls inside them about as
  // often as they claim.
  CalcularIntervalos(c);
  ASSERT_EQ(c.intervalos.size(), c.periodos.size());
  int en80 = 0, en95 = 0;
  for (size_t i = 0; i < verdad.size(); ++i) {
    const TIntervaloENS& iv = c.intervalos[i];
    EXPECT_EQ(iv.E, c.ventanas[i].E_aj);
    EXPECT_TRUE(iv.p2_5 <= iv.p10 && iv.p10 <= iv.p90 && iv.p90 <= iv.p97_5);
    // Each bool adds 1 when the truth lies inside the band.
    en80 += iv.p10 <= verdad[i] && verdad[i] <= iv.p90;
    en95 += iv.p2_5 <= verdad[i] && verdad[i] <= iv.p97_5;
  }
  const double n = double(verdad.size());
  std::cout << "Cobertura de los intervalos: 80 % " << en80 / n << ", 95 % " << en95 / n << std::endl;
  // With the minimum of 10 periods, 0.6 means at least 6 truths inside the 80 % band.
  EXPECT_GE(en80 / n, 0.6);
  EXPECT_GE(en95 / n, 0.8);
  // Exact equality, so the total interval must carry the very same double as E_total.
  EXPECT_EQ(c.intervaloTotal.E, c.E_total);

  // Same files; the results files have one more last column, the hourly report keeps its layout.
  const auto archivosD = ArchivosDe(carpetaD), archivosC = ArchivosDe(carpetaC);
  ASSERT_EQ(archivosC.size(), archivosD.size());
  for (const auto& [nombre, texto] : archivosC) {
    ASSERT_TRUE(archivosD.count(nombre)) << nombre;
    const auto lc = Lineas(texto), ld = Lineas(archivosD.at(nombre));
    // rfind with position 0 tests for the prefix only.
    if (nombre.rfind("ResultadosMC_", 0) != 0) { // the hourly report: its hours depend on the energies
      EXPECT_EQ(lc[0], ld[0]);
      EXPECT_EQ(Campos(lc.back()).size(), Campos(ld.back()).size());
      continue;
    }
    ASSERT_EQ(lc.size(), ld.size()) << nombre;
    // The header must be the described header with one extra tab-separated column.
    EXPECT_EQ(lc[0], ld[0] + "\tF_local");
    // Stops at the first empty line, so anything after the data rows is not compared field by
    // field.
    for (size_t i = 1; i < lc.size() && !lc[i].empty(); ++i) {
      const auto fc = Campos(lc[i]), fd = Campos(ld[i]);
      // The first five fields must match exactly. P (field 5) and R (field 6) may differ between
      // the estimators, and field 7 is F_local.
      ASSERT_EQ(fc.size(), 8u) << lc[i];
      ASSERT_EQ(fd.size(), 7u);
      for (int j = 0; j < 5; ++j)
        EXPECT_EQ(fc[j], fd[j]);
      const double pe = TextoANumero(fc[3]), P = TextoANumero(fc[5]), R = TextoANumero(fc[6]);
      const double F = TextoANumero(fc[7]);
      EXPECT_GE(R, 0);
      // The local factor must stay within [0.6, 1.6], with a small tolerance.
      EXPECT_TRUE(F >= 0.6 - 1e-9 && F <= 1.6 + 1e-9) << lc[i];
      if (R > 0) {
        // The tolerance is relative above 1: for P = 50 it is 5e-8.
        EXPECT_NEAR(P, pe + R, 1e-9 * std::max(1.0, P)) << lc[i];
      } else { // no energy: the delivered power, the excluded sample's marker, or PAut when above it
        EXPECT_TRUE(P == pe || P == -111111 || P <= pe) << lc[i];
      }
    }
  }
}

// A two-day series curtailed from start to end: no unrestricted history for the farm curve.
std::string SerieSinHistoria() {
  // Generated and written once, on the first call; later calls return the same path.
  static const std::string sas = [] {
    TParametrosGenerador p;
    p.nDias = 2;
    p.semilla = 5;
    // The generator adds no curtailments. The loop then sets every valid setpoint to 30, so the
    // whole series is one curtailment with no free-running history.
    p.restriccionesPorMes = 0;
    TSerieGenerada g = GenerarSerie(p);
    for (int k = 1; k <= g.datos->nPuntos; ++k)
      if (g.datos->series[6].e(k) > -1) g.datos->series[6].pon_e(k, 30);
    const std::string archivo = ArchivoEnCarpeta(CarpetaBasura(), "ro_cens_sin_historia.sas");
    EscribirArchivoSeries(*g.datos, archivo);
    return archivo;
  }();
  return sas;
}

TEST(RestriccionesCensurado, HistoriaCortaExigidoSeDetieneSinEscribir) {
  const TEscenario& e = Escenario();
  const std::string sas = SerieSinHistoria();
  const std::string carpeta = CarpetaBase() + "/ro_cens_corta_exigido";
  std::filesystem::remove_all(carpeta);
  try {
    ProcesarRestricciones(
        nullptr, e.pmc, sas,
        {.fechaFin = 1e6, .carpeta = carpeta, .nHilos = 1, .estimador = {TTipoEstimador::Censurado, true}});
    // Reached only if the job returns without throwing.
    FAIL() << "se esperaba un error";
  } catch (const Exception& x) {
    const std::string m = x.what();
    EXPECT_NE(m.find("demasiado corto"), std::string::npos) << m;
    // The message must name the series file that is too short.
    EXPECT_NE(m.find(sas), std::string::npos) << m;
  }
  EXPECT_TRUE(ArchivosDe(carpeta).empty());
  // The window computation stops the same way.
  auto MC = TParque_ModeloCombinado::CreateLoadFromFile(e.pmc);
  TDAofRecsEnergiaPorFecha energias;
  // The window computation that takes the model and a file path must throw in the same case, and
  // must also leave no files.
  EXPECT_THROW(CalcularVentana(*MC, sas, carpeta, {.ventanaFin = 1e6, .intervaloFin = 1e6, .factorSMEC = 1},
                               energias, 1, {TTipoEstimador::Censurado, true}),
               Exception);
  EXPECT_TRUE(ArchivosDe(carpeta).empty());
}

TEST(RestriccionesCensurado, HistoriaCortaNoExigidoUsaElDescrito) {
  const TEscenario& e = Escenario();
  const std::string sas = SerieSinHistoria();
  const std::string carpetaD = CarpetaBase() + "/ro_cens_corta_d",
                    carpetaC = CarpetaBase() + "/ro_cens_corta_c";
  std::filesystem::remove_all(carpetaD);
  std::filesystem::remove_all(carpetaC);
  TResultadoRestricciones d =
      ProcesarRestricciones(nullptr, e.pmc, sas, {.fechaFin = 1e6, .carpeta = carpetaD, .nHilos = 1});
  std::string consola;
  TResultadoRestricciones c = [&] {
    TConsolaCapturada cap;
    auto r = ProcesarRestricciones(
        nullptr, e.pmc, sas,
        {.fechaFin = 1e6, .carpeta = carpetaC, .nHilos = 1, .estimador = {TTipoEstimador::Censurado, false}});
    consola = cap.texto.Texto();
    return r;
  }();
  EXPECT_EQ(c.censurado, nullptr);
  EXPECT_NE(consola.find("se usa el estimador descrito"), std::string::npos);
  // The whole series is curtailed, so a single period is found.
  ASSERT_EQ(d.periodos.size(), 1u);
  EXPECT_GT(d.E_total, 0);
  EXPECT_EQ(c.E_total, d.E_total);
  // Byte-identical files: the fallback output has no F_local column.
  EXPECT_EQ(ArchivosDe(carpetaC), ArchivosDe(carpetaD));
}

// Each row of a window against the prepared estimator asked directly for that sample.
TEST(RestriccionesCensurado, FilasDeLaVentanaSonLasDelEstimador) {
  const TEscenario& e = Escenario();
  auto MC = TParque_ModeloCombinado::CreateLoadFromFile(e.pmc);
  auto series = TSeriesDeDatos::Create_LeerDeArchivo(e.sas);
  const double PAut = MC->ModeloTeorico->potencia_autorizada_mw;
  double ini = series->dtPrimeraMuestra, fin = ini + 60;
  const TDAofRecsFechas periodos = DetectarRestricciones(*series, ini, fin, PAut);
  ASSERT_GE(periodos.size(), 2u);
  // Prepared once over the whole series; the window below reads its per-sample values.
  auto cens = PrepararEstimadorCensurado(*MC->ModeloTeorico, *series, {TTipoEstimador::Censurado, true});
  ASSERT_NE(cens, nullptr);
  TEstimadorModeloCombinado est(*MC);
  TGrupoEstimadores grupo(est, 1);
  TDatosCentral central;
  central.ModeloTeorico = MC->ModeloTeorico;
  const std::string carpeta = CarpetaBase() + "/ro_cens_filas";
  std::filesystem::remove_all(carpeta);
  const auto& p = periodos[1];
  TDAofRecsEnergiaPorFecha energias;
  const TResultadoVentana r =
      CalcularVentana(central, grupo, *series, carpeta, OpcionesDePeriodo(p, 1, 6), energias, cens.get());
  // The results file is looked up by the file name the window reports.
  const auto lineas = Lineas(ArchivosDe(carpeta).at(std::filesystem::path(r.archivoResultados).filename()));
  int siguen = 0;
  double E = 0;
  for (int k = r.kIni; k <= r.kFin; ++k) {
    const auto c = Campos(lineas[size_t(k - r.kIni + 1)]);
    ASSERT_EQ(c.size(), 8u);
    // The estimator is indexed from 0 and the series from 1: sample k = 100 is FactorLocal(99).
    // Every row must carry the factor, including rows outside the period.
    const double F = cens->FactorLocal(k - 1);
    EXPECT_NEAR(TextoANumero(c[7]), F, 1e-14);
    const double t = series->dtDeMuestra(k);
    // Energy comes only from samples the estimator says follow their setpoint and that lie within
    // the period, with both ends included.
    if (cens->Sigue(k - 1) && t >= p.fechaInicio && t <= p.fechaFin) {
      ++siguen;
      const double R = cens->Reduccion(k - 1, F);
      EXPECT_NEAR(TextoANumero(c[6]), std::max(0.0, R), 1e-12);
      // P adds R without clamping, while the R column is clamped at zero.
      EXPECT_NEAR(TextoANumero(c[5]), series->series[2].e(k) + R, 1e-12);
      E += std::max(0.0, R) / 6;
    } else {
      EXPECT_EQ(TextoANumero(c[6]), 0);
    }
  }
  EXPECT_GT(siguen, 3);
  // The window's energy must equal the clamped reductions summed and divided by 6.
  EXPECT_NEAR(r.E_aj, E, 1e-9);
  // An estimator prepared over another series is refused.
  auto otra = TSeriesDeDatos::Create_LeerDeArchivo(SerieSinHistoria());
  // The estimator was prepared over the scenario series, so passing the short series must throw.
  EXPECT_THROW(CalcularVentana(central, grupo, *otra, carpeta,
                               {.ventanaFin = 1e6, .intervaloFin = 1e6, .factorSMEC = 1}, energias,
                               cens.get()),
               Exception);
}

} // namespace
