// The console sink: the default writes to standard output, installed sinks nest, one line builder call
// is one write, lines from several threads stay whole.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "num/uauxiliares.h"
#include "num/uconsola.h"

namespace {

// Records text and progress events.
class TConsolaRegistro : public TConsola {
public:
  // Each call is stored as one entry, so a line split across several writes would show as several
  // entries. The mutex keeps the vectors whole when threads write at once.
  void Escribir(std::string_view texto) override {
    std::lock_guard<std::mutex> l(m);
    escrituras.emplace_back(texto);
  }
  void Progreso(std::string_view etiqueta, long long paso, long long total) override {
    std::lock_guard<std::mutex> l(m);
    progreso.push_back(std::string(etiqueta) + " " + std::to_string(paso) + "/" + std::to_string(total));
  }
  // Only counts calls; the nesting test uses the count to see that TLineaConsola(true) flushes its
  // sink.
  void Vaciar() override { ++vaciados; }
  std::mutex m;
  std::vector<std::string> escrituras, progreso;
  int vaciados = 0;
};

} // namespace

// Both line builders and the direct write reach standard output in statement order, while the
// progress report is left out.
TEST(Consola, DefaultWritesTextToStandardOutput) {
  testing::internal::CaptureStdout();
  TLineaConsola() << "Filtrado de huecos: " << 12 << "\n";
  Consola().Escribir("1 ");
  InformarProgreso("nada", 1, 2); // progress never reaches standard output
  TLineaConsola(true) << 2 << " ";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Filtrado de huecos: 12\n1 2 ");
}

// TConsolaInstalada installs a sink for its lifetime and puts the previous one back when
// destroyed, so an inner install shadows the outer one until its scope ends.
TEST(Consola, InstalledSinksNestAndRestore) {
  TConsola* antes = &Consola();
  TConsolaRegistro a, b;
  {
    TConsolaInstalada ia(a);
    EXPECT_EQ(&Consola(), &a);
    {
      TConsolaInstalada ib(b);
      TLineaConsola(true) << "en b\n";
      InformarProgreso("Sectores", 3, 72);
    }
    EXPECT_EQ(&Consola(), &a);
    TLineaConsola() << "en a\n";
  }
  EXPECT_EQ(&Consola(), antes);
  EXPECT_EQ(b.escrituras, std::vector<std::string>{"en b\n"});
  EXPECT_EQ(b.vaciados, 1);
  EXPECT_EQ(b.progreso, std::vector<std::string>{"Sectores 3/72"});
  EXPECT_EQ(a.escrituras, std::vector<std::string>{"en a\n"});
  EXPECT_EQ(a.vaciados, 0);
}

TEST(Consola, LineBuilderPrintsNumbersAsTheStandardStreamDoes) {
  TConsolaEnTexto t;
  TConsolaInstalada i(t);
  TLineaConsola() << "kAng: " << 7 << " " << -12345678901LL << ' ' << std::string("x") << "\n";
  EXPECT_EQ(t.Texto(), "kAng: 7 -12345678901 x\n");
}

// Four threads write 200 lines each, and every line must arrive as one whole write. e[5] is the
// thread digit just after "hilo ".
TEST(Consola, LinesFromSeveralThreadsStayWhole) {
  TConsolaRegistro r;
  TConsolaInstalada i(r);
  std::vector<std::thread> hilos;
  for (int h = 0; h < 4; ++h)
    hilos.emplace_back([h] {
      for (int k = 0; k < 200; ++k)
        TLineaConsola() << "hilo " << h << " línea " << k << "\n";
    });
  for (auto& t : hilos)
    t.join();
  ASSERT_EQ(r.escrituras.size(), 800u);
  std::vector<int> siguiente(4, 0);
  for (const std::string& e : r.escrituras) {
    const int h = e[5] - '0';
    ASSERT_EQ(e, "hilo " + std::to_string(h) + " línea " + std::to_string(siguiente[h]) + "\n");
    ++siguiente[h]; // each thread's lines keep their order
  }
}

// The width counts the minus sign, as with printf's zero padding: -5 at width 3 is "-05". Longer
// values, LLONG_MIN included, are printed whole.
TEST(EnteroConCeros, AsPrintfZeroPadding) {
  const struct {
    long long v;
    int ancho;
    const char* texto;
  } casos[] = {{5, 2, "05"},
               {12, 2, "12"},
               {123, 2, "123"},
               {-5, 3, "-05"},
               {-5, 2, "-5"},
               {0, 3, "000"},
               {7, 4, "0007"},
               {2016, 4, "2016"},
               {0, 0, "0"},
               {-123, 2, "-123"},
               {LLONG_MIN, 2, "-9223372036854775808"}};
  for (const auto& c : casos)
    EXPECT_EQ(EnteroConCeros(c.v, c.ancho), c.texto) << c.v << " " << c.ancho;
}

// The width is a minimum, so 4096 still gets all four digits.
TEST(HexadecimalConCeros, UpperCaseDigitsPadded) {
  EXPECT_EQ(HexadecimalConCeros(0, 2), "00");
  EXPECT_EQ(HexadecimalConCeros(10, 2), "0A");
  EXPECT_EQ(HexadecimalConCeros(255, 2), "FF");
  EXPECT_EQ(HexadecimalConCeros(4096, 2), "1000");
}
