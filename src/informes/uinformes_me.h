#pragma once
// Reports and charts of an empirical model, written from what the model exposes into the farm's
// working folder (CarpetaCentral of the farm's nid; created when missing):
// - after each sector pass: the fit's scratch table "curva_s.xlt" in the diagnostics folder (a failure
//   only prints "Aviso: no se pudo escribir la tabla de ajuste ..."), the chart of every sector with
//   at least 4 clustered samples ("<trunc(100·angle)>_<pass>_<trunc(100·AlfaFilt)>.jpg") and
//   "curvas_s_completadas_.xlt";
// - once built: "series_filtradas.xlt", the two filter charts "muestras_filtrados_plano_pe_vel_<a>.jpg"
//   and "muestras_filtrados_plano_dir_vel_<a>.jpg", then "curvas_s_.xlt".
// Through the observer every one of them is written under a provisional name and all are put in
// place once the model is built (TLoteArchivos), so a construction that fails changes none of them.
// Charts are JPEG 2100 x 1000, quality 100. Each writer needs the model's samples (a model built from
// a series, not one read from a calibrator file), except the S-curve tables.
#include <string>
#include <utility>
#include <vector>

#include "empirical/uparques_modeloempirico.h"

// Files written under a provisional name and put in place together: Publicar renames each over its
// target; the ones never published (a construction that failed) are removed when the batch ends, so
// the previous files stay as they were. A provisional name is the target's with a random part
// ("<file>.<16 hex digits>.nuevo", NombreAlAzar), so two runs writing the same reports never share one
// and a provisional file left by an interrupted run is never put in place by another run (it stays
// as it was).
class TLoteArchivos {
public:
  TLoteArchivos() = default;
  TLoteArchivos(const TLoteArchivos&) = delete;
  TLoteArchivos& operator=(const TLoteArchivos&) = delete;
  ~TLoteArchivos();
  std::string Destino(const std::string& archivo); // the provisional name to write `archivo` to
  void Publicar();                                 // raises naming a file it could not put in place
  void Descartar();
  // `mensaje` with every provisional name of the batch replaced by the file it stands for, so that a
  // failure names the file the user knows.
  std::string ConNombresFinales(std::string mensaje) const;

private:
  std::vector<std::pair<std::string, std::string>> pendientes_; // target, provisional
};

// `archivo` itself without a batch, else its provisional name in the batch.
std::string Destino(TLoteArchivos* lote, const std::string& archivo);

// The observer that writes every report above as the construction reaches it, under provisional
// names, and puts them all in place once the model is built; pass it to the model's constructor (or
// the calibrator's) to build a model with its reports. A construction that fails leaves the reports
// of the previous run untouched.
class TInformesModeloEmpirico : public TObservadorModeloEmpirico {
public:
  void SectoresAjustados(const TParque_ModeloEmpirico& me, int pasada, const TMatR& alfaCompleto,
                         const TMatR& vmCompleto) override;
  void ModeloConstruido(const TParque_ModeloEmpirico& me) override;

private:
  TLoteArchivos lote_;
};

// The farm's working folder of the model's farm (created when missing), without a trailing separator.
std::string CarpetaInformesME(const TParque_ModeloEmpirico& me);

// The single reports, each as the observer writes it (into `lote` when given).
void EscribirSeriesFiltradas(const TParque_ModeloEmpirico& me,
                             TLoteArchivos* lote = nullptr); // and its charts
void EscribirCurvasS(const TParque_ModeloEmpirico& me, TLoteArchivos* lote = nullptr);
void EscribirCurvasSCompletadas(const TParque_ModeloEmpirico& me, const TMatR& alfaCompleto,
                                const TMatR& vmCompleto, TLoteArchivos* lote = nullptr);
// Nothing when no fit is ready.
void EscribirTablaAjusteCurvaS(const TParque_ModeloEmpirico& me, TLoteArchivos* lote = nullptr);
void GraficarFiltrados(const TParque_ModeloEmpirico& me, TLoteArchivos* lote = nullptr);
void GraficarSector(const TParque_ModeloEmpirico& me, int s, int pasada, TLoteArchivos* lote = nullptr);

// File name of a sector chart: trunc(100 * angle) "_" pass "_" trunc(100 * AlfaFilt) ".jpg".
std::string NombreGraficoSector(double anguloSector, int pasada, double AlfaFilt);
