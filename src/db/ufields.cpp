/*
 * Converts a field's text to a number, giving the default when empty.
 */
#include "db/ufields.h"

#include "num/uauxiliares.h"

int TField::AsInteger(int def) const {
  return valor_.empty() ? def : StrToInt(valor_);
}

double TField::AsFloat(double def) const {
  return valor_.empty() ? def : StrToReal(valor_);
}
