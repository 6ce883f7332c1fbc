// The expression evaluator: values, precedence, domains, syntax error codes and the error text.
#include "num/uevaluador.h"

#include <gtest/gtest.h>

#include <cmath>

#include "num/uauxiliares.h"

namespace {

struct TCasoValor {
  const char* texto;
  double valor;
};

// "^" groups to the right (2^3^2 is 2^9 = 512) and binds tighter than "*". Function names ignore
// case, ROUND sends halves to even and TRUNC cuts toward zero. "1+." gives 1 even though "." alone
// fails.
TEST(Evaluador, Values) {
  const TCasoValor casos[] = {
      {"1.5", 1.5},        {".5", 0.5},       {"  7  ", 7},      {"2*(3+4)", 14},      {"2^3^2", 512},
      {"2^-2", 0.25},      {"-(2^2)", -4},    {"-2*3", -6},      {"1-2-3", -4},        {"8/4/2", 1},
      {"2+3*4", 14},       {"2*3^2", 18},     {"sqrt(16)", 4},   {"SQRT(16)", 4},      {"Sqr(-3)", 9},
      {"ABS(-2.5)", 2.5},  {"ROUND(2.5)", 2}, {"ROUND(3.5)", 4}, {"ROUND(-2.5)", -2},  {"TRUNC(-2.7)", -2},
      {"1E3", 1000},       {"1e+2", 100},     {"2.5e-1", 0.25},  {"LN(EXP(2))", 2},    {"COS(0)+SIN(0)", 1},
      {"ATAN(1)*4", M_PI}, {"1/3", 1.0 / 3},  {"0.1+0.2", 0.3},  {"((((((1))))))", 1}, {"5-(-3)", 8},
      {"1.", 1},           {"1+.", 1},
  };
  for (const auto& c : casos)
    EXPECT_DOUBLE_EQ(TextoAReal(c.texto), c.valor) << c.texto;
  // Extended precision: 0.1 + 0.2 evaluated in long double rounds to the double nearest 0.3.
  EXPECT_EQ(TextoAReal("0.1+0.2"), 0.3);
  EXPECT_EQ(TextoAReal("2^3^2"), 512);
}

// Syntax errors and domain errors alike throw with a single message that quotes the input. Results
// that do not fit, as in EXP(11357) or 1E400, fail the same way.
TEST(Evaluador, FailuresGiveTheExactMessage) {
  for (const char* texto :
       {"",    "   ", "-2^2",       "1.2.3",      "X+1", "2!",  "!",    "SQRT(-1)", "LN(0)",
        "1/0", "0^2", "--3",        "+3",         "2 3", "(1",  "1)",   "SQRT 4",   "SQRT(4",
        ".",   "1E",  "EXP(11357)", "ROUND(2E9)", "\t1", "1,5", "1E400"}) {
    try {
      TextoAReal(texto);
      ADD_FAILURE() << "\"" << texto << "\" evaluated";
    } catch (const Exception& e) {
      // The echoed text has its control bytes escaped ("\t" as "\x09").
      std::string eco = texto;
      if (eco == "\t1") eco = "\\x091";
      EXPECT_EQ(e.what(), "Error: no se puede evaluar \"" + eco + "\" a un número real");
    }
  }
}

// The echo keeps the first 80 characters and then adds "...", which here is "1+" and 78 x's.
// Control bytes and high bytes become \x followed by two upper-case hex digits.
TEST(Evaluador, EchoedTextIsCutAndEscaped) {
  const std::string largo = "1+" + std::string(500, 'x');
  try {
    TextoAReal(largo);
    FAIL() << "evaluado";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), "Error: no se puede evaluar \"1+" + std::string(78, 'x') + "...\" a un número real");
  }
  try {
    TextoAReal("1\x01+\xFF\r\n");
    FAIL() << "evaluado";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(),
              std::string("Error: no se puede evaluar \"1\\x01+\\xFF\\x0D\\x0A\" a un número real"));
  }
}

struct TCasoCodigo {
  const char* texto;
  int codigo;
  bool errorMatematico;
};

// After any failure Valor is 0. ErrorMatematico is set for "1.2.3" and for the cases with code 0.
// Sixteen nested levels give code 1, as in the stack test below.
TEST(Evaluador, SyntaxErrorCodes) {
  const TCasoCodigo casos[] = {
      {"", 3, false},
      {"X+1", 3, false},
      {"2 3", 4, false},
      {"SQRT 4", 5, false},
      {"(1", 6, false},
      {"1.2.3", 7, true},
      {"--3", 3, false},
      {"2!", 4, false},
      {"!", 0, true},
      {"1/0", 0, true},
      {"-2^2", 0, true},
      {".", 3, false},
      {"((((((((((((((((1))))))))))))))))", 1, false},
  };
  for (const auto& c : casos) {
    TMathParser p;
    p.Texto = c.texto;
    p.Evaluar();
    EXPECT_TRUE(p.HayError) << c.texto;
    EXPECT_EQ(p.Valor, 0) << c.texto;
    EXPECT_EQ(p.CodigoError, c.codigo) << c.texto;
    EXPECT_EQ(p.ErrorMatematico, c.errorMatematico) << c.texto;
  }
}

TEST(Evaluador, StackHoldsFifteenEntries) {
  // Above the initial entry each "(" holds one entry, and the innermost expression and its ")" one each.
  auto anidado = [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
  // By the rule above, n levels need 1 + n + 2 entries: 12 levels use 15, and 13 would need 16,
  // giving code 1.
  EXPECT_EQ(TextoAReal(anidado(12)), 1);
  TMathParser p;
  p.Texto = anidado(13);
  p.Evaluar();
  EXPECT_EQ(p.CodigoError, 1);
}

TEST(Evaluador, TextLongerThanPositionsCanCountFails) {
  std::string largo = "1";
  // Grows "1" by "+1" until it reaches 70001 characters; its first 20001 characters hold 10001
  // ones.
  while (largo.size() < 70000)
    largo += "+1";
  EXPECT_THROW(TextoAReal(largo), Exception);
  EXPECT_EQ(TextoAReal(largo.substr(0, 20001)), 10001); // long but countable
}

// Valor holds a long double, so 1/3 matches 1.0L/3.0L exactly. Posicion 3 is the third character,
// the X.
TEST(Evaluador, ExtendedPrecisionAndPosition) {
  TMathParser p;
  p.Texto = "1/3";
  p.Evaluar();
  EXPECT_FALSE(p.HayError);
  EXPECT_EQ(p.Valor, 1.0L / 3.0L);
  p.Texto = "1+X";
  p.Evaluar();
  EXPECT_EQ(p.CodigoError, 3);
  EXPECT_EQ(p.Posicion, 3); // points at the offending identifier
}

// BuscarVariable is asked about each name that is not a function and reports whether it found one.
// An unfound name fails with code 3, and AlError receives that code.
TEST(Evaluador, VariablesAndErrorHook) {
  TMathParser p;
  int codigoVisto = -1;
  p.BuscarVariable = [](TMathParser&, const std::string& nombre, long double& v, bool& encontrada) {
    encontrada = (nombre == "radio_1");
    v = 2;
  };
  p.AlError = [&](TMathParser&, int codigo) { codigoVisto = codigo; };
  p.Texto = "radio_1^2*3";
  p.Evaluar();
  EXPECT_FALSE(p.HayError);
  EXPECT_EQ(p.Valor, 12);
  p.Texto = "otro+1";
  p.Evaluar();
  EXPECT_TRUE(p.HayError);
  EXPECT_EQ(codigoVisto, 3);
}

// Outside the database style, the evaluator reads "," as the decimal point and rejects ".". There
// is no fixture here, so the previous settings are put back by hand.
TEST(Evaluador, DecimalSeparatorFollowsTheSettings) {
  const TFormatosNumFecha previos = FormatosActuales();
  TFormatosNumFecha f;
  f.separadorDecimal = ",";
  FijarFormatos(f);
  GuardarFormatosUsuario();
  EXPECT_EQ(TextoAReal("1,5*2"), 3);
  EXPECT_THROW(TextoAReal("1.5"), Exception);
  {
    TEnFormatosDB db; // files and SQL: the point
    EXPECT_EQ(TextoAReal("1.5*2"), 3);
  }
  FijarFormatos(previos);
  GuardarFormatosUsuario();
}

} // namespace
