// SCADA export and turbine layout import: small CSV fixtures, the series file written and the
// messages; a layout that reproduces the reference farm.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "comun/archivos_prueba.h"
#include "comun/errores_prueba.h"
#include "farm/ucarpetas.h"
#include "generador/generador_series.h"
#include "num/uauxiliares.h"
#include "series/useriestemporales.h"
#include "workflows/wimportar.h"
#include "workflows/wimportar_layout.h"
#include "workflows/wmodeloteorico.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder per test under the given prefix; the tests write their CSV fixtures into it
// with Escribir and take paths from dir_.
class Importar : public prueba::ConCarpetaTemporal {
protected:
  Importar() : ConCarpetaTemporal("aurvend_importar_") {}
};

// The data records of a written series file (the lines after the names line), CR LF removed.
std::vector<std::string> Registros(const std::string& texto) {
  std::vector<std::string> r;
  std::istringstream is(texto);
  std::string l;
  int n = 0;
  while (std::getline(is, l)) {
    // The file ends its lines with CR LF, and getline leaves the CR on the line.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // The versioned header written for a series has eight lines, so data starts at line nine.
    // Those lines are version, series count, first sample, period, sample count, samples per
    // cycle, types and names.
    if (++n > 8) r.push_back(l);
  }
  return r;
}

// One row of the SCADA table: the option strings copied into TOpcionesImportacionSCADA, and what
// the import must give back. An empty primeraMuestra marks a case that must throw with mensaje in
// its text.
struct TCasoSCADA {
  const char* nombre;
  const char* csv;
  const char* columnas;
  const char* separador;
  const char* decimal;
  const char* formato;
  const char* offset;
  const char* kw;
  const char* constantes;
  const char* primeraMuestra;         // third header line, "" when the import must fail
  std::vector<std::string> registros; // expected data records
  // Expected counts of grid slots with no row, of rows dropped for a repeated stamp, and of rows
  // off the ten-minute grid.
  long long sinFila, duplicadas, fueraDeGrilla;
  const char* mensaje; // expected in the error, or in the warnings
  // The defaults let the rows that need none of these options leave them out.
  bool omitirFilasMalas = false, masDe50Anios = false;
  double potenciaAutorizada = 0;
};

// Shared column map for the cases whose header is t,v,d,p,T,P,H,c,a: one column per channel, plus
// fecha for the stamp.
const char* kCols9 = "fecha=t,vel=v,dir=d,pe=p,temp=T,pres=P,hr=H,cgm=c,disp=a";

// Records hold the index and then vel, dir, pe, temp, pres, hr, cgm, disp and extra, with -99999
// for a gap and 0 for an extra with no column. In the first case pe and cgm are in kW, so 1200,5
// becomes 1.2005 and 50000 becomes 50, while pres and hr take their constants. In the spring case,
// 01:50 to 03:00 is seven ten-minute steps: eight slots, six of them with no row.
std::vector<TCasoSCADA> CasosSCADA() {
  return {
      {"punto_y_coma_decimal_coma_kw",
       "Fecha;Viento;Dir;Potencia kW;Temp;CGM kW;Disp\r\n"
       "01/03/2016 00:00;5,5;270;1200,5;12;50000;100\r\n"
       "01/03/2016 00:10;6;;1300;12,1;50000;100\r\n",
       "fecha=Fecha,vel=Viento,dir=Dir,pe=Potencia kW,temp=5,cgm=CGM kW,disp=Disp",
       ";",
       ",",
       "%d/%m/%Y %H:%M",
       "",
       "pe,cgm",
       "pres=1013,hr=70",
       "2016 3 1 0 0 0\tprimera muestra (UTC)",
       {"1\t5.5\t270\t1.2005\t12\t1013\t70\t50\t100\t0", "2\t6\t-99999\t1.3\t12.1\t1013\t70\t50\t100\t0"},
       0,
       0,
       0,
       "Aviso: el canal Pre no está en el archivo; se llena con la constante 1013"},
      {"fecha_ausente_y_celdas_vacias",
       "t,v,d,p,T,P,H,c,a,x\n"
       "2016-01-01 00:00,5,10,1,2,1000,50,20,1,7\n"
       "2016-01-01 00:20,NaN,10,,2,1000,50,20,1,7\n",
       "fecha=t,vel=v,dir=d,pe=p,temp=T,pres=P,hr=H,cgm=c,disp=a,extra=x",
       ",",
       ".",
       "",
       "",
       "",
       "",
       "2016 1 1 0 0 0\tprimera muestra (UTC)",
       {"1\t5\t10\t1\t2\t1000\t50\t20\t1\t7",
        "2\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999",
        "3\t-99999\t10\t-99999\t2\t1000\t50\t20\t1\t7"},
       1,
       0,
       0,
       ""},
      // Autumn change exported in local time with the summer offset: the repeated hour is a duplicate,
      // the first rows kept.
      {"cambio_de_hora_otono",
       "t,v,d,p,T,P,H,c,a\n"
       "2016-10-30 02:00,1,0,0,0,1000,0,0,0\n"
       "2016-10-30 02:10,2,0,0,0,1000,0,0,0\n"
       "2016-10-30 02:00,9,0,0,0,1000,0,0,0\n"
       "2016-10-30 02:10,9,0,0,0,1000,0,0,0\n"
       "2016-10-30 02:20,3,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "+02:00",
       "",
       "",
       "2016 10 30 0 0 0\tprimera muestra (UTC)",
       {"1\t1\t0\t0\t0\t1000\t0\t0\t0\t0", "2\t2\t0\t0\t0\t1000\t0\t0\t0\t0",
        "3\t3\t0\t0\t0\t1000\t0\t0\t0\t0"},
       0,
       2,
       0,
       "Aviso: 2 filas con fecha repetida descartadas (se conserva la primera)"},
      // Spring change with the winter offset: the skipped hour is a run of absent stamps.
      {"cambio_de_hora_primavera",
       "t,v,d,p,T,P,H,c,a\n"
       "2016-03-27 01:50,1,0,0,0,1000,0,0,0\n"
       "2016-03-27 03:00,2,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "+01:00",
       "",
       "",
       "2016 3 27 0 50 0\tprimera muestra (UTC)",
       {"1\t1\t0\t0\t0\t1000\t0\t0\t0\t0",
        "2\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t0",
        "3\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t0",
        "4\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t0",
        "5\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t0",
        "6\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t0",
        "7\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t0",
        "8\t2\t0\t0\t0\t1000\t0\t0\t0\t0"},
       6,
       0,
       0,
       ""},
      // Out of time order, an off-grid stamp, seconds, quoted fields and an ISO "T".
      {"desordenado_fuera_de_grilla",
       "t,v,d,p,T,P,H,c,a\n"
       "2016-01-01T00:20:00,3,0,0,0,1000,0,0,0\n"
       "2016-01-01 00:05,9,0,0,0,1000,0,0,0\n"
       "2016-01-01 00:10:30,9,0,0,0,1000,0,0,0\n"
       "\"2016-01-01 00:00\",\"1\",0,0,0,1000,0,0,0\n"
       "2016-01-01 00:10,2,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "",
       "",
       "",
       "2016 1 1 0 0 0\tprimera muestra (UTC)",
       {"1\t1\t0\t0\t0\t1000\t0\t0\t0\t0", "2\t2\t0\t0\t0\t1000\t0\t0\t0\t0",
        "3\t3\t0\t0\t0\t1000\t0\t0\t0\t0"},
       0,
       0,
       2,
       "Aviso: 2 filas con fecha fuera de la grilla de 10 minutos descartadas"},
      // Stamps carrying their own offset (ISO 8601) take it over the stated one.
      {"iso_con_desplazamiento",
       "t,v,d,p,T,P,H,c,a\n"
       "2016-07-01T02:00:00+02:00,1,0,0,0,1000,0,0,0\n"
       "2016-07-01 00:10:00Z,2,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "+05:00",
       "",
       "",
       "2016 7 1 0 0 0\tprimera muestra (UTC)",
       {"1\t1\t0\t0\t0\t1000\t0\t0\t0\t0", "2\t2\t0\t0\t0\t1000\t0\t0\t0\t0"},
       0,
       0,
       0,
       ""},
      {"fecha_y_hora_en_dos_columnas",
       "Dia;Hora;v;d;p;T;P;H;c;a\n"
       "31.12.2015;23:50;1;0;0;0;1000;0;0;0\n"
       "01.01.2016;00:00;2;0;0;0;1000;0;0;0\n",
       "fecha=Dia+Hora,vel=v,dir=d,pe=p,temp=T,pres=P,hr=H,cgm=c,disp=a",
       ";",
       ",",
       "%d.%m.%Y %H:%M",
       "",
       "",
       "",
       "2015 12 31 23 50 0\tprimera muestra (UTC)",
       {"1\t1\t0\t0\t0\t1000\t0\t0\t0\t0", "2\t2\t0\t0\t0\t1000\t0\t0\t0\t0"},
       0,
       0,
       0,
       ""},
      {"celda_ilegible",
       "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n2016-01-01 00:10,5.5x,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "línea 3, columna v (vel): no se puede leer el valor \"5.5x\""},
      {"coma_con_decimal_punto",
       "t;v;d;p;T;P;H;c;a\n2016-01-01 00:00;1,5;0;0;0;1000;0;0;0\n",
       kCols9,
       ";",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "línea 2, columna v (vel): no se puede leer el valor \"1,5\""},
      {"fecha_ilegible",
       "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n31/01/2016 00:10,1,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "línea 3, columna t (fecha): no se puede leer la fecha \"31/01/2016 00:10\""},
      {"canal_sin_columna_ni_constante",
       "t,v,d,p\n2016-01-01 00:00,1,0,0\n",
       "fecha=t,vel=v,dir=d,pe=p",
       ",",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "Canales sin columna ni constante: temp, pres, hr, cgm, disp"},
      {"columna_desconocida",
       "t,v\n2016-01-01 00:00,1\n",
       "fecha=t,vel=viento",
       ",",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "la columna \"viento\" de vel no está en la cabecera"},
      // Rows whose field count differs from the header's: refused naming the line, or skipped and
      // counted on request.
      {"fila_con_menos_campos",
       "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n2016-01-01 00:10,2,0,0,0,1000,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "línea 3: la fila tiene 8 campos y la cabecera 9"},
      {"filas_malas_omitidas",
       "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n2016-01-01 00:10,9,0,0,0,1000,0,0,0,7\n"
       "2016-01-01 00:20,3,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "",
       "",
       "",
       "2016 1 1 0 0 0\tprimera muestra (UTC)",
       {"1\t1\t0\t0\t0\t1000\t0\t0\t0\t0",
        "2\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t0",
        "3\t3\t0\t0\t0\t1000\t0\t0\t0\t0"},
       1,
       0,
       0,
       "Aviso: 1 filas con otro número de campos que la cabecera descartadas (--omitir-filas-malas)",
       true},
      {"cabecera_ambigua",
       "t,v,d,p,T,P,H,c,v\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n",
       "fecha=t,vel=v,dir=d,pe=p,temp=T,pres=P,hr=H,cgm=c,disp=8",
       ",",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "la columna \"v\" de vel es ambigua: la cabecera de "},
      // Physically impossible values are gaps, counted per channel (power against the authorised power).
      {"valores_imposibles",
       "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1e300,0,0.5,0,1000,0,0,0\n2016-01-01 "
       "00:10,2,0,151,0,5000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "",
       "",
       "",
       "2016 1 1 0 0 0\tprimera muestra (UTC)",
       {"1\t-99999\t0\t0.5\t0\t1000\t0\t0\t0\t0", "2\t2\t0\t-99999\t0\t-99999\t0\t0\t0\t0"},
       0,
       0,
       0,
       "Aviso: 1 valor imposible de potencia (fuera del rango de -5 a 150 MW) escrito como hueco",
       false,
       false,
       50},
      {"constante_imposible",
       "t,v,d,p,T,H,c,a\n2016-01-01 00:00,1,0,0,0,0,0,0\n",
       "fecha=t,vel=v,dir=d,pe=p,temp=T,hr=H,cgm=c,disp=a",
       ",",
       ".",
       "",
       "",
       "",
       "pres=10130",
       "",
       {},
       0,
       0,
       0,
       "Opción --constantes: valor imposible para pres: 10130 (fuera del rango de 300 a 1100 hPa)"},
      // Two stamps 66 years apart: a typing mistake unless asked for.
      {"mas_de_50_anios",
       "t,v,d,p,T,P,H,c,a\n1950-01-01 00:00,1,0,0,0,1000,0,0,0\n2016-01-01 00:10,2,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "van de 1950-01-01 00:00 (línea 2) a 2016-01-01 00:10 (línea 3): más de 50 años"},
      // A long cell with control bytes is cut, with its length, and escaped.
      {"celda_larga_con_controles",
       "t,v,d,p,T,P,H,c,a\n2016-01-01 "
       "00:00,\x1b["
       "2J\x07xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "x"
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxx,0,0,0,1000,0,0,0\n",
       kCols9,
       ",",
       ".",
       "",
       "",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "no se puede leer el valor "
       "\"\\x1B[2J\\x07xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... "
       "(129 bytes)\""},
      {"offset_no_valido",
       "t,v\n",
       kCols9,
       ",",
       ".",
       "",
       "+1:00:00",
       "",
       "",
       "",
       {},
       0,
       0,
       0,
       "Opción --utc-offset: desplazamiento no válido"},
  };
}

// Each case builds its options, then takes one of two paths. It either expects a throw carrying
// mensaje with no .sas left, or checks the written file, the summary counts and warnings, and that
// the series reader takes the file back.
TEST_F(Importar, TablaDeExportacionesSCADA) {
  for (const TCasoSCADA& c : CasosSCADA()) {
    SCOPED_TRACE(c.nombre);
    // Fresh options per case, so a field a row leaves at its default never carries over from the
    // previous row.
    TOpcionesImportacionSCADA o;
    o.archivoCsv = Escribir(std::string(c.nombre) + ".csv", c.csv);
    // The output sits next to its CSV and carries the case name.
    o.archivoSas = (dir_ / (std::string(c.nombre) + ".sas")).string();
    o.columnas = c.columnas;
    o.separador = c.separador;
    o.decimal = c.decimal;
    o.formatoFecha = c.formato;
    o.utcOffset = c.offset;
    o.kw = c.kw;
    o.constantes = c.constantes;
    o.omitirFilasMalas = c.omitirFilasMalas;
    o.masDe50Anios = c.masDe50Anios;
    o.potenciaAutorizada = c.potenciaAutorizada;
    if (std::string(c.primeraMuestra).empty()) {
      try {
        ImportarSCADA(o);
        ADD_FAILURE() << "se esperaba un error";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.mensaje), std::string::npos) << e.what();
      }
      EXPECT_FALSE(fs::exists(o.archivoSas));
      // The extension check allows for the CSV fixtures and for the .sas files of earlier
      // successful cases in the same folder; any other file would be a leftover.
      for (const auto& e : fs::directory_iterator(dir_)) // no temporary left behind
        EXPECT_TRUE(e.path().extension() == ".csv" || e.path().extension() == ".sas") << e.path();
      continue;
    }
    // A throw here is not caught and fails the whole table at this case.
    const TResumenImportacionSCADA r = ImportarSCADA(o);
    const std::string texto = prueba::LeerTodo(o.archivoSas);
    // Bounding the search with CR LF on both sides makes the whole third header line match, tab
    // and trailing words included.
    EXPECT_NE(texto.find(std::string("\r\n") + c.primeraMuestra + "\r\n"), std::string::npos) << texto;
    EXPECT_EQ(Registros(texto), c.registros);
    // muestras counts every slot of the grid, gap-filled ones included, which is why it equals the
    // number of records.
    EXPECT_EQ(r.muestras, static_cast<long long>(c.registros.size()));
    EXPECT_EQ(r.sinFila, c.sinFila);
    EXPECT_EQ(r.duplicadas, c.duplicadas);
    EXPECT_EQ(r.fueraDeGrilla, c.fueraDeGrilla);
    if (*c.mensaje) {
      bool hallado = false;
      // Warnings are compared with mensaje line by line and whole, not searched.
      for (const auto& a : LineasResumenImportacion(r))
        hallado = hallado || a == c.mensaje;
      EXPECT_TRUE(hallado) << c.mensaje;
    }
    // The engine reads what was written.
    auto s = TSeriesDeDatos::Create_LeerDeArchivo(o.archivoSas);
    EXPECT_EQ(s->nSeries, 9);
    // The reader must see nine series, as many samples as were imported, a ten-minute period and
    // the first sample the summary reported.
    EXPECT_EQ(s->nPuntos, r.muestras);
    EXPECT_DOUBLE_EQ(s->dtEntreMuestras_horas, 1.0 / 6.0);
    // EXPECT_DOUBLE_EQ accepts a difference of a few units in the last place between the summary's
    // stamp and the first sample read back.
    EXPECT_DOUBLE_EQ(s->dtPrimeraMuestra, r.primera);
  }
}

// A throw on an unreadable cell must leave an existing .sas file byte for byte as it was.
TEST_F(Importar, UnaFallaNoTocaLaSerieAnterior) {
  TOpcionesImportacionSCADA o;
  o.archivoCsv = Escribir(
      "a.csv",
      "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n2016-01-01 00:10,x,0,0,0,1000,0,0,0\n");
  // The earlier output holds text no import would write, so any change to it shows.
  o.archivoSas = Escribir("previa.sas", "contenido previo");
  o.columnas = kCols9;
  EXPECT_THROW(ImportarSCADA(o), Exception);
  EXPECT_EQ(prueba::LeerTodo(o.archivoSas), "contenido previo");
}

// With no archivoSas set, the import writes the farm's ten-minute series file for nid, as
// ArchiCentral names it, and reports that path.
TEST_F(Importar, PorOmisionEscribeLaSerieDelParque) {
  TOpcionesImportacionSCADA o;
  o.archivoCsv = Escribir("a.csv", "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n");
  o.columnas = kCols9;
  o.nid = 77;
  const auto r = ImportarSCADA(o);
  EXPECT_EQ(r.archivoSas, ArchiCentral(77, SUFIJO_SERIES10MIN));
  EXPECT_TRUE(fs::exists(r.archivoSas));
}

// A generated farm series exported as a SCADA file would be (semicolons, decimal commas, kW, local
// time one hour ahead, empty cells for gaps, rows shuffled by pairs) imports back to the same series.
TEST_F(Importar, IdaYVueltaDeUnaSerieGenerada) {
  TParametrosGenerador p;
  // Three days with a fixed seed keep the fixture small.
  p.nDias = 3;
  p.semilla = 3;
  const TSerieGenerada g = GenerarSerie(p);
  // d refers into g, which stays alive to the end of the test.
  const TSeriesDeDatos& d = *g.datos;
  // Gaps become empty cells and kW channels are scaled by 1000. to_chars gives the shortest text
  // that reads back to the same double, and its points are turned into decimal commas.
  auto texto = [](double x, bool kw) {
    if (x == HUECO_SERIES) return std::string();
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, kw ? x * 1000 : x);
    std::string t(b, r.ptr);
    for (char& c : t)
      if (c == '.') c = ',';
    return t;
  };
  // Ten columns: the stamp and nine channels, the last of which is mapped to extra.
  std::string csv = "Fecha;Viento;Dir;P kW;T;Pres;HR;Consigna kW;Disp;Gondola\r\n";
  for (int k = 1; k <= d.nPuntos; ++k) {
    // Swaps each odd sample with the next: for five samples the rows come as 2, 1, 4, 3, 5, with a
    // last odd sample staying in place.
    const int j = k % 2 == 1 && k < d.nPuntos ? k + 1 : (k % 2 == 0 ? k - 1 : k); // pairs swapped
    // One hour ahead of UTC, 1/24 of a day, to match utcOffset +01:00.
    csv += FormatearFechaHora("dd/mm/yyyy hh:nn", d.dtDeMuestra(j) + 1.0 / 24);
    for (int c = 0; c < 9; ++c)
      csv += ";" + texto(d.series[c].e(j), c == 2 || c == 6);
    csv += "\r\n";
  }
  TOpcionesImportacionSCADA o;
  o.archivoCsv = Escribir("exportacion.csv", csv);
  o.archivoSas = (dir_ / "importada.sas").string();
  o.columnas =
      "fecha=Fecha,vel=Viento,dir=Dir,pe=P kW,temp=T,pres=Pres,hr=HR,cgm=Consigna kW,disp=Disp,extra=Gondola";
  o.separador = ";";
  o.decimal = ",";
  o.formatoFecha = "%d/%m/%Y %H:%M";
  o.utcOffset = "+01:00";
  o.kw = "pe,cgm";
  const TResumenImportacionSCADA r = ImportarSCADA(o);
  // Shuffled rows are reported as not ordered, yet every slot finds its row.
  EXPECT_FALSE(r.ordenado);
  EXPECT_EQ(r.sinFila, 0);
  auto s = TSeriesDeDatos::Create_LeerDeArchivo(o.archivoSas);
  // Same number of samples and same first instant: the offset takes the file's extra hour back
  // out.
  ASSERT_EQ(s->nPuntos, d.nPuntos);
  EXPECT_DOUBLE_EQ(s->dtPrimeraMuestra, d.dtPrimeraMuestra);
  for (int c = 0; c < 9; ++c) {
    SCOPED_TRACE(c);
    for (int k = 1; k <= d.nPuntos; ++k) {
      const double esperado = d.series[c].e(k);
      // The kW channels went through a multiplication by 1000 and a division back, which may move
      // the last bits, so they get a relative tolerance. Every other value must come back exact.
      if (c == 2 || c == 6)
        ASSERT_NEAR(s->series[c].e(k), esperado, 1e-12 * std::max(1.0, std::fabs(esperado))) << k;
      else
        ASSERT_EQ(s->series[c].e(k), esperado) << k;
    }
  }
}

// --- Layout ---

std::string Real(double x) {
  // The shortest text that reads back to the same double, so the CSV carries each reference value
  // exactly.
  char b[40];
  auto r = std::to_chars(b, b + sizeof b, x);
  return std::string(b, r.ptr);
}

// Writes the reference farm as turbine and curve CSV files, imports them, and expects the same
// model file and the same simulated output.
TEST_F(Importar, LayoutReproduceElParqueDeReferencia) {
  const std::string ref = std::string(AURVEND_DATA_DIR) + "/c1_parque_mt.pmt";
  // The reference model from the data directory supplies the turbines, curves, station and farm
  // values.
  auto p = TParque_ModeloTeorico::Create_LoadFromArchi(ref);
  std::string molinos = "id,curva,xe,yn\n", curvas = "curva,modelo,diametro,v,p\n";
  std::set<int> vistas;
  for (const TMolino& m : p->molinos) {
    molinos += std::to_string(m.nid) + "," + std::to_string(m.nid_curvaaero) + "," + Real(m.posicion.xe) +
               "," + Real(m.posicion.yn) + "\n";
    // insert reports false for a curve already seen, so each curve's points are written once,
    // however many turbines use it.
    if (!vistas.insert(m.nid_curvaaero).second) continue;
    for (int i = 1; i <= m.curva.curva_v.n(); ++i)
      curvas += std::to_string(m.curva.nid) + "," + m.curva.modelo + "," + Real(m.curva.diametro) + "," +
                Real(m.curva.curva_v.e(i)) + "," + Real(m.curva.curva_P.e(i)) + "\n";
  }
  TOpcionesImportacionLayout o;
  o.archivoMolinos = Escribir("molinos.csv", molinos);
  o.archivoCurvas = Escribir("curvas.csv", curvas);
  // The station as UTM zone number, zone letter, easting, northing and a fifth value of 0.
  o.estacion = std::to_string(p->meteo_utm_huso) + " " + p->meteo_utm_zona + " " + Real(p->meteo_utm_xe) +
               " " + Real(p->meteo_utm_yn) + " 0";
  o.nid = p->nid_central;
  o.nombre = p->nombre;
  o.potenciaAutorizada = p->potencia_autorizada_mw;
  o.archivoPmt = (dir_ / "importado.pmt").string();
  // ImportarLayout returns the path it wrote, here the one asked for.
  EXPECT_EQ(ImportarLayout(o), o.archivoPmt);

  // The file equals the reference but for the model's database row (none for an imported farm).
  std::string a = prueba::LeerTodo(ref), b = prueba::LeerTodo(o.archivoPmt);
  // Cuts the text of the third line while keeping its line break, so the two files are compared
  // without it.
  const auto linea3 = [](std::string& t) {
    size_t i = 0;
    for (int k = 0; k < 2; ++k)
      i = t.find('\n', i) + 1;
    t.erase(i, t.find('\n', i) - i);
  };
  linea3(a);
  linea3(b);
  EXPECT_EQ(a, b);

  // The imported file must also load back as a model.
  auto q = TParque_ModeloTeorico::Create_LoadFromArchi(o.archivoPmt);
  for (double dir : {0.0, 93.0, 270.0})
    for (double v : {4.0, 9.5, 15.0}) {
      // Both models must give the same power and the same modelled meteo speed at every direction
      // and speed tried.
      const auto r1 = SimularVientoMT(*p, dir, v), r2 = SimularVientoMT(*q, dir, v);
      EXPECT_EQ(r1.potencia, r2.potencia) << dir << " " << v;
      EXPECT_EQ(r1.v_meteo_modelo, r2.v_meteo_modelo);
    }
}

// A layout case: the two CSV texts, the station option and the message expected in the error;
// parque defaults to a valid name.
struct TCasoLayout {
  const char* nombre;
  const char* molinos;
  const char* curvas;
  const char* estacion;
  const char* mensaje; // after the file name
  std::string parque = "P";
};

TEST_F(Importar, LayoutConErroresNombraArchivoLineaYCampo) {
  // curvasBien and molinosBien are one valid curve and one valid turbine, so each case breaks a
  // single thing.
  const char* curvasBien = "curva,modelo,diametro,v,p\n7,M,80,3,0\n7,M,80,10,1\n7,M,80,15,2\n";
  const char* molinosBien = "id,curva,xe,yn\n1,7,500,0\n";
  const TCasoLayout casos[] = {
      {"curva_desconocida", "id,curva,xe,yn\n1,7,500,0\n2,8,900,0\n", curvasBien, "21 H 0 0 0",
       "molinos.csv, línea 3, campo curva: la curva 8 no está en"},
      {"velocidades_no_crecientes", molinosBien, "curva,modelo,diametro,v,p\n7,M,80,3,0\n7,M,80,3,1\n",
       "21 H 0 0 0", "curvas.csv, línea 3, campo v: las velocidades de la curva 7 deben ser crecientes"},
      {"diametro_cero", molinosBien, "curva,modelo,diametro,v,p\n7,M,0,3,0\n7,M,0,10,1\n", "21 H 0 0 0",
       "curvas.csv, línea 2, campo diametro: el diámetro del rotor debe ser mayor que 0 m"},
      {"molino_repetido", "id,curva,xe,yn\n1,7,500,0\n1,7,900,0\n", curvasBien, "21 H 0 0 0",
       "molinos.csv, línea 3, campo id: molino repetido: 1"},
      {"coordenada_ilegible", "id,curva,xe,yn\n1,7,5o0,0\n", curvasBien, "21 H 0 0 0",
       "molinos.csv, línea 2, campo xe: no es un número: \"5o0\""},
      {"falta_columna", "id,curva,xe\n1,7,500\n", curvasBien, "21 H 0 0 0",
       "molinos.csv, línea 1: falta la columna \"yn\""},
      {"estacion_incompleta", molinosBien, curvasBien, "21 H 0 0", "Opción --estacion"},
      // The same predicate per field as the model file's reader and the database load.
      {"potencia_de_curva_imposible", molinosBien, "curva,modelo,diametro,v,p\n7,M,80,3,0\n7,M,80,10,1e300\n",
       "21 H 0 0 0", "curvas.csv, línea 2, campo p: curva 7: la potencia 2 de la curva de potencia = "},
      {"etha_imposible", "id,curva,xe,yn,etha\n1,7,500,0,11\n", curvasBien, "21 H 0 0 0",
       "molinos.csv, línea 2, campo etha: el factor del molino debe ser mayor que 0 y como mucho 10"},
      {"fila_corta", "id,curva,xe,yn\n1,7,500\n", curvasBien, "21 H 0 0 0",
       "molinos.csv, línea 2: la fila tiene 3 campos y la cabecera 4"},
      {"cabecera_ambigua", "id,curva,xe,yn,XE\n1,7,500,0,9\n", curvasBien, "21 H 0 0 0",
       "molinos.csv, línea 1: la columna \"xe\" es ambigua: la cabecera la tiene en las columnas 3 y 5"},
      {"nombre_de_300_bytes", molinosBien, curvasBien, "21 H 0 0 0",
       "El nombre del parque (--nombre) tiene 300 bytes; el máximo es 120 (el nombre forma parte de nombres "
       "de archivo)",
       std::string(300, 'N')},
  };
  // The fixtures are rewritten under the same names, so each case sees only its own files.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    TOpcionesImportacionLayout o;
    o.archivoMolinos = Escribir("molinos.csv", c.molinos);
    o.archivoCurvas = Escribir("curvas.csv", c.curvas);
    o.estacion = c.estacion;
    o.nid = 5;
    // parque is the farm name; the 300-byte case shows that names longer than 120 bytes are
    // refused.
    o.nombre = c.parque;
    o.potenciaAutorizada = 2;
    o.archivoPmt = (dir_ / "x.pmt").string();
    try {
      ImportarLayout(o);
      ADD_FAILURE() << "se esperaba un error";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.mensaje), std::string::npos) << e.what();
    }
    // No model file may be written when the import throws.
    EXPECT_FALSE(fs::exists(o.archivoPmt));
  }
}

// A file that cannot be written (a full disk) is named with the system's reason, for the series and
// for the farm model alike.
TEST_F(Importar, FalloDeEscrituraNombraElArchivoYElMotivo) {
  // On Linux every write to /dev/full fails with ENOSPC, which the message carries as No space
  // left on device.
  TOpcionesImportacionSCADA o;
  o.archivoCsv = Escribir("a.csv", "t,v,d,p,T,P,H,c,a\n2016-01-01 00:00,1,0,0,0,1000,0,0,0\n");
  o.columnas = kCols9;
  o.archivoSas = "/dev/full";
  EXPECT_EQ(prueba::MensajeDeError([&] { ImportarSCADA(o); }),
            "No se pudo escribir el archivo /dev/full: No space left on device");
  TOpcionesImportacionLayout l;
  l.archivoMolinos = Escribir("molinos.csv", "id,curva,xe,yn\n1,7,500,0\n");
  l.archivoCurvas = Escribir("curvas.csv", "curva,modelo,diametro,v,p\n7,M,80,3,0\n7,M,80,10,1\n");
  l.estacion = "21 H 0 0 0";
  l.nombre = "P";
  l.potenciaAutorizada = 2;
  // The layout import must report the same write failure for the model file.
  l.archivoPmt = "/dev/full";
  EXPECT_EQ(prueba::MensajeDeError([&] { ImportarLayout(l); }),
            "No se pudo escribir el archivo /dev/full: No space left on device");
}

TEST_F(Importar, LayoutConEthaYPosicionesRelativasALaEstacion) {
  TOpcionesImportacionLayout o;
  // Header names match regardless of case (ID, XE, Etha), and the quoted model name keeps its
  // comma.
  o.archivoMolinos = Escribir("molinos.csv", "ID,Curva,XE,YN,Etha\n11,7,560400.5,6180010,0.97\n");
  o.archivoCurvas =
      Escribir("curvas.csv", "curva,modelo,diametro,v,p\n7,\"M, 2 MW\",80,3,0\n7,\"M, 2 MW\",80,10,2\n");
  o.estacion = "21 h 560000 6180000 120";
  o.nid = 5;
  o.nombre = "Nuevo";
  o.potenciaAutorizada = 2;
  // ModeloDesdeLayout returns the model itself, with no archivoPmt set, so its fields are checked
  // directly.
  auto p = ModeloDesdeLayout(o);
  ASSERT_EQ(p->n_molinos, 1);
  const TMolino& m = p->molinos[0];
  // nidcentral comes from o.nid, while the turbine keeps its own id.
  EXPECT_EQ(m.nid, 11);
  EXPECT_EQ(m.nidcentral, 5);
  EXPECT_EQ(m.curva.modelo, "M, 2 MW");
  EXPECT_DOUBLE_EQ(m.etha, 0.97);
  // Positions are stored relative to the station: 560400.5 - 560000 = 400.5 and 6180010 - 6180000
  // = 10.
  EXPECT_DOUBLE_EQ(m.posicion.x, 400.5);
  EXPECT_DOUBLE_EQ(m.posicion.y, 10);
  // The zone letter given as 'h' is stored as 'H'.
  EXPECT_EQ(m.posicion.zona_utm, 'H');
  EXPECT_EQ(p->meteo_utm_zona, 'H');
  // Values absent from the layout take fixed values: 72 direction sectors, one factor per sector,
  // and losses of 0.035.
  EXPECT_EQ(p->n_sectores_dir, 72);
  EXPECT_EQ(p->potencia_nominal, 2);
  EXPECT_EQ(p->meteo_etha.nf(), 72);
  EXPECT_EQ(p->factor_perdidas, 0.035);
}

} // namespace
