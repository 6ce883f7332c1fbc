// Writing a data-series (.sas) file.
#include "series/uescritorseries.h"

#include <charconv>
#include <vector>

#include "num/xmatdefs.h"

namespace {

// Appends x in the shortest text that reads back to the same double (std::to_chars with no format
// or precision); 40 bytes is more than the longest such text needs.
void AgregarReal(std::string& linea, double x) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  linea.append(buf, r.ptr);
}

// A header real: the shortest exact form, or "1/6" for one sixth (the usual ten-minute period).
std::string RealCabecera(double x) {
  // The comparison is exact, so only the double that 1.0 / 6.0 yields prints as "1/6"; a period
  // computed another way that differs in its last bit is written in decimal, for example
  // 0.16666666666666666.
  if (x == 1.0 / 6.0) return "1/6";
  std::string t;
  AgregarReal(t, x);
  return t;
}

// Besides the reader's separators, CR and LF are refused because they would split the header's
// names line.
bool NombreLegible(const std::string& n) {
  return !n.empty() && n.find_first_of(" \t,;\r\n") == std::string::npos;
}

// Refuses a header the reader would not read back as it is.
void ExigirCabeceraCoherente(const TCabeceraSeries& c, const std::string& archivo) {
  const std::string en = "Serie " + archivo + ": ";
  // Negative counts are refused first, so the casts to size_t in the next check never see a
  // negative value.
  if (c.nSeries < 0 || c.nPuntos < 0) throw Exception(en + "número de series o de muestras negativo");
  // For example, nSeries 3 with three types and two names is refused with "hay 3 y 2".
  if (c.tipos.size() != static_cast<size_t>(c.nSeries) || c.nombres.size() != static_cast<size_t>(c.nSeries))
    throw Exception(en + "se esperaban " + std::to_string(c.nSeries) + " tipos y nombres de serie, hay " +
                    std::to_string(c.tipos.size()) + " y " + std::to_string(c.nombres.size()));
  // The message numbers series from 1.
  for (size_t i = 0; i < c.nombres.size(); ++i)
    if (!NombreLegible(c.nombres[i]))
      throw Exception(en + "el nombre de la serie " + std::to_string(i + 1) + " (\"" +
                      CeldaParaMensaje(c.nombres[i]) +
                      "\") está vacío o tiene un blanco, tabulador, coma o punto y coma");
}

} // namespace

TEscritorSeries::TEscritorSeries(const std::string& archivo, const TCabeceraSeries& c,
                                 const std::string& zonaHoraria)
    // The header is checked before the temporary is created.
    : f_((ExigirCabeceraCoherente(c, archivo), archivo)), nSeries_(c.nSeries), nPuntos_(c.nPuntos) {
  // Version 0 files start directly with the series count; the version line and the types line are
  // written only from version 1.
  if (c.version >= 1) f_.EscribirLinea("VERSION_FORMATO_SERIES " + std::to_string(c.version));
  f_.EscribirLinea(std::to_string(c.nSeries) + "\tseries");
  // The six clock fields are separated by single blanks; with zonaHoraria "UTC" the label reads
  // "primera muestra (UTC)".
  f_.EscribirLinea(std::to_string(c.anio) + " " + std::to_string(c.mes) + " " + std::to_string(c.dia) + " " +
                   std::to_string(c.hora) + " " + std::to_string(c.minuto) + " " + std::to_string(c.segundo) +
                   "\tprimera muestra" + (zonaHoraria.empty() ? "" : " (" + zonaHoraria + ")"));
  f_.EscribirLinea(RealCabecera(c.dtEntreMuestras_horas) + "\thoras entre muestras");
  f_.EscribirLinea(std::to_string(c.nPuntos) + "\tmuestras");
  // Samples per cycle goes through RealCabecera too, so an exact one sixth would also be written
  // "1/6".
  f_.EscribirLinea(RealCabecera(c.muestrasPorCiclo) + "\tmuestras por ciclo");
  if (c.version >= 1) {
    std::string tipos;
    for (TIPO_SERIE t : c.tipos)
      tipos += t == SALIDA ? 'x' : 'e';
    f_.EscribirLinea(tipos);
  }
  // The check in the constructor guarantees nombres has nSeries entries; names are joined by tabs
  // with no trailing tab.
  std::string nombres;
  for (int i = 0; i < c.nSeries; ++i) {
    if (i > 0) nombres += '\t';
    nombres += c.nombres[i];
  }
  f_.EscribirLinea(nombres);
}

void TEscritorSeries::EscribirRegistro(std::span<const double> valores) {
  if (valores.size() != static_cast<size_t>(nSeries_))
    throw Exception("Serie " + f_.Archivo() + ": un registro con " + std::to_string(valores.size()) +
                    " valores para " + std::to_string(nSeries_) + " series");
  // linea_ is cleared rather than rebuilt, so its capacity is reused from record to record.
  linea_.clear();
  // The pre-increment numbers records 1, 2, ...; afterwards escritos_ is the count that Cerrar
  // compares with the header.
  linea_ += std::to_string(++escritos_);
  for (double x : valores) {
    linea_ += '\t';
    AgregarReal(linea_, x);
  }
  f_.EscribirLinea(linea_);
}

void TEscritorSeries::Cerrar() {
  // On a wrong count this throws before f_.Cerrar, so the temporary is never renamed over the
  // target.
  if (escritos_ != nPuntos_)
    throw Exception("Serie " + f_.Archivo() + ": se escribieron " + std::to_string(escritos_) +
                    " registros y la cabecera declara " + std::to_string(nPuntos_));
  f_.Cerrar();
}

void EscribirArchivoSeries(const TSeriesDeDatos& s, const std::string& archivo) {
  TEscritorSeries w(archivo, s.Cabecera());
  // One buffer is filled per sample and reused; the series' e(k) is indexed from 1 to nPuntos.
  std::vector<double> registro(static_cast<size_t>(s.nSeries));
  for (int k = 1; k <= s.nPuntos; ++k) {
    for (int i = 0; i < s.nSeries; ++i)
      registro[static_cast<size_t>(i)] = s.series[static_cast<size_t>(i)].e(k);
    w.EscribirRegistro(registro);
  }
  w.Cerrar();
}
