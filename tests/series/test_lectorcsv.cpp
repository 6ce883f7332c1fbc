// Reading CSV exports: field splitting, cells, lines; date stamps and offsets from UTC.
#include <gtest/gtest.h>

#include <limits>

#include "comun/archivos_prueba.h"
#include "series/ufechastexto.h"
#include "series/ulectorcsv.h"

namespace {

TEST(LectorCsv, FieldsSplitOnTheSeparatorQuotesKeepIt) {
  struct TCaso {
    const char* linea;
    char sep;
    std::vector<std::string> campos;
  };
  // An empty line gives one empty field, and trailing separators give empty fields. Blanks around
  // a field are kept, a doubled quote inside quotes becomes one quote, and an unclosed quote takes
  // the rest of the line.
  const TCaso casos[] = {
      {"a,b,c", ',', {"a", "b", "c"}},
      {"", ',', {""}},
      {"a,,", ',', {"a", "", ""}},
      {" a ;b", ';', {" a ", "b"}},
      {"\"x;\"\"y\"\"\";z", ';', {"x;\"y\"", "z"}},
      {"\"abc\"def,1", ',', {"abc", "1"}}, // text after the closing quote is dropped
      {"\"sin cerrar,1", ',', {"sin cerrar,1"}},
      // More quoted fields than any line before: their store grows while the line is split.
      {"\"a\",\"b\",x,\"c\",\"d\",\"e\",\"f\",\"g\"", ',', {"a", "b", "x", "c", "d", "e", "f", "g"}},
  };
  // Both vectors are reused from case to case; campos holds views, so each case's fields are
  // copied into strings before the next call.
  std::vector<std::string_view> campos;
  std::vector<std::string> almacen;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.linea);
    const std::string linea = c.linea;
    PartirLineaCsv(linea, c.sep, campos, almacen);
    EXPECT_EQ(std::vector<std::string>(campos.begin(), campos.end()), c.campos);
  }
}

TEST(LectorCsv, CellsAsNumbersWithTheStatedDecimalSeparator) {
  struct TCaso {
    const char* celda;
    char decimal;
    bool kw;
    bool leida;
    double valor;
  };
  // With kw set, the value is divided by 1000: "1200.5" gives 1.2005, and "1,5e3" gives 1500 /
  // 1000 = 1.5. Infinity, overflow and an empty cell are refused.
  const TCaso casos[] = {
      {"1,5", ',', false, true, 1.5},
      {"+3", '.', false, true, 3},
      {"-2.5e3", '.', false, true, -2500},
      {"1200.5", '.', true, true, 1.2005}, // kW as MW: the double nearest to 1.2005
      {"1,5e3", ',', true, true, 1.5},
      {"1.5", ',', false, false, 0},     // the other separator is refused,
                                         // never guessed
      {"1,000.5", '.', false, false, 0}, // a thousands mark
      {"5.5x", '.', false, false, 0},
      {"inf", '.', false, false, 0},
      {"1e999", '.', false, false, 0},
      {"", '.', false, false, 0},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.celda);
    // x is only checked when the cell was read.
    double x = 0;
    EXPECT_EQ(LeerRealCelda(c.celda, c.decimal, x, c.kw), c.leida);
    if (c.leida) {
      EXPECT_EQ(x, c.valor);
    }
  }
  // These are recognised as hole markers; "---", "nada" and a zero are not.
  for (const char* hueco : {"", "NaN", "na", "N/A", "#N/A", "null", "-", "--"})
    EXPECT_TRUE(EsCeldaHueco(hueco)) << hueco;
  for (const char* valor : {"0", "-0", "nada", "---"})
    EXPECT_FALSE(EsCeldaHueco(valor)) << valor;
}

class LectorCsvArchivo : public prueba::ConCarpetaTemporal {
protected:
  LectorCsvArchivo() : ConCarpetaTemporal("aurvend_lector_csv_") {}
};

TEST_F(LectorCsvArchivo, LinesWithoutByteOrderMarkOrLineEndsNumberedAsInTheFile) {
  // The file starts with a UTF-8 byte order mark, mixes CR LF and LF, has an empty line and ends
  // without a line end. The mark and the line ends are dropped, while the empty line is kept and
  // counted.
  TLectorCsv f(Escribir("a.csv", "\xEF\xBB\xBFt,v\r\n\r\n2016-01-01,1\nfin"));
  std::string l;
  std::vector<std::pair<long long, std::string>> leidas;
  while (f.Linea(l))
    leidas.emplace_back(f.NumLinea(), l);
  EXPECT_EQ(leidas, (std::vector<std::pair<long long, std::string>>{
                        {1, "t,v"}, {2, ""}, {3, "2016-01-01,1"}, {4, "fin"}}));
}

TEST(FechasTexto, StampsReadWithAFormat) {
  struct TCaso {
    const char* texto;
    const char* formato;
    bool leido;
    const char* fecha; // minutes as text, when read
    int segundos;
    bool conZona;
    long long zona;
  };
  // The T between date and time and extra blanks are accepted. %y gives 2016 for 16 and 1999 for
  // 99, %z takes +02:00, -0330 and Z, and %% matches one percent sign. Refused: 30 February, hour
  // 24, second 60, a year before 1900, trailing text, a time without a date and a +15:00 offset.
  const TCaso casos[] = {
      {"2016-03-05 14:30", "%Y-%m-%d %H:%M", true, "2016-03-05 14:30", 0, false, 0},
      {"2016-03-05T14:30:15", "%Y-%m-%d %H:%M:%S", true, "2016-03-05 14:30", 15, false, 0},
      {"2016-03-05  T14:30", "%Y-%m-%d %H:%M", true, "2016-03-05 14:30", 0, false, 0},
      {"05/03/16 4:05", "%d/%m/%y %H:%M", true, "2016-03-05 04:05", 0, false, 0},
      {"05/03/99 00:00", "%d/%m/%y %H:%M", true, "1999-03-05 00:00", 0, false, 0},
      {"2016-07-01 02:00+02:00", "%Y-%m-%d %H:%M%z", true, "2016-07-01 02:00", 0, true, 120},
      {"2016-07-01 02:00-0330", "%Y-%m-%d %H:%M%z", true, "2016-07-01 02:00", 0, true, -210},
      {"2016-07-01 02:00Z", "%Y-%m-%d %H:%M%z", true, "2016-07-01 02:00", 0, true, 0},
      {"100% 2016-01-01", "100%% %Y-%m-%d", true, "2016-01-01 00:00", 0, false, 0},
      {"2016-02-30 00:00", "%Y-%m-%d %H:%M", false, "", 0, false, 0}, // no such day
      {"2016-01-01 24:00", "%Y-%m-%d %H:%M", false, "", 0, false, 0},
      {"2016-01-01 00:00:60", "%Y-%m-%d %H:%M:%S", false, "", 0, false, 0},
      {"1899-12-31 00:00", "%Y-%m-%d %H:%M", false, "", 0, false, 0},
      {"2016-01-01 00:00 x", "%Y-%m-%d %H:%M", false, "", 0, false, 0}, // not matched whole
      {"00:00", "%H:%M", false, "", 0, false, 0},                       // no date
      {"2016-07-01 02:00+15:00", "%Y-%m-%d %H:%M%z", false, "", 0, false, 0},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.texto);
    TSelloLeido s;
    ASSERT_EQ(LeerSello(c.texto, c.formato, s), c.leido);
    if (!c.leido) continue;
    // The date-time comes back in whole minutes, with the seconds kept apart.
    EXPECT_EQ(TextoDeMinutos(s.minutos), c.fecha);
    EXPECT_EQ(s.segundos, c.segundos);
    EXPECT_EQ(s.conZona, c.conZona);
    if (c.conZona) {
      EXPECT_EQ(s.zona, c.zona);
    }
  }
  // The minutes are those of the date-time origin, 30 December 1899 00:00.
  long long m = -1;
  ASSERT_TRUE(MinutosDeFecha(1900, 1, 1, 0, 1, m));
  // 30 and 31 December 1899 are two whole days, 2 × 1440 = 2880 minutes, plus one minute.
  EXPECT_EQ(m, 2 * 1440 + 1);
}

TEST(FechasTexto, OffsetsFromUTC) {
  // Empty or zero means no offset. Hours alone or with minutes, signed or not, are accepted;
  // -14:59 gives -(14 × 60 + 59) = -899.
  const std::pair<const char*, long long> validos[] = {
      {"", 0}, {"0", 0}, {"+01:00", 60}, {"-0300", -180}, {"+1", 60}, {"5:30", 330}, {"-14:59", -899}};
  for (const auto& [texto, minutos] : validos) {
    // Starting from 12345 shows that the reader wrote the result, even for zero.
    long long m = 12345;
    EXPECT_TRUE(LeerDesplazamientoUTC(texto, m)) << texto;
    EXPECT_EQ(m, minutos) << texto;
  }
  // Refused: 25 hours, a seconds field, 60 minutes, three digits without a colon and a bare sign.
  for (const char* texto : {"25", "+1:00:00", "+01:60", "abc", "+123", "+"}) {
    long long m = 0;
    EXPECT_FALSE(LeerDesplazamientoUTC(texto, m)) << texto;
  }
}

} // namespace
