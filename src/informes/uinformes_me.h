#pragma once
// Reports and charts of an empirical model, written from what the model exposes into the farm's
// working folder (CarpetaCentral of the farm's nid; created when missing):
// - after each sector pass: the fit's scratch table "curva_s.xlt" in the diagnostics folder (a failure
//   only prints "Aviso: no se pudo escribir la tabla de ajuste ..."), the chart of every sector with
//   at least 4 clustered samples ("<trunc(100·angle)>_<pass>_<trunc(100·AlfaFilt)>.jpg") and
//   "curvas_s_completadas_.xlt";
// - once built: "series_filtradas.xlt", the two filter charts "muestras_filtrados_plano_pe_vel_<a>.jpg"
//   and "muestras_filtrados_plano_dir_vel_<a>.jpg", then "curvas_s_.xlt".
// Charts are JPEG 2100 x 1000, quality 100. Each writer needs the model's samples (a model built from
// a series, not one read from a calibrator file), except the S-curve tables.
#include <string>

#include "empirical/uparques_modeloempirico.h"

// The observer that writes every report above at the moment the construction reaches it; pass it to
// the model's constructor (or the calibrator's) to build a model with its reports.
class TInformesModeloEmpirico : public TObservadorModeloEmpirico {
public:
  void SectoresAjustados(const TParque_ModeloEmpirico& me, int pasada, const TMatR& alfaCompleto,
                         const TMatR& vmCompleto) override;
  void ModeloConstruido(const TParque_ModeloEmpirico& me) override;
};

// The farm's working folder of the model's farm (created when missing), without a trailing separator.
std::string CarpetaInformesME(const TParque_ModeloEmpirico& me);

// The single reports, each as the observer writes it.
void EscribirSeriesFiltradas(const TParque_ModeloEmpirico& me); // also draws the two filter charts
void EscribirCurvasS(const TParque_ModeloEmpirico& me);
void EscribirCurvasSCompletadas(const TParque_ModeloEmpirico& me, const TMatR& alfaCompleto,
                                const TMatR& vmCompleto);
void EscribirTablaAjusteCurvaS(const TParque_ModeloEmpirico& me); // nothing when no fit is ready
void GraficarFiltrados(const TParque_ModeloEmpirico& me);
void GraficarSector(const TParque_ModeloEmpirico& me, int s, int pasada);

// File name of a sector chart: trunc(100 * angle) "_" pass "_" trunc(100 * AlfaFilt) ".jpg".
std::string NombreGraficoSector(double anguloSector, int pasada, double AlfaFilt);
