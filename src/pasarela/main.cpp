// aurvend-pasarela: the SQL gateway between the program and the central database.
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "pasarela/pasarela.h"

namespace {

const char* const AYUDA =
    R"(Uso: aurvend-pasarela [opciones]

Pasarela SQL de Aurvend: recibe sentencias por HTTP (POST con xo=query|exec|next_nid) y las
ejecuta en la base de datos central. Ejecuta cualquier SQL que reciba: escucha solo en la
interfaz local salvo que se indique otra dirección.

Opciones:
  --db ARCHIVO            base SQLite (por omisión: aurvend.db en la carpeta base, que es
                          $AURVEND_BASE o $HOME/zorvek/modelado_ro); se crea con el esquema
  --pg "CONEXIÓN"         PostgreSQL en lugar de SQLite (cadena de conexión de libpq,
                          p. ej. "host=127.0.0.1 port=5432 dbname=aurvend user=aurvend")
  --escuchar DIR:PUERTO   dirección y puerto (por omisión 127.0.0.1:8642; puerto 0 = uno libre)
  --ruta RUTA             ruta del script (por omisión /scripts/vesk.php)
  --hilos N               solicitudes atendidas a la vez (por omisión 8)
  --espera-lectura S      segundos de espera al leer una solicitud (por omisión 10)
  --ayuda                 esta ayuda

La primera línea de la salida estándar es "Pasarela escuchando en URL"; el registro (una línea
por solicitud) va a la salida de errores. SIGINT o SIGTERM la detienen.
)";

std::string CarpetaBase() {
  const char* base = std::getenv("AURVEND_BASE");
  std::string b;
  if (base != nullptr && *base != '\0') {
    b = base;
  } else {
    const char* home = std::getenv("HOME");
    b = std::string(home != nullptr && *home != '\0' ? home : ".") + "/zorvek/modelado_ro";
  }
  while (b.size() > 1 && b.back() == '/')
    b.pop_back();
  return b;
}

int Entero(const std::string& opcion, const std::string& valor, int minimo, int maximo) {
  size_t usados = 0;
  int n = 0;
  try {
    n = std::stoi(valor, &usados);
  } catch (const std::exception&) {
    usados = 0;
  }
  if (usados != valor.size() || n < minimo || n > maximo)
    throw std::invalid_argument("Valor no válido para " + opcion + ": \"" + valor + "\" (entero de " +
                                std::to_string(minimo) + " a " + std::to_string(maximo) + ")");
  return n;
}

} // namespace

int main(int argc, char** argv) {
  using namespace pasarela;
  ConfiguracionPasarela cfg;
  std::string db, pg;
  bool hay_db = false, hay_pg = false;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--ayuda" || a == "-h" || a == "--help") {
        std::cout << AYUDA;
        return 0;
      }
      if (i + 1 >= argc) throw std::invalid_argument("Falta el valor de la opción " + a + " (ver --ayuda)");
      const std::string v = argv[++i];
      if (a == "--db") {
        db = v;
        hay_db = true;
      } else if (a == "--pg") {
        pg = v;
        hay_pg = true;
      } else if (a == "--escuchar") {
        LeerDireccion(v, cfg.direccion, cfg.puerto);
      } else if (a == "--ruta") {
        if (v.empty() || v[0] != '/')
          throw std::invalid_argument("La ruta debe empezar con \"/\": \"" + v + "\"");
        cfg.ruta = v;
      } else if (a == "--hilos") {
        cfg.hilos = Entero(a, v, 1, 256);
      } else if (a == "--espera-lectura") {
        cfg.espera_lectura_s = Entero(a, v, 1, 3600);
      } else {
        throw std::invalid_argument("Opción desconocida: " + a + " (ver --ayuda)");
      }
    }
    if (hay_db && hay_pg)
      throw std::invalid_argument("Las opciones --db y --pg se excluyen: elija una base de datos.");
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
  signal(SIGPIPE, SIG_IGN);

  try {
    std::unique_ptr<BaseDeDatos> base;
    if (hay_pg) {
      base = AbrirPostgres(pg, cfg.hilos);
    } else {
      if (!hay_db) {
        const std::string carpeta = CarpetaBase();
        std::error_code ec;
        std::filesystem::create_directories(carpeta, ec);
        if (!std::filesystem::is_directory(carpeta))
          throw std::runtime_error("No puedo crear la carpeta: " + carpeta + " (" + ec.message() + ")");
        db = carpeta + "/aurvend.db";
      }
      base = AbrirSqlite(db, cfg.hilos);
    }
    const std::string descripcion = base->Descripcion();
    Pasarela p(cfg, std::move(base), &std::cerr);
    p.Enlazar();
    if (!EsDireccionLocal(cfg.direccion))
      std::cerr
          << "Aviso: la pasarela escucha en " << cfg.direccion
          << ", fuera de la interfaz local; quien alcance esa dirección puede ejecutar cualquier SQL en la "
             "base de datos.\n";
    std::cout << "Pasarela escuchando en " << p.Url() << std::endl;
    std::cerr << "Base de datos: " << descripcion << "\n";
    std::thread vigia([&p, senales] {
      int s = 0;
      sigwait(&senales, &s);
      p.Detener();
    });
    vigia.detach();
    p.Atender();
    std::cerr << "Pasarela detenida.\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "aurvend-pasarela: " << e.what() << "\n";
    return 1;
  }
}
