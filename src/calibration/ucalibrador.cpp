/*
 * Implements the farm calibrator together with a process-wide random generator and helpers that
 * run theoretical-model tasks on worker copies. Reading a calibrator wraps the model loads in
 * LeerConUbicacion, then checks the empirical block's shapes and values, then runs
 * TomarParametros. The search in CalibrarCon alternates Perturbar and an objective.
 * FuncionObjetivo writes the parameters into the model and computes the empirical powers on the
 * calling thread. It then evaluates the theoretical model through EjecutarEnCopias, reusing the
 * copies kept in copiasObjetivo_ between calls. CalibrarSimpleEthaMeteo and CompararCurvas only
 * read the models and write text files.
 */
#include "calibration/ucalibrador.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "num/fddp.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "num/uparalelo.h"
#include "num/utexto_archivos.h"
#include "series/uvaloresimposibles.h"

namespace {

// Calibrar's fixed seed, so every evaluation of one search compares the same 25 wind conditions.
constexpr int SEMILLA_OBJETIVO = 31;
// Directions times speeds per direction must equal the 25 slots of TCondicionesObjetivo; the
// static_assert in CondicionesObjetivo enforces it.
constexpr int DIRECCIONES_OBJETIVO = 5;
constexpr int VELOCIDADES_POR_DIRECCION = 5;
// Rows of the station correction table; the empirical model must have at least this many sectors.
constexpr int SECTORES_METHA = 72;

// One generator shared by every caller, seeded with 5489 on first use until SemillaAleatorioGlobal
// reseeds it.
std::mt19937_64& GeneradorGlobal() {
  static std::mt19937_64 g(5489u);
  return g;
}

} // namespace

// Keeping the top 53 of the 64 bits and scaling by 2^-53 gives k / 2^53, so the largest draw is
// (2^53 - 1) / 2^53, still below 1.
double AleatorioGlobal() {
  // 53 random bits: a uniform value in [0, 1).
  return double(GeneradorGlobal()() >> 11) * 0x1.0p-53;
}

void SemillaAleatorioGlobal(unsigned long long semilla) {
  GeneradorGlobal().seed(semilla);
}

// CalibrarCon calls this at its start, so each search draws a different sequence.
void SemillaAleatorioGlobalDesdeReloj() {
  const auto t = std::chrono::system_clock::now().time_since_epoch();
  SemillaAleatorioGlobal(
      static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count()));
}

// Handlers are tried in order, so an Exception is handled by the first catch, never by the
// std::exception one.
void LeerConUbicacion(TLectorTexto& f, const std::function<void()>& leer) {
  try {
    leer();
  } catch (const Exception& e) {
    const std::string m = e.what();
    // A message that already names this file is rethrown as it is, so the location is not added
    // twice.
    if (m.find(f.Archivo()) != std::string::npos) throw;
    f.Error(m);
  } catch (const std::exception& e) {
    f.Error(e.what());
  }
}

// The original is taken non-const because its grid is moved out during the assignment and put back
// afterwards.
void ActualizarCopiaSinGrilla(TParque_ModeloTeorico& copia, TParque_ModeloTeorico& original) {
  // Both grids step aside (swapped with empty ones) so that the assignment copies no cell.
  TGrillaRotada grillaOriginal, grillaCopia;
  std::swap(grillaOriginal, original.campo.grilla);
  std::swap(grillaCopia, copia.campo.grilla);
  try {
    copia = original;
  } catch (...) {
    // On a failed assignment the original gets its grid back before the exception leaves.
    std::swap(grillaOriginal, original.campo.grilla);
    throw;
  }
  std::swap(grillaOriginal, original.campo.grilla);
  std::swap(grillaCopia, copia.campo.grilla);
  // The copy keeps its own grid storage, which holds the copy's old contents rather than the
  // original's, so it is marked invalid and is laid again.
  copia.campo.grilla_valida = false;
}

void EjecutarEnCopias(TParque_ModeloTeorico& original, int nTareas, int nHilos,
                      const std::function<void(TParque_ModeloTeorico&, int)>& tarea,
                      const std::function<void()>& progreso) {
  std::vector<std::unique_ptr<TParque_ModeloTeorico>> copias;
  EjecutarEnCopias(original, nTareas, nHilos, tarea, progreso, copias);
}

void EjecutarEnCopias(TParque_ModeloTeorico& original, int nTareas, int nHilos,
                      const std::function<void(TParque_ModeloTeorico&, int)>& tarea,
                      const std::function<void()>& progreso,
                      std::vector<std::unique_ptr<TParque_ModeloTeorico>>& copias) {
  // Zero or negative task counts return before the grid setting, the copies or the original are
  // touched.
  if (nTareas <= 0) return;
  // The tasks read back only turbine and station values: their passes keep no grid, so each pass
  // stays in cache. The original gets its own setting back when the tasks end.
  struct TSinGrilla {
    TParque_ModeloTeorico& m;
    bool previo;
    // Clears guardarGrilla for the whole call; the destructor restores it on every exit, including
    // an exception from ParallelFor.
    explicit TSinGrilla(TParque_ModeloTeorico& m) : m(m), previo(m.campo.guardarGrilla) {
      m.campo.guardarGrilla = false;
    }
    ~TSinGrilla() { m.campo.guardarGrilla = previo; }
  } sinGrilla(original);
  // Worker 0 computes on the original, worker w on copias[w - 1].
  const int nOtros = std::clamp(nHilos, 1, nTareas) - 1;
  // Worker count example: nHilos 2 and nTareas 25 give nOtros 1 and the models {original,
  // copias[0]}. nHilos 0, or a single task, gives nOtros 0, a sequential run on the original.
  std::vector<TParque_ModeloTeorico*> modelos{&original};
  if (nOtros > 0) {
    // Copies kept from earlier calls are refreshed first, all of them, even those beyond nOtros.
    for (auto& c : copias)
      ActualizarCopiaSinGrilla(*c, original);
    // New copies are only created up to the number of extra workers.
    while (int(copias.size()) < nOtros)
      copias.push_back(original.Create_Copia());
    for (int w = 0; w < nOtros; ++w) {
      // Set explicitly on every worker copy; unlike the original, the copies keep this setting
      // after the call.
      copias[size_t(w)]->campo.guardarGrilla = false;
      modelos.push_back(copias[size_t(w)].get());
    }
  }
  TOpcionesParalelo opciones;
  opciones.ultimaEnTrabajador0 = true; // the original ends as a sequential run leaves it
  opciones.progreso = progreso;
  ParallelFor(
      modelos, nTareas, [&](TParque_ModeloTeorico* m, int i) { tarea(*m, i); }, opciones);
}

// ------------------------------------------------------------------------------------------------
// Construction, files
// ------------------------------------------------------------------------------------------------

TCalibradorParque::TCalibradorParque(TParque_ModeloTeorico& modeloTeorico, const std::string& archivoSeries,
                                     int PorcentajeAjusteInf, int PorcentajeAjusteSup,
                                     TObservadorModeloEmpirico* observador)
    : ModeloTeorico(&modeloTeorico) {
  // The empirical model is built before TomarParametros, which only reads the theoretical model's
  // current parameters.
  ModeloEmpirico = TParque_ModeloEmpirico::Create(modeloTeorico, archivoSeries, PorcentajeAjusteInf,
                                                  PorcentajeAjusteSup, observador);
  TomarParametros();
}

std::unique_ptr<TCalibradorParque> TCalibradorParque::Create(TParque_ModeloTeorico& modeloTeorico,
                                                             const std::string& archivoSeries,
                                                             int PorcentajeAjusteInf, int PorcentajeAjusteSup,
                                                             TObservadorModeloEmpirico* observador) {
  return std::make_unique<TCalibradorParque>(modeloTeorico, archivoSeries, PorcentajeAjusteInf,
                                             PorcentajeAjusteSup, observador);
}

namespace {

// The empirical block's values must be ones a measured farm can give: band edges and centres are
// power densities of wind between 0 and 80 m/s (the fastest measured speed) in air of at most
// 1.5 kg/m³, the edges in increasing order; representative powers stay within ten times the farm's
// largest power; point counts are -1 (no line) or more; every other value is finite.
void ValidarValoresEmpiricos(TLectorTexto& f, const TParque_ModeloEmpirico& me) {
  const double dpMax = DensidadPotencia(VELOCIDAD_MEDIDA_MAXIMA, DENSIDAD_AIRE_MAXIMA);
  const TParque_ModeloTeorico& mt = *me.ModeloTeorico;
  // Reference power example: authorised 50, nominal 48 and a farm curve maximum of 52 give pRef 52
  // and pMax 520 MW. Without a farm curve, only the first two count.
  double pRef = std::max(mt.potencia_autorizada_mw, mt.potencia_nominal);
  if (mt.curva_parque) pRef = std::max(pRef, mt.curva_parque->potencia_max);
  const double pMax = 10 * pRef;
  auto fuera = [&](const char* nombre, const std::string& donde, double x, const std::string& condicion) {
    f.Error(std::string("el modelo empírico tiene ") + nombre + " " + donde + " = " + RealATextoGeneral(x) +
            ": " + condicion);
  };
  auto densidades = [&](const TVectR& v, const char* nombre, bool crecientes) {
    for (int i = 1; i <= v.n(); ++i) {
      // The negated test also rejects NaN, since every comparison with NaN is false.
      if (!(v.e(i) >= 0 && v.e(i) <= dpMax))
        fuera(nombre, "(" + std::to_string(i) + ")", v.e(i),
              "una densidad de potencia del viento debe estar entre 0 y " + RealATextoGeneral(dpMax, 6) +
                  " MW/m² (80 m/s)");
      // Equal consecutive edges pass; only a strictly lower edge is rejected.
      if (crecientes && i > 1 && v.e(i) < v.e(i - 1))
        fuera(nombre, "(" + std::to_string(i) + ")", v.e(i), "los bordes de las bandas deben crecer");
    }
  };
  auto tabla = [&](const TMatR& m, const char* nombre, double min, double max, const std::string& condicion) {
    for (int i = 1; i <= m.nf(); ++i)
      for (int j = 1; j <= m.nc(); ++j)
        if (!(m.e(i, j) >= min && m.e(i, j) <= max))
          fuera(nombre, "(" + std::to_string(i) + ", " + std::to_string(j) + ")", m.e(i, j), condicion);
  };
  auto finitos = [&](const TVectR& v, const char* nombre) {
    for (int i = 1; i <= v.n(); ++i)
      if (!std::isfinite(v.e(i))) fuera(nombre, "(" + std::to_string(i) + ")", v.e(i), "debe ser finito");
  };
  densidades(me.BandasPv3, "BandasPv3", true);
  densidades(me.Pv3Medio, "Pv3Medio", false);
  // Rejects counts below -1 and NaN; there is no upper bound.
  tabla(me.Peso, "Peso", -1, HUGE_VAL, "la cantidad de puntos debe ser -1 o más");
  tabla(me.A0, "A0", -HUGE_VAL, HUGE_VAL, "debe ser finito");
  tabla(me.A1, "A1", -HUGE_VAL, HUGE_VAL, "debe ser finito");
  tabla(me.F0, "F0", -pMax, pMax,
        "una potencia representativa debe estar entre -" + RealATextoGeneral(pMax) + " y " +
            RealATextoGeneral(pMax) + " MW (diez veces la mayor potencia del parque)");
  // isfinite rejects both infinities and NaN.
  finitos(me.alfa, "alfa");
  finitos(me.vm, "vm");
}

// The empirical block must describe one table shape: nS sectors by nB bands.
void ValidarBloqueEmpirico(TLectorTexto& f, const TParque_ModeloEmpirico& me) {
  // The sector count comes from A0's rows. Edges delimit one band fewer than their count, for
  // example 11 edges give 10 bands.
  const int nS = me.A0.nf();
  const int nB = me.BandasPv3.n() - 1;
  auto forma = [&](const TMatR& m, const char* nombre) {
    if (m.nf() != nS || m.nc() != nB)
      f.Error(std::string("la tabla ") + nombre + " del modelo empírico tiene " + std::to_string(m.nf()) +
              " x " + std::to_string(m.nc()) + " elementos y se esperaban " + std::to_string(nS) + " x " +
              std::to_string(nB));
  };
  auto largo = [&](const TVectR& v, int n, const char* nombre) {
    if (v.n() != n)
      f.Error(std::string("el vector ") + nombre + " del modelo empírico tiene " + std::to_string(v.n()) +
              " elementos y se esperaban " + std::to_string(n));
  };
  if (nS < 1 || nB < 1)
    f.Error("el modelo empírico no tiene sectores o bandas (" + std::to_string(nS) + " sectores, " +
            std::to_string(nB) + " bandas)");
  forma(me.Peso, "Peso");
  forma(me.A1, "A1");
  forma(me.F0, "F0");
  largo(me.Pv3Medio, nB, "Pv3Medio");
  largo(me.alfa, nS, "alfa");
  largo(me.vm, nS, "vm");
  // Values are checked only after every shape, so the loops index tables of the expected size.
  ValidarValoresEmpiricos(f, me);
}

} // namespace

// ModeloTeorico is set before the empirical block is read, because the empirical model is built on
// that farm.
TCalibradorParque::TCalibradorParque(TLectorTexto& f) {
  LeerConUbicacion(f, [&] {
    ModeloTeoricoPropio = TParque_ModeloTeorico::Create_LoadFromText(f);
    ModeloTeorico = ModeloTeoricoPropio.get();
    ModeloEmpirico = TParque_ModeloEmpirico::CreateLoadFromText(f, *ModeloTeorico);
  });
  // Runs outside LeerConUbicacion; its messages go through f.Error directly.
  ValidarBloqueEmpirico(f, *ModeloEmpirico);
  TomarParametros();
}

std::unique_ptr<TCalibradorParque> TCalibradorParque::CreateLoadFromText(TLectorTexto& f) {
  return std::unique_ptr<TCalibradorParque>(new TCalibradorParque(f));
}

// The number-format guard is declared before the reader, so it lives for the whole read.
std::unique_ptr<TCalibradorParque> TCalibradorParque::CreateLoadFromFile(const std::string& archivo) {
  TEnFormatosDB formatos;
  TLectorTexto f(archivo);
  return CreateLoadFromText(f);
}

// ModeloTeoricoPropio is declared first, so the new theoretical copy exists before ModeloTeorico
// takes its address. copiasObjetivo_ is not copied; it starts empty and fills on the first
// objective evaluation.
TCalibradorParque::TCalibradorParque(const TCalibradorParque& otro)
    : ModeloTeoricoPropio(otro.ModeloTeorico->Create_Copia()), ModeloTeorico(ModeloTeoricoPropio.get()),
      Parametros(otro.Parametros), ParametrosCandidatos(otro.ParametrosCandidatos), fo(otro.fo),
      foCandidato(otro.foCandidato), Amplitud(otro.Amplitud), HilosObjetivo(otro.HilosObjetivo) {
  // The empirical tables are attached to the copy's own farm, not to the other calibrator's.
  ModeloEmpirico = otro.ModeloEmpirico->Create_CopiaTablas(*ModeloTeorico);
}

TCalibradorParque::~TCalibradorParque() = default;

void TCalibradorParque::TomarParametros() {
  // Both arrays are sized to the model's current count before reading, keeping their lengths
  // equal.
  const size_t n = size_t(ModeloTeorico->NParametrosCalibrables());
  Parametros.assign(n, 0.0);
  ParametrosCandidatos.assign(n, 0.0);
  LeerParametros(Parametros);
}

void TCalibradorParque::WriteToText(TEscritorTexto& f) const {
  ModeloTeorico->SaveToText(f);
  ModeloEmpirico->WriteToText(f);
}

void TCalibradorParque::SaveToFile(const std::string& archivo) const {
  TEnFormatosDB formatos;
  TEscritorTexto f(archivo);
  WriteToText(f);
  f.Cerrar();
}

// ------------------------------------------------------------------------------------------------
// Parameters and objective
// ------------------------------------------------------------------------------------------------

void TCalibradorParque::LeerParametros(TDAofNReal& p) const {
  p = ModeloTeorico->ParametrosCalibrables();
}

void TCalibradorParque::EscribirParametros(const TDAofNReal& p) {
  const int n = ModeloTeorico->NParametrosCalibrables();
  // The length is checked before any value is written, so a wrong-length vector leaves the model
  // unchanged.
  if (int(p.size()) != n)
    throw Exception("Se dieron " + std::to_string(p.size()) + " valores para los " + std::to_string(n) +
                    " parámetros calibrables del parque");
  for (int i = 0; i < n; ++i)
    ModeloTeorico->FijarParametroCalibrable(i, p[size_t(i)]);
}

TCondicionesObjetivo CondicionesObjetivo(int semilla) {
  static_assert(DIRECCIONES_OBJETIVO * VELOCIDADES_POR_DIRECCION == std::tuple_size_v<TCondicionesObjetivo>);
  // Drawn in order from a fresh seeded generator: each direction just before its five speeds.
  TCondicionesObjetivo c{};
  // A fresh generator per call: the same seed always yields the same 25 conditions. Changing the
  // order of the draws changes every condition.
  TMadreUniforme generador(semilla);
  size_t k = 0;
  for (int i = 0; i < DIRECCIONES_OBJETIVO; ++i) {
    // Direction example: a draw of 0.25 gives 90 degrees.
    const double d = 360.0 * generador.sortear();
    for (int j = 0; j < VELOCIDADES_POR_DIRECCION; ++j, ++k) {
      // Speed example: a draw of 0.5 gives 9 m/s, converted to a power density at standard air
      // density.
      const double v = 12.0 * generador.sortear() + 3.0;
      c[k].dir = d;
      c[k].pd = DensidadPotencia(v, RHO_ESTANDAR);
    }
  }
  return c;
}

double TCalibradorParque::FuncionObjetivo(int semilla, const TDAofNReal& p) {
  EscribirParametros(p);

  const TCondicionesObjetivo cond = CondicionesObjetivo(semilla);
  constexpr int nCond = int(std::tuple_size_v<TCondicionesObjetivo>);
  std::array<double, nCond> Pe{}, Pt{};
  // The empirical powers are computed on the calling thread, after EscribirParametros and before
  // the parallel pass.
  for (size_t c = 0; c < cond.size(); ++c)
    Pe[c] = ModeloEmpirico->PotenciaCurvaS(cond[c].dir, cond[c].pd, RHO_ESTANDAR);

  EjecutarEnCopias(
      *ModeloTeorico, nCond, HilosObjetivo,
      [&](TParque_ModeloTeorico& mt, int c) {
        // Each task writes only its own slot of Pt, so the workers share no output cell.
        const TCondicionObjetivo& k = cond[size_t(c)];
        mt.Preparar(false, k.dir, k.pd, RHO_ESTANDAR);
        Pt[size_t(c)] = mt.ResolverMeteo(RHO_ESTANDAR, k.pd, mt.potencia_autorizada_mw);
      },
      {}, copiasObjetivo_);

  // Summed in fixed index order, so the total does not depend on which worker computed which
  // condition.
  double suma = 0;
  for (int c = 0; c < nCond; ++c) {
    const double d = Pe[size_t(c)] - Pt[size_t(c)];
    suma = suma + d * d;
  }
  return suma;
}

void TCalibradorParque::Perturbar(const TDAofNInt& L) {
  auto candidato = [&](size_t i) {
    const double u = AleatorioGlobal();
    // Step example: Amplitud 1, parameter 0.5 and u 0.75 give 0.5 + 0.05 = 0.55, passed through
    // float. Any result of zero or less becomes 0.
    const double cand = double(float((u - 0.5) * 2.0 * 0.1 * Amplitud + Parametros[i]));
    ParametrosCandidatos[i] = cand > 0 ? cand : 0.0;
  };
  // With L empty every slot is overwritten, so the candidates need no copy of Parametros first.
  if (L.empty()) {
    for (size_t i = 0; i < Parametros.size(); ++i)
      candidato(i);
    return;
  }
  // Unlisted parameters keep their current values. A repeated index draws again from Parametros,
  // and the last draw stays. An index out of range throws with the earlier listed slots already
  // moved.
  ParametrosCandidatos = Parametros;
  for (int i : L) {
    if (i < 0 || size_t(i) >= Parametros.size())
      throw Exception("Índice de parámetro fuera de rango: " + std::to_string(i) + " (hay " +
                      std::to_string(Parametros.size()) + " parámetros)");
    candidato(size_t(i));
  }
}

// ------------------------------------------------------------------------------------------------
// Search
// ------------------------------------------------------------------------------------------------

std::string TCalibradorParque::ArchivoInstantanea(const TDAofNInt& L, int mejoras) const {
  std::string etiqueta;
  for (int i : L)
    etiqueta += HexadecimalConCeros(unsigned(i), 2); // at least two digits
  return ArchivoEnCarpeta(CarpetaBasura(), "calibrado_" + ParteDeNombreArchivo(ModeloTeorico->nombre) +
                                               etiqueta + std::to_string(mejoras) + ".clp");
}

double TCalibradorParque::Calibrar(const TDAofNInt& L) {
  return CalibrarCon(L, [this](const TDAofNReal& p) { return FuncionObjetivo(SEMILLA_OBJETIVO, p); });
}

double TCalibradorParque::CalibrarCon(const TDAofNInt& L, const TObjetivo& objetivo) {
  SemillaAleatorioGlobalDesdeReloj();
  // The starting objective is that of the current parameters, and the step restarts at 1 on every
  // call.
  fo = objetivo(Parametros);
  Amplitud = 1.0;
  int fallos = 0, mejoras = 0, reducciones = 0, evaluaciones = 1;
  // Each reduction needs ten consecutive failures, so a search takes at least 100 steps after the
  // first evaluation. The step ends at 0.7^10, about 0.028.
  while (reducciones < 10) {
    TLineaConsola(true) << EnteroATexto(reducciones, 6) << ", E:" << RealATextoFijo(Amplitud, 4, 6)
                        << ", fo: " << RealATextoFijo(fo, 4, 6) << ", cntfs: " << EnteroATexto(fallos, 6)
                        << "\n";
    Perturbar(L);
    foCandidato = objetivo(ParametrosCandidatos);
    ++evaluaciones;
    if (foCandidato < fo) {
      // The swap moves the old values into the candidates; the next Perturbar overwrites or copies
      // over them.
      std::swap(Parametros, ParametrosCandidatos);
      fo = foCandidato;
      fallos = 0;
      ++mejoras;
      // The snapshot stores the new best values (the objective of Calibrar has just written them into
      // the model; any other objective may not have).
      EscribirParametros(Parametros);
      SaveToFile(ArchivoInstantanea(L, mejoras));
    } else {
      ++fallos;
    }
    if (fallos >= 10) {
      Amplitud = Amplitud * 0.7;
      fallos = 0;
      ++reducciones;
    }
    // The search ends after ten reductions of the step: progress counts them.
    InformarProgreso("Calibrador: evaluación " + std::to_string(evaluaciones) + ", reducciones del paso",
                     reducciones, 10);
  }
  // The last objective evaluated may have been a rejected candidate, so the best values are
  // written back before returning.
  EscribirParametros(Parametros);
  return fo;
}

// ------------------------------------------------------------------------------------------------
// Simple station correction and curve comparison
// ------------------------------------------------------------------------------------------------

TMatR TCalibradorParque::CalibrarSimpleEthaMeteo() {
  TParque_ModeloTeorico& mt = *ModeloTeorico;
  const TParque_ModeloEmpirico& me = *ModeloEmpirico;
  const int n = me.nSectores();
  // The direction uses the empirical sector count: with n = 72, sector i lies at 5 (i - 1)
  // degrees.
  if (n < SECTORES_METHA)
    throw Exception("La calibración simple de EthaMeteo necesita " + std::to_string(SECTORES_METHA) +
                    " sectores de dirección y el modelo empírico tiene " + std::to_string(n));
  if (!mt.curva_parque) throw Exception("La central " + std::to_string(mt.nid_central) + " no tiene molinos");
  const double P80 = 0.8 * mt.curva_parque->potencia_max;
  // Rejected before Metha.txt is opened, so a failed check writes no file.
  if (P80 > mt.potencia_autorizada_mw)
    throw Exception(
        "La calibración simple de EthaMeteo busca el 80 % de la potencia de la curva del parque (" +
        RealATextoGeneral(P80) + " MW), que supera la potencia autorizada de " +
        RealATextoGeneral(mt.potencia_autorizada_mw) + " MW");

  TMatR resultado(SECTORES_METHA, 1);
  // Opened only after every check has passed.
  TEscritorTexto f(ArchivoEnCarpeta(CarpetaCentral(mt.nid_central), "Metha.txt"));
  f.Escribir("sector\tvelocidad\n");
  for (int i = 1; i <= SECTORES_METHA; ++i) {
    TLineaConsola(true) << i << " ";
    f.Escribir("\n" + std::to_string(i));
    const double v_e = me.VelocidadCurvaS(i, P80);
    const double pd = DensidadPotencia(v_e, RHO_ESTANDAR);
    const double d = (i - 1) * 360.0 / n;
    mt.Preparar(true, d, pd, RHO_ESTANDAR);
    double dpLibre = 0;
    const double v_t = mt.VientoParaPotencia(P80, dpLibre);
    const double r = v_e / v_t;
    // Factor example: v_e 9 and v_t 10 m/s give 0.9^3 = 0.729.
    const double etha = r * r * r;
    resultado.pon_e(i, 1, etha);
    f.Escribir("\t" + RealATextoGeneral(etha));
    InformarProgreso("Calibración de EthaMeteo: sectores", i, SECTORES_METHA);
  }
  Consola().Vaciar(); // the sector numbers stay on one open console line
  f.Cerrar();
  return resultado;
}

void TCalibradorParque::CompararCurvas(const std::string& archivo) const {
  // Holds the file number format while the table is written.
  TEnFormatosDB formatos;
  const TParque_ModeloEmpirico& me = *ModeloEmpirico;
  const TParque_ModeloTeorico& mt = *ModeloTeorico;
  TEscritorTexto f(archivo);
  std::string linea;
  // Header row: 41 speeds from 0 to 20 m/s in steps of 0.5; every following row uses the same
  // speeds at standard density.
  for (int k = 0; k <= 40; ++k)
    linea += "\t" + RealATextoFijo(k * 0.5, 3, 12);
  f.EscribirLinea(linea);
  const int n = me.nSectores();
  for (int j = 1; j <= n; ++j) {
    const double dir = (j - 1) * 360.0 / n;
    linea = RealATexto(dir);
    for (int k = 0; k <= 40; ++k) {
      const double pd = DensidadPotencia(k * 0.5, RHO_ESTANDAR);
      linea += "\t" + RealATexto(me.PotenciaRepresentantes(dir, pd, RHO_ESTANDAR).P);
    }
    f.EscribirLinea(linea);
  }
  linea = "A0";
  for (int k = 0; k <= 40; ++k) {
    const double pd = DensidadPotencia(k * 0.5, RHO_ESTANDAR);
    // The last row is the first turbine's curve times the turbine count, or 0 for a farm without
    // turbines.
    const double P = mt.molinos.empty() ? 0.0 : mt.molinos[0].curva.PotenciaDeDp(pd) * mt.n_molinos;
    linea += "\t" + RealATexto(P);
  }
  f.EscribirLinea(linea);
  f.Cerrar();
}
