// Text files: line ends, line numbers in messages, and the all-or-nothing writer.
#include "comun/archivos_prueba.h"
#include "num/utexto_archivos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "num/uauxiliares.h"

namespace fs = std::filesystem;

namespace {

fs::path Carpeta(const std::string& nombre) {
  const char* base = std::getenv("AURVEND_BASE");
  fs::path p = fs::path(base ? base : fs::temp_directory_path().string()) / "texto_archivos" / nombre;
  fs::remove_all(p);
  return p;
}

std::string Contenido(const fs::path& p) {
  return prueba::LeerTodo(p.string());
}

// The names in a folder, sorted.
std::vector<std::string> Nombres(const fs::path& carpeta) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(carpeta))
    r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

std::string MensajeDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(sin error)";
}

TEST(LectorTexto, LineEndsAndNumbers) {
  auto l = TLectorTexto::DesdeTexto("3\r\n 1.5000000000000000E+000\n\r\nfin", "c1.pmt");
  EXPECT_EQ(l.LeerEntero(), 3);
  EXPECT_EQ(l.LeerReal(), 1.5);
  EXPECT_EQ(l.LeerLinea(), "");
  EXPECT_EQ(l.Linea(), 3);
  EXPECT_FALSE(l.Fin());
  EXPECT_EQ(l.LeerLinea(), "fin");
  EXPECT_TRUE(l.Fin());
  EXPECT_EQ(MensajeDe([&] { l.LeerLinea(); }),
            "Archivo c1.pmt, línea 5: el archivo termina antes de lo esperado");
  EXPECT_TRUE(TLectorTexto::DesdeTexto("", "vacio").Fin());
  EXPECT_TRUE(TLectorTexto::DesdeTexto("a\r\n", "x").LeerLinea() == "a");
}

TEST(LectorTexto, MessagesNameFileAndLine) {
  std::string texto = std::string(11 * 3, ' ');
  texto.clear();
  for (int i = 0; i < 11; ++i)
    texto += "1\r\n";
  auto l = TLectorTexto::DesdeTexto(texto + "abc\r\n2.5\r\n", "c1.pmt");
  for (int i = 0; i < 11; ++i)
    l.LeerReal();
  EXPECT_EQ(MensajeDe([&] { l.LeerReal(); }),
            "Archivo c1.pmt, línea 12: se esperaba un número real y se encontró \"abc\"");
  EXPECT_EQ(MensajeDe([&] { l.LeerEntero(); }),
            "Archivo c1.pmt, línea 13: se esperaba un número entero y se encontró \"2.5\"");
  EXPECT_NE(MensajeDe([] { TLectorTexto l("/nonexistent/no.pmt"); }).find("/nonexistent/no.pmt"),
            std::string::npos);
}

TEST(EscritorTexto, WritesCrLfLinesOnlyOnCerrar) {
  const fs::path carpeta = Carpeta("escribir");
  const fs::path archivo = carpeta / "sub" / "c7.pmt"; // missing parents are created
  {
    TEscritorTexto w(archivo.string());
    w.EscribirEntero(3);
    w.EscribirReal(-0.035);
    w.Escribir("a\t");
    w.EscribirLinea("b");
    EXPECT_FALSE(fs::exists(archivo));
    EXPECT_EQ(Nombres(archivo.parent_path()).size(), 1u); // the temporary, beside the target
    w.Cerrar();
  }
  EXPECT_EQ(Contenido(archivo), "3\r\n-3.5000000000000003E-002\r\na\tb\r\n");
  EXPECT_EQ(Nombres(archivo.parent_path()), std::vector<std::string>{"c7.pmt"});
  TLectorTexto l(archivo.string());
  EXPECT_EQ(l.LeerEntero(), 3);
  EXPECT_EQ(l.LeerReal(), -0.035);
}

TEST(EscritorTexto, FailureLeavesThePreviousFileUntouched) {
  const fs::path archivo = Carpeta("fallo") / "c7.pmt";
  {
    TEscritorTexto w(archivo.string());
    w.EscribirLinea("versión buena");
    w.Cerrar();
  }
  try {
    TEscritorTexto w(archivo.string());
    w.EscribirLinea("a medias");
    throw Exception("fallo al escribir");
  } catch (const Exception&) {
  }
  EXPECT_EQ(Contenido(archivo), "versión buena\r\n");
  EXPECT_EQ(Nombres(archivo.parent_path()), std::vector<std::string>{"c7.pmt"});
}

// Two writers of one file at once (two runs into one folder) each write a temporary of their own: the
// file is whole, from the writer that closed last; a temporary left by a killed run (any name a run
// ever used) is never taken for the result and stays as it was.
TEST(EscritorTexto, WritersOfOneFileNeverShareATemporary) {
  const fs::path carpeta = Carpeta("dos_escritores");
  const std::string archivo = (carpeta / "ResultadosMC_20160301.xlt").string();
  fs::create_directories(carpeta);
  const std::string restos[] = {archivo + ".tmp", archivo + ".nuevo", NombreAlAzar(archivo, ".tmp")};
  for (const auto& r : restos)
    prueba::EscribirTodo(r, "restos de una ejecución interrumpida");
  TEscritorTexto a(archivo), b(archivo);
  for (int i = 0; i < 1000; ++i) {
    a.EscribirLinea("a " + std::to_string(i));
    b.EscribirLinea("b " + std::to_string(i));
  }
  a.Cerrar();
  EXPECT_EQ(prueba::LeerLineas(archivo).back(), "a 999");
  b.Cerrar();
  const auto lineas = prueba::LeerLineas(archivo);
  ASSERT_EQ(lineas.size(), 1000u);
  EXPECT_EQ(lineas.front(), "b 0");
  EXPECT_EQ(lineas.back(), "b 999");
  for (const auto& r : restos)
    EXPECT_EQ(Contenido(r), "restos de una ejecución interrumpida") << r;
  EXPECT_EQ(Nombres(carpeta).size(), 4u); // the file and the three leftovers, nothing more
  EXPECT_NE(NombreTemporalUnico(archivo, ".tmp"), NombreTemporalUnico(archivo, ".tmp"));
}

// A failed write names the file the caller asked for (not a provisional or temporary name) and the
// system's reason; a name longer than the system allows is said so before anything is written.
TEST(EscritorTexto, FailuresNameTheFileAndTheReason) {
  const fs::path carpeta = Carpeta("fallos");
  const std::string largo = (carpeta / (std::string(300, 'n') + ".clp")).string();
  const std::string carpetaLarga = (carpeta / std::string(256, 'd')).string();
  const struct {
    std::string archivo, nombre, mensaje;
  } casos[] = {
      {"/dev/full", "/dev/full", "No se pudo escribir el archivo /dev/full: No space left on device"},
      {"/dev/full", "informe.xlt", "No se pudo escribir el archivo informe.xlt: No space left on device"},
      {largo, largo,
       "No se puede escribir el archivo " + TextoParaMensaje(largo, 300) +
           ": el nombre del archivo tiene 304 bytes y el sistema admite 255"},
      {carpetaLarga + "/c7.pmt", carpetaLarga + "/c7.pmt",
       "No se puede escribir el archivo " + TextoParaMensaje(carpetaLarga + "/c7.pmt", 300) +
           ": el nombre de la carpeta " + std::string(60, 'd') +
           "... tiene 256 bytes y el sistema admite 255"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(MensajeDe([&] {
                TEscritorTexto w(c.archivo, c.nombre);
                for (int i = 0; i < 10000; ++i)
                  w.EscribirLinea("una línea que no cabe");
                w.Cerrar();
              }),
              c.mensaje);
  }
  EXPECT_TRUE(!fs::exists(carpeta) || fs::is_empty(carpeta));
  // The temporary of a name close to the limit stays within it.
  const std::string justo = (carpeta / std::string(255, 'j')).string();
  TEscritorTexto w(justo);
  w.EscribirLinea("x");
  w.Cerrar();
  EXPECT_EQ(Contenido(justo), "x\r\n");
}

TEST(Carpetas, CreatesParentsAndReportsFailures) {
  const fs::path carpeta = Carpeta("carpetas");
  CrearCarpeta((carpeta / "a" / "b").string());
  EXPECT_TRUE(fs::is_directory(carpeta / "a" / "b"));
  CrearCarpeta((carpeta / "a").string()); // already there
  std::ofstream(carpeta / "archivo") << "x";
  const std::string destino = (carpeta / "archivo" / "c").string();
  EXPECT_EQ(
      MensajeDe([&] { CrearCarpeta(destino); }).rfind("No se pudo crear la carpeta " + destino + ": ", 0),
      0u);
  EXPECT_THROW(TEscritorTexto((carpeta / "archivo" / "c" / "x.pmt").string()), Exception);
}

} // namespace
