// Invalid input to the numeric foundation: declared counts beyond their text or file, non-finite reals
// in files, the byte-order mark, folders given for files, and the echo of text in messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "num/matreal.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

namespace {

namespace fs = std::filesystem;

// Runs f and returns the message of the Exception it throws, or "sin error" when it returns
// normally, so each case can compare whole texts; an exception of another type escapes and fails
// the test.
std::string Mensaje(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "sin error";
}

// Each text declares more elements than its own characters could ever hold. The "[2000000000|0]"
// case declares zero elements in all and is still rejected, because it cannot hold two thousand
// million rows of brackets.
TEST(CuentasDeclaradas, TextosQueNoPuedenContenerLoQueDeclaranSeRechazanSinReservar) {
  const struct {
    const char* texto;
    const char* mensaje;
  } casos[] = {
      {"[2000000000|1]", "El texto \"[2000000000|1]\" declara 2000000000 elementos y no puede contenerlos"},
      {"[2000000000|1][1]", "declara 2000000000 x 1 elementos"},
      {"[50000|50000]", "declara 50000 x 50000 elementos"},
      {"[2000000000|0]", "declara 2000000000 x 0 elementos"},
  };
  // The first case goes through the vector reader and the rest through the matrix reader, whose
  // messages give rows x columns. find is used, so each message may carry more text than the
  // expected piece.
  EXPECT_NE(Mensaje([&] { TVectR::Create_FromStr(casos[0].texto); }).find(casos[0].mensaje),
            std::string::npos);
  for (size_t i = 1; i < std::size(casos); ++i) {
    const std::string m = Mensaje([&] { TMatR::Create_FromStr(casos[i].texto); });
    EXPECT_NE(m.find(casos[i].mensaje), std::string::npos) << casos[i].texto << ": " << m;
  }
  // What the writers produce still reads back, empty shapes included.
  for (const TMatR& m : {TMatR(2, 0), TMatR(0, 0), TMatR(3, 2)})
    EXPECT_EQ(TMatR::Create_FromStr(m.ToStr()).ToStr(), m.ToStr());
  // A zero-length vector written by ToStr must also read back, so the count check has to accept
  // short texts that hold no elements.
  EXPECT_EQ(TVectR::Create_FromStr(TVectR(0).ToStr()).n(), 0);
}

TEST(CuentasDeclaradas, BloquesDeArchivoQueDeclaranMasLineasDeLasQueQuedan) {
  const struct {
    const char* texto;
    bool matriz;
    const char* mensaje;
  } casos[] = {
      {"2000000000\r\n1\r\n", false,
       "línea 1: el vector declara 2000000000 elementos y el archivo termina antes: le quedan 1 líneas"},
      {"3\r\n1\r\n2\r\n", false,
       "línea 1: el vector declara 3 elementos y el archivo termina antes: le quedan 2 líneas"},
      {"2000000000\r\n2000000000\r\n", true,
       "línea 2: la matriz declara 2000000000 x 2000000000 elementos y el archivo termina antes: le quedan 0 "
       "líneas"},
      {"2\r\n1\r\n1\r\n5\r\n", true,
       "línea 2: la matriz declara 2 x 1 elementos y el archivo termina antes: le quedan 2 líneas"},
  };
  for (const auto& c : casos) {
    // The name given to DesdeTexto is the one that opens every message ("Archivo bloque.txt, ").
    auto l = TLectorTexto::DesdeTexto(c.texto, "bloque.txt");
    const std::string m = Mensaje(
        [&] { c.matriz ? (void)TMatR::Create_LoadFromText(l) : (void)TVectR::Create_LoadFromText(l); });
    EXPECT_EQ(m, std::string("Archivo bloque.txt, ") + c.mensaje) << c.texto;
  }
}

TEST(LectorTexto, RealesNoFinitosSeRechazanNombrandoElCampo) {
  for (const char* malo : {"nan", "inf", "-inf", "1e400", "-1E999", "NaN"}) {
    auto l = TLectorTexto::DesdeTexto(std::string("1\r\n") + malo + "\r\n", "c1.clp");
    const std::string m = Mensaje([&] { TVectR::Create_LoadFromText(l, "alfa"); });
    EXPECT_EQ(m, "Archivo c1.clp, línea 2: se esperaba un número real finito (alfa) y se encontró \"" +
                     std::string(malo) + "\"")
        << malo;
  }
  // A value too small for a double is a number (zero), not an error.
  auto l = TLectorTexto::DesdeTexto("1e-400\r\n", "c1.clp");
  // 1e-400 underflows to 0.0, which is finite, so it reads without error.
  EXPECT_EQ(l.LeerReal(), 0.0);
}

TEST(LectorTexto, MarcaDeOrdenDeBytesYCarpetas) {
  // The UTF-8 byte-order mark is skipped, so the first integer still reads as 3.
  auto l = TLectorTexto::DesdeTexto("\xEF\xBB\xBF"
                                    "3\r\n",
                                    "bom.txt");
  EXPECT_EQ(l.LeerEntero(), 3);
  // The process id in the folder name keeps concurrent runs from sharing one folder.
  const fs::path carpeta = fs::temp_directory_path() / ("aurvend_inval_" + std::to_string(::getpid()));
  fs::create_directories(carpeta);
  EXPECT_EQ(Mensaje([&] { TLectorTexto t(carpeta.string()); }),
            carpeta.string() + " es una carpeta, no un archivo");
  EXPECT_EQ(Mensaje([&] { TEscritorTexto t(carpeta.string()); }),
            carpeta.string() + " es una carpeta, no un archivo");
  fs::remove_all(carpeta);
}

// TextoParaMensaje cuts at 60 bytes and appends "...", escaping control and invalid bytes as
// uppercase \xHH. With 59 x's and "ñ" (two bytes), the cut keeps only the lead byte 0xC3; alone,
// it is broken and comes out as "\xC3".
TEST(Mensajes, TextoEnMensajesCortadoYEscapado) {
  const struct {
    std::string texto;
    std::string eco;
  } casos[] = {
      {"normal 1.5", "normal 1.5"},
      {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
      {"año ñ", "año ñ"},         // whole UTF-8 sequences stay
      {"\xFF\xC3", "\\xFF\\xC3"}, // broken ones are escaped
      {std::string(70, 'x'), std::string(60, 'x') + "..."},
      {std::string(59, 'x') + "ñ", std::string(59, 'x') + "\\xC3..."}, // a sequence cut by the limit
  };
  for (const auto& c : casos)
    EXPECT_EQ(TextoParaMensaje(c.texto), c.eco) << c.texto;
}

// A cell echoed by an importer: cut at 80 bytes with its whole length, NUL and control bytes escaped.
TEST(Mensajes, CeldaEnMensajesCortadaConSuLargo) {
  // CeldaParaMensaje keeps 80 bytes and adds the full length only when cut; exactly 80 bytes stays
  // whole. The third string is built with an explicit length of 7 so its embedded NUL survives.
  const struct {
    std::string texto;
    std::string eco;
  } casos[] = {
      {std::string(80, 'x'), std::string(80, 'x')},
      {std::string(300, 'x'), std::string(80, 'x') + "... (300 bytes)"},
      {std::string("1\0"
                   "2\x1b[2J",
                   7),
       "1\\x002\\x1B[2J"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(CeldaParaMensaje(c.texto), c.eco);
}

// A trailing non-digit and a value beyond int range (99999999999 > 2147483647) both give the same
// message.
TEST(Mensajes, ErroresDeEnterosEnCastellano) {
  EXPECT_EQ(Mensaje([] { StrToInt("12x"); }), "\"12x\" no es un número entero válido");
  EXPECT_EQ(Mensaje([] { StrToInt("99999999999"); }), "\"99999999999\" no es un número entero válido");
}

} // namespace
