// aurvend-cli "series importar" and "mt importar": a real farm's SCADA export and turbine layout
// brought in as the farm's series file (.sas) and model file (.pmt).
#include <iostream>

#include "cli/comandos.h"
#include "num/uauxiliares.h"
#include "workflows/wimportar.h"
#include "workflows/wimportar_layout.h"

namespace {

int SeriesImportar(const cli::TArgs& args) {
  // Options not listed here, with values or as the two flags, raise before anything is read.
  cli::TOpciones op(args,
                    {"csv", "nid", "columnas", "separador", "decimal", "formato-fecha", "utc-offset", "kw",
                     "constantes", "sas", "potencia-autorizada", "zona", "por-molino", "pmt",
                     "nombres-molinos", "codigos-disponible", "consignas", "columnas-consignas"},
                    {"omitir-filas-malas", "mas-de-50-anios"});
  // Every choice is gathered into one struct for ImportarSCADA. Absent optional texts are passed
  // as empty strings; separator and decimal default to "," and ".".
  TOpcionesImportacionSCADA o;
  o.archivoCsv = op.texto("csv");
  o.nid = op.entero("nid");
  // A negative NID is refused before any file work; 0 is allowed.
  if (o.nid < 0) throw Exception("Opción --nid: se espera un entero mayor o igual que 0");
  o.columnas = op.texto("columnas");
  o.separador = op.texto("separador", ",");
  o.decimal = op.texto("decimal", ".");
  o.formatoFecha = op.texto("formato-fecha", "");
  o.utcOffset = op.texto("utc-offset", "");
  o.zona = op.texto("zona", "");
  o.porMolino = op.texto("por-molino", "");
  o.archivoPmt = op.texto("pmt", "");
  o.nombresMolinos = op.texto("nombres-molinos", "");
  o.codigosDisponible = op.texto("codigos-disponible", "");
  o.archivoConsignas = op.texto("consignas", "");
  o.columnasConsignas = op.texto("columnas-consignas", "");
  o.kw = op.texto("kw", "");
  o.constantes = op.texto("constantes", "");
  o.archivoSas = op.texto("sas", "");
  // The authorized power is set only when given; otherwise the struct keeps its own value.
  if (op.tiene("potencia-autorizada")) {
    o.potenciaAutorizada = op.real("potencia-autorizada");
    // Written as !(x > 0) so that NaN is refused as well as zero and negatives; 0 and -3 fail, 2.5
    // passes.
    if (!(o.potenciaAutorizada > 0))
      throw Exception("Opción --potencia-autorizada: se espera un número mayor que 0 (MW)");
  }
  o.omitirFilasMalas = op.tiene("omitir-filas-malas");
  o.masDe50Anios = op.tiene("mas-de-50-anios");
  // Progress lines use endl, flushing each one so it shows while the import is still running.
  o.progreso = [](const std::string& l) { std::cout << l << std::endl; };
  const TResumenImportacionSCADA r = ImportarSCADA(o);
  // The summary comes only after ImportarSCADA returns, so an import that raises prints none.
  for (const std::string& l : LineasResumenImportacion(r))
    std::cout << l << "\n";
  return 0;
}

int MtImportar(const cli::TArgs& args) {
  // Every option but --pmt is required: texto, entero and real without a default raise when it is
  // missing.
  cli::TOpciones op(args, {"molinos", "curvas", "estacion", "nid", "nombre", "potencia-autorizada", "pmt"});
  TOpcionesImportacionLayout o;
  o.archivoMolinos = op.texto("molinos");
  o.archivoCurvas = op.texto("curvas");
  o.estacion = op.texto("estacion");
  o.nid = op.entero("nid");
  if (o.nid < 0) throw Exception("Opción --nid: se espera un entero mayor o igual que 0");
  o.nombre = op.texto("nombre");
  o.potenciaAutorizada = op.real("potencia-autorizada");
  o.archivoPmt = op.texto("pmt", "");
  // The model is built first, and the path is then derived from the same options. An empty --pmt
  // leaves the choice of file to ArchivoModeloLayout.
  auto parque = ModeloDesdeLayout(o);
  const std::string archivo = ArchivoModeloLayout(o);
  parque->SaveToArchi(archivo);
  std::cout << "Modelo del parque escrito en: " << archivo << "\n";
  std::cout << "Molinos: " << parque->n_molinos << "\n";
  // These totals use RealATextoGeneral, the general text form, rather than the 24-character
  // RealCLI form.
  std::cout << "Potencia nominal de la suma de curvas: "
            << RealATextoGeneral(parque->curva_parque->potencia_max) << " MW\n";
  std::cout << "Potencia autorizada: " << RealATextoGeneral(parque->potencia_autorizada_mw) << " MW\n";
  return 0;
}

// The help text documents the column mapping, time-zone handling and per-turbine aggregation that
// ImportarSCADA applies.
cli::TRegistroComando regSeries(
    "series importar",
    "  series importar --csv ARCHIVO --nid N --columnas \"fecha=COL,vel=COL,dir=COL,pe=COL,temp=COL,\n"
    "                  pres=COL,hr=COL,cgm=COL,disp=COL[,extra=COL]\" [--separador \";\"] [--decimal \",\"]\n"
    "                  [--formato-fecha \"%d/%m/%Y %H:%M\"] [--utc-offset +01:00 | --zona Europe/Madrid]\n"
    "                  [--kw pe,cgm] [--constantes \"pres=1013,hr=70\"] [--sas ARCHIVO]\n"
    "                  [--potencia-autorizada MW] [--omitir-filas-malas] [--mas-de-50-anios]\n"
    "                  [--por-molino largo|ancho [--pmt ARCHIVO] [--nombres-molinos \"R80711=1,...\"]\n"
    "                  [--codigos-disponible \"1,2\"]] [--consignas ARCHIVO\n"
    "                  [--columnas-consignas \"fecha=COL,cgm=COL\"]]\n"
    "                                    importa una exportación SCADA (CSV) como la serie diezminutal\n"
    "                                    del parque (c<N>_series10min.sas, horas UTC); los valores\n"
    "                                    imposibles se escriben como hueco y se cuentan. --zona: hora\n"
    "                                    local de la base de zonas del sistema, con sus cambios de hora\n"
    "                                    (la hora repetida en otoño: primero verano, luego invierno).\n"
    "                                    --por-molino largo: una fila por molino y fecha (molino=COL en\n"
    "                                    --columnas); ancho: una columna por molino y canal (\"{molino}\"\n"
    "                                    en el nombre: vel=WS_{molino}); se suman al parque: pe suma,\n"
    "                                    vel/temp media, dir media circular, disp molinos disponibles\n"
    "                                    (p.u.), Extra molinos que informan; --pmt: los molinos (por\n"
    "                                    omisión el .pmt del parque); --consignas: la consigna en\n"
    "                                    un archivo aparte (fecha y cgm, leídos como la exportación)",
    &SeriesImportar);

cli::TRegistroComando
    regMt("mt importar",
          "  mt importar --molinos ARCHIVO --curvas ARCHIVO --estacion \"HUSO ZONA XE YN COTA\" --nid N\n"
          "              --nombre TEXTO --potencia-autorizada MW [--pmt ARCHIVO]\n"
          "                                    escribe el modelo teórico del parque (.pmt) desde su\n"
          "                                    disposición de molinos y sus curvas de potencia",
          &MtImportar);

} // namespace
