// aurvend-cli: the operating-restriction family ("ro procesar", "ro ventana", "ro validar").
#include <algorithm>
#include <cmath>
#include <iostream>

#include "cli/ayuda.h"
#include "cli/comandos.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "workflows/wbasedatos.h"
#include "workflows/wimportar_zona.h"
#include "workflows/winforme_ro.h"
#include "workflows/wrestricciones.h"
#include "workflows/wvalidacion_ro.h"

namespace {

// The SMEC/SCADA factor: --factor when given, else read from the central database through the gateway
// (--pasarela URL or AURVEND_PASARELA), before any file is written.
struct TFactorCLI {
  std::unique_ptr<TDBveskCon> con;
  TFuenteFactorSMEC fuente;
  bool deLaBase = false;

  // The warning of a factor 0, saying where it came from.
  void Avisar(double factor) const {
    if (!deLaBase) {
      cli::AvisarFactorSMEC(factor);
    } else if (factor == 0) {
      std::cerr
          << "Aviso: factor SMEC/SCADA 0 en la base de datos (factor_smec_scada vacío o 0): las energías en "
             "escala SMEC resultan 0\n";
    }
  }
};

TFactorCLI Factor(const cli::TOpciones& o) {
  TFactorCLI f;
  if (o.tiene("factor")) {
    const double x = o.real("factor");
    // The same range the computation takes, refused here naming the option.
    if (!(x >= 0 && x <= 2))
      throw Exception(
          "La opción --factor debe estar entre 0 y 2 (mayor que 0, o 0 sin factor SMEC/SCADA) y es " +
          RealATextoGeneral(x));
    f.fuente = FactorFijo(x);
  } else {
    f.con = ConexionPasarela(o.texto("pasarela", ""));
    f.fuente = FactorDeBD(*f.con);
    f.deLaBase = true;
  }
  return f;
}

std::string FechaMinutos(double t) {
  return FormatearFechaHora("yyyy-mm-dd hh:nn", t);
}

// --estimador censurado|descrito (descrito when absent). Asked for on the command line, the censored
// estimator is required: a history too short for its curve stops the run.
TOpcionEstimador Estimador(const cli::TOpciones& o) {
  TOpcionEstimador e;
  e.tipo = TipoEstimadorDeTexto(o.texto("estimador", "descrito"));
  e.exigido = e.tipo == TTipoEstimador::Censurado;
  return e;
}

// "Calcular solo las R.O.": every results file and the hourly report, then one line per period
// (start, end, energy SCADA, energy SMEC) and the totals.
int RoProcesar(const cli::TArgs& args) {
  cli::TOpciones o(args,
                   {"pmc", "sas", "desde", "hasta", "buffer", "factor", "carpeta", "hilos", "pasarela",
                    "estimador", "zona"},
                   {"informe"});
  const std::string pmc = o.texto("pmc"), sas = o.texto("sas");
  const double desde = TextoAFecha(o.texto("desde"));
  const double hasta = TextoAFecha(o.texto("hasta"));
  cli::ValidarHilos(o);
  cli::ValidarRangoFechas(desde, hasta, true, sas);
  const int B = o.entero("buffer", 6, 1, cli::MAX_BUFFER_CLI);
  const TFactorCLI factor = Factor(o);
  // --zona, or the zone kept with the farm by its import: the hourly energies also in the operator's
  // clock (an unknown zone stops the run before anything is written).
  std::unique_ptr<TZonaHoraria> zona;
  if (o.tiene("zona")) zona = std::make_unique<TZonaHoraria>(o.texto("zona"));
  auto conZonaDelParque = [&zona](TFuenteFactorSMEC fuente) -> TFuenteFactorSMEC {
    return [&zona, fuente](int nid) {
      if (!zona)
        if (const std::string z = ZonaDelParque(nid); !z.empty()) try {
            zona = std::make_unique<TZonaHoraria>(z);
          } catch (const Exception& e) {
            throw Exception("Zona horaria guardada con el parque en " + ArchivoZonaDelParque(nid) + ": " +
                            e.what());
          }
      return fuente ? fuente(nid) : 0.0;
    };
  };
  // The output folder stays locked from the job's first file to the report's last one.
  std::shared_ptr<TCerrojoCarpeta> cerrojo;
  const std::string carpeta = o.texto("carpeta", "");
  TResultadoRestricciones r = CalcularSoloRestricciones(
      pmc, sas, desde, hasta, B, conZonaDelParque(ConCerrojoDeCarpeta(factor.fuente, carpeta, cerrojo)),
      carpeta, o.entero("hilos", 0), Estimador(o));
  // Charts always (files beside the results), the report on request; the exact output mode prints no
  // line more than before.
  factor.Avisar(r.factorSMEC);
  const TArchivosInformeRO inf =
      GraficosEInformeRestricciones(r, sas, desde, hasta + 1, o.tiene("informe"), o.entero("hilos", 0));
  const std::string horariasLocales = zona ? EscribirHorariasEnHoraLocal(r, *zona) : "";
  if (cli::SalidaResumen()) {
    cli::ResumenRestricciones(r);
    if (!inf.html.empty()) std::cout << "Informe: " << inf.html << "\n";
    std::cout << "Fechas y horas en UTC, como la serie";
    if (zona)
      std::cout << "; energías horarias en hora local (" << zona->Nombre() << "): " << horariasLocales;
    std::cout << "\n";
    return 0;
  }
  std::cout << "Reporte horario: " << r.archivoHorario << "\n";
  if (zona)
    std::cout << "Reporte horario en hora local (" << zona->Nombre() << "): " << horariasLocales << "\n";
  for (size_t i = 0; i < r.periodos.size(); ++i)
    std::cout << "Período\t" << FechaMinutos(r.periodos[i].fechaInicio) << "\t"
              << FechaMinutos(r.periodos[i].fechaFin) << "\t" << cli::RealCLI(r.ventanas[i].E_aj) << "\t"
              << cli::RealCLI(r.factorSMEC * r.ventanas[i].E_aj) << "\n";
  std::cout << "Total\t" << r.periodos.size() << " períodos\t\t" << cli::RealCLI(r.E_total) << "\t"
            << cli::RealCLI(r.factorSMEC * r.E_total) << "\n";
  return 0;
}

// "Calcular con todos los datos": the whole range as one interval.
int RoVentana(const cli::TArgs& args) {
  cli::TOpciones o(
      args, {"pmc", "sas", "desde", "hasta", "buffer", "factor", "carpeta", "hilos", "pasarela", "estimador"},
      {"matrices", "solo-teorico"});
  const TOpcionEstimador estimador = Estimador(o);
  auto MC = TParque_ModeloCombinado::CreateLoadFromFile(o.texto("pmc"));
  const double desde = TextoAFecha(o.texto("desde"));
  const double hasta = TextoAFecha(o.texto("hasta"));
  cli::ValidarHilos(o);
  cli::ValidarRangoFechas(desde, hasta, false, o.texto("sas"));
  const TFactorCLI factor = Factor(o);
  TDAofRecsEnergiaPorFecha energias;
  TResultadoVentana r = CalcularConTodosLosDatos(*MC, o.texto("sas"), desde, hasta,
                                                 o.entero("buffer", 6, 1, cli::MAX_BUFFER_CLI), factor.fuente,
                                                 o.tiene("solo-teorico"), o.tiene("matrices"), energias,
                                                 o.texto("carpeta", ""), o.entero("hilos", 0), estimador);
  factor.Avisar(r.factorSMEC);
  if (cli::SalidaResumen()) return cli::ResumenVentana(r), 0;
  std::cout << "Resultados: " << r.archivoResultados << "\n";
  std::cout << "Energía no suministrada SCADA [MWh]\t" << cli::RealCLI(r.E_aj) << "\n";
  std::cout << "Energía no suministrada SMEC [MWh]\t" << cli::RealCLI(r.factorSMEC * r.E_aj) << "\n";
  return 0;
}

// A percentage with three decimals; "-" when there is none.
std::string Porcentaje(double x) {
  return std::isfinite(x) ? RealFijoPunto(100 * x, 3) : "-";
}

// The on-farm back-test: the censored estimator's matched error and coverage, and the described one's
// error on the same synthetic periods.
int RoValidar(const cli::TArgs& args) {
  cli::TOpciones o(args, {"pmc", "sas", "desde", "hasta", "rondas", "semilla", "hilos"}, {"sin-descrito"});
  const std::string pmc = o.texto("pmc"), sas = o.texto("sas");
  const double desde = TextoAFecha(o.texto("desde"));
  const double hasta = TextoAFecha(o.texto("hasta"));
  cli::ValidarHilos(o);
  cli::ValidarRangoFechas(desde, hasta, true, sas);
  TOpcionesValidacionRO opciones;
  opciones.rondas = o.entero("rondas", 20, 1, 1000);
  opciones.semilla = static_cast<std::uint32_t>(o.entero("semilla", 1, 0, 2147483647));
  const TResultadoValidacionParque r = ValidarRestriccionesEnParque(
      pmc, sas, desde, hasta, opciones, o.entero("hilos", 0), !o.tiene("sin-descrito"));
  const TResultadoValidacionRO& v = r.validacion;
  const std::string n = std::to_string(v.sinteticos.size());
  if (!cli::SalidaResumen()) {
    std::cout << "validacion\tcensurado\t" << Porcentaje(v.error) << "\t" << Porcentaje(v.cobertura80) << "\t"
              << Porcentaje(v.cobertura95) << "\t" << n << "\n";
    std::cout << "validacion\tdescrito\t" << Porcentaje(v.errorDescrito) << "\t-\t-\t" << n << "\n";
    return 0;
  }
  std::cout << "Validación en el parque: " << opciones.rondas << " rondas (semilla " << opciones.semilla
            << "), " << n << " períodos sintéticos, " << v.nReales << " períodos reales emparejados\n"
            << "Estimador\tError por período [%]\tCobertura 80 % [%]\tCobertura 95 % [%]\n"
            << "censurado\t" << Porcentaje(v.error) << "\t" << Porcentaje(v.cobertura80) << "\t"
            << Porcentaje(v.cobertura95) << "\n"
            << "descrito\t" << Porcentaje(v.errorDescrito) << "\t-\t-\n"
            << "Tiempo: " << RealFijoPunto(r.segundos, 2) << " s (el estimador descrito, "
            << RealFijoPunto(r.segundosDescrito, 2) << " s)\n";
  return 0;
}

cli::TRegistroComando regProcesar(
    "ro procesar",
    "  ro procesar --pmc ARCHIVO --sas ARCHIVO --desde AAAA-MM-DD --hasta AAAA-MM-DD [--buffer 6]\n"
    "              [--factor F] [--carpeta DIR] [--hilos N] [--pasarela URL]\n"
    "              [--estimador descrito|censurado] [--informe] [--zona Europe/Madrid]\n"
    "                                    energía no suministrada en los períodos de restricción\n"
    "                                    (hasta el final del día --hasta); sin --factor, el factor\n"
    "                                    SMEC/SCADA de la central se lee de la base de datos;\n"
    "                                    --estimador censurado: nivel local censurado sobre la curva\n"
    "                                    medida del parque (columna extra F_local); fechas en UTC;\n"
    "                                    --zona: también las energías horarias en hora local (.csv\n"
    "                                    junto al reporte horario)",
    &RoProcesar);

cli::TRegistroComando
    regVentana("ro ventana",
               "  ro ventana --pmc ARCHIVO --sas ARCHIVO --desde AAAA-MM-DD --hasta AAAA-MM-DD [--buffer 6]\n"
               "             [--factor F] [--matrices] [--solo-teorico] [--carpeta DIR] [--hilos N]\n"
               "             [--pasarela URL] [--estimador descrito|censurado]\n"
               "                                    modelo combinado sobre todo el rango como un intervalo\n"
               "                                    (con --matrices, también Matrices_Errores.xlt); sin\n"
               "                                    --factor, el factor SMEC/SCADA se lee de la base",
               &RoVentana);

} // namespace

namespace {
cli::TRegistroComando regValidar(
    "ro validar",
    "  ro validar --pmc ARCHIVO --sas ARCHIVO --desde AAAA-MM-DD --hasta AAAA-MM-DD [--rondas 20]\n"
    "             [--semilla N] [--hilos N] [--sin-descrito]\n"
    "                                    prueba del estimador censurado sobre el propio parque:\n"
    "                                    restricciones impuestas donde se conoce la verdad,\n"
    "                                    emparejadas con los períodos reales del rango; error\n"
    "                                    por período, cobertura de los intervalos y el error\n"
    "                                    del estimador descrito en los mismos períodos (con\n"
    "                                    --sin-descrito no se calcula: \"-\", mucho más rápido)",
    &RoValidar);
} // namespace
