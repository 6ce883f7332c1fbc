// aurvend-cli's help, version, output mode, input checks and labelled summaries.
#include "cli/ayuda.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <unistd.h>

#include "farm/ucurvasaeros.h"
#include "num/uauxiliares.h"
#include "num/uevaluador.h"
#include "series/useriestemporales.h"
#include "series/uvaloresimposibles.h"

#ifndef AURVEND_VERSION
// Used only when the build does not define AURVEND_VERSION; AyudaOVersion prints it after the
// program name for --version and -V.
#define AURVEND_VERSION "0.1"
#endif

namespace cli {

namespace {

// The map is a function-local static, so it exists on first use, even when a TRegistroEjemplo
// global below is constructed before anything else in this file. Key: the command's name; value:
// its example line and then its optional detail text. A second registration under the same name
// replaces the first.
std::map<std::string, std::pair<std::string, std::string>>& Ejemplos() {
  static std::map<std::string, std::pair<std::string, std::string>> e;
  return e;
}

// Set only by QuitarOpcionesDeSalida. Automatico leaves the choice to whether standard output is a
// terminal; if both --tsv and --resumen are given, the last one wins.
enum class TModoSalida { Automatico, Resumen, Tsv };
TModoSalida modoSalida = TModoSalida::Automatico;
// Set by --detalle. It keeps the computation's detail lines on screen, because DetalleAlRegistro
// then returns false.
bool conDetalle = false;

// Commands whose output has a labelled summary besides the exact lines.
bool TieneResumen(const std::string& nombre) {
  // Names must match the keys of Comandos() exactly, family and subcommand joined by one space, or
  // the output note is left out of that command's help.
  return nombre == "mt simular" || nombre == "mt viento" || nombre == "mc potencia" ||
         nombre == "ro procesar" || nombre == "ro ventana" || nombre == "ro validar";
}

// Prints the usage line, then the detail text (only when one was registered and is not empty),
// then the example, then the output note for commands with a summary. A command with no
// registration gets the usage line and, at most, the note.
void AyudaComando(const TComando& c) {
  // ayuda is printed from its second character on, straight after the program name.
  std::cout << "Uso: aurvend-cli" << c.ayuda.substr(1) << "\n";
  const auto it = Ejemplos().find(c.nombre);
  if (it != Ejemplos().end() && !it->second.second.empty()) std::cout << "\n" << it->second.second;
  if (it != Ejemplos().end()) std::cout << "\nEjemplo:\n  aurvend-cli " << it->second.first << "\n";
  if (TieneResumen(c.nombre))
    std::cout << "\nSalida: en un terminal, o con --resumen, un resumen con nombres y unidades;\n"
                 "redirigida a un archivo o a otro programa, o con --tsv, las líneas exactas de\n"
                 "siempre (reales de 24 caracteres, separados por tabuladores) para los scripts.\n";
}

// Fixed-point text with the given decimals, used by every summary below, e.g. Fijo(1.23456, 3)
// gives "1.235".
std::string Fijo(double x, int decimales) {
  return RealFijoPunto(x, decimales);
}

// Formats a day-number date with the same pattern in every message, so the dates in errors and
// summaries read alike.
std::string Fecha(double t) {
  return FormatearFechaHora("yyyy-mm-dd hh:nn", t);
}

// The first-sample and last-sample instants of a series file, from its header; false when the
// header cannot be read (the computation then reports the file's own error).
bool CabeceraSeries(const std::string& archivo, double& t0, double& t1) {
  try {
    const TCabeceraSeries c = LeerCabeceraSeries(archivo);
    if (c.nPuntos < 1) return false;
    // t0 is in days: the date's day number plus the time of day as a fraction of a day.
    t0 = CodificarFecha(c.anio, c.mes, c.dia) + CodificarHora(c.hora, c.minuto, c.segundo);
    // The last sample lies (n − 1) steps after the first, and the step in hours is divided by 24
    // to make it days. Example: 145 samples every 1/6 h give t1 = t0 + 144 · (1/6) / 24 = t0 + 1
    // day.
    t1 = t0 + (c.nPuntos - 1) * c.dtEntreMuestras_horas / 24.0;
    // A step that makes t1 infinite or NaN counts as an unreadable header, so the range check is
    // skipped instead of comparing against a bad end.
    return std::isfinite(t1);
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace

// Runs during static initialisation for each global below, storing its example and detail under
// the command's name.
TRegistroEjemplo::TRegistroEjemplo(const std::string& nombre, std::string ejemplo, std::string detalle) {
  Ejemplos()[nombre] = {std::move(ejemplo), std::move(detalle)};
}

// Returns true only when it has printed something and set rc; on false the caller goes on and
// parses the command itself. --version counts only as the first argument. --help is looked for
// only from the second argument on, so "aurvend-cli --help" alone returns false.
bool AyudaOVersion(int argc, char** argv, int& rc) {
  if (argc < 2) return false;
  const std::string primero = argv[1];
  if (primero == "--version" || primero == "-V") {
    std::cout << "aurvend-cli " << AURVEND_VERSION << "\n";
    rc = 0;
    return true;
  }
  bool pideAyuda = false;
  // --help or -h may come anywhere after the first word, e.g. "mt simular --v 9 -h" still shows
  // the help for "mt simular".
  for (int i = 2; i < argc; ++i)
    pideAyuda = pideAyuda || std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h";
  if (!pideAyuda) return false;
  auto& comandos = Comandos();
  // The two-word name is tried first, so "mt simular --help" shows that subcommand instead of the
  // listing for the "mt" family.
  if (argc >= 3) {
    const auto it = comandos.find(primero + " " + argv[2]);
    if (it != comandos.end()) {
      AyudaComando(it->second);
      rc = 0;
      return true;
    }
  }
  if (const auto it = comandos.find(primero); it != comandos.end()) {
    AyudaComando(it->second);
    rc = 0;
    return true;
  }
  // Falls back to listing the whole family. Example: "mt --help", with no command named "mt",
  // prints one header and then the usage of every command whose name starts with "mt ".
  bool familia = false;
  for (const auto& [nombre, c] : comandos)
    if (nombre.rfind(primero + " ", 0) == 0) {
      if (!familia)
        std::cout << "Comandos de " << primero << " (aurvend-cli " << primero << " SUBCOMANDO --help):\n";
      familia = true;
      std::cout << c.ayuda << "\n";
    }
  if (familia) {
    rc = 0;
    return true;
  }
  return false;
}

std::string AyudaGeneralSalida() {
  return "  --version         muestra la versión\n"
         "  COMANDO --help    uso y un ejemplo del comando\n\n"
         "Salida: en un terminal, o con --resumen, los comandos que calculan (mt simular, mt viento,\n"
         "mc potencia, ro procesar, ro ventana) muestran un resumen con nombres y unidades; redirigida\n"
         "a un archivo o a otro programa, o con --tsv, escriben las líneas exactas de siempre para los\n"
         "scripts. Estado de salida: 0 si terminó bien, 1 ante un error (nada se escribe si los datos\n"
         "son imposibles).\n"
         "En un terminal, las líneas de detalle del cálculo (ro, mc, calibrador, me: fechas de cada\n"
         "muestra, iteraciones, sectores) van al archivo aurvend-cli.log de la carpeta de la central y\n"
         "se ve la barra de progreso y el resumen; --detalle las muestra en pantalla como antes.\n";
}

// Strips --tsv, --resumen and --detalle from anywhere in the arguments and records them in the
// file's globals. It must run before SalidaResumen or DetalleAlRegistro are asked, and the other
// arguments keep their order.
TArgs QuitarOpcionesDeSalida(const TArgs& args) {
  TArgs r;
  for (const auto& a : args) {
    if (a == "--tsv")
      modoSalida = TModoSalida::Tsv;
    else if (a == "--resumen")
      modoSalida = TModoSalida::Resumen;
    else if (a == "--detalle")
      conDetalle = true;
    else
      r.push_back(a);
  }
  return r;
}

bool DetalleAlRegistro() {
  // Detail lines go to the log only when all three hold. Piped output, or --tsv, keeps them in the
  // output stream even with --resumen.
  return !conDetalle && modoSalida != TModoSalida::Tsv && ::isatty(STDOUT_FILENO) == 1;
}

// --resumen forces the summary even when piped and --tsv forces the exact lines even on a
// terminal; otherwise the summary is shown only when standard output is a terminal.
bool SalidaResumen() {
  switch (modoSalida) {
  case TModoSalida::Resumen:
    return true;
  case TModoSalida::Tsv:
    return false;
  default:
    return ::isatty(STDOUT_FILENO) == 1;
  }
}

// Each option is checked only when present. Every test is written as "not in range", so a NaN
// value fails it too; a NaN --v is reported with the "negative" message.
void ValidarViento(const TOpciones& op) {
  if (op.tiene("v")) {
    const double v = op.real("v");
    if (!(v >= 0))
      throw Exception("La velocidad del viento (--v) no puede ser negativa: " + op.texto("v") + " m/s");
    if (!(v <= VELOCIDAD_MEDIDA_MAXIMA))
      throw Exception("La velocidad del viento (--v) debe ser como mucho " +
                      RealATextoGeneral(VELOCIDAD_MEDIDA_MAXIMA) + " m/s: " + op.texto("v") + " m/s");
  }
  if (op.tiene("rho")) {
    const double rho = op.real("rho");
    if (!(rho >= DENSIDAD_AIRE_MINIMA && rho <= DENSIDAD_AIRE_MAXIMA))
      throw Exception("La densidad del aire (--rho) debe estar entre " +
                      RealATextoGeneral(DENSIDAD_AIRE_MINIMA) + " y " +
                      RealATextoGeneral(DENSIDAD_AIRE_MAXIMA) + " kg/m³: " + op.texto("rho"));
  }
  if (op.tiene("cgm")) {
    const double cgm = op.real("cgm");
    if (!(cgm >= 0 && std::isfinite(cgm)))
      throw Exception("La consigna (--cgm) debe ser un número finito no negativo de MW: " + op.texto("cgm"));
  }
  if (op.tiene("dir")) {
    const double d = op.real("dir");
    // Both 0 and 360 are accepted.
    if (!(d >= 0 && d <= 360))
      throw Exception("La dirección del viento (--dir) debe estar entre 0 y 360 grados: " + op.texto("dir"));
  }
}

// Without --hilos nothing is checked, so the command's own default stands.
void ValidarHilos(const TOpciones& op) {
  if (!op.tiene("hilos")) return;
  const int n = op.entero("hilos");
  if (n < 1) throw Exception("El número de hilos (--hilos) debe ser 1 o más: " + op.texto("hilos"));
  if (n > MAX_HILOS_CLI)
    throw Exception("El número de hilos (--hilos) debe ser " + std::to_string(MAX_HILOS_CLI) +
                    " o menos: " + op.texto("hilos"));
}

// Dates are day numbers. With incluyeDiaHasta, --hasta names a day that is included, so equal
// dates are allowed and the range ends at the next midnight. Example: 2016-03-01 to 2016-03-31
// gives fin = 2016-04-01 00:00.
void ValidarRangoFechas(double desde, double hasta, bool incluyeDiaHasta, const std::string& archivoSas) {
  if (incluyeDiaHasta ? desde > hasta : desde >= hasta)
    throw Exception("La fecha --desde (" + Fecha(desde) + ") debe ser anterior a --hasta (" + Fecha(hasta) +
                    ")");
  const double fin = incluyeDiaHasta ? hasta + 1 : hasta;
  double t0 = 0, t1 = 0;
  // A header that cannot be read skips only the series check; the order check above has already
  // run.
  if (!CabeceraSeries(archivoSas, t0, t1)) return;
  // The range is rejected only when it does not overlap the series at all. A range that starts
  // after the last sample, or ends at or before the first, fails; a partial overlap passes.
  if (desde > t1 || fin <= t0)
    throw Exception("El rango " + Fecha(desde) + " a " + Fecha(fin) + " queda fuera de la serie " +
                    archivoSas + " (primera muestra " + Fecha(t0) + ", última " + Fecha(t1) + ")");
}

// Only warns on standard error and lets the computation go on.
void AvisarFactorSMEC(double factor) {
  if (factor == 0)
    std::cerr << "Aviso: factor SMEC/SCADA 0 (--factor): las energías en escala SMEC resultan 0\n";
}

// Power density is multiplied by 1e6 to print in W/m², powers are printed with 3 decimals and
// speeds with 2, one tab-separated row per turbine.
void ResumenSimulacionMT(const TResultadoSimulacionMT& r) {
  std::cout << "Potencia del parque: " << Fijo(r.potencia, 3) << " MW\n"
            << "Velocidad libre: " << Fijo(r.v_libre, 2) << " m/s\n"
            << "Velocidad modelada en la estación: " << Fijo(r.v_meteo_modelo, 2) << " m/s\n"
            << "Molino\tDensidad de potencia media [W/m²]\tPotencia [MW]\n";
  for (const TResultadoMolinoMT& m : r.molinos)
    std::cout << m.nid << "\t" << Fijo(m.dp_media * 1e6, 1) << "\t" << Fijo(m.potencia, 3) << "\n";
}

void ResumenVientoMT(const TResultadoVientoMT& r) {
  std::cout << "Velocidad en la estación: " << Fijo(r.v, 3) << " m/s\n"
            << "Densidad de potencia libre: " << Fijo(r.dp_libre * 1e6, 1) << " W/m²\n";
}

void ResumenPotenciasMC(const TPotenciasMC& p) {
  std::cout << "Potencia con la consigna (modelo combinado): " << Fijo(p.PConCGM, 3) << " MW\n"
            << "Potencia sin la consigna (modelo combinado): " << Fijo(p.PSinCGM, 3) << " MW\n"
            << "Potencia teórica sin la consigna: " << Fijo(p.PTeoSinCGM, 3) << " MW\n";
}

void ResumenRestricciones(const TResultadoRestricciones& r) {
  // The interval column appears only for a censored estimate with exactly one interval per period;
  // otherwise the table has four columns. ventanas is read with the periods' index.
  const bool conIntervalos = r.intervalos.size() == r.periodos.size() && r.censurado;
  std::cout << "Reporte horario: " << r.archivoHorario << "\n"
            << "Factor SMEC/SCADA: " << RealATextoGeneral(r.factorSMEC) << "\n"
            << "Inicio\tFin\tEnergía no suministrada SCADA [MWh]\tEnergía no suministrada SMEC [MWh]"
            << (conIntervalos ? "\tE [p10 – p90] MWh" : "") << "\n";
  for (size_t i = 0; i < r.periodos.size(); ++i)
    std::cout << Fecha(r.periodos[i].fechaInicio) << "\t" << Fecha(r.periodos[i].fechaFin) << "\t"
              << Fijo(r.ventanas[i].E_aj, 3) << "\t" << Fijo(r.factorSMEC * r.ventanas[i].E_aj, 3)
              << (conIntervalos ? "\t" + EnergiaConIntervalo(r.intervalos[i]) : "") << "\n";
  // SMEC figures are always the SCADA energy times the factor, so a factor of 0 prints zeros, as
  // AvisarFactorSMEC warns.
  std::cout << "Total (" << r.periodos.size() << " períodos): " << Fijo(r.E_total, 3) << " MWh SCADA, "
            << Fijo(r.factorSMEC * r.E_total, 3) << " MWh SMEC\n";
  if (conIntervalos)
    std::cout << "Total E [p10 – p90] MWh: " << EnergiaConIntervalo(r.intervaloTotal)
              << " (supone períodos independientes)\n";
}

// Example: E 12.3456, p10 10 and p90 15 give "12.346 [10.000 – 15.000]".
std::string EnergiaConIntervalo(const TIntervaloENS& i) {
  return Fijo(i.E, 3) + " [" + Fijo(i.p10, 3) + " – " + Fijo(i.p90, 3) + "]";
}

void ResumenVentana(const TResultadoVentana& r) {
  std::cout << "Resultados: " << r.archivoResultados << "\n"
            << "Energía no suministrada SCADA: " << Fijo(r.E_aj, 3) << " MWh\n"
            << "Energía no suministrada SMEC: " << Fijo(r.factorSMEC * r.E_aj, 3) << " MWh\n";
}

// --- One example per command ---

TRegistroEjemplo ejEvaluar("evaluar", "evaluar \"2*(3+4)^2\"");
// Each global registers at start-up, under the command's exact name; a name that Comandos() lacks
// is never shown by AyudaComando. The third argument, when given, is printed before the example.
TRegistroEjemplo ejSeriesInfo("series info", "series info --sas c1/c1_series10min.sas");
TRegistroEjemplo ejSeriesGenerar("series generar",
                                 "series generar --sas prueba.sas --desde 2016-01-01 --dias 30 --semilla 7");
// The example line is built from adjacent literals that the compiler joins; the detail text that
// follows is printed as is, and its own "\n" breaks set the line lengths.
TRegistroEjemplo ejSeriesImportar(
    "series importar",
    "series importar --csv scada.csv --nid 12 --columnas "
    "\"fecha=Fecha,vel=WS,dir=WD,pe=P_kW,temp=T,cgm=SP_kW,"
    "disp=Disp\" --separador \";\" --decimal \",\" --formato-fecha \"%d/%m/%Y %H:%M\" --utc-offset +01:00 "
    "--kw "
    "pe,cgm --constantes \"pres=1013,hr=70\"",
    "Canales: vel [m/s], dir [grados], pe [MW], temp [°C], pres [hPa], hr [%], cgm (consigna) [MW],\n"
    "disp (disponibilidad) y extra (opcional, 0 si falta). COL es el nombre de la columna en la cabecera o "
    "su\n"
    "número (desde 1); fecha=DIA+HORA une dos columnas. Un canal sin columna necesita un valor en\n"
    "--constantes (se avisa). --kw: canales en kW que se pasan a MW.\n"
    "Fechas: --formato-fecha con %Y %y %m %d %H %M %S %z; por omisión aaaa-mm-dd hh:mm[:ss] (también con\n"
    "T y con desplazamiento +hh:mm o Z). Se pasan a UTC restando --utc-offset (o el desplazamiento que\n"
    "trae la fecha).\n"
    "Se escribe una muestra cada 10 minutos de la primera a la última fecha: las fechas ausentes y las\n"
    "celdas vacías (o NaN, NA, -) quedan como hueco (-99999); una fecha repetida conserva la primera fila;\n"
    "las fechas fuera de la grilla de 10 minutos se descartan. Un valor ilegible detiene la importación\n"
    "nombrando línea y columna, sin escribir nada. Por omisión escribe c<N>/c<N>_series10min.sas en la\n"
    "carpeta base (AURVEND_BASE).\n"
    "Hora local: --zona Europe/Madrid (base de zonas del sistema) en lugar de --utc-offset. Una fecha en\n"
    "la hora que se salta en primavera detiene la importación; la hora repetida en otoño se lee en el\n"
    "orden del archivo (primero verano, luego invierno) o con el desplazamiento de la fecha (%z). Con\n"
    "--zona, una fecha fuera de la grilla de 10 minutos detiene la importación.\n"
    "Por molino: --por-molino largo (una fila por molino y fecha; molino=COL en --columnas) o ancho (una\n"
    "columna por molino y canal; {molino} en el nombre, p. ej. vel=WS_{molino}; sin {molino}, columna del\n"
    "parque). Los molinos son los del .pmt del parque (--pmt); --nombres-molinos \"R80711=1,...\" da los\n"
    "nombres de la exportación. Un molino informa si tiene potencia y velocidad; pe es la suma, vel, temp,\n"
    "pres y hr la media, dir la media circular de los que informan; disp, los disponibles / molinos del\n"
    "parque (p.u.): con disp=COL, los de --codigos-disponible; sin ella, los que informan salvo vel >= 5\n"
    "m/s con potencia < 2 % de la nominal; extra, los molinos que informan. Un molino repetido en una\n"
    "fecha, o ausente de la exportación, detiene la importación.\n"
    "Ejemplo por molino: series importar --csv scada.csv --nid 12 --por-molino largo --columnas\n"
    "\"fecha=Date_time,molino=Turbine,vel=Ws_avg,dir=Wa_avg,pe=P_avg,temp=Ot_avg,cgm=Setpoint\"\n"
    "--zona Europe/Madrid --separador \";\" --decimal \",\" --kw pe,cgm --constantes \"pres=1013,hr=70\"\n");
TRegistroEjemplo ejMtSimular("mt simular", "mt simular --pmt c1/c1_parque_mt.pmt --dir 270 --v 9.5");
TRegistroEjemplo ejMtViento("mt viento", "mt viento --pmt c1/c1_parque_mt.pmt --dir 270 --v 9.5 --p 30");
TRegistroEjemplo ejMtMapa("mt mapa", "mt mapa --pmt c1/c1_parque_mt.pmt --dir 270 --v 9.5 --out mapa.png");
TRegistroEjemplo ejMtImportar(
    "mt importar",
    "mt importar --molinos molinos.csv --curvas curvas.csv --estacion \"21 H 560000 6180000 120\" --nid 12 "
    "--nombre \"Parque Norte\" --potencia-autorizada 50",
    "molinos.csv: cabecera id,curva,xe,yn[,etha] (molino, curva, UTM este y norte en el huso de la "
    "estación).\n"
    "curvas.csv: cabecera curva,modelo,diametro,v,p, una fila por punto (m/s y MW, velocidades crecientes).\n"
    "Separador coma, decimal punto. --estacion: huso, letra de zona, este, norte y cota de la estación.\n"
    "El modelo lleva los parámetros de un modelo nuevo (72 sectores, alfa 0.5, gamma 0.4, fpv3pe 1.8,\n"
    "pérdidas 0.035, potencia nominal = autorizada, tabla de la estación en 1). Por omisión escribe\n"
    "c<N>/c<N>_parque_mt.pmt en la carpeta base (AURVEND_BASE).\n");
TRegistroEjemplo ejMeCrear("me crear",
                           "me crear --pmt c1/c1_parque_mt.pmt --sas c1/c1_series10min.sas --inf 5 "
                           "--sup 95");
TRegistroEjemplo ejCalCrear("calibrador crear",
                            "calibrador crear --pmt c1/c1_parque_mt.pmt --sas c1/c1_series10min.sas");
TRegistroEjemplo ejCalCalibrar("calibrador calibrar",
                               "calibrador calibrar --clp c1/c1_calibrador.clp --out c1/c1_calibrador.clp");
TRegistroEjemplo ejCalEtha("calibrador etha", "calibrador etha --clp c1/c1_calibrador.clp");
TRegistroEjemplo ejCalObjetivo("calibrador objetivo", "calibrador objetivo --clp c1/c1_calibrador.clp");
TRegistroEjemplo ejMcCrear("mc crear", "mc crear --clp c1/c1_calibrador.clp");
TRegistroEjemplo ejMcPotencia("mc potencia",
                              "mc potencia --pmc c1/c1.pmc --v 9 --dir 270 --rho 1.225 --cgm 50");
// The detail's closing lines document checks made before computing, which ValidarRangoFechas and
// ValidarHilos above carry out.
TRegistroEjemplo ejRoProcesar(
    "ro procesar",
    "ro procesar --pmc c1/c1.pmc --sas c1/c1_series10min.sas --desde 2016-03-01 --hasta 2016-03-31 --factor "
    "0.98 "
    "--informe",
    "Además escribe, junto a cada ResultadosMC_<inicio><fin>.xlt, el gráfico GraficoRO_<inicio><fin>.png "
    "del\n"
    "período (potencia medida, consigna, potencia sin restricción reconstruida, energía no suministrada\n"
    "sombreada, viento en el eje derecho) y, junto al reporte horario, el gráfico de las energías por hora.\n"
    "  --informe         escribe también informe_restricciones.html en la carpeta: tabla de períodos con\n"
    "                    unidades, total, validación del modelo combinado (sesgo, RMSE y R² por sector\n"
    "                    de 30°) y enlaces a los gráficos y a los .xlt; se abre en cualquier navegador.\n"
    "Antes de calcular se rechazan --desde posterior a --hasta, un rango fuera de la serie y --hilos < 1.\n");
// "ro validar" also has a summary, by TieneResumen; its detail describes the --tsv line format
// that scripts read.
TRegistroEjemplo ejRoValidar(
    "ro validar",
    "ro validar --pmc c1/c1.pmc --sas c1/c1_series10min.sas --desde 2016-03-01 --hasta 2016-03-31",
    "Se imponen restricciones sintéticas (20 por ronda) en tramos sin restricción del propio parque, se\n"
    "vuelve a correr el estimador censurado sobre cada serie así modificada y cada período real se\n"
    "compara con sus 10 períodos sintéticos más parecidos. Con --tsv, una línea por estimador:\n"
    "validacion <estimador> <error_%> <cobertura80_%> <cobertura95_%> <n_sinteticos> (el descrito no\n"
    "tiene intervalos: \"-\"). El estimador descrito evalúa el modelo combinado en cada período\n"
    "sintético y se lleva casi todo el tiempo (cientos de veces el trabajo de restricciones); con\n"
    "--sin-descrito la prueba tarda del orden del propio trabajo.\n");
// The example's dates cover one week, with --hasta included.
TRegistroEjemplo ejRoVentana("ro ventana", "ro ventana --pmc c1/c1.pmc --sas c1/c1_series10min.sas --desde "
                                           "2016-03-01 --hasta 2016-03-08 --factor 0.98 --matrices");

} // namespace cli
