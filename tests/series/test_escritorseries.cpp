// Writing data-series files, and reading their header alone: the written bytes, the round trip, the
// refusals, and the header read agreeing with the whole reading.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "comun/archivos_prueba.h"
#include "comun/errores_prueba.h"
#include "num/xmatdefs.h"
#include "series/uescritorseries.h"
#include "series/useriestemporales.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a folder from ConCarpetaTemporal named with this prefix; dir_ and Escribir, used
// below, come from that base, and the refusal test counts on the folder holding only its own file.
class EscritorSeries : public prueba::ConCarpetaTemporal {
protected:
  EscritorSeries() : ConCarpetaTemporal("aurvend_escritor_series_") {}
};

// Three series of three samples from 2016-03-05 14:30, with a gap and reals that need every digit.
std::unique_ptr<TSeriesDeDatos> SerieCorta(double periodo_horas) {
  // Three series of three samples each, the first at 2016-03-05 14:30:00; only the period varies
  // between calls, so only the period line of the written header differs.
  auto s = std::make_unique<TSeriesDeDatos>(3, 3, 2016, 3, 5, 14, 30, 0, periodo_horas);
  s->muestrasPorCiclo = 144;
  s->nombres = {"Vel", "PE", "CGM"};
  // These are written as the types line "exe": ENTRADA as e and SALIDA as x.
  s->tipos = {ENTRADA, SALIDA, ENTRADA};
  // Row i holds series i and column k-1 its sample k, so data line k lists v[0][k-1], v[1][k-1],
  // v[2][k-1]. 1/3 needs sixteen significant digits to come back exact, and HUECO_SERIES is
  // written as -99999.
  const double v[3][3] = {{5.5, 0.1, HUECO_SERIES}, {1.0 / 3.0, -0.03, 1e-300}, {50, 49.9, 12345678.125}};
  for (int i = 0; i < 3; ++i)
    for (int k = 1; k <= 3; ++k)
      s->series[i].pon_e(k, v[i][k - 1]);
  return s;
}

// Compares the stored bytes rather than using ==, so 0 and -0, which == treats as equal, count as
// different; a round trip must keep the exact bits.
bool MismosBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(EscritorSeries, WritesTheFormatAndReadsBackBitForBit) {
  // 1/6 hour is written as the text 1/6 and 0.25 as a decimal, and both must read back as exactly
  // the same double.
  for (double periodo : {1.0 / 6.0, 0.25}) {
    SCOPED_TRACE(periodo);
    const auto s = SerieCorta(periodo);
    const std::string archivo = (dir_ / "serie.sas").string();
    EscribirArchivoSeries(*s, archivo);
    // Each header line is a value, a tab and a label; every line ends in CR LF, and each data line
    // begins with its sample number.
    EXPECT_EQ(prueba::LeerTodo(archivo), "VERSION_FORMATO_SERIES 1\r\n"
                                         "3\tseries\r\n"
                                         "2016 3 5 14 30 0\tprimera muestra\r\n" +
                                             std::string(periodo == 0.25 ? "0.25" : "1/6") +
                                             "\thoras entre muestras\r\n"
                                             "3\tmuestras\r\n"
                                             "144\tmuestras por ciclo\r\n"
                                             "exe\r\n"
                                             "Vel\tPE\tCGM\r\n"
                                             "1\t5.5\t0.3333333333333333\t50\r\n"
                                             "2\t0.1\t-0.03\t49.9\r\n"
                                             "3\t-99999\t1e-300\t12345678.125\r\n");
    const auto r = TSeriesDeDatos::Create_LeerDeArchivo(archivo);
    EXPECT_EQ(r->version, 1);
    EXPECT_EQ(r->nombres, s->nombres);
    EXPECT_EQ(r->tipos, s->tipos);
    EXPECT_EQ(r->dtEntreMuestras_horas, periodo);
    EXPECT_EQ(r->dtPrimeraMuestra, s->dtPrimeraMuestra);
    for (int i = 0; i < 3; ++i)
      for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(MismosBits(r->series[i].e(k), s->series[i].e(k))) << i << " " << k;
  }
}

// A farm's ten-minute series as the importer writes it: record by record, the time zone noted.
TEST_F(EscritorSeries, FarmSeriesHeaderAndRecords) {
  const std::string archivo = (dir_ / "parque.sas").string();
  // The header declares two samples, so exactly two records follow; the time zone "UTC" shows up
  // as "(UTC)" on the first-sample line.
  TEscritorSeries w(archivo, CabeceraSerieParque(2016, 1, 2, 23, 50, 2), "UTC");
  // One value per channel, in the order of the names line; PE, the third channel, is the only one
  // typed x in "eexeeeeee".
  w.EscribirRegistro(std::vector<double>{5.5, 270, 1.2005, 12, 1013, 70, 50, 100, 0});
  // A record of holes is written as -99999 in every column.
  w.EscribirRegistro(std::vector<double>(N_CANALES, HUECO_SERIES));
  // Cerrar is where a record count other than the header's is refused, as the next test shows.
  w.Cerrar();
  EXPECT_EQ(prueba::LeerTodo(archivo),
            "VERSION_FORMATO_SERIES 1\r\n"
            "9\tseries\r\n"
            "2016 1 2 23 50 0\tprimera muestra (UTC)\r\n"
            "1/6\thoras entre muestras\r\n"
            "2\tmuestras\r\n"
            "144\tmuestras por ciclo\r\n"
            "eexeeeeee\r\n"
            "Vel\tDir\tPE\tTemp\tPre\tHumRel\tCGM\tfDisp\tExtra\r\n"
            "1\t5.5\t270\t1.2005\t12\t1013\t70\t50\t100\t0\r\n"
            "2\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\t-99999\r\n");
}

// A header the reader would not read back as written, or a record count other than the header's, is
// refused; nothing is written and a previous file stays as it was.
TEST_F(EscritorSeries, RefusesWhatWouldNotReadBackAndLeavesThePreviousFile) {
  struct TCaso {
    const char* nombre;
    std::function<void(TCabeceraSeries&)> cambio;
    int registros; // records written before closing
    const char* mensaje;
  };
  // The first three cases break the header, and the last writes two records where the header
  // declares three; the names case reports 3 types against 2 names.
  const TCaso casos[] = {
      {"name with a blank", [](TCabeceraSeries& c) { c.nombres[1] = "P E"; }, 3,
       "el nombre de la serie 2 (\"P E\") está vacío o tiene un blanco, tabulador, coma o punto y coma"},
      {"empty name", [](TCabeceraSeries& c) { c.nombres[0].clear(); }, 3, "el nombre de la serie 1"},
      {"names not one per series", [](TCabeceraSeries& c) { c.nombres.pop_back(); }, 3,
       "se esperaban 3 tipos y nombres de serie, hay 3 y 2"},
      {"fewer records than declared", [](TCabeceraSeries&) {}, 2,
       "se escribieron 2 registros y la cabecera declara 3"},
  };
  // One value for each of the three series of the header.
  const std::vector<double> registro = {1, 2, 3};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A file already at the target path; each refusal must leave this content untouched.
    const std::string archivo = Escribir("previa.sas", "contenido previo");
    TCabeceraSeries cab = SerieCorta(1.0 / 6.0)->Cabecera();
    c.cambio(cab);
    // MensajeDeError returns what the lambda throws, or "(sin error)". Header refusals can come
    // from the constructor, but the count refusal can only come from Cerrar.
    const std::string m = prueba::MensajeDeError([&] {
      TEscritorSeries w(archivo, cab);
      for (int k = 0; k < c.registros; ++k)
        w.EscribirRegistro(registro);
      w.Cerrar();
    });
    EXPECT_NE(m.find(archivo), std::string::npos) << m;
    EXPECT_NE(m.find(c.mensaje), std::string::npos) << m;
    EXPECT_EQ(prueba::LeerTodo(archivo), "contenido previo");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1); // no temporary
  }
}

// The header read gives what the whole reading gives, refuses what it refuses with the same message,
// and does not look at the data block.
TEST_F(EscritorSeries, HeaderReadAgreesWithTheWholeReading) {
  const std::string cabecera = "VERSION_FORMATO_SERIES 1\n2\n2016 1 1 0 10 0\n1/6\n3\n144\nxe\nA B\n";
  // kTodo: both readings succeed; kSoloCabecera: only the header read succeeds; kNada: both fail
  // with the same message.
  enum TLee { kTodo, kSoloCabecera, kNada };
  struct TCaso {
    const char* nombre;
    std::string texto;
    TLee lee;
  };
  // The unversioned case has text after values on the same line. The period case uses 9000 hours,
  // beyond 365 × 24 = 8760.
  const TCaso casos[] = {
      {"good file", cabecera + "1 1 2\n2 3 4\n3 5 6\n", kTodo},
      {"without version line, comments after the values",
       "2 series\n2016 1 1 0 10 0 x\n0.5\n1\n1\nA B\n1 1 2\n", kTodo},
      {"broken data block", cabecera + "1 1 x\n", kSoloCabecera},
      {"letter as number of samples", "VERSION_FORMATO_SERIES 1\n2\n2016 1 1 0 0 0\n1/6\nX\n144\nxe\nA B\n",
       kNada},
      {"period beyond a year", "2\n2016 1 1 0 0 0\n9000\n1\n1\nA B\n1 1 2\n", kNada},
      {"more series than the file can hold", "99999\n2016 1 1 0 0 0\n1/6\n1\n1\nA B\n", kNada},
      {"short types line", "VERSION_FORMATO_SERIES 1\n2\n2016 1 1 0 0 0\n1/6\n1\n144\nx\nA B\n1 1 2\n",
       kNada},
      {"file ends in the header", "VERSION_FORMATO_SERIES 1\n2\n2016 1 1 0 0 0\n", kNada},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string archivo = Escribir("s.sas", c.texto);
    const std::string mensajeTodo =
        prueba::MensajeDeError([&] { TSeriesDeDatos::Create_LeerDeArchivo(archivo); });
    TCabeceraSeries cab;
    // Run on the same file; in the broken-data case it must still succeed, so it stops before the
    // data block.
    const std::string mensajeCabecera = prueba::MensajeDeError([&] { cab = LeerCabeceraSeries(archivo); });
    if (c.lee == kTodo) {
      ASSERT_EQ(mensajeTodo, "(sin error)");
      ASSERT_EQ(mensajeCabecera, "(sin error)");
      // Read again outside MensajeDeError to get the series whose header is compared field by
      // field.
      const auto s = TSeriesDeDatos::Create_LeerDeArchivo(archivo);
      const TCabeceraSeries esperada = s->Cabecera();
      EXPECT_EQ(cab.version, esperada.version);
      EXPECT_EQ(cab.nSeries, esperada.nSeries);
      EXPECT_EQ(std::vector<int>({cab.anio, cab.mes, cab.dia, cab.hora, cab.minuto, cab.segundo}),
                std::vector<int>({esperada.anio, esperada.mes, esperada.dia, esperada.hora, esperada.minuto,
                                  esperada.segundo}));
      EXPECT_EQ(cab.dtEntreMuestras_horas, esperada.dtEntreMuestras_horas);
      EXPECT_EQ(cab.nPuntos, esperada.nPuntos);
      EXPECT_EQ(cab.muestrasPorCiclo, esperada.muestrasPorCiclo);
      EXPECT_EQ(cab.tipos, esperada.tipos);
      EXPECT_EQ(cab.nombres, esperada.nombres);
    } else if (c.lee == kSoloCabecera) {
      EXPECT_EQ(mensajeCabecera, "(sin error)");
      EXPECT_NE(mensajeTodo.find("Error leyendo línea: 8 (archivo " + archivo + ", línea 9: "),
                std::string::npos)
          << mensajeTodo;
      // The header read still reports the three samples declared.
      EXPECT_EQ(cab.nPuntos, 3);
    } else {
      EXPECT_NE(mensajeTodo, "(sin error)");
      // The same refusal text, not just some refusal.
      EXPECT_EQ(mensajeCabecera, mensajeTodo);
    }
  }
  // A missing file is refused with a message naming its path.
  EXPECT_EQ(prueba::MensajeDeError([&] { LeerCabeceraSeries((dir_ / "no_existe.sas").string()); }),
            "No puedo abrir el archivo: " + (dir_ / "no_existe.sas").string());
}

} // namespace
