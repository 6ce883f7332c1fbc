/*
 * Fills the results page of the main window from a restriction run. Crear lays out the controls
 * and wires the table and the buttons. Mostrar copies the run into corrida_, then rewrites the
 * heading, the periods table with a bold total row, the total label and the button states. Picking
 * a row calls MostrarGrafico, which loads that period's chart file into a label that rescales it
 * whenever the label is resized. Crear must run before Mostrar or any click, since the buttons
 * open files through the TDialogos it stores.
 */
#include "app/uresultados.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "app/udialogos.h"
#include "num/uauxiliares.h"
#include "workflows/wimportar_zona.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QString Fecha(double t) {
  return Q(FormatearFechaHora("yyyy-mm-dd hh:nn", t));
}

// A UTC date-time in the clock of `zona`, with its offset: "2016-03-27 03:10 +02:00".
QString FechaLocal(double t, const TZonaHoraria& zona) {
  // t is in days, so t * 1440 rounds it to whole minutes. The offset for that UTC minute is added
  // back as a fraction of a day: 120 minutes gives 120 / 1440 ≈ 0.0833 days.
  const long long desfase = zona.DesfaseEn(std::llround(t * 1440.0));
  return Q(FormatearFechaHora("yyyy-mm-dd hh:nn", t + double(desfase) / 1440.0) + " " +
           TextoDesfase(desfase));
}

QString MWh(double e) {
  return Q(RealATextoFijo(e, 3));
}

// A picture shown whole at the size of its box, kept in proportion as the box changes size.
class TImagenAjustada : public QLabel {
public:
  explicit TImagenAjustada(QWidget* padre) : QLabel(padre) {}
  // Keeps the full-size picture so that each resize scales from it, not from a copy that was
  // already reduced.
  void Poner(const QPixmap& p) {
    original_ = p;
    Ajustar();
  }
  void Quitar(const QString& texto) {
    original_ = QPixmap();
    clear();
    setText(texto);
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    Ajustar();
  }

private:
  // After Quitar the original is null, so the text that Quitar set stays in place instead of a
  // picture.
  void Ajustar() {
    if (!original_.isNull())
      setPixmap(original_.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  QPixmap original_;
};

// Cells can be selected but not edited. Numeric cells are right-aligned so their digits line up.
QTableWidgetItem* Celda(const QString& texto, bool numero) {
  auto* c = new QTableWidgetItem(texto);
  c->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (numero) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return c;
}

} // namespace

void TVistaResultados::Crear(QWidget* pagina, TDialogos& dialogos) {
  dialogos_ = &dialogos;
  TabSheet6 = pagina;
  lbEncabezado = new QLabel(
      "Sin resultados: use \"Calcular solo las R.O.\" o \"Calcular con todos los datos\".", pagina);
  lbEncabezado->setObjectName("lbEncabezado");
  lbEncabezado->setWordWrap(true);
  lbEncabezado->setTextInteractionFlags(Qt::TextSelectableByMouse);
  tbPeriodos = new QTableWidget(0, 5, pagina);
  tbPeriodos->setObjectName("tbPeriodos");
  tbPeriodos->setHorizontalHeaderLabels(
      {"Inicio (UTC)", "Fin (UTC)", "Muestras", "Energía SCADA [MWh]", "Energía SMEC [MWh]"});
  tbPeriodos->verticalHeader()->setVisible(false);
  tbPeriodos->setSelectionBehavior(QAbstractItemView::SelectRows);
  tbPeriodos->setSelectionMode(QAbstractItemView::SingleSelection);
  tbPeriodos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  tbPeriodos->setMinimumHeight(140);
  lbTotal = new QLabel(pagina);
  lbTotal->setObjectName("lbTotal");
  QFont negrita = lbTotal->font();
  negrita.setBold(true);
  lbTotal->setFont(negrita);
  imGrafico = new TImagenAjustada(pagina);
  imGrafico->setObjectName("imGrafico");
  imGrafico->setMinimumSize(600, 300);
  imGrafico->setAlignment(Qt::AlignCenter);
  btAbrirInforme = new QPushButton("Abrir informe", pagina);
  btAbrirInforme->setObjectName("btAbrirInforme");
  btAbrirCarpeta = new QPushButton("Abrir carpeta", pagina);
  btAbrirCarpeta->setObjectName("btAbrirCarpeta");
  btAbrirInforme->setEnabled(false);
  btAbrirCarpeta->setEnabled(false);

  auto* botones = new QHBoxLayout;
  botones->addWidget(btAbrirInforme);
  botones->addWidget(btAbrirCarpeta);
  botones->addStretch(1);
  auto* v = new QVBoxLayout(pagina);
  v->addWidget(lbEncabezado);
  v->addWidget(tbPeriodos, 2);
  v->addWidget(lbTotal);
  v->addWidget(imGrafico, 3);
  v->addLayout(botones);

  // The row may be -1 when the selection is cleared, or n for the total row. MostrarGrafico
  // handles both.
  QObject::connect(tbPeriodos, &QTableWidget::currentCellChanged, pagina,
                   [this](int fila, int, int, int) { MostrarGrafico(fila); });
  // The lambdas read corrida_ when clicked, so they open the paths of the run shown last.
  QObject::connect(btAbrirInforme, &QPushButton::clicked, pagina, [this] { Abrir(corrida_.html); });
  QObject::connect(btAbrirCarpeta, &QPushButton::clicked, pagina, [this] { Abrir(corrida_.carpeta); });
}

void TVistaResultados::Mostrar(const TCorridaRO& corrida, const std::string& archivoModelo,
                               const std::string& aviso, const std::string& zona) {
  corrida_ = corrida;
  std::optional<TZonaHoraria> reloj;
  // An empty zona leaves reloj unset, so the headings and the dates fall back to UTC.
  if (!zona.empty()) reloj.emplace(zona);
  const std::string cual = reloj ? zona : "UTC";
  tbPeriodos->setHorizontalHeaderLabels({Q("Inicio (" + cual + ")"), Q("Fin (" + cual + ")"), "Muestras",
                                         "Energía SCADA [MWh]", "Energía SMEC [MWh]"});
  auto fecha = [&](double t) { return reloj ? FechaLocal(t, *reloj) : Fecha(t); };
  std::string e = "Modelo combinado: " + archivoModelo + "\nCarpeta de resultados: " + corrida.carpeta +
                  "\nFactor SMEC/SCADA: " + RealATextoGeneral(corrida.factorSMEC) +
                  (reloj ? ". Fechas en la hora local de " + zona + " (con su desfase de UTC)"
                         : std::string(". Fechas en UTC")) +
                  "; energía no suministrada en MWh.";
  if (!aviso.empty()) e += "\n" + aviso;
  lbEncabezado->setText(Q(e));
  const int n = static_cast<int>(corrida.periodos.size());
  // clearContents keeps the header labels set above. The extra row holds the total, so with no
  // periods only the total row appears.
  tbPeriodos->clearContents();
  tbPeriodos->setRowCount(n + 1);
  for (int i = 0; i < n; ++i) {
    const TResumenPeriodoRO& p = corrida.periodos[size_t(i)];
    tbPeriodos->setItem(i, 0, Celda(fecha(p.inicio), false));
    tbPeriodos->setItem(i, 1, Celda(fecha(p.fin), false));
    tbPeriodos->setItem(i, 2, Celda(QString::number(p.muestras), true));
    tbPeriodos->setItem(i, 3, Celda(MWh(p.E_scada), true));
    tbPeriodos->setItem(i, 4, Celda(MWh(p.E_smec), true));
  }
  tbPeriodos->setItem(n, 0, Celda("Total", false));
  tbPeriodos->setItem(n, 1, Celda(QString::number(n) + (n == 1 ? " período" : " períodos"), false));
  tbPeriodos->setItem(n, 2, Celda("", false));
  tbPeriodos->setItem(n, 3, Celda(MWh(corrida.E_scada), true));
  tbPeriodos->setItem(n, 4, Celda(MWh(corrida.E_smec), true));
  QFont negrita = tbPeriodos->font();
  negrita.setBold(true);
  for (int c = 0; c < 5; ++c)
    tbPeriodos->item(n, c)->setFont(negrita);
  lbTotal->setText(QString("Total: %1 %2; energía no suministrada %3 MWh SCADA, %4 MWh SMEC")
                       .arg(n)
                       .arg(n == 1 ? "período" : "períodos")
                       .arg(MWh(corrida.E_scada), MWh(corrida.E_smec)));
  btAbrirInforme->setEnabled(!corrida.html.empty());
  btAbrirCarpeta->setEnabled(!corrida.carpeta.empty());
  // The explicit call keeps the chart in step even when row 0 was already current from the
  // previous run and no change signal fires.
  tbPeriodos->setCurrentCell(n > 0 ? 0 : -1, 0);
  MostrarGrafico(n > 0 ? 0 : -1);
}

void TVistaResultados::MostrarGrafico(int i) {
  // The cast holds because Crear built imGrafico as a TImagenAjustada.
  auto* imagen = static_cast<TImagenAjustada*>(imGrafico);
  if (i < 0 || i >= static_cast<int>(corrida_.periodos.size())) {
    // Only a run without periods shows a message. The total row or a cleared selection just blanks
    // the chart.
    imagen->Quitar(corrida_.periodos.empty() ? "No hay períodos de restricción en el rango." : "");
    return;
  }
  const std::string& archivo = corrida_.periodos[size_t(i)].archivoGrafico;
  // Builds the pixmap from the file path. It comes out null when the file is missing or can't be
  // read, which is the case handled next.
  const QPixmap grafico(Q(archivo));
  if (grafico.isNull())
    imagen->Quitar(Q("No se pudo leer el gráfico " + archivo));
  else
    imagen->Poner(grafico);
}

void TVistaResultados::Abrir(const std::string& ruta) {
  // An empty path does nothing. Mostrar already disables the button whose path is empty.
  if (ruta.empty()) return;
  // When the desktop can't open the path, the failure is reported through the same dialog object
  // instead of being ignored.
  if (!dialogos_->Abrir(ruta))
    dialogos_->Error("No se pudo abrir " + ruta + " con el programa del escritorio.");
}
