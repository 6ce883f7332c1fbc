// Construction of the empirical model on hand-made series of the reference farm: period check,
// series count, fit limits, band systems, outliers, statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "comun_me.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "farm/ucurvasaeros.h"
#include "generador/generador_series.h"
#include "num/fddp.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "num/utexto_archivos.h"

namespace {

namespace fs = std::filesystem;

// Builds the model from hand-made samples of the reference farm, with 5 and 95 as the default
// lower and upper limits. Standard output is captured so the console report stays out of the test
// log. The catch block ends the capture before rethrowing, because gtest allows only one stdout
// capture at a time and a capture left open would abort the next one.
std::unique_ptr<TParque_ModeloEmpirico> Construir(const std::vector<TMuestra>& m, int inf = 5, int sup = 95) {
  testing::internal::CaptureStdout();
  try {
    auto me = std::make_unique<TParque_ModeloEmpirico>(ParqueReferencia(), SerieDe(m), inf, sup);
    testing::internal::GetCapturedStdout();
    return me;
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
}

// Runs one pass again with no outlier excluded, as the first pass saw the samples.
void RepetirPrimeraPasada(TParque_ModeloEmpirico& me, int inf = 5, int sup = 95) {
  // Clearing every flag makes AjustarSectores treat all samples as non-outliers, so counts and
  // fits reflect the whole selected data. The 72 and 10 match the sector and band counts that the
  // written model reports.
  me.Filtro_Distancia.assign(me.Filtro_Distancia.size(), false);
  testing::internal::CaptureStdout();
  me.AjustarSectores(72, 10, inf, sup, 1, 0.2);
  testing::internal::GetCapturedStdout();
}

int Contar(const TDAOfBoolean& f) {
  int c = 0;
  for (size_t k = 1; k < f.size(); ++k)
    c += f[k];
  return c;
}

} // namespace

// The period is given in hours. 1/6 h is 600 s, 0.1666 h is 599.76 s and 0.1665 h is 599.4 s, so
// both are within one second; 0.166 h is 597.6 s and must be refused.
TEST(ModeloEmpirico, PeriodWithinOneSecondOfTenMinutesIsAccepted) {
  TAzar az;
  std::vector<TMuestra> m;
  AgregarSector(m, 90, 30, 0.6, az);
  for (double h : {0.1666, 0.1665}) {
    testing::internal::CaptureStdout();
    TParque_ModeloEmpirico me(ParqueReferencia(), SerieDe(m, h), 5, 95);
    testing::internal::GetCapturedStdout();
    // The stored period is exactly 1/144 day rather than the file's value, and Tiempo.e(3) sits
    // two exact steps after the first sample, so the time axis is rebuilt from the exact period.
    EXPECT_EQ(me.dtEntreMuestras_dias, 1.0 / 144.0) << h;
    EXPECT_EQ(me.Tiempo.e(3), me.dtPrimeraMuestra + 2 * (1.0 / 144.0));
  }
  try {
    TParque_ModeloEmpirico me(ParqueReferencia(), SerieDe(m, 0.166), 5, 95);
    FAIL() << "0.166 h accepted";
  } catch (const Exception& e) {
    // The whole message is compared character for character, including both numbers formatted by
    // RealATextoGeneral.
    EXPECT_EQ(std::string(e.what()),
              "ERROR en archivo series, Perioedo Entre Muestras : " + RealATextoGeneral(0.166) +
                  " debe ser " + RealATextoGeneral(1.0 / 6.0));
  }
}

TEST(ModeloEmpirico, FewerThanNineSeriesNamesTheFileAndTheCount) {
  TAzar az;
  std::vector<TMuestra> m;
  AgregarSector(m, 90, 20, 0.6, az);
  const std::string archivo = CarpetaBasura() + "/ocho_series.sas";
  // The third argument of SerieDe sets how many series the file gets; here it is eight, one short
  // of nine. The file goes to disk so that the error can name its path.
  EscribirArchivoSeries(*SerieDe(m, 1.0 / 6.0, 8), archivo);
  try {
    TParque_ModeloEmpirico me(ParqueReferencia(), archivo, 5, 95);
    FAIL() << "accepted";
  } catch (const Exception& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find(archivo), std::string::npos) << msg;
    EXPECT_NE(msg.find("tiene 8 series"), std::string::npos) << msg;
  }
}

TEST(ModeloEmpirico, OutliersAreTheWorstTenthOfTheUsableSamples) {
  // Ten percent of the usable samples: 1000 gives 100, and 15 gives 1.5, which the model takes as
  // 2.
  for (auto [usables, atipicos] : {std::pair{1000, 100}, std::pair{15, 2}}) {
    TAzar az;
    std::vector<TMuestra> m;
    for (int i = 0; i < usables; ++i)
      AgregarSector(m, 360 * az.u(), 1, 0.6, az);
    for (auto& x : m)
      x.pe += 2 * az.u() - 1;
    // Samples that other filters reject never become outliers.
    m.push_back({-50, 10, 10});
    // This sample has the same shape as the curtailed-only sample in the statistics test. It sits
    // at index usables + 2, and the one with a speed of −50 sits at usables + 1, counting from 1.
    m.push_back({8, 20, 10, 15, 1013, 50, 20});
    auto me = Construir(m);
    EXPECT_EQ(Contar(me->Filtro_Distancia), atipicos) << usables;
    EXPECT_FALSE(me->Filtro_Distancia[usables + 1]);
    EXPECT_FALSE(me->Filtro_Distancia[usables + 2]);
  }
}

// Impossible values (a speed or power of 1e300, a humidity of 1e300, a setpoint of 1e300) are gaps
// for the whole construction: the model equals the one built with recorded gaps there, and the
// console counts them per channel.
TEST(ModeloEmpirico, ImpossibleValuesAreGapsAndCounted) {
  // Every 40th sample, for ten positions out of 400, gets the value in a different channel for
  // each of four neighbours. That yields exactly 10 bad values per channel, which the console
  // lines below expect.
  auto muestras = [](double imposible) {
    TAzar az;
    std::vector<TMuestra> m;
    for (int i = 0; i < 400; ++i)
      AgregarSector(m, 360 * az.u(), 1, 0.6, az);
    for (int i = 0; i < 400; i += 40) {
      m[size_t(i)].vel = imposible;
      m[size_t(i + 1)].pe = imposible;
      m[size_t(i + 2)].cgm = imposible;
      m[size_t(i + 3)].hum = imposible;
    }
    return m;
  };
  testing::internal::CaptureStdout();
  // Built directly rather than through Construir so that the console text is kept for the checks
  // below.
  TParque_ModeloEmpirico imposibles(ParqueReferencia(), SerieDe(muestras(1e300)), 5, 95);
  const std::string consola = testing::internal::GetCapturedStdout();
  auto huecos = Construir(muestras(HUECO_SERIES));
  // Equality of the gap filter and of the fitted F0, alfa and vm tables shows that an impossible
  // value is replaced by HUECO_SERIES before anything else uses it.
  EXPECT_EQ(imposibles.Filt_Huecos, huecos->Filt_Huecos);
  EXPECT_EQ(imposibles.F0.ToStr(), huecos->F0.ToStr());
  EXPECT_EQ(imposibles.alfa.ToStr(), huecos->alfa.ToStr());
  EXPECT_EQ(imposibles.vm.ToStr(), huecos->vm.ToStr());
  for (const char* linea :
       {": 10 valores imposibles de velocidad (fuera del rango de -10 a 80 m/s)",
        ": 10 valores imposibles de potencia (fuera del rango de -5 a 150 MW)",
        ": 10 valores imposibles de consigna (CGM)", ": 10 valores imposibles de humedad"})
    EXPECT_NE(consola.find(linea), std::string::npos) << linea << "\n" << consola.substr(0, 2000);
  // Impossible values are reported before the gap filter line, so they are turned into gaps ahead
  // of gap filtering.
  EXPECT_LT(consola.find("valores imposibles"), consola.find("Filtrado de huecos: "));
}

TEST(ModeloEmpirico, ASectorNeedsElevenFitPoints) {
  TAzar az;
  std::vector<TMuestra> m;
  // Sectors are 5° wide and start at 0°: 180/5 + 1 = 37 and 90/5 + 1 = 19.
  AgregarSector(m, 180, 11, 0.6, az); // sector 37
  AgregarSector(m, 90, 10, 0.6, az);  // sector 19
  auto me = Construir(m);
  // The counts are taken as the first pass saw them, before any outlier exclusion could drop a
  // point below or above the threshold.
  RepetirPrimeraPasada(*me);
  EXPECT_EQ(me->cntMuestras.e(37), 11);
  EXPECT_GT(me->errc2.e(37), 0);
  EXPECT_EQ(me->cntMuestras.e(19), 10);
  // A zero fit error marks a sector left unfitted because it has ten points.
  EXPECT_EQ(me->errc2.e(19), 0);
}

TEST(ModeloEmpirico, SectorsOfFiftyPointsOrFewerTakeTheCompletedParameters) {
  TAzar az;
  std::vector<TMuestra> m;
  AgregarSector(m, 180, 51, 0.6, az); // sector 37: keeps its own fit
  // The own data has alfa 0.9, yet the checks below find alfa below 0.6, so the 50 own points are
  // discarded in favour of the completed values.
  AgregarSector(m, 90, 50, 0.9, az);  // sector 19: completed from sector 37
  auto me = Construir(m);
  RepetirPrimeraPasada(*me);
  const double PMax = ParqueReferencia().curva_parque->potencia_max;
  // For the fitted curve, alfa times vm equals ln((PMax − 0.1)/0.1), the same relation that makes
  // the curve give 0.1 MW at zero wind.
  const double L0 = std::log((PMax - 0.1) / 0.1);
  EXPECT_NEAR(me->alfa.e(37), 0.6, 1e-9);
  EXPECT_NEAR(me->vm.e(37), L0 / 0.6, 1e-8);
  // Completed around the circle from the one known sector (the sweeps stop short of the limit).
  EXPECT_GT(me->alfa.e(19), 0.5);
  EXPECT_LT(me->alfa.e(19), 0.6);
  EXPECT_GT(me->alfa.e(1), 0.5);
  // The fitted S-curve gives 0.1 MW (times the density factor) at zero wind.
  EXPECT_NEAR(me->PotenciaCurvaS(180, 0, 1.225), 0.1, 1e-9);
}

TEST(ModeloEmpirico, PointsWithoutALogarithmStayOutOfTheFit) {
  TAzar az;
  std::vector<TMuestra> m;
  AgregarSector(m, 180, 60, 0.6, az);
  for (int i = 0; i < 5; ++i)
    m.push_back({2 + 0.1 * i, 180.2, 0}); // zero power, lower limit 0 %
  auto me = Construir(m, 0, 95);
  RepetirPrimeraPasada(*me, 0, 95);
  EXPECT_EQ(me->cntMuestras.e(37), 60);
  EXPECT_TRUE(std::isfinite(me->alfa.e(37)));
  EXPECT_NEAR(me->alfa.e(37), 0.6, 1e-9);
}

TEST(ModeloEmpirico, ABandWhosePointsShareOnePowerDensityIsSingular) {
  // Three samples of one speed and weather alone in their band (speeds 10 to 12 m/s of 0 … 20).
  for (int iguales : {2, 3}) {
    std::vector<TMuestra> m;
    // Seventeen samples with distinct speeds and powers, skipping 10 to 12 m/s. The only points in
    // that band are the ones added next.
    for (int v = 1; v <= 20; ++v) {
      if (v == 10 || v == 11 || v == 12) continue;
      m.push_back({double(v), 180 + 0.1 * (v % 5), 1.0 + v});
    }
    // The equal points share one speed and the default density, so they share one power density
    // while their powers differ. Two or three of them still leave the band's linear system
    // singular.
    for (int i = 0; i < iguales; ++i)
      m.push_back({11.3, 179.7 + 0.2 * i, 20.0 + i});
    try {
      Construir(m);
      FAIL() << iguales << " equal points accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                "Atención!!!! sistema lineal no invertible en la aproximación de un tramo!!!");
    }
  }
}

TEST(ModeloEmpirico, StatisticsCountCurtailedAndCalmSamples) {
  TAzar az;
  std::vector<TMuestra> m;
  for (int i = 0; i < 60; ++i)
    AgregarSector(m, 360 * az.u(), 1, 0.6, az);
  for (auto& x : m)
    x.pe += 2 * az.u() - 1;
  // The calm sample gives minVel 0, and the curtailed one gives maxVel 25. The unavailable sample
  // at 30 m/s, with factor 0.5, would otherwise raise maxVel to 30 and lower minfDisp to 0.5.
  m.push_back({0, 45, 0});                          // calm
  m.push_back({25, 50, 20, 15, 1013, 50, 20});      // curtailed only
  m.push_back({30, 55, 10, 15, 1013, 50, 50, 0.5}); // unavailable: not selected
  auto me = Construir(m);
  const int n = int(m.size());
  // Too few samples for real S-curves: keep the outlier filter out of this test.
  me->Filtro_Distancia.assign(me->Filtro_Distancia.size(), false);
  // Index n − 2 is the calm sample and n − 1 the curtailed one, since m has n samples indexed from
  // 1.
  ASSERT_FALSE(me->Filt_Coherencia[n - 2]);
  ASSERT_TRUE(me->Filt_CGM[n - 1]);
  const TEstadisticasME e = me->Estadisticas();
  EXPECT_EQ(e.minVel, 0);
  EXPECT_EQ(e.maxVel, 25);
  EXPECT_EQ(e.minCGM, 20);
  EXPECT_EQ(e.minfDisp, 1);
  EXPECT_GT(e.weibullVel->k, 0);
  EXPECT_EQ(e.weibullVel->densidad(0), 0);
  EXPECT_GT(e.ddpAng->densidad(180), 0);
}

TEST(ModeloEmpirico, StatisticsWithoutSelectedSamplesEndWithTheWeibullMessage) {
  auto me = Construir({{8, 10, 20}, {9, 20, 25}, {10, 30, 30}});
  // Marking every sample unavailable leaves Estadisticas nothing to fit. The Weibull fit's own
  // error message is what comes out.
  for (size_t k = 1; k < me->Filt_Disponibilidad.size(); ++k)
    me->Filt_Disponibilidad[k] = true;
  try {
    me->Estadisticas();
    FAIL() << "sin muestras seleccionadas";
  } catch (const Exception& ex) {
    EXPECT_STREQ(ex.what(), "Imposible invertir sistema Tf_ddp_Weibull.Create_vmuetras en fddp");
  }
}

TEST(ModeloEmpirico, WrittenAndReadBackAnswersEveryQuestionExactly) {
  TParametrosGenerador p;
  p.nDias = 45;
  p.semilla = 7;
  TSerieGenerada g = GenerarSerie(p);
  testing::internal::CaptureStdout();
  // The generated data is moved into the model; g.datos is not used afterwards.
  TParque_ModeloEmpirico me(ParqueReferencia(), std::move(g.datos), 5, 95);
  testing::internal::GetCapturedStdout();
  const std::string archivo = CarpetaBasura() + "/modelo_me.txt";
  {
    TEscritorTexto f(archivo);
    me.WriteToText(f);
    f.Cerrar();
  }
  TLectorTexto f(archivo);
  auto leido = TParque_ModeloEmpirico::CreateLoadFromText(f, ParqueReferencia());
  EXPECT_TRUE(f.Fin());
  EXPECT_EQ(leido->nSectores(), 72);
  EXPECT_EQ(leido->nBandas(), 10);
  // A model read back from text keeps only the tables, not the samples, so N is 0.
  EXPECT_EQ(leido->N, 0);
  auto copia = me.Create_CopiaTablas(ParqueReferencia());
  for (const TParque_ModeloEmpirico* x : {leido.get(), copia.get()}) {
    for (double a = 0; a <= 360; a += 1.25) {
      EXPECT_EQ(x->UbicarAngulo(a).s1, me.UbicarAngulo(a).s1);
      for (double v = 0; v <= 25; v += 0.7) {
        for (double rho : {1.225, 1.16}) {
          const double pd = DensidadPotencia(v, rho);
          // Exact equality over a 1.25° by 0.7 m/s grid at two densities shows that writing and
          // reading the text loses no digits.
          EXPECT_EQ(x->PotenciaCurvaS(a, pd, rho), me.PotenciaCurvaS(a, pd, rho));
          const TPotenciaRepresentantes r1 = x->PotenciaRepresentantes(a, pd, rho);
          const TPotenciaRepresentantes r0 = me.PotenciaRepresentantes(a, pd, rho);
          EXPECT_EQ(r1.P, r0.P);
          EXPECT_EQ(r1.peso, r0.peso);
        }
      }
    }
    for (int s = 1; s <= 72; ++s) {
      EXPECT_EQ(x->AnguloSector(s), me.AnguloSector(s));
      EXPECT_EQ(x->VelocidadCurvaS(s, 25), me.VelocidadCurvaS(s, 25));
    }
  }
}

TEST(ModeloEmpirico, FiltersFindTheDefectsInjectedInAGeneratedSeries) {
  TParametrosGenerador p;
  p.nDias = 120;
  p.semilla = 21;
  TSerieGenerada g = GenerarSerie(p);
  // The marks are copied before g.datos is moved away. They are indexed from 1, as the model's
  // filters are.
  const std::vector<std::uint8_t> marcas = g.marcas;
  testing::internal::CaptureStdout();
  TParque_ModeloEmpirico me(ParqueReferencia(), std::move(g.datos), 5, 95);
  const std::string salida = testing::internal::GetCapturedStdout();
  EXPECT_NE(salida.find("WARNING!!!: max_fd: 100 Asumo que es porcentaje"), std::string::npos);
  int huecos = 0, restringidas = 0, indisponibles = 0, atipicas = 0, atipicasMarcadas = 0;
  for (int k = 1; k <= me.N; ++k) {
    const bool hueco = marcas[k] & MARCA_HUECO;
    // Gaps must match the injected ones exactly. Gap samples skip the remaining checks because no
    // other filter applies to them.
    EXPECT_EQ(me.Filt_Huecos[k], hueco) << k;
    huecos += hueco;
    if (hueco) continue;
    if (marcas[k] & MARCA_RESTRICCION) {
      EXPECT_TRUE(me.Filt_CGM[k]) << k;
      ++restringidas;
    }
    if (marcas[k] & MARCA_INDISPONIBLE) {
      EXPECT_TRUE(me.Filt_Disponibilidad[k]) << k;
      ++indisponibles;
    }
    if (marcas[k] & MARCA_ATIPICO) {
      ++atipicas;
      atipicasMarcadas +=
          me.Filtro_Distancia[k] || me.Filt_Coherencia[k] || me.Filt_CGM[k] || me.Filt_Disponibilidad[k];
    }
  }
  EXPECT_GT(huecos, 0);
  EXPECT_GT(restringidas, 0);
  // Power outliers stay out of the second pass.
  ASSERT_GT(atipicas, 0);
  EXPECT_GT(double(atipicasMarcadas) / atipicas, 0.6) << atipicasMarcadas << " de " << atipicas;
  // Both passes fitted most sectors on their own data (two years would fit them all).
  int ajustados = 0;
  for (int s = 1; s <= 72; ++s)
    ajustados += me.cntMuestras.e(s) > 50;
  EXPECT_GT(ajustados, 36);
  EXPECT_GT(Contar(me.Filtro_Distancia), 0);
}

TEST(ModeloEmpirico, ConstructionReportsSectorProgressOfBothPassesThroughTheSink) {
  struct TRegistro : TConsolaEnTexto {
    std::vector<std::string> eventos;
    void Progreso(std::string_view etiqueta, long long paso, long long total) override {
      eventos.push_back(std::string(etiqueta) + " " + std::to_string(paso) + "/" + std::to_string(total));
    }
  } registro;
  TAzar az;
  std::vector<TMuestra> m;
  // Eighty samples at 5° are enough for the model to build. Both passes still report progress for
  // every one of the 72 sectors.
  AgregarSector(m, 5, 80, 0.6, az);
  testing::internal::CaptureStdout();
  {
    TConsolaInstalada instalada(registro);
    TParque_ModeloEmpirico me(ParqueReferencia(), SerieDe(m), 5, 95);
  }
  // While the sink is installed, nothing reaches stdout, so the console lines are collected by
  // registro.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // every console line went to the sink
  // 144 = 72 sectors × 2 passes. Events 0 to 71 belong to the first pass, 72 to 143 to the second.
  ASSERT_EQ(registro.eventos.size(), 144u);
  EXPECT_EQ(registro.eventos[0], "Modelo empírico: sectores, primera pasada 1/72");
  EXPECT_EQ(registro.eventos[71], "Modelo empírico: sectores, primera pasada 72/72");
  EXPECT_EQ(registro.eventos[72], "Modelo empírico: sectores, segunda pasada 1/72");
  EXPECT_EQ(registro.eventos[143], "Modelo empírico: sectores, segunda pasada 72/72");
  const std::string texto = registro.Texto();
  EXPECT_EQ(texto.rfind("Filtrado de huecos: ", 0), 0u);
  EXPECT_NE(texto.find("Fin err2CurvasS: "), std::string::npos);
}
