// Equally spaced measured series and their data-series (.sas) file.
#include "series/useriestemporales.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "num/utexto_archivos.h"

namespace {

// Any failure after the file was opened ends the read with the count of lines consumed, the line
// where the reading stopped and what was expected there.
struct TFalloLectura {
  int linea;
  int lineaFisica;
  std::string que;
};

bool EsSeparadorCabecera(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n';
}

bool EsBlancoDatos(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The tokens of a header line, in order.
std::vector<std::string> Tokens(const std::string& linea) {
  std::vector<std::string> t;
  size_t i = 0;
  while (i < linea.size()) {
    while (i < linea.size() && EsSeparadorCabecera(linea[i]))
      ++i;
    size_t j = i;
    while (j < linea.size() && !EsSeparadorCabecera(linea[j]))
      ++j;
    if (j > i) t.push_back(linea.substr(i, j - i));
    i = j;
  }
  return t;
}

// A plain decimal integer (optional sign, digits only, in range).
bool EnteroPlano(const std::string& s, int& valor) {
  const char* p = s.data();
  const char* fin = p + s.size();
  const char* cifras = (p != fin && (*p == '+' || *p == '-')) ? p + 1 : p;
  if (cifras == fin || *cifras < '0' || *cifras > '9') return false;
  if (*p == '+') ++p;
  auto r = std::from_chars(p, fin, valor);
  return r.ec == std::errc() && r.ptr == fin;
}

enum class TLecturaDato { Valor, Hueco, Infinito, Malo };

// A real number of the data block: optional sign, digits with an optional point and exponent. A
// "nan" and a negative value beyond the double range ("-inf", -1e400) are recorded gaps; a positive
// one is refused; a value too small for a double reads as 0.
TLecturaDato RealDeDatos(const char* p, const char* fin, double& valor) {
  bool mas = p != fin && *p == '+';
  if (mas) ++p;
  const bool menos = p != fin && *p == '-' && !mas;
  const char* q = menos ? p + 1 : p;
  auto es = [&](const char* palabra) {
    const size_t n = std::strlen(palabra);
    if (size_t(fin - q) != n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(q[i])) != palabra[i]) return false;
    return true;
  };
  if (es("nan")) return TLecturaDato::Hueco;
  if (es("inf") || es("infinity")) return menos ? TLecturaDato::Hueco : TLecturaDato::Infinito;
  if (q == fin || !((*q >= '0' && *q <= '9') || *q == '.')) return TLecturaDato::Malo;
  auto r = std::from_chars(p, fin, valor, std::chars_format::general);
  if (r.ptr != fin) return TLecturaDato::Malo;
  if (r.ec == std::errc::result_out_of_range) {
    const char* e = std::find_if(q, fin, [](char c) { return c == 'e' || c == 'E'; });
    if (e + 1 < fin && e[1] == '-') {
      valor = 0;
      return TLecturaDato::Valor;
    }
    return menos ? TLecturaDato::Hueco : TLecturaDato::Infinito;
  }
  return r.ec == std::errc() ? TLecturaDato::Valor : TLecturaDato::Malo;
}

bool FechaValida(int anio, int mes, int dia, int hora, int minuto, int segundo) {
  static const int diasMes[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (anio < 1 || anio > 9999 || mes < 1 || mes > 12) return false;
  bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
  int dm = diasMes[mes - 1] + ((mes == 2 && bisiesto) ? 1 : 0);
  return dia >= 1 && dia <= dm && hora >= 0 && hora <= 23 && minuto >= 0 && minuto <= 59 && segundo >= 0 &&
         segundo <= 59;
}

// Reader over the whole text of the file, counting the lines consumed and the physical line reached.
class TLectorSeries {
public:
  // `tamanoArchivo`: the size of the whole file, of which `texto` may be the beginning only.
  TLectorSeries(std::string texto, size_t tamanoArchivo) : texto_(std::move(texto)), tamano_(tamanoArchivo) {
    if (texto_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3; // UTF-8 byte-order mark
  }

  int Consumidas() const { return consumidas_; }
  int LineaFisica() const { return lineaFisica_; }
  // Fails at the line last read (header) or at the physical line reached (data).
  [[noreturn]] void Fallar(const std::string& que) const {
    throw TFalloLectura{consumidas_, lineaFisica_, que};
  }

  // One whole line (without CR LF / LF); counts as consumed. At the end of the file the line is empty.
  std::string LeerLinea() {
    ++consumidas_;
    lineaFisica_ = consumidas_;
    size_t fin = texto_.find('\n', pos_);
    size_t hasta = fin == std::string::npos ? texto_.size() : fin;
    std::string linea = texto_.substr(pos_, hasta - pos_);
    pos_ = fin == std::string::npos ? texto_.size() : fin + 1;
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    return linea;
  }

  // The header tokens of the next line; fails when fewer than `minimo` are there.
  std::vector<std::string> LeerTokens(size_t minimo, const std::string& que) {
    const bool hayLinea = pos_ < texto_.size();
    std::vector<std::string> t = Tokens(LeerLinea());
    if (t.size() < minimo) Fallar(hayLinea ? que : que + " (el archivo termina antes)");
    return t;
  }

  int Entero(const std::string& token, const std::string& que) const {
    int v = 0;
    if (!EnteroPlano(token, v)) Fallar(que + " (un número entero) y hay \"" + TextoParaMensaje(token) + "\"");
    return v;
  }

  double Real(const std::string& token, const std::string& que) const {
    try {
      return StrToReal(token);
    } catch (const std::exception&) {
      Fallar(que + " (un número real o una expresión) y hay \"" + TextoParaMensaje(token) + "\"");
    }
  }

  // The next number of the data block, skipping blanks, tabs and line ends; `que()` names the value
  // (built only for a message: a long series reads millions of numbers). A recorded gap reads as
  // HUECO_SERIES.
  template <class FQue> double LeerNumero(const FQue& que) {
    const size_t n = texto_.size();
    while (pos_ < n && EsBlancoDatos(texto_[pos_])) {
      if (texto_[pos_] == '\n') ++lineaFisica_;
      ++pos_;
    }
    size_t ini = pos_;
    while (pos_ < n && !EsBlancoDatos(texto_[pos_]))
      ++pos_;
    if (ini == pos_) Fallar("se esperaba " + que() + " y el archivo termina");
    double v = 0;
    switch (RealDeDatos(texto_.data() + ini, texto_.data() + pos_, v)) {
    case TLecturaDato::Valor:
      return v;
    case TLecturaDato::Hueco:
      return HUECO_SERIES;
    case TLecturaDato::Infinito:
      Fallar("se esperaba " + que() + " (un número finito) y hay \"" +
             TextoParaMensaje(texto_.substr(ini, pos_ - ini)) + "\"");
    case TLecturaDato::Malo:
      break;
    }
    Fallar("se esperaba " + que() + " (un número) y hay \"" +
           TextoParaMensaje(texto_.substr(ini, pos_ - ini)) + "\"");
  }

  // The data block starts on the line after the last header line read.
  void ComenzarDatos() { lineaFisica_ = consumidas_ + 1; }

  // Discards the rest of the physical line and counts the record as one line consumed.
  void TerminarRegistro() {
    size_t fin = texto_.find('\n', pos_);
    pos_ = fin == std::string::npos ? texto_.size() : fin + 1;
    ++consumidas_;
    ++lineaFisica_;
  }

  size_t Restantes() const { return texto_.size() - pos_; }
  size_t Tamano() const { return tamano_; }

private:
  std::string texto_;
  size_t tamano_ = 0;
  size_t pos_ = 0;
  int consumidas_ = 0;
  int lineaFisica_ = 0; // 1-based line of the reading position (0 before the first line)
};

// The leading numbers of the data records, read and discarded, are usually a counter or a date
// serial with a constant step. This follows the run of records whose leading numbers keep one step
// (within 1 % of it, for serials printed with few decimals).
class TIndicesDeRegistro {
public:
  void Agregar(double x) {
    if (n_ >= 1) {
      const double d = x - anterior_;
      if (n_ >= 2 && MismoPaso(d)) {
        ++n_;
      } else {
        paso_ = d;
        n_ = std::isfinite(d) && d != 0 ? 2 : 1;
      }
    } else {
      n_ = 1;
    }
    anterior_ = x;
  }
  // Whether the leading numbers up to the last one added form a progression (at least two of them,
  // with a nonzero step).
  bool EnProgresion() const { return n_ >= 2; }
  // Whether `siguiente` is one step after `x` (the progression goes on), or two steps after it (one
  // step skipped).
  bool Continua(double x, double siguiente) const { return MismoPaso(siguiente - x); }
  bool SaltaUnPaso(double x, double siguiente) const { return MismoPaso((siguiente - x) / 2); }

private:
  bool MismoPaso(double d) const { return std::fabs(d - paso_) <= 0.01 * std::fabs(paso_); }
  double anterior_ = 0;
  double paso_ = 0;
  int n_ = 0; // leading numbers in the current run of constant step
};

// A record read over several physical lines: its number, the line it starts on, the lines consumed
// before it, its leading number and whether the leading numbers up to it formed a progression.
struct TRegistroPartido {
  bool hay = false;
  int k = 0;
  int linea = 0;
  int consumidas = 0;
  double indice = 0;
  bool conProgresion = false;
};

// The header lines, from the version line (when present) through the names line. Fails through the
// reader at the first value that cannot be read or makes no sense.
TCabeceraSeries LeerCabecera(TLectorSeries& r) {
  TCabeceraSeries c;
  std::string primera = r.LeerLinea();
  std::vector<std::string> t;
  if (primera.find("VERSION_FORMATO_SERIES") != std::string::npos) {
    t = Tokens(primera);
    if (t.size() < 2) r.Fallar("se esperaba el número de versión tras VERSION_FORMATO_SERIES");
    c.version = r.Entero(t[1], "se esperaba el número de versión");
    t = r.LeerTokens(1, "se esperaba el número de series");
  } else {
    c.version = 0;
    t = Tokens(primera);
    if (t.empty()) r.Fallar("se esperaba el número de series");
  }
  c.nSeries = r.Entero(t[0], "se esperaba el número de series");
  if (c.nSeries < 0)
    r.Fallar("se esperaba un número de series no negativo y hay " + std::to_string(c.nSeries));
  // Checked before anything is sized by it: no file of this size holds more series.
  if (static_cast<size_t>(c.nSeries) > r.Tamano())
    r.Fallar("el archivo declara " + std::to_string(c.nSeries) + " series y no puede contenerlas (" +
             std::to_string(r.Tamano()) + " bytes)");

  t = r.LeerTokens(6, "se esperaba la fecha y hora de la primera muestra (año mes día hora minuto segundo)");
  const std::string que = "se esperaba la fecha y hora de la primera muestra: ";
  c.anio = r.Entero(t[0], que + "año");
  c.mes = r.Entero(t[1], que + "mes");
  c.dia = r.Entero(t[2], que + "día");
  c.hora = r.Entero(t[3], que + "hora");
  c.minuto = r.Entero(t[4], que + "minuto");
  c.segundo = r.Entero(t[5], que + "segundo");
  if (!FechaValida(c.anio, c.mes, c.dia, c.hora, c.minuto, c.segundo))
    r.Fallar("la fecha y hora de la primera muestra no es válida");

  c.dtEntreMuestras_horas = r.Real(r.LeerTokens(1, "se esperaba el período entre muestras en horas")[0],
                                   "se esperaba el período entre muestras en horas");
  // From one second to one year: outside, the sample instants lose their meaning (and their
  // indices overflow).
  if (!(c.dtEntreMuestras_horas >= 1.0 / 3600 && c.dtEntreMuestras_horas <= 8784))
    r.Fallar("el período entre muestras es " + RealATextoGeneral(c.dtEntreMuestras_horas) +
             " horas y debe estar entre un segundo (1/3600) y un año (8784)");
  c.nPuntos =
      r.Entero(r.LeerTokens(1, "se esperaba el número de muestras")[0], "se esperaba el número de muestras");
  if (c.nPuntos < 0)
    r.Fallar("se esperaba un número de muestras no negativo y hay " + std::to_string(c.nPuntos));
  c.muestrasPorCiclo = r.Real(r.LeerTokens(1, "se esperaba el número de muestras por ciclo")[0],
                              "se esperaba el número de muestras por ciclo");

  c.tipos.assign(c.nSeries, SALIDA);
  if (c.version >= 1) {
    std::string linea = r.LeerLinea();
    if (linea.size() < static_cast<size_t>(c.nSeries))
      r.Fallar("se esperaba una línea de tipos con un carácter por serie (" + std::to_string(c.nSeries) +
               ") y tiene " + std::to_string(linea.size()));
    for (int i = 0; i < c.nSeries; ++i)
      c.tipos[i] = linea[i] == 'x' ? SALIDA : ENTRADA;
  }

  // One token per series; a names line with fewer tokens leaves the missing ones empty.
  t = Tokens(r.LeerLinea());
  t.resize(static_cast<size_t>(c.nSeries));
  c.nombres = std::move(t);
  return c;
}

void CopiarCabecera(TCabeceraSeries&& c, TSeriesDeDatos& s) {
  s.version = c.version;
  s.nSeries = c.nSeries;
  s.anio = c.anio;
  s.mes = c.mes;
  s.dia = c.dia;
  s.hora = c.hora;
  s.minuto = c.minuto;
  s.segundo = c.segundo;
  s.dtEntreMuestras_horas = c.dtEntreMuestras_horas;
  s.nPuntos = c.nPuntos;
  s.muestrasPorCiclo = c.muestrasPorCiclo;
  s.tipos = std::move(c.tipos);
  s.nombres = std::move(c.nombres);
}

// The data block: nPuntos records into the series, sized first for what the rest of the file can
// hold. Split records are confirmed, refused or reported (see Create_LeerDeArchivo).
void LeerRegistros(TLectorSeries& r, TSeriesDeDatos& s) {
  // A record takes at least 2 (nSeries + 1) characters with its separators, so a file too short for
  // nPuntos records fails inside the loop below; size the vectors for what the file can hold.
  long long porRegistro = 2LL * (s.nSeries + 1);
  long long caben = static_cast<long long>(r.Restantes() + 1) / porRegistro + 1;
  int tamano = static_cast<int>(std::min<long long>(s.nPuntos, caben));
  s.series.reserve(s.nSeries);
  for (int i = 0; i < s.nSeries; ++i)
    s.series.emplace_back(tamano);

  auto nombreSerie = [&](int i) {
    const std::string& n = s.nombres[size_t(i)];
    return "el valor de la serie " + std::to_string(i + 1) +
           (n.empty() ? "" : " (" + TextoParaMensaje(n) + ")");
  };
  r.ComenzarDatos();
  TIndicesDeRegistro indices;
  TRegistroPartido partido;      // the last record read over several lines, until the next lead
  TRegistroPartido sinConfirmar; // the first split record the leading numbers could not confirm
  int nSinConfirmar = 0;
  // A split record is confirmed by the next leading number continuing the progression, refused when
  // it skips one step (the record was short and took the next record's leading number as its last
  // value), and otherwise read as split and reported on the console.
  auto resolverPartido = [&](const double* siguiente) {
    if (!partido.hay) return;
    partido.hay = false;
    if (partido.conProgresion && siguiente) {
      if (indices.SaltaUnPaso(partido.indice, *siguiente))
        throw TFalloLectura{partido.consumidas, partido.linea,
                            "el registro " + std::to_string(partido.k) +
                                " tiene menos valores que series: se esperaban " +
                                std::to_string(s.nSeries + 1) + " números (el índice y uno por serie)"};
      if (indices.Continua(partido.indice, *siguiente)) return;
    }
    if (nSinConfirmar++ == 0) sinConfirmar = partido;
  };
  for (int k = 1; k <= s.nPuntos; ++k) {
    auto registro = [k] { return " del registro " + std::to_string(k); };
    const double indice = r.LeerNumero([&] { return "el número inicial" + registro(); });
    resolverPartido(&indice);
    indices.Agregar(indice);
    const int lineaInicial = r.LineaFisica();
    const int consumidas = r.Consumidas();
    for (int i = 0; i < s.nSeries; ++i)
      s.series[i].pon_e(k, r.LeerNumero([&] { return nombreSerie(i) + registro(); }));
    if (r.LineaFisica() != lineaInicial)
      partido = {true, k, lineaInicial, consumidas, indice, indices.EnProgresion()};
    r.TerminarRegistro();
  }
  resolverPartido(nullptr);
  if (nSinConfirmar > 0) {
    TLineaConsola l;
    l << "Archivo " << s.archivo << ": ";
    if (nSinConfirmar == 1)
      l << "el registro " << sinConfirmar.k << " (línea " << sinConfirmar.linea
        << ") sigue en la línea siguiente y se lee como un solo registro\n";
    else
      l << nSinConfirmar << " registros siguen en la línea siguiente (el primero, el registro "
        << sinConfirmar.k << " en la línea " << sinConfirmar.linea
        << ") y se lee cada uno como un solo registro\n";
  }
}

Exception ErrorDeLectura(const TFalloLectura& e, const std::string& archivo) {
  return Exception("Error leyendo línea: " + std::to_string(e.linea) + " (archivo " + archivo + ", línea " +
                   std::to_string(e.lineaFisica) + ": " + e.que + ")");
}

// Opens a data-series file for reading, with the messages of a folder and of a file that cannot be
// opened.
std::ifstream AbrirArchivoSeries(const std::string& archivo) {
  std::error_code ec;
  if (std::filesystem::is_directory(archivo, ec)) ExigirNoCarpeta(archivo);
  std::ifstream f(archivo, std::ios::binary);
  if (!f.is_open()) throw Exception("No puedo abrir el archivo: " + archivo);
  return f;
}

} // namespace

TSeriesDeDatos::TSeriesDeDatos(int nSeries_, int nPuntos_, int anio_, int mes_, int dia_, int hora_,
                               int minuto_, int segundo_, double dtEntreMuestras_horas_)
    : version(1), nSeries(nSeries_), anio(anio_), mes(mes_), dia(dia_), hora(hora_), minuto(minuto_),
      segundo(segundo_), dtEntreMuestras_horas(dtEntreMuestras_horas_), nPuntos(nPuntos_) {
  if (nSeries < 0 || nPuntos < 0) throw Exception("TSeriesDeDatos: número de series o de muestras negativo");
  if (!FechaValida(anio, mes, dia, hora, minuto, segundo))
    throw Exception("TSeriesDeDatos: fecha de la primera muestra no válida");
  for (int i = 1; i <= nSeries; ++i) {
    std::string nombre(1, 's');
    nombre += std::to_string(i);
    nombres.push_back(nombre);
  }
  tipos.assign(nSeries, SALIDA);
  series.reserve(nSeries);
  for (int i = 0; i < nSeries; ++i)
    series.emplace_back(nPuntos);
  CalcularTiempos();
}

TSeriesDeDatos::TSeriesDeDatos(const TCabeceraSeries& c)
    : TSeriesDeDatos(c.nSeries, c.nPuntos, c.anio, c.mes, c.dia, c.hora, c.minuto, c.segundo,
                     c.dtEntreMuestras_horas) {
  if (c.tipos.size() != static_cast<size_t>(nSeries) || c.nombres.size() != static_cast<size_t>(nSeries))
    throw Exception("TSeriesDeDatos: se esperaba un tipo y un nombre por serie");
  version = c.version;
  muestrasPorCiclo = c.muestrasPorCiclo;
  tipos = c.tipos;
  nombres = c.nombres;
}

void TSeriesDeDatos::CalcularTiempos() {
  dtPrimeraMuestra = CodificarFecha(anio, mes, dia) + CodificarHora(hora, minuto, segundo);
  dtEntreMuestras_dias = dtEntreMuestras_horas / 24;
}

std::unique_ptr<TSeriesDeDatos> TSeriesDeDatos::Create_LeerDeArchivo(const std::string& archivo) {
  std::string texto;
  {
    std::ifstream f = AbrirArchivoSeries(archivo);
    texto.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return Create_LeerDeTexto(std::move(texto), archivo);
}

std::unique_ptr<TSeriesDeDatos> TSeriesDeDatos::Create_LeerDeTexto(std::string texto,
                                                                   const std::string& archivo) {
  std::unique_ptr<TSeriesDeDatos> s(new TSeriesDeDatos());
  s->archivo = archivo;
  TEnFormatosDB formatosArchivo;
  const size_t tamanoTexto = texto.size();
  TLectorSeries r(std::move(texto), tamanoTexto);
  try {
    CopiarCabecera(LeerCabecera(r), *s);
    LeerRegistros(r, *s);
  } catch (const TFalloLectura& e) {
    throw ErrorDeLectura(e, archivo);
  }
  s->CalcularTiempos();
  return s;
}

TCabeceraSeries TSeriesDeDatos::Cabecera() const {
  TCabeceraSeries c;
  c.version = version;
  c.nSeries = nSeries;
  c.anio = anio;
  c.mes = mes;
  c.dia = dia;
  c.hora = hora;
  c.minuto = minuto;
  c.segundo = segundo;
  c.dtEntreMuestras_horas = dtEntreMuestras_horas;
  c.nPuntos = nPuntos;
  c.muestrasPorCiclo = muestrasPorCiclo;
  c.tipos = tipos;
  c.nombres = nombres;
  return c;
}

TCabeceraSeries CabeceraSerieParque(int anio, int mes, int dia, int hora, int minuto, int nPuntos) {
  TCabeceraSeries c;
  c.version = 1;
  c.nSeries = N_CANALES;
  c.anio = anio;
  c.mes = mes;
  c.dia = dia;
  c.hora = hora;
  c.minuto = minuto;
  c.segundo = 0;
  c.dtEntreMuestras_horas = 1.0 / 6.0;
  c.nPuntos = nPuntos;
  c.muestrasPorCiclo = 144;
  for (int k = 0; k < N_CANALES; ++k) {
    c.tipos.push_back(k == C_PE ? SALIDA : ENTRADA);
    c.nombres.emplace_back(NombresCanalesSerie()[k]);
  }
  return c;
}

TCabeceraSeries LeerCabeceraSeries(const std::string& archivo) {
  // The header takes at most eight lines (version line through names line); only those are read.
  constexpr int kLineasCabecera = 8;
  std::string texto;
  {
    std::ifstream f = AbrirArchivoSeries(archivo);
    std::string linea;
    for (int i = 0; i < kLineasCabecera && std::getline(f, linea); ++i) {
      texto += linea;
      if (!f.eof()) texto += '\n';
    }
  }
  std::error_code ec;
  const auto tamanoArchivo = std::filesystem::file_size(archivo, ec);
  const size_t tamano = ec ? texto.size() : static_cast<size_t>(tamanoArchivo);
  TEnFormatosDB formatosArchivo;
  TLectorSeries r(std::move(texto), tamano);
  try {
    return LeerCabecera(r);
  } catch (const TFalloLectura& e) {
    throw ErrorDeLectura(e, archivo);
  }
}

const std::array<const char*, N_CANALES>& NombresCanalesSerie() {
  static constexpr const char* kNombres[] = {"Vel",    "Dir", "PE",    "Temp", "Pre",
                                             "HumRel", "CGM", "fDisp", "Extra"};
  static_assert(std::size(kNombres) == N_CANALES, "one name per channel of TCanalSerie");
  static const std::array<const char*, N_CANALES> n = std::to_array(kNombres);
  return n;
}

std::string FechaCompacta(double dt) {
  // Days and milliseconds since 30 December 1899, the time rounded to the nearest millisecond.
  long long ms = std::llround(dt * 86400000.0);
  long long dias = ms >= 0 ? ms / 86400000 : -((-ms + 86400000 - 1) / 86400000);
  long long msDia = ms - dias * 86400000;
  int hora = static_cast<int>(msDia / 3600000);
  int minuto = static_cast<int>(msDia / 60000 % 60);
  // Civil date of a day count (days from 1970-01-01 = dias - 25569).
  long long z = dias - 25569 + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  int dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  if (mes <= 2) ++y;

  std::string r = std::to_string(y) + EnteroConCeros(mes, 2) + EnteroConCeros(dia, 2);
  if (hora + minuto != 0) r += EnteroConCeros(hora, 2) + EnteroConCeros(minuto, 2);
  return r;
}
