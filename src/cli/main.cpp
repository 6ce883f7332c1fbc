// aurvend-cli: the batch front end over the same workflows as the main window.
#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/ayuda.h"
#include "cli/comandos.h"
#include "cli/consola_cli.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"
#include "num/xmatdefs.h"
#include "workflows/wpasarela_embebida.h"

namespace cli {

// A function-local static is built on first use, so registrations made by other files' static
// initialisers work whatever their order.
std::map<std::string, TComando>& Comandos() {
  static std::map<std::string, TComando> comandos;
  return comandos;
}

TRegistroComando::TRegistroComando(std::string nombre, std::string ayuda, TFuncionComando f) {
  // A later registration under the same name replaces the earlier one; the map keeps names sorted,
  // which is the order the help lists them in.
  Comandos()[nombre] = TComando{nombre, std::move(ayuda), std::move(f)};
}

TOpciones::TOpciones(const TArgs& args, const std::vector<std::string>& conValor,
                     const std::vector<std::string>& banderas) {
  auto esDe = [](const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
      if (x == s) return true;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only arguments longer than "--" that start with it are options; a bare "--" or any other
    // word is kept as positional.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::string nombre = a.substr(2);
      if (esDe(conValor, nombre)) {
        // The next argument is taken as the value even if it starts with "--": "--out --v" sets
        // out to "--v". A repeated option keeps its last value.
        if (i + 1 >= args.size()) throw Exception("Falta el valor de la opción --" + nombre);
        valores_[nombre] = args[++i];
      } else if (esDe(banderas, nombre)) {
        // Flags are stored with an empty value; only tiene tells whether they were given.
        valores_[nombre] = "";
      } else {
        // Unknown options stop the command, so a misspelt option is never silently ignored.
        throw Exception("Opción desconocida: " + a);
      }
    } else {
      posicionales_.push_back(a);
    }
  }
}

bool TOpciones::tiene(const std::string& nombre) const {
  return valores_.count(nombre) > 0;
}

std::string TOpciones::texto(const std::string& nombre) const {
  auto it = valores_.find(nombre);
  if (it == valores_.end()) throw Exception("Falta la opción obligatoria --" + nombre);
  return it->second;
}

std::string TOpciones::texto(const std::string& nombre, const std::string& def) const {
  return tiene(nombre) ? texto(nombre) : def;
}

double TOpciones::real(const std::string& nombre) const {
  try {
    return StrToReal(texto(nombre));
  } catch (const Exception& e) {
    // A missing option rethrows the "Falta" message unchanged; a bad number gets the option's name
    // prefixed.
    if (!tiene(nombre)) throw;
    throw Exception("La opción --" + nombre + ": " + e.what());
  }
}
double TOpciones::real(const std::string& nombre, double def) const {
  return tiene(nombre) ? real(nombre) : def;
}
int TOpciones::entero(const std::string& nombre) const {
  const std::string t = texto(nombre);
  try {
    return StrToInt(t);
  } catch (const Exception&) {
    throw Exception("La opción --" + nombre + " debe ser un número entero: \"" + TextoParaMensaje(t) + "\"");
  }
}
int TOpciones::entero(const std::string& nombre, int def, int minimo, int maximo) const {
  if (!tiene(nombre)) return def;
  const int v = entero(nombre);
  // The range is inclusive: --buffer 0 with a minimum of 1 throws.
  if (v < minimo || v > maximo)
    throw Exception("La opción --" + nombre + " debe estar entre " + std::to_string(minimo) + " y " +
                    std::to_string(maximo) + ": " + std::to_string(v));
  return v;
}
int TOpciones::entero(const std::string& nombre, int def) const {
  return tiene(nombre) ? entero(nombre) : def;
}

std::string RealCLI(double x) {
  return RealATexto(x);
}

} // namespace cli

// The families whose computation writes detail lines (dates of each sample, iterations, sectors).
static bool DetalleDeCalculo(const std::string& comando) {
  // The family is the text before the first space: "ro procesar" gives "ro", and "simular", having
  // no space, gives itself.
  const std::string familia = comando.substr(0, comando.find(' '));
  return familia == "ro" || familia == "mc" || familia == "calibrador" || familia == "me";
}

static void Ayuda() {
  std::cout << "aurvend-cli: estimación de la producción de parques eólicos (procesos por lotes)\n\n"
               "Uso: aurvend-cli COMANDO [opciones]\n\nComandos:\n";
  for (const auto& [nombre, c] : cli::Comandos())
    std::cout << c.ayuda << "\n";
  std::cout << "  --help            muestra esta ayuda\n";
  std::cout << cli::AyudaGeneralSalida();
}

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(true);
  LeerFormatosDelSistema();
  GuardarFormatosUsuario();
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h" ||
      std::string(argv[1]) == "ayuda") {
    Ayuda();
    // Running with no arguments prints the help but returns 1; asking for it explicitly returns 0.
    return argc < 2 ? 1 : 0;
  }
  if (int rc = 0; cli::AyudaOVersion(argc, argv, rc)) return rc;
  // A family may register "familia subcomando" entries ("mt simular") or one entry for the word.
  int consumidos = 1;
  auto it = cli::Comandos().end();
  if (argc >= 3) {
    // The two-word name is tried first, so "mt simular" wins over a one-word entry "mt";
    // consumidos counts the words removed before the command's own arguments.
    it = cli::Comandos().find(std::string(argv[1]) + " " + argv[2]);
    if (it != cli::Comandos().end()) consumidos = 2;
  }
  if (it == cli::Comandos().end()) it = cli::Comandos().find(argv[1]);
  if (it == cli::Comandos().end()) {
    std::cerr << "Comando desconocido: " << argv[1] << " (aurvend-cli --help lista los comandos)\n";
    return 1;
  }
  // The arguments passed on exclude the program name and the command words.
  const cli::TArgs args = cli::QuitarOpcionesDeSalida(cli::TArgs(argv + 1 + consumidos, argv + argc));
  // Progress goes to standard error as a bar only when a person watches it there. On a terminal the
  // computing families keep their detail lines in the farm's log file (--detalle: on the screen).
  std::optional<cli::TConsolaConBarra> barra;
  // Being declared after barra, registro and instalada are destroyed before it, so the sink is
  // uninstalled while the bar it forwards to still exists.
  std::optional<cli::TConsolaAlRegistro> registro;
  std::optional<TConsolaInstalada> instalada;
  if (cli::ErrorEsTerminal()) barra.emplace();
  // The detail is collected only for the computing families and only when DetalleAlRegistro says
  // so; the collector still forwards progress to the bar when there is one.
  if (cli::DetalleAlRegistro() && DetalleDeCalculo(it->first)) {
    registro.emplace(barra ? &*barra : nullptr);
    instalada.emplace(*registro);
  } else if (barra) {
    instalada.emplace(*barra);
  }
  // Without a configured gateway, the database commands use the embedded one, stopped on return.
  TBaseDeTrabajoInstalada base;
  // The detail kept goes to the log (also when the command failed), named before the error.
  auto guardarDetalle = [&] {
    if (!registro) return;
    const std::string texto = registro->Texto();
    // The collected text is copied first, then the sink is uninstalled.
    instalada.reset();
    if (texto.empty()) return;
    const std::string archivo = cli::ArchivoRegistroDetalle(args);
    std::string comando = it->first;
    for (const auto& a : args)
      comando += " " + a;
    // If the log cannot be written, the detail is printed on standard error instead, so it is not
    // lost.
    if (cli::AgregarAlRegistro(archivo, comando, texto))
      std::cout << "Detalle del cálculo en " << archivo << " (--detalle lo muestra en pantalla)\n";
    else
      std::cerr << "Aviso: no se pudo escribir el registro " << archivo << "; el detalle sigue:\n" << texto;
  };
  try {
    int rc = it->second.funcion(args);
    guardarDetalle();
    std::cout.flush();
    return rc;
  } catch (const std::exception& e) {
    // The order is uninstall the sink, destroy the bar (its destructor erases the bar line), save
    // the detail, then print the error message on a clean line.
    instalada.reset(); // the bar is erased before the message
    barra.reset();
    guardarDetalle();
    std::cout.flush();
    std::cerr << e.what() << "\n";
    return 1;
  }
}
