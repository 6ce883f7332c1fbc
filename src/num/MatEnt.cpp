/*
 * Integer vector helpers: zeroing every element, and printing each element with its 1-based number
 * to the console.
 */
#include "num/MatEnt.h"
#include "num/uconsola.h"

#include <string>

#include "num/uauxiliares.h"

void TVectE::Ceros() {
  for (int32_t& x : v_)
    x = 0;
}

void TVectE::print() const {
  std::string s = " TVectE.print.inicio\n";
  for (int i = 1; i <= n(); ++i)
    s += " N: " + EnteroATexto(i, 6) + " : " + EnteroATexto(e(i), 12) + "\n";
  s += " TVectE.print.fin\n";
  Consola().Escribir(s);
  Consola().Vaciar();
}
