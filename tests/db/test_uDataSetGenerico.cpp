// Result sets: cursor rules, field lookup and the conversions of a field copy.
#include <gtest/gtest.h>

#include <functional>

#include "comun/errores_prueba.h"
#include "db/uDataSetGenerico.h"
#include "num/uauxiliares.h"

namespace {

// A set with fields "nid" and "valor" and the given values of "valor" (nid = 1, 2, ...).
std::unique_ptr<TDataSetGenerico> Conjunto(const std::vector<std::string>& valores) {
  // The set has one record per value and two fields, so an empty list gives a set with no records,
  // which the first three cases rely on.
  auto ds = std::make_unique<TDataSetGenerico>(int(valores.size()), 2);
  ds->Descripciones()[0] = {"nid", "int4"};
  ds->Descripciones()[1] = {"valor", "text"};
  for (size_t i = 0; i < valores.size(); ++i) {
    // The nid is i + 1 as text, so the first record's nid reads "1", as the case that looks up
    // "NID" expects.
    ds->RecordAt(int(i)).SetValue(0, std::to_string(i + 1));
    ds->RecordAt(int(i)).SetValue(1, valores[i]);
  }
  return ds;
}

constexpr auto& Error = prueba::MensajeDeError;

struct TCaso {
  const char* nombre;
  std::vector<std::string> valores;
  // Each step turns whatever it checks (a flag, a cursor, a value or an error message) into one
  // string, so a single EXPECT_EQ compares every case.
  std::function<std::string(TDataSetGenerico&)> paso; // what the case does, as text
  std::string esperado;
};

} // namespace

TEST(DataSetGenerico, CasosDelCursorYDeLosCampos) {
  // Sets default number formats before any conversion, so AsFloat results and the expected
  // RealATexto texts use the same formats.
  FijarFormatos(TFormatosNumFecha{});
  const std::vector<TCaso> casos = {
      {"sin registros: Eof enseguida", {}, [](TDataSetGenerico& d) { return std::to_string(d.Eof()); }, "1"},
      {"sin registros: First no da registro",
       {},
       [](TDataSetGenerico& d) { return std::to_string(d.First() == nullptr); },
       "1"},
      {"sin registros: leer un campo es un error de índice",
       {},
       [](TDataSetGenerico& d) { return Error([&] { d.FieldByName("nid"); }); },
       "List index out of bounds (0)"},
      {"dos registros: Eof, Next, Next, Eof, Next",
       {"a", "b"},
       [](TDataSetGenerico& d) {
         // Trace of "00R1N212": Eof gives 0 and Cursor gives 0. Next returns record 1 ("R1"). A
         // second Next passes the end and returns null ("N"). The cursor is then 2 and Eof is 1,
         // and one more Next leaves the cursor at 2.
         std::string s = std::to_string(d.Eof());
         s += std::to_string(d.Cursor());
         // After Eof and Cursor have been read, the first Next returns record 1. In the next case,
         // where nothing is read first, the first Next returns record 0.
         s += d.Next() == &d.RecordAt(1) ? "R1" : "?";
         s += d.Next() == nullptr ? "N" : "?";
         s += std::to_string(d.Cursor());
         s += std::to_string(d.Eof());
         d.Next();
         return s + std::to_string(d.Cursor());
       },
       "00R1N212"},
      {"el primer Next de un conjunto nuevo cae en el registro 0",
       {"a", "b"},
       [](TDataSetGenerico& d) { return d.Next()->GetValue(1); },
       "a"},
      {"FieldAt en un conjunto nuevo lee el registro 0",
       {"a", "b"},
       [](TDataSetGenerico& d) {
         // Reading a field does not move the cursor: the value is "a" and the cursor stays 0,
         // giving "a0".
         const std::string v = d.FieldAt(1).AsString();
         return v + std::to_string(d.Cursor());
       },
       "a0"},
      {"NID encuentra nid", {"x"}, [](TDataSetGenerico& d) { return d.FieldByName("NID").AsString(); }, "1"},
      {"un campo ausente se nombra tal como se pidió",
       {"x"},
       [](TDataSetGenerico& d) { return Error([&] { d.FieldByName("Meteo_Cota"); }); },
       " No se encuentra el campo: Meteo_Cota"},
      {"un TField tomado antes de Next conserva el valor",
       {"a", "b"},
       [](TDataSetGenerico& d) {
         // The TField is a copy made while on record 0, so it still reads "a" after Next has moved
         // the set to "b".
         TField f = d.FieldByName("valor");
         d.Next();
         return f.AsString() + d.FieldByName("valor").AsString();
       },
       "ab"},
      {"AsInteger de un valor vacío da el valor por omisión",
       {""},
       [](TDataSetGenerico& d) { return std::to_string(d.FieldByName("valor").AsInteger(-1)); },
       "-1"},
      {"AsFloat de 1.5",
       {"1.5"},
       [](TDataSetGenerico& d) { return RealATexto(d.FieldByName("valor").AsFloat(0)); },
       RealATexto(1.5)},
      {"AsFloat de un valor vacío da el valor por omisión",
       {""},
       [](TDataSetGenerico& d) { return RealATexto(d.FieldByName("valor").AsFloat(-1)); },
       RealATexto(-1)},
      {"AsInteger de un texto que no es entero",
       {"12x"},
       [](TDataSetGenerico& d) { return Error([&] { d.FieldByName("valor").AsInteger(0); }); },
       "\"12x\" no es un número entero válido"},
      {"leer pasado el último registro es un error de índice",
       {"a"},
       [](TDataSetGenerico& d) {
         // With one record, two calls to Next leave the cursor at 1, one past the end, so FieldAt
         // reports index 1.
         d.Next();
         d.Next();
         return Error([&] { d.FieldAt(0); });
       },
       "List index out of bounds (1)"},
      {"RecordAt fuera de rango",
       {"a"},
       [](TDataSetGenerico& d) { return Error([&] { d.RecordAt(1); }); },
       "List index out of bounds (1)"},
  };
  // Each case builds its own set, so cursor moves in one case never carry over into the next.
  for (const TCaso& c : casos) {
    auto ds = Conjunto(c.valores);
    EXPECT_EQ(c.paso(*ds), c.esperado) << c.nombre;
  }
}
