// Charts and run report of the restriction job.
#include "informes/urestricciones_informe.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "charts/ugraficador.h"
#include "charts/uimagenes.h"
#include "farm/uparques_modeloteorico.h"
#include "informes/uinformes_me.h"
#include "num/uauxiliares.h"
#include "num/uparalelo.h"
#include "num/utexto_archivos.h"
#include "series/useriestemporales.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kFormatoEjeHoras = "dd/mm hh:nn";
constexpr const char* kFormatoEjeDias = "dd/mm/yyyy";

// Values at or below −1000 are gaps. NaN also counts as a gap, because any comparison with NaN is
// false.
bool EsHueco(double x) {
  return !(x > -1000);
}

std::string Fijo(double x, int decimales) {
  // Non-finite values show as a dash. A result with no nonzero digit loses its minus sign, so
  // "-0.000" prints as "0.000".
  if (!std::isfinite(x)) return "—";
  std::string s = RealFijoPunto(x, decimales);
  if (s.find_first_of("123456789") == std::string::npos && !s.empty() && s[0] == '-') s.erase(0, 1);
  return s;
}

std::string FechaMinutos(double t) {
  return FormatearFechaHora("dd/mm/yyyy hh:nn", t);
}

// The smallest "round" step (1, 2, 2.5 or 5 times a power of ten) of at least x.
double PasoRedondo(double x) {
  // Input that is not positive, NaN included, gives 1. For x = 0.37, p = 0.1 and the candidates
  // 0.1, 0.2 and 0.25 are too small, so the result is 0.5. The 1e-12 tolerance lets an exact round
  // x such as 2 return itself despite rounding in pow.
  if (!(x > 0)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (f * p >= x * (1 - 1e-12)) return f * p;
  return 10 * p;
}

// Fixes an axis to lo … hi in n divisions.
void FijarEje(TEjeGrafico& e, double lo, double hi, int n, int decimales) {
  // Manual limits and a fixed division count switch off the axis's automatic choices.
  e.autoMin = e.autoMax = false;
  e.minManual = lo;
  e.maxManual = hi;
  e.autoDivisiones = false;
  e.nDivisionesFijo = n;
  e.digitosFormato = 12;
  e.decimalesFormato = decimales;
}

int DecimalesDePaso(double paso) {
  // The fewest decimals, at most 4, that show the step exactly: 0.25 gives 2 and 5 gives 0.
  // Anything finer is capped at 4.
  int d = 0;
  while (d < 4 && std::fabs(paso * std::pow(10.0, d) - std::round(paso * std::pow(10.0, d))) > 1e-9)
    ++d;
  return d;
}

// A time axis over t0 … t1 (days) with ticks on whole hours (whole days when `dias`).
void EjeTiempo(TEjeGrafico& e, double t0, double t1, bool dias = false) {
  // Spans under an hour count as one hour. The step is the first in the table that gives at most
  // 12 divisions, and it must be a whole number of days when dias is set: a 30 h span takes 3 h
  // (10 divisions). If no step fits, the last one is used.
  const double horas = std::max((t1 - t0) * 24, 1.0);
  static const int pasosHoras[] = {1, 2, 3, 4, 6, 12, 24, 48, 72, 168, 336, 720, 1440, 2160, 4320, 8760};
  int paso = pasosHoras[std::size(pasosHoras) - 1];
  for (int p : pasosHoras)
    if (horas / p <= 12 && (!dias || p % 24 == 0)) {
      paso = p;
      break;
    }
  const double pasoDias = paso / 24.0;
  // Both limits move outward to whole multiples of the step, counted from day 0: with a 3 h step,
  // a start at 10:30 gives 09:00. The 1e-9 keeps a limit that is already on a tick where it is.
  const double ini = std::floor(t0 / pasoDias + 1e-9) * pasoDias;
  double fin = std::ceil(t1 / pasoDias - 1e-9) * pasoDias;
  // When start and end coincide, the axis still spans one step.
  if (fin <= ini) fin = ini + pasoDias;
  FijarEje(e, ini, fin, static_cast<int>(std::lround((fin - ini) / pasoDias)), 0);
}

// A series drawn as markers only (no line), of colour `color`, over the X series `sx`.
void SerieDeMarcadores(TGrafico& g, const std::string& nombre, const TDAofNReal& y, TSerieGrafico* sx,
                       TColor color, TTipoMarcador marcador, int radio) {
  // Colour, marker and size follow the arguments, and no line is drawn.
  TSerieGrafico* s = g.NuevaSerie(nombre, y, sx, "##.##", false);
  s->tipo = 2;
  s->colorLinea = clNinguno;
  s->colorMarcador = color;
  s->colorBase = color;
  s->marcador = marcador;
  s->radioMarcador = radio;
}

// A legend entry: a named series without points, shown by a square of its colour. The legend lists
// the chart's series in order, so the entries are added before the unnamed series that draw.
void AgregarLeyenda(TGrafico& g, const std::string& nombre, TColor color) {
  // Each entry gets its own empty X series to bind to.
  TSerieGrafico* sx = g.NuevaSerie("t", {}, nullptr, kFormatoEjeHoras, true);
  SerieDeMarcadores(g, nombre, {}, sx, color, TM_Cuadro, 4);
}

// A line split at gaps (NaN): one X and one unnamed Y series per run of valid points, kept in `trazos`
// to be added after the legend entries.
void AgregarLinea(TGrafico& g, const std::vector<double>& t, const std::vector<double>& y, TColor color,
                  int ancho, bool derecho, std::vector<std::unique_ptr<TSerieGrafico>>& trazos) {
  // Example: y = [1, NaN, 2, 3] gives two pieces, [1] and [2, 3]. The lone point gets a copy one
  // minute (1/1440 day) later, so it draws as a short segment.
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && !std::isfinite(y[i]))
      ++i;
    TDAofNReal xs, ys;
    while (i < t.size() && std::isfinite(y[i])) {
      xs.push_back(t[i]);
      ys.push_back(y[i]);
      ++i;
    }
    if (xs.empty()) break;
    if (xs.size() == 1) { // a lone point still shows as a short mark
      xs.push_back(xs[0] + 1.0 / 1440);
      ys.push_back(ys[0]);
    }
    TSerieGrafico* sx = g.NuevaSerie("t", xs, nullptr, kFormatoEjeHoras, true);
    // The X series joins the chart at once through NuevaSerie. The Y series is built directly and
    // owned by trazos, and it joins only when the caller hands it to AddSerie, after all the
    // legend entries.
    auto sy = std::make_unique<TSerieGrafico>("", ys, sx, &g, "##.##", false);
    sy->tipo = 2;
    sy->colorLinea = color;
    sy->colorBase = color;
    sy->colorMarcador = clNinguno;
    sy->radioMarcador = 0;
    sy->anchoLinea = ancho;
    sy->ejeDerecho = derecho;
    trazos.push_back(std::move(sy));
  }
}

void GuardarPNG(TGrafico& g, const std::string& archivo, int ancho, int alto) {
  AsegurarAplicacionGrafica();
  // The image starts white. The painter's block ends before saving, so painting is finished when
  // the image is written.
  QImage img(ancho, alto, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    g.Draw(p, ancho, alto);
  }
  GuardarImagen(img, archivo, "png");
}

std::string Html(const std::string& s) {
  std::string r;
  // Each character is replaced at most once, so an inserted "&amp;" is never escaped again. Single
  // quotes pass through unchanged.
  for (char c : s) {
    switch (c) {
    case '&':
      r += "&amp;";
      break;
    case '<':
      r += "&lt;";
      break;
    case '>':
      r += "&gt;";
      break;
    case '"':
      r += "&quot;";
      break;
    default:
      r += c;
    }
  }
  return r;
}

std::string NombreArchivo(const std::string& ruta) {
  return std::filesystem::path(ruta).filename().string();
}
std::string Carpeta(const std::string& ruta) {
  return std::filesystem::path(ruta).parent_path().string();
}

} // namespace

// Counts the window rows whose time, rounded to whole seconds, lies in [start, end), so a row on
// the end boundary belongs only to the next period. A setpoint at or below −1, or a wind at or
// below −10, is treated as missing and left out of its mean. A mean with no valid row is NaN,
// which Fijo shows as a dash.
TResumenPeriodoRO ResumenPeriodoRO(const TRecFechasRestriccion& periodo, const TResultadoVentana& v,
                                   double factorSMEC) {
  TResumenPeriodoRO p;
  p.inicio = periodo.fechaInicio;
  p.fin = periodo.fechaFin;
  p.E_scada = v.E_aj;
  // The SMEC energy is the adjusted SCADA energy scaled by the run's factor.
  p.E_smec = factorSMEC * v.E_aj;
  p.archivoResultados = v.archivoResultados;
  p.archivoGrafico = ArchivoGraficoDeResultados(v.archivoResultados);
  const long long s0 = SegundosRedondeados(p.inicio), s1 = SegundosRedondeados(p.fin);
  double sc = 0, sv = 0;
  int nc = 0, nv = 0;
  for (const TFilaResultadoMC& f : v.filas) {
    const long long s = SegundosRedondeados(f.t);
    if (s < s0 || s >= s1) continue;
    ++p.muestras;
    if (f.cgm > -1) {
      sc += f.cgm;
      ++nc;
    }
    if (f.v > -10) {
      sv += f.v;
      ++nv;
    }
  }
  p.consignaMedia = nc > 0 ? sc / nc : kNaN;
  p.vientoMedio = nv > 0 ? sv / nv : kNaN;
  return p;
}

// Example: dir/ResultadosMC_a.xlt becomes dir/GraficoRO_a.png. A name without the prefix keeps its
// stem, so dir/x.xlt becomes dir/x.png.
std::string ArchivoGraficoDeResultados(const std::string& archivoResultados) {
  std::filesystem::path p(archivoResultados);
  std::string nombre = p.stem().string();
  const std::string prefijo = "ResultadosMC_";
  if (nombre.rfind(prefijo, 0) == 0) nombre = "GraficoRO_" + nombre.substr(prefijo.size());
  return (p.parent_path() / (nombre + ".png")).string();
}

void GuardarGraficoPeriodoRO(const TResultadoVentana& v, const TResumenPeriodoRO& p, double PAut,
                             const std::string& archivo, int ancho, int alto) {
  // One entry per row in every vector, NaN where data is missing: a measured-power gap, a setpoint
  // at or below −1, a reconstruction not valid or a gap, or a wind at or below −10.
  std::vector<double> t, pe, cgm, paj, vel, base, ens;
  // Starting at PAut and 0 makes the power axis cover 0 to PAut even when every value stays inside
  // that range.
  double maxP = PAut, minP = 0, maxV = 0;
  for (const TFilaResultadoMC& f : v.filas) {
    t.push_back(f.t);
    pe.push_back(EsHueco(f.pe) ? kNaN : f.pe);
    cgm.push_back(f.cgm > -1 ? f.cgm : kNaN);
    paj.push_back(f.valida && !EsHueco(f.P_aj) ? f.P_aj : kNaN);
    vel.push_back(f.v > -10 ? f.v : kNaN);
    // Where the measured power is missing, both the stack base and the shaded amount are 0, so
    // nothing is shaded there.
    base.push_back(std::isfinite(pe.back()) ? pe.back() : 0);
    ens.push_back(std::isfinite(pe.back()) ? f.R : 0);
    for (double x : {pe.back(), cgm.back(), paj.back()})
      if (std::isfinite(x)) {
        maxP = std::max(maxP, x);
        minP = std::min(minP, x);
      }
    if (std::isfinite(vel.back())) maxV = std::max(maxV, vel.back());
  }

  TGrafico g("Restriccion", 2, 0);
  g.tamFuente = 15;
  // The end's date only when it differs from the start's.
  const std::string fin =
      FormatearFechaHora("dd/mm/yyyy", p.fin) == FormatearFechaHora("dd/mm/yyyy", p.inicio)
          ? FormatearFechaHora("hh:nn", p.fin)
          : FechaMinutos(p.fin);
  g.titulo = "Restricción " + FechaMinutos(p.inicio) + " a " + fin + ": no suministrados " +
             Fijo(p.E_scada, 3) + " MWh SCADA, " + Fijo(p.E_smec, 3) + " MWh SMEC";
  g.ejeX.titulo = "Fecha y hora (UTC)";
  g.ejeY.titulo = "Potencia [MW]";
  const TColor cMedida = ColorRGB(0, 90, 200), cConsigna = ColorRGB(0, 0, 0), cSin = ColorRGB(220, 40, 40),
               cViento = ColorRGB(0, 150, 0), cEns = ColorRGB(255, 185, 120);
  // The legend entries go in first, in this order, because the legend lists series in the order
  // they are added. The drawing series follow afterwards from trazos.
  AgregarLeyenda(g, "Potencia medida", cMedida);
  AgregarLeyenda(g, "Consigna", cConsigna);
  AgregarLeyenda(g, "Potencia sin restricción", cSin);
  AgregarLeyenda(g, "Energía no suministrada", cEns);
  AgregarLeyenda(g, "Viento [m/s], eje derecho", cViento);
  std::vector<std::unique_ptr<TSerieGrafico>> trazos;
  // The power not supplied, stacked on the measured power: shaded between it and the reconstruction.
  if (!t.empty()) {
    TSerieGrafico* sx = g.NuevaSerie("t", t, nullptr, kFormatoEjeHoras, true);
    // k = 0 is the measured power with no fill colour. k = 1 is the amount not supplied, filled
    // with cEns, on the same X series.
    for (int k = 0; k < 2; ++k) {
      auto s = std::make_unique<TSerieGrafico>("", k == 0 ? base : ens, sx, &g, "##.##", false);
      s->tipo = 1;
      s->colorBase = k == 0 ? clNinguno : cEns;
      s->colorMarcador = clNinguno;
      s->radioMarcador = 0;
      trazos.push_back(std::move(s));
    }
  }
  // These are appended to trazos after the two stack series and added to the chart in that list
  // order: wind first, measured power last.
  AgregarLinea(g, t, vel, cViento, 1, true, trazos);
  AgregarLinea(g, t, cgm, cConsigna, 2, false, trazos);
  AgregarLinea(g, t, paj, cSin, 2, false, trazos);
  AgregarLinea(g, t, pe, cMedida, 2, false, trazos);
  for (auto& s : trazos)
    g.AddSerie(std::move(s));

  // With no rows, the period's own start and end set the time axis.
  const double t0 = t.empty() ? p.inicio : t.front(), t1 = t.empty() ? p.fin : t.back();
  EjeTiempo(g.ejeX, t0, t1);
  const int n = 5;
  maxP *= 1.06; // the authorised power and the setpoint at it stay clear of the frame
  // Example: PAut 50 with no value above it gives maxP 53 and a step of PasoRedondo(10.6) = 20, so
  // nP = ceil(2.65) = 3 and the axis runs 0…60.
  const double pasoP = PasoRedondo((maxP - std::min(minP, 0.0)) / n);
  // Slightly negative readings (a farm drawing power at rest) do not open a whole division below 0.
  const double loP = minP < -0.25 * pasoP ? std::floor(minP / pasoP) * pasoP : 0.0;
  const int nP = std::max(1, static_cast<int>(std::ceil((maxP - loP) / pasoP - 1e-9)));
  FijarEje(g.ejeY, loP, loP + nP * pasoP, nP, DecimalesDePaso(pasoP));
  // The wind axis uses the same division count nP as the power axis, so its ticks fall on the same
  // gridlines: maxV 14 with nP 3 gives a step of PasoRedondo(4.67) = 5 and an axis of 0…15. The 1
  // m/s floor keeps the step positive in a calm period.
  const double pasoV = PasoRedondo(std::max(maxV, 1.0) / nP);
  FijarEje(g.ejeY2, 0, nP * pasoV, nP, DecimalesDePaso(pasoV));
  GuardarPNG(g, archivo, ancho, alto);
}

void GuardarGraficoHorarioRO(const TDAofRecsEnergiaPorFecha& horarias, double factorSMEC,
                             const std::string& archivo, int ancho, int alto) {
  TDAofNReal t, e, es;
  double maxE = 0;
  for (const auto& h : horarias) {
    t.push_back(h.fecha);
    e.push_back(h.energia);
    es.push_back(factorSMEC * h.energia);
    maxE = std::max({maxE, h.energia, factorSMEC * h.energia});
  }
  TGrafico g("Restricciones_horarias", 2, 0);
  g.tamFuente = 15;
  double total = 0;
  for (double x : e)
    total += x;
  g.titulo = "Energía no suministrada por hora   Total: " + Fijo(total, 3) + " MWh SCADA, " +
             Fijo(factorSMEC * total, 3) + " MWh SMEC";
  g.ejeX.titulo = "Hora (UTC)";
  g.ejeY.titulo = "Energía [MWh]";
  // Without any hour the axis spans 0…1 day. Otherwise it ends one hour after the last hour's
  // start, so the last marker sits inside the axis.
  const double t0 = t.empty() ? 0 : t.front(), t1 = t.empty() ? 1 : t.back() + 1.0 / 24;
  // Spans over 3 days label dates only and force ticks on whole days.
  const bool largo = t1 - t0 > 3;
  const char* formato = largo ? kFormatoEjeDias : kFormatoEjeHoras;
  TSerieGrafico* sx = g.NuevaSerie("t", t, nullptr, formato, true);
  auto serie = [&](const std::string& nombre, const TDAofNReal& y, TColor c, TTipoMarcador m) {
    SerieDeMarcadores(g, nombre, y, sx, c, m, 3);
  };
  serie("Energía SCADA [MWh]", e, ColorRGB(0, 90, 200), TM_Cuadro);
  // With a zero factor the SMEC series would be all zeros, so it is left out.
  if (factorSMEC != 0) serie("Energía SMEC [MWh]", es, ColorRGB(230, 120, 0), TM_Rombo);
  EjeTiempo(g.ejeX, t0, t1, largo);
  const int n = 5;
  // Example: maxE 7.3 gives a step of PasoRedondo(1.46) = 2, nE = ceil(3.65) = 4, and an axis of
  // 0…8. The 1e-3 floor keeps the step positive when every energy is 0.
  const double paso = PasoRedondo(std::max(maxE, 1e-3) / n);
  const int nE = std::max(1, static_cast<int>(std::ceil(std::max(maxE, 1e-3) / paso - 1e-9)));
  FijarEje(g.ejeY, 0, nE * paso, nE, DecimalesDePaso(paso));
  GuardarPNG(g, archivo, ancho, alto);
}

namespace {

// The report's text, a section at a time: each appends its lines to `h`.
class THtmlInformeRO {
public:
  // Holds references to the run and the chart names, so both must outlive the object. MT is read
  // through the run's model, which must be present.
  THtmlInformeRO(const TResultadoRestricciones& r_, const TArchivosInformeRO& a_)
      : r(r_), a(a_), MT(*r_.ModeloMC->ModeloTeorico) {}
  const std::string& Texto() const { return h; }

  // Must be called first, because it opens the document and defines the right-aligned "n" class
  // and the bold "total" row class that later sections use.
  void Cabecera(const std::string& archivoSeries, double desde, double hasta) {
    const double PAut = MT.potencia_autorizada_mw;
    const std::string titulo =
        "Restricciones operativas: " + MT.nombre + " (c" + std::to_string(MT.nid_central) + ")";
    L("<!DOCTYPE html>");
    L("<html lang=\"es\">");
    L("<head>");
    L("<meta charset=\"utf-8\">");
    L("<title>" + Html(titulo) + "</title>");
    L("<style>");
    L("body{font-family:sans-serif;margin:2em;color:#222;max-width:1500px}");
    L("table{border-collapse:collapse;margin:1em 0}");
    L("th,td{border:1px solid #bbb;padding:4px 8px}");
    L("td.n{text-align:right;font-variant-numeric:tabular-nums}");
    L("th{background:#eee}");
    L("tr.total td{font-weight:bold;background:#f6f6f6}");
    L("img{max-width:100%;border:1px solid #ddd;margin:0.5em 0 1.5em 0}");
    L("</style>");
    L("</head>");
    L("<body>");
    L("<h1>" + Html(titulo) + "</h1>");
    L("<p>Serie: " + Html(NombreArchivo(archivoSeries)) + "<br>Rango: " + FechaMinutos(desde) + " a " +
      FechaMinutos(hasta) + " (fin exclusivo)<br>Potencia autorizada: " + Fijo(PAut, 3) +
      " MW<br>Factor SMEC/SCADA: " + Fijo(r.factorSMEC, 4) +
      "<br>Fechas y horas en UTC, como la serie (tablas y gráficos)</p>");
    if (r.factorSMEC == 0)
      L("<p><strong>Aviso:</strong> el factor SMEC/SCADA es 0; las energías en escala SMEC resultan 0.</p>");
  }

  void Periodos() {
    L("<h2>Períodos de restricción</h2>");
    L("<table id=\"periodos\">");
    L("<tr><th>Inicio</th><th>Fin</th><th>Muestras</th><th>Consigna media [MW]</th><th>Viento medio "
      "[m/s]</th>"
      "<th>Energía no suministrada SCADA [MWh]</th><th>Energía no suministrada SMEC "
      "[MWh]</th>" +
      std::string(ConIntervalos() ? "<th>E [p10 – p90] MWh</th>" : "") + "<th>Resultados</th></tr>");
    double total = 0;
    int muestras = 0;
    // Row i pairs a.periodos[i] with r.intervalos[i]. ConIntervalos only allows this when both
    // have the same length.
    for (size_t i = 0; i < a.periodos.size(); ++i) {
      const TResumenPeriodoRO& p = a.periodos[i];
      total += p.E_scada;
      muestras += p.muestras;
      L("<tr><td>" + FechaMinutos(p.inicio) + "</td><td>" + FechaMinutos(p.fin) + "</td><td class=\"n\">" +
        std::to_string(p.muestras) + "</td><td class=\"n\">" + Fijo(p.consignaMedia, 2) +
        "</td><td class=\"n\">" + Fijo(p.vientoMedio, 2) + "</td><td class=\"n\">" + Fijo(p.E_scada, 3) +
        "</td><td class=\"n\">" + Fijo(p.E_smec, 3) + "</td>" +
        (ConIntervalos() ? "<td class=\"n\">" + ConIntervalo(r.intervalos[i]) + "</td>" : std::string()) +
        "<td><a href=\"" + Html(NombreArchivo(p.archivoResultados)) + "\">" +
        Html(NombreArchivo(p.archivoResultados)) + "</a></td></tr>");
    }
    // The total row takes its energy from r.E_total and its sample count from the sum of the
    // periods' counts.
    L("<tr class=\"total\"><td>Total</td><td>" + std::to_string(a.periodos.size()) +
      " períodos</td><td class=\"n\">" + std::to_string(muestras) +
      "</td><td></td><td></td><td class=\"n\">" + Fijo(r.E_total, 3) + "</td><td class=\"n\">" +
      Fijo(r.factorSMEC * r.E_total, 3) + "</td>" +
      (ConIntervalos() ? "<td class=\"n\">" + ConIntervalo(r.intervaloTotal) + "</td>" : std::string()) +
      "<td><a href=\"" + Html(NombreArchivo(r.archivoHorario)) + "\">" +
      Html(NombreArchivo(r.archivoHorario)) + "</a></td></tr>");
    L("</table>");
    (void)total;
    if (a.periodos.empty()) L("<p>No hay períodos de restricción en el rango.</p>");
  }

  void Validacion(const TValidacionMC& val) {
    L("<h2>Validación del modelo combinado</h2>");
    L("<p>Potencia del modelo combinado sin consigna (sin el ajuste de corto plazo) frente a la potencia "
      "medida, en "
      "las muestras del rango que pasan los filtros de huecos, coherencia y disponibilidad y no están "
      "limitadas por "
      "la consigna: " +
      std::to_string(val.candidatas) + " muestras" +
      (val.paso > 1 ? ", estimada una de cada " + std::to_string(val.paso) : std::string()) +
      ". Sesgo = media de (estimada − medida).</p>");
    L("<table id=\"validacion\">");
    L("<tr><th>Sector de dirección</th><th>Muestras</th><th>Sesgo [MW]</th><th>RMSE "
      "[MW]</th><th>R²</th></tr>");
    auto filaVal = [&](const std::string& nombre, const TErrorModelo& e, bool negrita) {
      L(std::string(negrita ? "<tr class=\"total\">" : "<tr>") + "<td>" + nombre + "</td><td class=\"n\">" +
        std::to_string(e.n) + "</td><td class=\"n\">" + Fijo(e.sesgo, 3) + "</td><td class=\"n\">" +
        Fijo(e.rmse, 3) + "</td><td class=\"n\">" + Fijo(e.r2, 3) + "</td></tr>");
    };
    filaVal("Todas", val.total, true);
    // One row per 30° sector, from sectores[0] to sectores[11]: s = 2 is labelled "60° a 90°".
    for (int s = 0; s < 12; ++s)
      filaVal(std::to_string(30 * s) + "° a " + std::to_string(30 * (s + 1)) + "°", val.sectores[s], false);
    L("</table>");
  }

  // The censored estimator's method, fit to hand over: what it does and why, its parameters, the data
  // it learnt from, the on-farm back-test (when run), the intervals and their assumptions, the limits.
  void Metodo(const TResultadoValidacionRO* prueba) {
    // Without the censored estimator the whole section is omitted.
    if (!r.censurado) return;
    const TEstimadorCensurado& e = *r.censurado;
    const censurado::TCorrelacion& c = e.Correlacion();
    L("<h2>Método</h2>");
    L("<p>Estimador censurado de nivel local sobre la velocidad. La potencia disponible sin consigna se "
      "reconstruye con la curva medida del propio parque (potencia frente a velocidad normalizada por la "
      "densidad del aire, aprendida de las muestras sin restricción y con disponibilidad plena) desplazada "
      "por un nivel local G que actúa sobre la velocidad: P0 + (G − 1)·D, con D la sensibilidad de la "
      "curva a un cambio relativo de velocidad. G se ajusta alrededor de cada muestra restringida (±3 h) "
      "con una verosimilitud censurada: bajo la consigna la potencia medida es la disponible; en la "
      "consigna solo se sabe que la disponible es al menos la medida. La correlación de los residuos se "
      "separa en una parte lenta (un nivel compartido que se desvanece con la distancia) y una rápida, "
      "que es la única que corrige la verosimilitud. La energía no suministrada es la esperanza de "
      "(disponible − entregada) dado que la disponible es al menos la entregada.</p>");
    L("<p>Se usa porque no depende del modelo combinado (que no se evalúa para esta energía) y "
      "porque aprovecha las muestras censuradas en lugar de descartarlas.</p>");
    L("<table id=\"metodo\">");
    L("<tr><th>Parámetro</th><th>Valor</th></tr>");
    auto fila = [&](const std::string& n, const std::string& v) {
      L("<tr><td>" + n + "</td><td class=\"n\">" + v + "</td></tr>");
    };
    fila("Tramos de la curva (0,5 m/s, al menos 10 muestras)", std::to_string(e.nTramosCurva()));
    fila("Muestras sin restricción en la curva hasta el 90 % de la potencia autorizada",
         std::to_string(e.MuestrasHistoria()));
    fila("τ<sub>G</sub> (dispersión del nivel en bloques de 6 h)", Fijo(e.Tau(), 4));
    fila("a (peso de la parte lenta de la correlación)", Fijo(c.a, 3));
    fila("T (escala de la parte lenta)", Html(TextoEscalaT(c.T)));
    fila("κ<sub>f</sub> (inflación por la parte rápida)", Fijo(c.kappaF, 3));
    L("</table>");
    if (r.serie) {
      const TFiltrosDeSerie& f = r.serie->Filtros();
      // Counting starts at index 1 and skips element 0, matching the 1-based flags used elsewhere.
      auto cuenta = [](const TDAOfBoolean& b) {
        int n = 0;
        for (size_t k = 1; k < b.size(); ++k)
          n += b[k] ? 1 : 0;
        return n;
      };
      L("<p>Datos: " + std::to_string(r.serie->Series().nPuntos) + " muestras de diez minutos; filtradas " +
        std::to_string(cuenta(f.huecos)) + " por huecos, " + std::to_string(cuenta(f.coherencia)) +
        " por valores repetidos, " + std::to_string(cuenta(f.disponibilidad)) + " por disponibilidad y " +
        std::to_string(cuenta(f.cgm)) + " por consigna por debajo del 99 % de la potencia autorizada.</p>");
    }
    L("<h3>Prueba en el propio parque</h3>");
    if (prueba) {
      L("<p>Restricciones sintéticas impuestas en tramos sin restricción de la misma serie, donde la verdad "
        "se conoce; cada período real se compara con sus 10 períodos sintéticos más parecidos (" +
        std::to_string(prueba->sinteticos.size()) + " sintéticos, " + std::to_string(prueba->nReales) +
        " reales).</p>");
      L("<table id=\"prueba\">");
      L("<tr><th>Estimador</th><th>Error por período [%]</th><th>Cobertura 80 % [%]</th><th>Cobertura 95 % "
        "[%]</th></tr>");
      L("<tr><td>censurado</td><td class=\"n\">" + Fijo(100 * prueba->error, 2) + "</td><td class=\"n\">" +
        Fijo(100 * prueba->cobertura80, 1) + "</td><td class=\"n\">" + Fijo(100 * prueba->cobertura95, 1) +
        "</td></tr>");
      // A NaN errorDescrito marks the back-test value as not computed, so the row explains this
      // instead of showing a dash.
      if (std::isnan(prueba->errorDescrito))
        L("<tr><td>descrito</td><td colspan=\"3\">no calculado con este informe (lo calcula "
          "<code>aurvend-cli ro validar</code>)</td></tr>");
      else
        L("<tr><td>descrito</td><td class=\"n\">" + Fijo(100 * prueba->errorDescrito, 2) +
          "</td><td></td><td></td></tr>");
      L("</table>");
    } else {
      L("<p>No se ejecutó con este informe: <code>aurvend-cli ro validar</code> la calcula sobre la misma "
        "serie y el mismo rango.</p>");
    }
    L("<h3>Intervalos</h3>");
    L("<p>Los intervalos de 80 % (p10 – p90) y 95 % (p2,5 – p97,5) de cada período combinan la duda del "
      "nivel local (su curvatura en el ajuste) y la de lo que el nivel no explica (la varianza de cada "
      "muestra censurada, sumada con la parte rápida de la correlación), en 200 sorteos fijos. El total "
      "supone períodos independientes, algo que no se ha comprobado (en el estudio de diseño cubrió 5 de "
      "8 casos al 80 %).</p>");
    L("<h3>Validación del modelo combinado</h3>");
    L("<p>La validación del modelo combinado de este informe es dentro de muestra: el modelo se ajustó con "
      "datos que incluyen el rango validado.</p>");
    L("<h3>Límites</h3>");
    L("<ul>");
    L("<li>Las restricciones sintéticas no reproducen el comportamiento del anemómetro de la góndola "
      "bajo regulación de paso durante una restricción real.</li>");
    L("<li>Los períodos largos (24 a 48 h) son donde el intervalo de 80 % es más débil.</li>");
    L("</ul>");
  }

  // Images and links use bare file names, so they resolve only when those files sit in the HTML
  // file's own folder. This section closes the document and must come last.
  void GraficosYArchivos() {
    L("<h2>Gráficos</h2>");
    if (!a.graficoHorario.empty())
      L("<p><img src=\"" + Html(NombreArchivo(a.graficoHorario)) +
        "\" alt=\"Energía no suministrada por hora\"></p>");
    for (const TResumenPeriodoRO& p : a.periodos)
      L("<p><img src=\"" + Html(NombreArchivo(p.archivoGrafico)) + "\" alt=\"Restricción " +
        FechaMinutos(p.inicio) + " a " + FechaMinutos(p.fin) + "\"></p>");

    L("<h2>Archivos</h2>");
    L("<ul>");
    L("<li><a href=\"" + Html(NombreArchivo(r.archivoHorario)) + "\">" +
      Html(NombreArchivo(r.archivoHorario)) + "</a> (energías por hora)</li>");
    for (const TResumenPeriodoRO& p : a.periodos)
      L("<li><a href=\"" + Html(NombreArchivo(p.archivoResultados)) + "\">" +
        Html(NombreArchivo(p.archivoResultados)) + "</a></li>");
    L("</ul>");
    L("</body>");
    L("</html>");
  }

private:
  // Each call appends one line and its newline to the text.
  void L(const std::string& s) { h += s + "\n"; }
  // The interval column is shown only when a censored estimator is present and there is exactly
  // one interval per period. A length mismatch leaves the column out rather than pairing rows
  // wrongly.
  bool ConIntervalos() const { return r.censurado && r.intervalos.size() == a.periodos.size(); }
  static std::string ConIntervalo(const TIntervaloENS& i) {
    return Fijo(i.E, 3) + " [" + Fijo(i.p10, 3) + " – " + Fijo(i.p90, 3) + "]";
  }

  const TResultadoRestricciones& r; // the run drawn
  const TArchivosInformeRO& a;      // its charts, already named
  const TParque_ModeloTeorico& MT;
  std::string h;
};

// The charts of every period and of the hourly energies, into `lote`. The periods' charts are drawn
// on as many workers as the run used (each chart is independent; its file name is fixed first).
void GuardarGraficos(const TResultadoRestricciones& r, TArchivosInformeRO& a, TLoteArchivos& lote) {
  // n is the shorter of the periods and the windows. Summaries and provisional names are all fixed
  // on this thread before any worker starts, so only this thread changes the batch.
  const double PAut = r.ModeloMC->ModeloTeorico->potencia_autorizada_mw;
  const size_t n = std::min(r.periodos.size(), r.ventanas.size());
  std::vector<std::string> destinos;
  for (size_t i = 0; i < n; ++i) {
    a.periodos.push_back(ResumenPeriodoRO(r.periodos[i], r.ventanas[i], r.factorSMEC));
    destinos.push_back(lote.Destino(a.periodos.back().archivoGrafico));
  }
  AsegurarAplicacionGrafica(); // the toolkit is set up on this thread, before any worker draws
  // Workers only read a.periodos and destinos, and each writes its own file. The first lambda
  // argument is not used.
  ParallelFor(static_cast<int>(n), std::max(1, r.nTrabajadores), [&](int, int i) {
    GuardarGraficoPeriodoRO(r.ventanas[size_t(i)], a.periodos[size_t(i)], PAut, destinos[size_t(i)]);
  });
  if (!r.energiasHorarias.empty()) {
    std::string h = r.archivoHorario;
    // "horas.xlt" becomes "horas.png". Any other extension is kept, and ".png" is appended after
    // it.
    if (h.size() > 4 && h.compare(h.size() - 4, 4, ".xlt") == 0) h.erase(h.size() - 4);
    a.graficoHorario = h + ".png";
    GuardarGraficoHorarioRO(r.energiasHorarias, r.factorSMEC, lote.Destino(a.graficoHorario));
  }
}

} // namespace

// Charts are always drawn. The HTML is written only when a validation is given, next to the hourly
// file, with its sections in a fixed order. Files from a previous report are replaced only if
// everything succeeds.
TArchivosInformeRO GuardarGraficosEInformeRO(const TResultadoRestricciones& r,
                                             const std::string& archivoSeries, double desde, double hasta,
                                             const TValidacionMC* validacion,
                                             const TResultadoValidacionRO* prueba) {
  TArchivosInformeRO a;
  // Every file under a provisional name, all put in place at the end: a failure leaves the files of a
  // previous report as they were.
  TLoteArchivos lote;
  try {
    GuardarGraficos(r, a, lote);
    if (validacion) {
      a.html = (std::filesystem::path(Carpeta(r.archivoHorario)) / "informe_restricciones.html").string();
      THtmlInformeRO html(r, a);
      html.Cabecera(archivoSeries, desde, hasta);
      html.Periodos();
      html.Validacion(*validacion);
      html.Metodo(prueba);
      html.GraficosYArchivos();
      TEscritorTexto f(lote.Destino(a.html), a.html);
      f.Escribir(html.Texto());
      f.Cerrar();
    }
  } catch (const Exception& e) {
    // A failure names the final files instead of the provisional ones. As the exception leaves,
    // the batch's destructor removes every provisional file, and Publicar is never reached.
    throw Exception(lote.ConNombresFinales(e.what()));
  }
  // Publicar itself can raise, naming the first file it could not put in place.
  lote.Publicar();
  return a;
}
