// Operating-restriction energy: the job.
#include "calibration/ucalcrestriccionesoperativas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "series/useriestemporales.h"

namespace {

constexpr double kMarcaExcluida = -111111; // P_sin of a gap or incoherent sample
constexpr double kHorasAmpliacion = 4.0 / 24.0;

void ComprobarBuffer(int B) {
  if (B < 1)
    throw Exception("Largo del buffer de ajuste no válido: " + std::to_string(B) +
                    " (debe ser al menos 1 muestra)");
}

// The checks of a window computation on a prepared series, before anything is written.
void ComprobarVentana(int B, const TSeriesDeDatos& series, const TEstimadorCensurado* censurado) {
  ComprobarBuffer(B);
  ComprobarSeriesRestriccion(series);
  // The buffer holds B samples of the series: a longer one has nothing to hold.
  if (B > std::max(series.nPuntos, 1))
    throw Exception("Largo del buffer de ajuste no válido: " + std::to_string(B) + " (el archivo de series " +
                    series.archivo + " tiene " + std::to_string(series.nPuntos) + " muestras)");
  if (censurado && censurado->nPuntos() != series.nPuntos)
    throw Exception("El estimador censurado se preparó sobre otra serie (" +
                    std::to_string(censurado->nPuntos()) + " muestras; " + series.archivo + " tiene " +
                    std::to_string(series.nPuntos) + ")");
}

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// The window clipped to the series, its first and last sample, and the first sample of the buffer:
// back from the window until B unrestricted valid samples are counted.
void AcotarVentana(const TSeriesDeDatos& series, const TFiltrosDeSerie& filtros, const TOpcionesVentana& o,
                   TResultadoVentana& r) {
  const int N = series.nPuntos;
  r.ventanaIni = std::max(o.ventanaIni, series.dtPrimeraMuestra);
  r.ventanaFin = std::min(o.ventanaFin, series.dtDeMuestra(N));
  r.kIni = std::max(IndiceDeMuestra(series, r.ventanaIni), 1);
  r.kFin = std::min(IndiceDeMuestra(series, r.ventanaFin), N);
  int k = std::min(r.kIni - 1, N), contados = 0;
  while (k >= 1 && contados < o.B) {
    if (!filtros.Excluida(k) && !filtros.cgm[size_t(k)]) ++contados;
    --k;
  }
  r.k0 = k + 1;
}

// The readings of sample j of a series.
TFilaResultadoMC LecturaDeMuestra(const TSeriesDeDatos& series, int j) {
  TFilaResultadoMC m;
  m.t = series.dtDeMuestra(j);
  m.v = series.series[C_VEL].e(j);
  m.dir = series.series[C_DIR].e(j);
  m.pe = series.series[C_PE].e(j);
  m.cgm = series.series[C_CGM].e(j);
  return m;
}

// The samples a window estimates: every valid sample of the window and every unrestricted valid sample
// before it (a curtailed sample before the window neither enters the buffer nor writes a row). They
// are appended to `muestras`; `indice` gets, per sample from r.k0 to r.kFin, the index of its estimate
// there (-1: none). Without `necesarias` none is estimated.
void MuestrasDeVentana(const TSeriesDeDatos& series, const TFiltrosDeSerie& filtros,
                       const TResultadoVentana& r, bool necesarias,
                       std::vector<TEstimacionesEnParalelo::TMuestra>& muestras, std::vector<int>& indice) {
  indice.assign(r.kFin >= r.k0 ? size_t(r.kFin - r.k0 + 1) : 0, -1);
  const auto canal = [&](TCanalSerie c, int j) { return series.series[c].e(j); };
  for (int j = r.k0; j <= r.kFin; ++j)
    if (necesarias && !filtros.Excluida(j) && (j >= r.kIni || !filtros.cgm[size_t(j)])) {
      indice[size_t(j - r.k0)] = static_cast<int>(muestras.size());
      muestras.push_back({canal(C_VEL, j), canal(C_DIR, j), canal(C_TEMP, j), canal(C_PRE, j),
                          canal(C_HUM, j), canal(C_CGM, j)});
    }
}

// A window's view of estimates computed ahead by the workers (its own, or a whole job's), taken by
// sample index.
class TEstimacionesVentana {
public:
  TEstimacionesVentana(TEstimacionesEnParalelo& estimaciones, int k0, std::vector<int> indice)
      : estimaciones_(&estimaciones), k0_(k0), indice_(std::move(indice)) {
    for (int i : indice_)
      n_ += i >= 0;
  }

  size_t n() const { return n_; }
  // The estimate of sample j; P_sin and P_teo unchanged when it has none.
  void Obtener(int j, double& P_sin, double& P_teo) {
    const int ie = indice_[size_t(j - k0_)];
    if (ie >= 0) estimaciones_->Obtener(size_t(ie), P_sin, P_teo);
  }

private:
  TEstimacionesEnParalelo* estimaciones_;
  int k0_;
  std::vector<int> indice_;
  size_t n_ = 0;
};

// A model that answers no number stops the window: nothing of it is written.
void ComprobarEstimacion(const TSeriesDeDatos& series, int j, const TFilaResultadoMC& m, double P_sin,
                         double P_teo) {
  if (std::isfinite(P_sin) && std::isfinite(P_teo)) return;
  throw Exception("El modelo dio una potencia que no es un número finito para la muestra " +
                  std::to_string(j) + " (" + FechaHoraATexto(m.t) + ") de " + series.archivo +
                  ": velocidad " + RealATextoGeneral(m.v) + " m/s, dirección " + RealATextoGeneral(m.dir) +
                  "°");
}

// The energy not supplied of a window's interval: SCADA MWh with and without adjustment, and the
// ten-minute records of the samples that add some.
struct TEnergiaVentana {
  double E_sin = 0, E_aj = 0;
  TDAofRecsEnergiaPorFecha registros;
};

// Completes row `fila` (readings filled) of a written sample: the adjusted estimate and, where the
// farm follows its setpoint inside the interval, the power not supplied, added to `energia`.
void CompletarFila(TFilaResultadoMC& fila, double F, double P_sin, double PAut, bool enIntervalo,
                   const TEstimadorCensurado* censurado, int j, TEnergiaVentana& energia) {
  const bool valida = fila.valida;
  const double pe = fila.pe;
  // The estimate of a valid sample is a power of the farm: between 0 and the authorised power (a
  // negative factor F, from negative measured powers in the buffer, would make it negative). An
  // excluded sample shows its marker scaled by F, or the marker itself when F is not positive (the
  // product would then be capped to the authorised power and read as an estimate).
  fila.P_aj = valida ? std::max(0.0, std::min(F * P_sin, PAut))
                     : (F > 0 ? std::min(F * P_sin, PAut) : kMarcaExcluida);
  // The censored estimator: the row shows the delivered power (the marker for an excluded sample)
  // unless the sample adds energy, and the local level factor last.
  if (censurado) {
    fila.P_aj = valida ? pe : kMarcaExcluida;
    fila.F_local = censurado->FactorLocal(j - 1);
  }
  // An excluded sample has no estimate: with F <= 0 its marker would turn into a power capped at PAut
  // and into spurious energy, so it never adds any.
  if (!valida || !enIntervalo || !SigueConsigna(fila.cgm, pe, PAut)) return;
  const double R_sin = std::max(0.0, static_cast<double>(static_cast<float>(P_sin - pe)));
  fila.R = std::max(0.0, static_cast<double>(static_cast<float>(fila.P_aj - pe)));
  if (censurado) {
    const double Rc = censurado->Reduccion(j - 1, fila.F_local);
    fila.P_aj = pe + Rc;
    fila.R = std::max(0.0, Rc);
  }
  if (fila.R > 0) energia.registros.push_back({fila.t, fila.R / 6});
  energia.E_sin = energia.E_sin + R_sin / 6;
  energia.E_aj = energia.E_aj + fila.R / 6;
}

} // namespace

void ComprobarFactorSMEC(double factor, int nid) {
  if (factor >= 0 && factor <= 2) return;
  throw Exception("Factor SMEC/SCADA no válido para la central " + std::to_string(nid) + ": " +
                  RealATextoGeneral(factor) +
                  " (debe ser mayor que 0 y como mucho 2, o 0 si la central no tiene factor)");
}

TDatosCentral DatosCentral(const TParque_ModeloCombinado& MC) {
  TDatosCentral central;
  central.ModeloTeorico = MC.ModeloTeorico;
  central.nSectores = MC.ModeloEmpirico->nSectores();
  central.nBandas = MC.ModeloEmpirico->nBandas();
  return central;
}

// ---------------------------------------------------------------------------------------------
// The adjustment buffer
// ---------------------------------------------------------------------------------------------

TBufferAjuste::TBufferAjuste(int B) {
  ComprobarBuffer(B);
  medidas_.assign(size_t(B), 0.0);
  estimadas_.assign(size_t(B), 0.0);
}

double TBufferAjuste::Factor() const {
  if (pos_ < 1) return 1;
  double S_M = 0, S_Q = 0;
  for (size_t b = 0; b < medidas_.size(); ++b) {
    S_M += medidas_[b];
    S_Q += estimadas_[b];
  }
  return S_Q > 0.0001 ? S_M / S_Q : 1;
}

void TBufferAjuste::Agregar(double medida, double estimada) {
  pos_ = (pos_ % static_cast<int>(medidas_.size())) + 1;
  medidas_[size_t(pos_ - 1)] = medida;
  estimadas_[size_t(pos_ - 1)] = estimada;
}

// ---------------------------------------------------------------------------------------------
// The window computation
// ---------------------------------------------------------------------------------------------

TOpcionesVentana OpcionesDePeriodo(const TRecFechasRestriccion& periodo, double factorSMEC, int B) {
  TOpcionesVentana o;
  o.ventanaIni = periodo.fechaInicio - kHorasAmpliacion;
  o.ventanaFin = periodo.fechaFin + kHorasAmpliacion;
  o.intervaloIni = periodo.fechaInicio;
  o.intervaloFin = periodo.fechaFin;
  o.factorSMEC = factorSMEC;
  o.B = B;
  return o;
}

TResultadoVentana CalcularVentana(TParque_ModeloCombinado& MC, const std::string& archivoSeries,
                                  const std::string& carpeta, const TOpcionesVentana& opciones,
                                  TDAofRecsEnergiaPorFecha& energias, int nHilos,
                                  const TOpcionEstimador& opcion) {
  ComprobarBuffer(opciones.B);
  ComprobarFactorSMEC(opciones.factorSMEC, MC.ModeloTeorico->nid_central);
  const auto serie = TSeriesRestriccion::Leer(*MC.ModeloTeorico, archivoSeries);
  const auto censurado = PrepararEstimadorCensurado(*MC.ModeloTeorico, *serie, opcion);
  TEstimadorModeloCombinado estimador(MC);
  TGrupoEstimadores grupo(estimador, nHilos);
  return CalcularVentana(DatosCentral(MC), grupo, *serie, carpeta, opciones, energias, censurado.get());
}

TResultadoVentana CalcularVentana(const TDatosCentral& central, const TGrupoEstimadores& estimadores,
                                  const TSeriesDeDatos& series, const std::string& carpeta,
                                  const TOpcionesVentana& opciones, TDAofRecsEnergiaPorFecha& energias,
                                  const TEstimadorCensurado* censurado) {
  ComprobarBuffer(opciones.B);
  const TSeriesRestriccion serie(*central.ModeloTeorico, series);
  return CalcularVentana(central, estimadores, serie, carpeta, opciones, energias, censurado);
}

namespace {

// A window laid out before its estimates are asked for: clipped to the series, with the index of each
// sample's estimate, or the check that refused it (raised when the window's turn comes, where the
// window itself would have raised it).
struct TVentanaPlaneada {
  TOpcionesVentana o;
  TResultadoVentana r; // bounds only
  std::vector<int> indice;
  std::exception_ptr error;
};

TVentanaPlaneada PlanearVentana(const TSeriesRestriccion& serie, const TOpcionesVentana& o,
                                const TEstimadorCensurado* censurado,
                                std::vector<TEstimacionesEnParalelo::TMuestra>& muestras) {
  TVentanaPlaneada v;
  v.o = o;
  try {
    ComprobarVentana(o.B, serie.Series(), censurado);
    v.r.factorSMEC = o.factorSMEC;
    AcotarVentana(serie.Series(), serie.Filtros(), o, v.r);
    // The censored estimator needs no estimate; only the error matrices do.
    MuestrasDeVentana(serie.Series(), serie.Filtros(), v.r, !censurado || o.conMatricesErrores, muestras,
                      v.indice);
  } catch (...) {
    v.error = std::current_exception();
  }
  return v;
}

// The buffer, rows, energies and files of a planned window, in sample order, from its estimates.
TResultadoVentana EscribirVentana(const TDatosCentral& central, const TSeriesRestriccion& serie,
                                  const std::string& carpeta, TVentanaPlaneada& v,
                                  TEstimacionesEnParalelo& calculadas, TDAofRecsEnergiaPorFecha& energias,
                                  const TEstimadorCensurado* censurado) {
  const auto inicio = std::chrono::steady_clock::now();
  if (v.error) std::rethrow_exception(v.error);
  const TOpcionesVentana& o = v.o;
  const TSeriesDeDatos& series = serie.Series();
  serie.InformarFiltros();
  const TFiltrosDeSerie& filtros = serie.Filtros();
  const double PAut = central.ModeloTeorico->potencia_autorizada_mw;
  TResultadoVentana r = std::move(v.r);

  std::unique_ptr<TMatricesConErroresModelos> matrices;
  if (o.conMatricesErrores)
    matrices = std::make_unique<TMatricesConErroresModelos>(central.nSectores, 25, 360, central.nBandas, 7,
                                                            20, PAut);
  r.archivoResultados = ArchivoResultadosMC(carpeta, r.ventanaIni, r.ventanaFin);
  TEscritorResultadosMC archivo(r.archivoResultados, censurado != nullptr);
  TEstimacionesVentana estimaciones(calculadas, r.k0, std::move(v.indice));
  r.nEstimaciones = static_cast<int>(estimaciones.n());

  // The buffer, rows and energies, in sample order.
  TBufferAjuste buffer(o.B);
  double F = 1;
  TEnergiaVentana energia;
  const long long sIntIni = SegundosRedondeados(o.intervaloIni),
                  sIntFin = SegundosRedondeados(o.intervaloFin);
  for (int j = r.k0; j <= r.kFin; ++j) {
    // A stop asked by the user ends here, before the results file is put in place.
    ComprobarCancelacion();
    TFilaResultadoMC fila = LecturaDeMuestra(series, j);
    fila.valida = !filtros.Excluida(j);
    double P_sin = kMarcaExcluida, P_teo = 0;
    if (fila.valida) {
      // A curtailed sample before the window has no estimate and F does not depend on it.
      estimaciones.Obtener(j, P_sin, P_teo);
      ComprobarEstimacion(series, j, fila, P_sin, P_teo);
      F = buffer.Factor();
      if (!filtros.cgm[size_t(j)]) {
        buffer.Agregar(fila.pe, P_sin);
        if (matrices && j >= r.kIni) matrices->AgregarMuestra(fila.t, fila.dir, fila.v, P_teo - fila.pe);
      }
    }
    if (j < r.kIni) continue;
    TLineaConsola() << FechaHoraATexto(fila.t) << '\n';
    const long long st = SegundosRedondeados(fila.t);
    CompletarFila(fila, F, P_sin, PAut, sIntIni <= st && st <= sIntFin, censurado, j, energia);
    archivo.Fila(fila);
    r.filas.push_back(fila);
    ++r.nFilas;
    InformarProgreso("Restricciones: muestras de la ventana", j - r.kIni + 1, r.kFin - r.kIni + 1);
  }
  archivo.Resumen(o.intervaloIni, o.intervaloFin, energia.E_aj, o.factorSMEC);
  archivo.Cerrar();
  if (matrices) matrices->Escribir(ArchivoEnCarpeta(carpeta, "Matrices_Errores.xlt"));

  energias.insert(energias.end(), energia.registros.begin(), energia.registros.end());
  r.E_aj = energia.E_aj;
  r.E_sin = energia.E_sin;
  r.segundos = Segundos(inicio);
  TLineaConsola() << "Muestras calculadas: " << r.nEstimaciones << ", filas escritas: " << r.nFilas
                  << ", tiempo: " << RealATextoFijo(r.segundos, 2) << " s" << '\n';
  // The closing line of the window.
  TLineaConsola(true) << "Fin cálculo del Modelo Combinado\n";
  return r;
}

} // namespace

TResultadoVentana CalcularVentana(const TDatosCentral& central, const TGrupoEstimadores& estimadores,
                                  const TSeriesRestriccion& serie, const std::string& carpeta,
                                  const TOpcionesVentana& o, TDAofRecsEnergiaPorFecha& energias,
                                  const TEstimadorCensurado* censurado) {
  std::vector<TEstimacionesEnParalelo::TMuestra> muestras;
  TVentanaPlaneada v = PlanearVentana(serie, o, censurado, muestras);
  TEstimacionesEnParalelo calculadas(estimadores, std::move(muestras),
                                     central.ModeloTeorico->potencia_autorizada_mw, o.soloTeorico);
  return EscribirVentana(central, serie, carpeta, v, calculadas, energias, censurado);
}

// ---------------------------------------------------------------------------------------------
// Hourly grouping
// ---------------------------------------------------------------------------------------------

TDAofRecsEnergiaPorFecha AgruparPorHora(const TDAofRecsEnergiaPorFecha& energias) {
  TDAofRecsEnergiaPorFecha horas;
  if (energias.empty()) return horas;
  TRecEnergiaPorFecha abierta{HoraDe(energias[0].fecha), energias[0].energia};
  for (size_t i = 1; i < energias.size(); ++i) {
    const double t = energias[i].fecha;
    if (abierta.fecha + 5.0 / 1440.0 < t && t < abierta.fecha + 65.0 / 1440.0) {
      abierta.energia += energias[i].energia;
    } else {
      horas.push_back(abierta);
      abierta = {HoraDe(t), energias[i].energia};
    }
  }
  horas.push_back(abierta);
  return horas;
}

// ---------------------------------------------------------------------------------------------
// The whole restriction job
// ---------------------------------------------------------------------------------------------

TResultadoRestricciones ProcesarRestricciones(const TFuenteFactorSMEC& factor, const std::string& archivoMC,
                                              const std::string& archivoSeries,
                                              const TOpcionesRestricciones& opciones) {
  const auto inicio = std::chrono::steady_clock::now();
  ComprobarBuffer(opciones.B);
  TResultadoRestricciones r;
  // The combined model.
  r.ModeloMC = TParque_ModeloCombinado::CreateLoadFromFile(archivoMC);
  TParque_ModeloCombinado& MC = *r.ModeloMC;
  const TParque_ModeloTeorico& MT = *MC.ModeloTeorico;
  const int nid = MT.nid_central;
  // The SMEC/SCADA factor of the central.
  r.factorSMEC = factor ? factor(nid) : 0.0;
  ComprobarFactorSMEC(r.factorSMEC, nid);
  const std::string carpetaSalida = opciones.carpeta.empty() ? CarpetaCentral(nid) : opciones.carpeta;
  // The series is read once and shared by every period's computation.
  r.serie = TSeriesRestriccion::Leer(MT, archivoSeries);
  r.fechaIni = opciones.fechaIni;
  r.fechaFin = opciones.fechaFin;
  r.periodos = DetectarRestricciones(r.serie->Series(), r.fechaIni, r.fechaFin, MT.potencia_autorizada_mw);
  TLineaConsola() << "Períodos de restricción: " << r.periodos.size() << '\n';
  r.censurado = PrepararEstimadorCensurado(MT, *r.serie, opciones.estimador);

  // One window per period.
  TEstimadorModeloCombinado estimadorMC(MC);
  TGrupoEstimadores grupo(estimadorMC, opciones.nHilos);
  r.nTrabajadores = grupo.n();
  const TDatosCentral central = DatosCentral(MC);
  // Every window is laid out first and their estimates go to the workers as one list, in window order:
  // the workers run on into the next windows while this thread writes one, so a window with few or
  // slow samples leaves no worker idle. A window refused by its checks ends the list (and the job, when
  // its turn comes).
  std::vector<TEstimacionesEnParalelo::TMuestra> muestras;
  std::vector<TVentanaPlaneada> plan;
  for (const TRecFechasRestriccion& p : r.periodos) {
    plan.push_back(PlanearVentana(*r.serie, OpcionesDePeriodo(p, r.factorSMEC, opciones.B), r.censurado.get(),
                                  muestras));
    if (plan.back().error) break;
  }
  // One list for every window: their options all come from OpcionesDePeriodo, so they ask for the same
  // estimate (the corrected combined model).
  TEstimacionesEnParalelo calculadas(grupo, std::move(muestras), MT.potencia_autorizada_mw,
                                     !plan.empty() && plan.front().o.soloTeorico);
  int nEstimaciones = 0;
  for (TVentanaPlaneada& v : plan) {
    r.ventanas.push_back(
        EscribirVentana(central, *r.serie, carpetaSalida, v, calculadas, r.energias, r.censurado.get()));
    nEstimaciones += r.ventanas.back().nEstimaciones;
    r.E_total += r.ventanas.back().E_aj;
    InformarProgreso("Restricciones: períodos", static_cast<long long>(r.ventanas.size()),
                     static_cast<long long>(r.periodos.size()));
  }

  // The hourly report.
  r.energiasHorarias = AgruparPorHora(r.energias);
  r.archivoHorario = ArchivoRestriccionesHorarias(carpetaSalida, nid);
  EscribirEnergias(r.archivoHorario, r.factorSMEC, r.energiasHorarias);
  r.segundos = Segundos(inicio);
  TLineaConsola(true) << "Restricciones procesadas: " << r.periodos.size() << " períodos, " << nEstimaciones
                      << " muestras calculadas en " << RealATextoFijo(r.segundos, 2) << " s\n";
  return r;
}
