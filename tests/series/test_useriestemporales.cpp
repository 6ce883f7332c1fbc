// Data-series files: header and data layout, messages and line counting, the time axis.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "series/useriestemporales.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under the system temporary directory. The folder is created before
// the test and removed, with everything in it, after it, so the files a test writes never outlive
// it.
class SeriesArchivo : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the name keeps two test processes running at the same time from writing
    // into, or deleting, one another's folder.
    carpeta_ = fs::temp_directory_path() / ("aurvend_series_" + std::to_string(::getpid()));
    fs::create_directories(carpeta_);
  }
  void TearDown() override { fs::remove_all(carpeta_); }

  // Writes the text byte for byte and returns the path; binary mode keeps CR LF and the byte-order
  // mark as given. The unnamed stream is closed at the end of the statement, so the file is
  // complete before anything reads it.
  std::string Escribir(const std::string& nombre, const std::string& texto) {
    std::string ruta = (carpeta_ / nombre).string();
    std::ofstream(ruta, std::ios::binary) << texto;
    return ruta;
  }

  // Every call rewrites the same mal.sas, which the failure tests rely on when they build the
  // expected path. Only Exception is caught, so any other throw fails the test.
  std::string MensajeDeLectura(const std::string& texto) {
    std::string ruta = Escribir("mal.sas", texto);
    try {
      TSeriesDeDatos::Create_LeerDeArchivo(ruta);
    } catch (const Exception& e) {
      return e.what();
    }
    return "sin error";
  }

  fs::path carpeta_;
};

TEST_F(SeriesArchivo, VersionTypesSplitRecordsAndExtraNumbers) {
  // CR LF lines, a comment after a header value, the period as an expression, a record over two
  // lines and a record with extra numbers.
  std::string ruta = Escribir("v1.sas", "VERSION_FORMATO_SERIES 1 comentario\r\n"
                                        "2  series\r\n"
                                        "2016 3 5 14 30 0\r\n"
                                        "1/6\r\n"
                                        "3\r\n"
                                        "144 muestras por ciclo\r\n"
                                        "xe\r\n"
                                        "Vel Dir\r\n"
                                        "1 5.5 270\r\n"
                                        "2 6.0\r\n"
                                        "   2.8e2\r\n"
                                        "3 -7.25\t290 99 99\r\n");
  // The header is read one value per line: version, series count, first sample as year month day
  // hour minute second, period in hours, sample count, samples per cycle, one type letter per
  // series and the names. Text after the values on a line is ignored, and each record holds its
  // index followed by one value per series.
  auto s = TSeriesDeDatos::Create_LeerDeArchivo(ruta);
  EXPECT_EQ(s->archivo, ruta);
  EXPECT_EQ(s->version, 1);
  EXPECT_EQ(s->nSeries, 2);
  EXPECT_EQ(s->anio * 10000 + s->mes * 100 + s->dia, 20160305);
  EXPECT_EQ(s->hora * 10000 + s->minuto * 100 + s->segundo, 143000);
  // The period in days is the hours over 24: 1/6 h is 1/144 of a day.
  EXPECT_EQ(s->dtEntreMuestras_horas, 1.0 / 6.0);
  EXPECT_EQ(s->dtEntreMuestras_dias, 1.0 / 6.0 / 24);
  EXPECT_EQ(s->nPuntos, 3);
  EXPECT_EQ(s->muestrasPorCiclo, 144);
  // The expectation ties 'x' to SALIDA and 'e' to ENTRADA, in series order.
  EXPECT_EQ(s->tipos, (TDAOfTipoSerie{SALIDA, ENTRADA}));
  EXPECT_EQ(s->nombres, (std::vector<std::string>{"Vel", "Dir"}));
  ASSERT_EQ(s->series.size(), 2u);
  ASSERT_EQ(s->series[0].n(), 3);
  // Record 2 takes its Dir from the continuation line (2.8e2 = 280), and record 3 drops its two
  // trailing 99s.
  EXPECT_EQ(std::vector<double>(s->series[0].begin(), s->series[0].end()),
            (std::vector<double>{5.5, 6.0, -7.25}));
  EXPECT_EQ(std::vector<double>(s->series[1].begin(), s->series[1].end()),
            (std::vector<double>{270, 280, 290}));
  // The first sample is the date serial plus the fraction of the day for 14:30:00.
  EXPECT_EQ(s->dtPrimeraMuestra, CodificarFecha(2016, 3, 5) + CodificarHora(14, 30, 0));
}

// With no version line, the series count is the first line and no types line follows, so the names
// come right after the samples per cycle and the version reads as 0.
TEST_F(SeriesArchivo, WithoutVersionLineEverySeriesIsSalida) {
  std::string ruta = Escribir("v0.sas", "9 series medidas\n2020 1 2 0 0 0\n0.1666667\n1\n144\n"
                                        "a b c d e f g h i\n"
                                        "1 1 2 3 4 5 6 7 8 9\n");
  auto s = TSeriesDeDatos::Create_LeerDeArchivo(ruta);
  EXPECT_EQ(s->version, 0);
  EXPECT_EQ(s->nSeries, 9);
  EXPECT_EQ(s->dtEntreMuestras_horas, 0.1666667);
  EXPECT_EQ(s->tipos, TDAOfTipoSerie(9, SALIDA));
  EXPECT_EQ(s->nombres[8], "i");
  // Samples are numbered from 1: e(1) of the ninth series is the last number of the only record.
  EXPECT_EQ(s->series[8].e(1), 9);
}

TEST_F(SeriesArchivo, FailuresReportTheLinesConsumed) {
  const std::string cabecera = "VERSION_FORMATO_SERIES 1\n2\n2016 1 1 0 0 0\n1/6\n3\n144\nxx\nA B\n";
  struct Caso {
    const char* que;
    std::string texto;
    const char* mensaje;
  } casos[] = {
      {"letter as number of samples", "VERSION_FORMATO_SERIES 1\n2\n2016 1 1 0 0 0\n1/6\nX\n144\nxx\nA B\n",
       "Error leyendo línea: 5"},
      {"same without version line", "2\n2016 1 1 0 0 0\n1/6\nX\n144\nA B\n", "Error leyendo línea: 4"},
      {"number of series not a plain integer", "2.5\n2016 1 1 0 0 0\n1/6\n1\n144\nA B\n1 1 1\n",
       "Error leyendo línea: 1"},
      {"period not an expression", "2\n2016 1 1 0 0 0\n1/x\n1\n144\nA B\n1 1 1\n", "Error leyendo línea: 3"},
      {"first sample with five values", "2\n2016 1 1 0 0\n1/6\n1\n144\nA B\n1 1 1\n",
       "Error leyendo línea: 2"},
      {"first sample not a date", "2\n2016 13 1 0 0 0\n1/6\n1\n144\nA B\n1 1 1\n", "Error leyendo línea: 2"},
      {"header ends early", "2\n2016 1 1 0 0 0\n", "Error leyendo línea: 3"},
      {"types line shorter than the series",
       "VERSION_FORMATO_SERIES 1\n2\n2016 1 1 0 0 0\n1/6\n1\n144\nx\nA B\n", "Error leyendo línea: 7"},
      {"hour with two signs", "2\n2016 1 1 +-0 0 0\n1/6\n1\n144\nA B\n1 1 1\n", "Error leyendo línea: 2"},
      // A record counts once complete: a bad number in record 2 reports the line of record 1.
      {"bad number in the second record", cabecera + "1 1 2\n2 1 x\n3 1 2\n", "Error leyendo línea: 9"},
      {"bad number on the second line of a split record", cabecera + "1 1 2\n2 1\n 2,5\n3 1 2\n",
       "Error leyendo línea: 9"},
      {"file ends before the last record", cabecera + "1 1 2\n2 1 2\n", "Error leyendo línea: 10"},
      // An absurd count fails where the data ends instead of claiming memory for it.
      {"number of samples far beyond the data", "2\n2016 1 1 0 0 0\n1/6\n2000000000\n144\nA B\n1 1 2\n",
       "Error leyendo línea: 7"},
      {"negative number of series", "-2\n2016 1 1 0 0 0\n1/6\n1\n144\nA B\n1 1 2\n",
       "Error leyendo línea: 1"},
  };
  // The count of lines consumed comes first, then the file and the line where the reading stopped.
  const std::string ruta = (carpeta_ / "mal.sas").string();
  // rfind from position 0 only looks at the start, so a result of 0 means the message begins with
  // the prefix. For example, a letter as sample count reports 5 with the version line and 4
  // without it, and a header that stops after two lines reports 3.
  for (const Caso& c : casos)
    EXPECT_EQ(MensajeDeLectura(c.texto).rfind(c.mensaje + std::string(" (archivo ") + ruta + ", línea ", 0),
              0u)
        << c.que << ": " << MensajeDeLectura(c.texto);
}

TEST_F(SeriesArchivo, FailuresNameTheFileTheLineAndWhatWasExpected) {
  const std::string cabecera = "2\n2016 1 1 0 0 0\n1/6\n3\n144\nVel Dir\n";
  struct Caso {
    const char* que;
    std::string texto;
    const char* detalle;
  } casos[] = {
      {"letter as number of samples", "2\n2016 1 1 0 0 0\n1/6\nX\n144\nA B\n",
       "línea 4: se esperaba el número de muestras (un número entero) y hay \"X\")"},
      {"bad value names the series and the record", cabecera + "1 1 2\n2 1 x\n3 1 2\n",
       "línea 8: se esperaba el valor de la serie 2 (Dir) del registro 2 (un número) y hay \"x\")"},
      {"file ends inside a record", cabecera + "1 1 2\n2 1 2\n3 1\n",
       "se esperaba el valor de la serie 2 (Dir) del registro 3 y el archivo termina)"},
      // A record one value short is not read into the next record.
      {"record with fewer values than series", cabecera + "1 1 2\n2 1\n3 1 2\n4 1 2\n",
       "línea 8: el registro 2 tiene menos valores que series: se esperaban 3 números (el índice y uno por "
       "serie))"},
      {"positive infinite value", cabecera + "1 1 2\n2 inf 2\n3 1 2\n",
       "se esperaba el valor de la serie 1 (Vel) del registro 2 (un número finito) y hay \"inf\")"},
      {"value beyond the double range", cabecera + "1 1 2\n2 1 1e400\n3 1 2\n",
       "(un número finito) y hay \"1e400\")"},
      {"zero period", "2\n2016 1 1 0 0 0\n0\n1\n144\nA B\n1 1 1\n",
       "línea 3: el período entre muestras es 0 horas y debe estar entre un segundo (1/3600) y un año "
       "(8784))"},
      {"huge period", "2\n2016 1 1 0 0 0\n1e308\n1\n144\nA B\n1 1 1\n", "debe estar entre un segundo"},
      {"tiny period", "2\n2016 1 1 0 0 0\n1e-300\n1\n144\nA B\n1 1 1\n", "debe estar entre un segundo"},
      // 2·10⁹ series in a few bytes are refused before anything is sized by them.
      {"number of series far beyond the file", "2000000000\n2016 1 1 0 0 0\n1/6\n0\n144\n\n",
       "línea 1: el archivo declara 2000000000 series y no puede contenerlas"},
      {"control bytes echoed escaped", "2\n2016 1 1 0 0 0\n1/6\n\x01\x02\n144\nA B\n",
       "y hay \"\\x01\\x02\")"},
  };
  for (const Caso& c : casos) {
    const std::string m = MensajeDeLectura(c.texto);
    // Only presence is checked: the path and the detail may sit anywhere in the message.
    EXPECT_NE(m.find("archivo " + (carpeta_ / "mal.sas").string()), std::string::npos) << c.que << ": " << m;
    EXPECT_NE(m.find(c.detalle), std::string::npos) << c.que << ": " << m;
  }
}

TEST_F(SeriesArchivo, GapsNanAndNegativeInfinityReadAsTheGapValue) {
  auto s = TSeriesDeDatos::Create_LeerDeArchivo(
      Escribir("huecos.sas", "\xEF\xBB\xBF"
                             "3\n2016 1 1 0 0 0\n1/6\n2\n144\nA B C\n1 nan -inf -1e400\n2 NaN 1e-400 -7\n"));
  EXPECT_EQ(s->nSeries, 3); // the byte-order mark is skipped
  // Negative infinity, NaN in either spelling and -1e400, which overflows to negative infinity,
  // all read as gaps. 1e-400 underflows to 0 and is kept, while positive infinity and 1e400 are
  // refused in the test above.
  EXPECT_EQ(s->series[0].e(1), HUECO_SERIES);
  EXPECT_EQ(s->series[1].e(1), HUECO_SERIES);
  EXPECT_EQ(s->series[2].e(1), HUECO_SERIES);
  EXPECT_EQ(s->series[0].e(2), HUECO_SERIES);
  EXPECT_EQ(s->series[1].e(2), 0.0);
  EXPECT_EQ(s->series[2].e(2), -7.0);
}

// A directory path gets its own message rather than the one for a file that cannot be opened,
// which is tested below.
TEST_F(SeriesArchivo, FolderInsteadOfFile) {
  try {
    TSeriesDeDatos::Create_LeerDeArchivo(carpeta_.string());
    FAIL() << "sin error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), carpeta_.string() + " es una carpeta, no un archivo");
  }
}

TEST_F(SeriesArchivo, NamesLineShorterThanTheSeriesLeavesEmptyNames) {
  auto s = TSeriesDeDatos::Create_LeerDeArchivo(
      Escribir("nombres.sas", "2\n2016 1 1 0 0 0\n1/6\n1\n144\nA\n1 1 2\n"));
  // A names line with fewer words than series leaves the missing names empty and still reads every
  // value.
  EXPECT_EQ(s->nombres, (std::vector<std::string>{"A", ""}));
  EXPECT_EQ(s->series[1].e(1), 2);
}

TEST_F(SeriesArchivo, MissingFileNamesTheFile) {
  std::string ruta = (carpeta_ / "no_existe.sas").string();
  try {
    TSeriesDeDatos::Create_LeerDeArchivo(ruta);
    FAIL() << "sin error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "No puedo abrir el archivo: " + ruta);
  }
}

// A record over several lines is read as one; the leading numbers tell a short record (which would
// take the next record's leading number as its last value and shift every later record) from a split.
TEST(SeriesRegistrosPartidos, LeadingNumbersTellShortRecordsFromSplitOnes) {
  const std::string cabecera = "2\n2016 1 1 0 0 0\n1/6\n3\n144\nVel Dir\n"; // data from line 7
  struct Caso {
    const char* que;
    std::string datos;
    std::vector<double> dir; // series 2 as read; empty when the read fails
    std::string mensaje;     // the failure, or the console text
  } casos[] = {
      {"counter, split with extra numbers on its last line", "1 1 2\n2 5\n 6 99\n3 7 8\n", {2, 6, 8}, ""},
      {"date serial, split over three lines",
       "42370.006944 1 2\n42370.013889\n3\n4\n42370.020833 7 8\n",
       {2, 4, 8},
       ""},
      {"counter, short record",
       "1 1 2\n2 5\n3 7 8\n4 9 9\n",
       {},
       "Error leyendo línea: 7 (archivo p.sas, línea 8: el registro 2 tiene menos valores que series: se "
       "esperaban 3 números (el índice y uno por serie))"},
      {"date serial, short record",
       "42370.006944 1 2\n42370.013889 1\n42370.020833 7 8\n42370.027778 1 2\n",
       {},
       "línea 8: el registro 2 tiene menos valores que series"},
      {"no progression: read as split and reported",
       "0 1 2\n0 5\n 6 99\n0 7 8\n",
       {2, 6, 8},
       "Archivo p.sas: el registro 2 (línea 8) sigue en la línea siguiente y se lee como un solo registro\n"},
      {"no progression, two splits: one line",
       "7 1\n2\n0 5\n 6 99\n7 7\n 8\n",
       {2, 6, 8},
       "Archivo p.sas: 3 registros siguen en la línea siguiente (el primero, el registro 1 en la línea 7) y "
       "se lee cada uno como un solo registro\n"},
      {"counter with a skipped record and no split", "1 1 2\n3 5 6\n4 7 8\n", {2, 6, 8}, ""},
  };
  for (const Caso& c : casos) {
    TConsolaEnTexto consola;
    std::string fallo;
    std::unique_ptr<TSeriesDeDatos> s;
    {
      // Installing the text console inside its own scope puts the previous console back before the
      // checks run.
      TConsolaInstalada instalada(consola);
      try {
        // p.sas is only the name quoted in the messages; the data comes from the string.
        s = TSeriesDeDatos::Create_LeerDeTexto(cabecera + c.datos, "p.sas");
      } catch (const Exception& e) {
        fallo = e.what();
      }
    }
    // An empty dir marks a read that is expected to fail; mensaje is then searched for in the
    // error text.
    if (c.dir.empty()) {
      EXPECT_NE(fallo.find(c.mensaje), std::string::npos) << c.que << ": " << fallo;
      continue;
    }
    ASSERT_TRUE(s) << c.que << ": " << fallo;
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(s->series[1].e(k), c.dir[size_t(k - 1)]) << c.que << ", registro " << k;
    // For a successful read, mensaje is the full console text, so an empty one means nothing was
    // printed.
    EXPECT_EQ(consola.Texto(), c.mensaje) << c.que;
  }
}

// A read that fails on the period expression must leave NivelFormatosDB at the level it had before
// the call.
TEST_F(SeriesArchivo, ReadingRestoresTheNumberFormat) {
  int nivel = NivelFormatosDB();
  MensajeDeLectura("2\n2016 1 1 0 0 0\n1/x\n");
  EXPECT_EQ(NivelFormatosDB(), nivel);
}

TEST(SeriesTiempo, SampleInstants) {
  // One series of 200 samples starting at midnight, one every 1/6 hour.
  TSeriesDeDatos s(1, 200, 2016, 3, 5, 0, 0, 0, 1.0 / 6.0);
  EXPECT_EQ(s.dtDeMuestra(1), s.dtPrimeraMuestra);
  EXPECT_EQ(s.dtPrimeraMuestra, CodificarFecha(2016, 3, 5));
  // Sample 145 lies 144 steps of 1/144 day after the first, which is one day later; NEAR allows
  // for the rounding of the step.
  EXPECT_NEAR(s.dtDeMuestra(145), s.dtPrimeraMuestra + 1, 1e-12);
  EXPECT_EQ(FechaCompacta(s.dtDeMuestra(145)), "20160306");
}

// FechaCompacta writes year, month and day, and adds hour and minute only when they are not both
// zero.
TEST(SeriesTiempo, FechaCompacta) {
  const double dia = CodificarFecha(2016, 3, 5);
  struct Caso {
    double t;
    const char* texto;
  } casos[] = {
      {dia, "20160305"},
      {dia + CodificarHora(14, 30, 0), "201603051430"},
      {dia + CodificarHora(0, 30, 0), "201603050030"},
      {dia + CodificarHora(0, 0, 45), "20160305"}, // seconds never appear
      {CodificarFecha(1999, 12, 31) + CodificarHora(23, 59, 0), "199912312359"},
      // 07:00 reached as first + 42 steps of ten minutes lies a hair below 7/24 of the day.
      {dia + 42 * (1.0 / 6.0 / 24), "201603050700"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(FechaCompacta(c.t), c.texto) << c.texto;
}

} // namespace
