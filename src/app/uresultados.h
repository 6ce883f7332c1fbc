#pragma once
// The results page of the main window (TabSheet6): what the last restriction run produced, shown
// after "Calcular solo las R.O." or "Calcular con todos los datos".
// - A heading: the combined model the run used, its folder, the factor and the clock of the dates.
// - The table of periods: start, end (UTC), samples, energy not supplied SCADA and SMEC (MWh), and a
//   last row with the total; the total also under the table, always in sight.
// - The chart of the selected period (the PNG the run wrote beside the period's results file).
// - "Abrir informe" (the run's HTML report; disabled when the run wrote none) and "Abrir carpeta",
//   opened through TDialogos::Abrir (the desktop's program; tests answer it).
//
// Ownership: the page widget owns the controls (toolkit parent); the view names them and keeps the
// shown run. Shows files a run wrote; computes nothing.
#include <string>

#include "workflows/winforme_ro.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;
class TDialogos;

class TVistaResultados {
public:
  QWidget* TabSheet6 = nullptr;
  QLabel* lbEncabezado = nullptr;
  QTableWidget* tbPeriodos = nullptr;
  QLabel* lbTotal = nullptr;
  QLabel* imGrafico = nullptr;
  QPushButton *btAbrirInforme = nullptr, *btAbrirCarpeta = nullptr;

  // Lays the controls on `pagina` (empty, without layout) and wires the table and the two buttons;
  // `dialogos` opens the files and shows the messages (it outlives the page).
  void Crear(QWidget* pagina, TDialogos& dialogos);
  // Shows `corrida`, computed with the combined model `archivoModelo`; `aviso` (may be empty) is shown
  // under the heading. The first period is selected.
  // `zona`: the farm's clock (an IANA zone kept with its series); empty: the dates are shown in UTC.
  void Mostrar(const TCorridaRO& corrida, const std::string& archivoModelo, const std::string& aviso,
               const std::string& zona = "");
  // Shows the chart of period `i` (a row of the table; none for the total row).
  void MostrarGrafico(int i);
  const TCorridaRO& Corrida() const { return corrida_; }

private:
  void Abrir(const std::string& ruta);

  TDialogos* dialogos_ = nullptr;
  TCorridaRO corrida_;
};
