#pragma once
// One field value of a result set, as an independent copy of its text.
//
// A TField never refers back to its record: moving the data set's cursor afterwards does not change
// it. The empty text is the only representation of a missing value; each reader gives the value that
// stands for it.
#include <string>

class TField {
public:
  TField() = default;
  explicit TField(std::string valor) : valor_(std::move(valor)) {}

  // The text as stored.
  const std::string& AsString() const { return valor_; }
  // `def` when the text is empty; otherwise the decimal integer it holds ("\"x\" no es un número entero
  // válido" when it holds none).
  int AsInteger(int def = 0) const;
  // `def` when the text is empty; otherwise its value through the expression evaluator, with the
  // current decimal separator (the evaluator's error when it is no number).
  double AsFloat(double def = 0) const;

private:
  std::string valor_;
};
