// aurvend-pasarela: the SQL gateway between the program and the central database.
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pasarela/pasarela.h"

namespace {

// Printed as is when the loop reaches --ayuda, -h or --help, which then ends the program with
// status 0; any bad option before it has already ended the program with status 2.
const char* const AYUDA =
    R"(Uso: aurvend-pasarela [opciones]
       aurvend-pasarela --pg "CONEXIÓN del dueño" --crear-esquema ROL

Pasarela SQL de Aurvend: recibe sentencias por HTTP (POST con xo=query|exec|next_nid) y las
ejecuta en la base de datos central. Solo ejecuta SELECT, INSERT, UPDATE y DELETE sobre las tablas
del esquema; un texto con varias sentencias separadas por ";" se ejecuta entero o nada. Atiende
solo a esta máquina salvo las redes de --permitir, y rechaza solicitudes de páginas web (cabecera
Origin) o dirigidas a un nombre que no es suyo (cabecera Host). HTTP sin cifrar: en una red,
todo (también la ruta secreta) viaja en claro.

Opciones:
  --db ARCHIVO            base SQLite (por omisión: aurvend.db en la carpeta base, que es
                          $AURVEND_BASE o $HOME/zorvek/modelado_ro); se crea con el esquema
  --pg "CONEXIÓN"         PostgreSQL en lugar de SQLite (cadena de conexión de libpq, p. ej.
                          "host=127.0.0.1 port=5432 dbname=aurvend user=aurvend_pasarela"); el rol
                          no puede ser superusuario ni dueño de las tablas
  --crear-esquema ROL     con --pg como dueño del esquema: crea o completa las tablas, da a ROL
                          solo SELECT, INSERT, UPDATE y DELETE sobre ellas, quita TEMP y CREATE a
                          PUBLIC, y termina
  --escuchar DIR:PUERTO   dirección y puerto (por omisión 127.0.0.1:8642; puerto 0 = uno libre)
  --permitir RED[,RED…]   redes de clientes además de esta máquina (p. ej. 192.168.1.0/24,fd00::/8)
  --nombre NOMBRE[,…]     nombres de la pasarela en la cabecera Host, además de localhost, 127.0.0.1,
                          ::1 y su dirección (p. ej. el nombre del servidor en la red)
  --ruta RUTA             ruta del script (por omisión /scripts/vesk.php; una ruta secreta, p. ej.
                          /scripts/<secreto>/vesk.php, se pone igual en AURVEND_PASARELA)
  --hilos N               solicitudes atendidas a la vez (por omisión 32)
  --maximo-por-cliente N  solicitudes de una misma dirección llegando a la vez (por omisión 8)
  --espera-lectura S      segundos de silencio admitidos al leer una solicitud (por omisión 10)
  --espera-solicitud S    segundos para recibir una solicitud entera (por omisión 10)
  --espera-sentencia S    segundos de ejecución de una solicitud antes de cancelarla (por omisión 30)
  --maximo-filas N        filas de una respuesta (por omisión 200000)
  --maximo-bytes N        bytes de una respuesta (por omisión 67108864, 64 MiB)
  --ayuda                 esta ayuda

La primera línea de la salida estándar es "Pasarela escuchando en URL"; el registro (una línea
por solicitud) va a la salida de errores. SIGINT o SIGTERM la detienen en pocos segundos,
cancelando las sentencias en curso.
)";

// Uses AURVEND_BASE when set and non-empty, otherwise HOME (or "." when HOME is unset or empty)
// followed by /zorvek/modelado_ro.
std::string CarpetaBase() {
  const char* base = std::getenv("AURVEND_BASE");
  std::string b;
  if (base != nullptr && *base != '\0') {
    b = base;
  } else {
    const char* home = std::getenv("HOME");
    b = std::string(home != nullptr && *home != '\0' ? home : ".") + "/zorvek/modelado_ro";
  }
  // Strips trailing slashes but keeps a lone root: "/srv/aurvend//" becomes "/srv/aurvend", while
  // "/" stays "/".
  while (b.size() > 1 && b.back() == '/')
    b.pop_back();
  return b;
}

// Accepts only a value that std::stoll consumes entirely and that lies within [minimo, maximo].
// For example, "12x" stops at 2 of 3 characters and is refused with a message that gives the
// range.
long long Entero(const std::string& opcion, const std::string& valor, long long minimo, long long maximo) {
  size_t usados = 0;
  long long n = 0;
  try {
    n = std::stoll(valor, &usados);
  } catch (const std::exception&) {
    // A failed parse (not a number, or beyond long long) forces a mismatch with the length. An
    // empty value instead leaves n at 0 and is refused only by the range check, since every caller
    // passes a minimo of at least 1.
    usados = 0;
  }
  if (usados != valor.size() || n < minimo || n > maximo)
    throw std::invalid_argument("Valor no válido para " + opcion + ": \"" + valor + "\" (entero de " +
                                std::to_string(minimo) + " a " + std::to_string(maximo) + ")");
  return n;
}

// The items of a comma-separated list, without empty ones.
std::vector<std::string> Lista(const std::string& texto) {
  std::vector<std::string> v;
  size_t i = 0;
  // The "<=" lets the text after the last comma be seen. For example, "a,,b," yields {"a","b"},
  // and an empty text yields no items.
  while (i <= texto.size()) {
    size_t f = texto.find(',', i);
    if (f == std::string::npos) f = texto.size();
    if (f > i) v.push_back(texto.substr(i, f - i));
    i = f + 1;
  }
  return v;
}

} // namespace

// Exit status: 0 after help, schema creation or a normal stop; 2 for a bad command line; 1 for a
// failure while opening, binding or serving.
int main(int argc, char** argv) {
  using namespace pasarela;
  ConfiguracionPasarela cfg;
  LimitesBase limites;
  std::string db, pg, rol_esquema;
  bool hay_db = false, hay_pg = false, crear_esquema = false;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--ayuda" || a == "-h" || a == "--help") {
        std::cout << AYUDA;
        return 0;
      }
      // Every option except help takes the next argument as its value, so "--db" given last is
      // refused before its name is even checked.
      if (i + 1 >= argc) throw std::invalid_argument("Falta el valor de la opción " + a + " (ver --ayuda)");
      const std::string v = argv[++i];
      if (a == "--db") {
        db = v;
        hay_db = true;
      } else if (a == "--pg") {
        pg = v;
        hay_pg = true;
      } else if (a == "--escuchar") {
        // Splits at the last colon and strips surrounding brackets, so "[::1]:8642" gives the
        // address ::1 and the port 8642.
        LeerDireccion(v, cfg.direccion, cfg.puerto);
      } else if (a == "--ruta") {
        if (v.empty() || v[0] != '/')
          throw std::invalid_argument("La ruta debe empezar con \"/\": \"" + v + "\"");
        cfg.ruta = v;
      } else if (a == "--hilos") {
        cfg.hilos = static_cast<int>(Entero(a, v, 1, 256));
      } else if (a == "--maximo-por-cliente") {
        cfg.maximo_por_cliente = static_cast<int>(Entero(a, v, 1, 256));
      } else if (a == "--espera-lectura") {
        cfg.espera_lectura_s = static_cast<int>(Entero(a, v, 1, 3600));
      } else if (a == "--espera-solicitud") {
        cfg.espera_solicitud_s = static_cast<int>(Entero(a, v, 1, 3600));
      } else if (a == "--espera-sentencia") {
        limites.espera_sentencia_s = static_cast<int>(Entero(a, v, 1, 86400));
      } else if (a == "--maximo-filas") {
        limites.maximo_filas = Entero(a, v, 1, 1000000000);
      } else if (a == "--maximo-bytes") {
        // Ranges from 1024 bytes up to 1LL << 30, which is 1 GiB.
        limites.maximo_bytes = static_cast<size_t>(Entero(a, v, 1024, 1LL << 30));
      } else if (a == "--permitir") {
        // Each comma-separated item must parse as ADDRESS/BITS. Repeated --permitir options add to
        // the list, and a value with no items, such as ",", is refused.
        for (const auto& r : Lista(v))
          cfg.permitidas.push_back(LeerRed(r));
        if (cfg.permitidas.empty()) throw std::invalid_argument("Falta la red de --permitir (ver --ayuda)");
      } else if (a == "--nombre") {
        // Unlike --permitir, an empty --nombre list is accepted and adds nothing.
        for (const auto& n : Lista(v))
          cfg.nombres.push_back(n);
      } else if (a == "--crear-esquema") {
        rol_esquema = v;
        crear_esquema = true;
      } else {
        throw std::invalid_argument("Opción desconocida: " + a + " (ver --ayuda)");
      }
    }
    // Checked after the loop, so the order in which the options are given does not matter.
    if (hay_db && hay_pg)
      throw std::invalid_argument("Las opciones --db y --pg se excluyen: elija una base de datos.");
    if (crear_esquema && !hay_pg)
      throw std::invalid_argument("--crear-esquema prepara una base PostgreSQL: indique también --pg (SQLite "
                                  "crea su esquema sola).");
  } catch (const std::invalid_argument& e) {
    std::cerr << "aurvend-pasarela: " << e.what() << "\n";
    return 2;
  }

  // SIGINT and SIGTERM are taken by one thread that stops the server; every other thread (the
  // request pool included) inherits them blocked.
  sigset_t senales;
  sigemptyset(&senales);
  sigaddset(&senales, SIGINT);
  sigaddset(&senales, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &senales, nullptr);
  // With SIGPIPE ignored, writing to a client that has gone away fails with an error instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);

  // Runs after the signal mask is set, and returns before any database is opened or socket is
  // bound.
  if (crear_esquema) {
    try {
      std::cout << CrearEsquemaPostgres(pg, rol_esquema) << std::endl;
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "aurvend-pasarela: " << e.what() << "\n";
      return 1;
    }
  }

  try {
    std::unique_ptr<BaseDeDatos> base;
    if (hay_pg) {
      base = AbrirPostgres(pg, cfg.hilos, limites);
    } else {
      if (!hay_db) {
        const std::string carpeta = CarpetaBase();
        std::error_code ec;
        // The error code from creating the folder is not fatal by itself. The program stops only
        // if the folder still does not exist, and the code's message then explains why.
        std::filesystem::create_directories(carpeta, ec);
        if (!std::filesystem::is_directory(carpeta))
          throw std::runtime_error("No puedo crear la carpeta: " + carpeta + " (" + ec.message() + ")");
        db = carpeta + "/aurvend.db";
      }
      base = AbrirSqlite(db, cfg.hilos, limites);
    }
    // The description is read here because base is empty once it has been moved into the gateway.
    const std::string descripcion = base->Descripcion();
    Pasarela p(cfg, std::move(base), &std::cerr);
    // Binding happens before the URL is printed, so port 0 is already replaced by the port
    // actually obtained. A failure to bind throws, which ends the program with status 1.
    p.Enlazar();
    if (!EsDireccionLocal(cfg.direccion)) {
      if (cfg.permitidas.empty())
        std::cerr << "Aviso: la pasarela escucha en " << cfg.direccion
                  << " pero solo atiende a esta máquina; indique --permitir RED para atender a otras.\n";
      else
        std::cerr << "Aviso: la pasarela escucha en " << cfg.direccion
                  << " y atiende a las redes de --permitir por HTTP sin cifrar: quien vea el tráfico ve "
                     "las sentencias, los datos y la ruta.\n";
    }
    // std::endl flushes the line, so a process waiting for this first line of output gets it at
    // once.
    std::cout << "Pasarela escuchando en " << p.Url() << std::endl;
    std::cerr << "Base de datos: " << descripcion << "\n";
    // The thread captures the signal set by value and p by reference. A signal makes Detener
    // cancel the running statements and close the listening socket, which lets Atender return.
    std::thread vigia([&p, senales] {
      int s = 0;
      sigwait(&senales, &s);
      p.Detener();
    });
    // Blocks on this thread until the server is stopped.
    p.Atender();
    // The watchdog is joined before the gateway is destroyed; should serving have ended without a
    // signal, it is sent one.
    pthread_kill(vigia.native_handle(), SIGTERM);
    vigia.join();
    std::cerr << "Pasarela detenida.\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "aurvend-pasarela: " << e.what() << "\n";
    return 1;
  }
}
