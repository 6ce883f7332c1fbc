// SQLite engine of the gateway: one database file, WAL journal, busy time-out, now() in microseconds,
// and an authorizer that lets through only the program's kind of SQL.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "pasarela/basedatos.h"
#include "pasarela/pool.h"

namespace pasarela {

namespace {

constexpr int ESPERA_BLOQUEO_MS = 15000;

using Reloj = std::chrono::steady_clock;

struct ConexionSqlite {
  sqlite3* db = nullptr;
  long long instante = 0; // now() of the request being run
  bool relajada = false;  // the gateway's own statements: the authorizer lets everything through
  std::string negado;     // why the authorizer refused the statement being prepared
  bool hubo_dml = false;  // the statement being prepared selects, inserts, updates or deletes
  // The running request is cancelled past this instant, or as soon as the gateway stops.
  Reloj::time_point limite = Reloj::time_point::max();
  const std::atomic<bool>* detenida = nullptr;
  bool Cancelada() const { return detenida->load(std::memory_order_relaxed) || Reloj::now() > limite; }
  ~ConexionSqlite() {
    if (db != nullptr) sqlite3_close_v2(db);
  }
};

// now(): the instant fixed for the running statement (as PostgreSQL's now() is fixed per transaction).
void FuncionNow(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* c = static_cast<ConexionSqlite*>(sqlite3_user_data(ctx));
  const long long t = c->instante != 0 ? c->instante : InstanteUnico();
  const std::string s = TextoInstante(t);
  sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Functions a client's statement may call: what the program's statements use and a few plain ones.
bool FuncionPermitida(std::string nombre) {
  for (char& ch : nombre)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  static const char* const permitidas[] = {
      "now",     "count",  "max",      "min",       "sum",       "total",        "avg",
      "abs",     "round",  "coalesce", "ifnull",    "nullif",    "iif",          "lower",
      "upper",   "length", "substr",   "substring", "trim",      "ltrim",        "rtrim",
      "replace", "instr",  "like",     "glob",      "typeof",    "group_concat", "printf",
      "format",  "date",   "time",     "datetime",  "julianday", "strftime",     "unixepoch"};
  for (const char* f : permitidas)
    if (nombre == f) return true;
  return false;
}

bool TablaDelEsquema(const char* tabla) {
  if (tabla == nullptr) return false;
  std::string t = tabla;
  for (char& ch : t)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const auto& v = TablasDelEsquema();
  return std::find(v.begin(), v.end(), t) != v.end();
}

// The authorizer, consulted while a statement compiles: a client's statement may read the schema's
// tables, write all of them but contadores_nid, and call the functions above; nothing else.
int Autorizar(void* datos, int accion, const char* a1, const char* a2, const char*, const char*) {
  auto* c = static_cast<ConexionSqlite*>(datos);
  if (c->relajada) return SQLITE_OK;
  auto negar = [c](std::string motivo) {
    if (c->negado.empty()) c->negado = std::move(motivo);
    return SQLITE_DENY;
  };
  switch (accion) {
  case SQLITE_SELECT:
    c->hubo_dml = true;
    return SQLITE_OK;
  case SQLITE_READ:
    if (TablaDelEsquema(a1)) return SQLITE_OK;
    return negar("La pasarela solo lee las tablas del esquema; no se ejecutó nada (tabla " +
                 UnaLinea(a1 != nullptr ? a1 : "?") + ").");
  case SQLITE_INSERT:
  case SQLITE_UPDATE:
  case SQLITE_DELETE:
    if (TablaDelEsquema(a1) && std::string_view(a1) != "contadores_nid") {
      c->hubo_dml = true;
      return SQLITE_OK;
    }
    // The engine's own tables change with CREATE, DROP and ALTER.
    if (a1 != nullptr && std::string_view(a1).rfind("sqlite_", 0) == 0) return negar(MENSAJE_SOLO_DML);
    return negar("La pasarela solo escribe en las tablas de datos del esquema; no se ejecutó nada (tabla " +
                 UnaLinea(a1 != nullptr ? a1 : "?") + ").");
  case SQLITE_FUNCTION:
    if (a2 != nullptr && FuncionPermitida(a2)) return SQLITE_OK;
    return negar("La pasarela no admite la función " + UnaLinea(a2 != nullptr ? a2 : "?") +
                 " en las sentencias; no se ejecutó nada.");
  case SQLITE_TRANSACTION:
  case SQLITE_SAVEPOINT:
    return negar(MENSAJE_TRANSACCION);
  case SQLITE_PRAGMA:
    return negar("La pasarela no admite PRAGMA; no se ejecutó nada.");
  case SQLITE_ATTACH:
  case SQLITE_DETACH:
    return negar("La pasarela no admite ATTACH ni DETACH; no se ejecutó nada.");
  default:
    return negar(MENSAJE_SOLO_DML);
  }
}

// Called while statements run: a non-zero answer interrupts the one running.
int Progreso(void* datos) {
  return static_cast<ConexionSqlite*>(datos)->Cancelada() ? 1 : 0;
}

// Waits for a lock held by another connection, up to ESPERA_BLOQUEO_MS, but not past the request's
// limit nor the gateway's stop.
int EsperarBloqueo(void* datos, int intentos) {
  const auto* c = static_cast<ConexionSqlite*>(datos);
  constexpr int paso_ms = 5;
  if (c->Cancelada() || intentos * paso_ms >= ESPERA_BLOQUEO_MS) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(paso_ms));
  return 1;
}

// The gateway's own statements (schema, settings, transaction control, next_nid) run past the
// client's rules while one of these lives.
class Relajada {
public:
  explicit Relajada(ConexionSqlite& c) : c_(c), antes_(c.relajada) { c_.relajada = true; }
  ~Relajada() { c_.relajada = antes_; }
  Relajada(const Relajada&) = delete;
  Relajada& operator=(const Relajada&) = delete;

private:
  ConexionSqlite& c_;
  bool antes_;
};

// Runs the gateway's own statements without results (settings, schema, transaction control).
void EjecutarSinResultado(ConexionSqlite& c, const char* sql) {
  Relajada relajada(c);
  sqlite3* db = c.db;
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string m = error != nullptr ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw ErrorBaseDeDatos(m);
  }
}

class Sentencia {
public:
  // `negado`: the authorizer's reason when it refused the statement (replaces the engine's message).
  Sentencia(sqlite3* db, std::string_view sql, const char** cola = nullptr,
            const std::string* negado = nullptr)
      : db_(db) {
    const char* c = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st_, &c) != SQLITE_OK) {
      if (negado != nullptr && !negado->empty()) throw ErrorBaseDeDatos(*negado);
      throw ErrorBaseDeDatos(sqlite3_errmsg(db));
    }
    if (cola != nullptr) *cola = c;
  }
  ~Sentencia() { sqlite3_finalize(st_); }
  Sentencia(const Sentencia&) = delete;
  Sentencia& operator=(const Sentencia&) = delete;
  sqlite3_stmt* get() const { return st_; }
  // One step: true with a row, false when done.
  bool Paso() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw ErrorBaseDeDatos(sqlite3_errmsg(db_));
  }

private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

std::string Minusculas(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The descriptor of a column without a declared type (an expression), from the storage class of its
// values, in PostgreSQL's words.
std::string TipoDeValor(int clase) {
  switch (clase) {
  case SQLITE_INTEGER:
    return "bigint";
  case SQLITE_FLOAT:
    return "double precision";
  case SQLITE_BLOB:
    return "bytea";
  default:
    return "text";
  }
}

std::string TextoBlob(const void* p, int n) {
  static const char hex[] = "0123456789abcdef";
  std::string s = "\\x";
  const auto* b = static_cast<const unsigned char*>(p);
  for (int i = 0; i < n; ++i) {
    s.push_back(hex[b[i] >> 4]);
    s.push_back(hex[b[i] & 15]);
  }
  return s;
}

class BaseSqlite final : public BaseDeDatos {
public:
  BaseSqlite(std::string archivo, int conexiones, LimitesBase limites)
      : archivo_(std::move(archivo)), limites_(limites), pool_(conexiones, [this] { return Conectar(); }) {
    // The schema goes in whole or not at all.
    auto c = pool_.Tomar();
    EjecutarSinResultado(*c, "PRAGMA journal_mode=WAL");
    std::string fallo;
    try {
      EjecutarSinResultado(*c, "BEGIN IMMEDIATE");
      const ModelosRepetidos repetidos = BuscarModelosRepetidos(*c);
      if (repetidos.empty()) {
        EjecutarSinResultado(*c, EsquemaSql());
        EjecutarSinResultado(*c, "COMMIT");
      } else {
        fallo = "No puedo usar la base de datos " + archivo_ + ": " + MensajeModelosRepetidos(repetidos);
      }
    } catch (const ErrorBaseDeDatos& e) {
      fallo = "No pude crear el esquema en " + archivo_ + ": " + e.what();
    }
    if (!fallo.empty()) {
      DeshacerSiAbierta(*c);
      throw ErrorBaseDeDatos(fallo);
    }
  }

  std::string Descripcion() const override { return "SQLite " + archivo_; }

  void Interrumpir() override { detenida_ = true; }

  Resultado Ejecutar(const std::string& sql) override {
    if (detenida_) throw ErrorBaseDeDatos(MENSAJE_DETENIENDO);
    auto c = pool_.Tomar();
    // Every statement of the text is prepared before any runs: one that is refused, or does not
    // compile, leaves nothing done.
    std::vector<std::unique_ptr<Sentencia>> sentencias = PrepararTodas(*c, sql);
    Resultado r;
    if (sentencias.empty()) return r; // only blanks or comments
    const bool lote = sentencias.size() > 1;
    c->instante = InstanteUnico();
    c->limite = Reloj::now() + std::chrono::seconds(limites_.espera_sentencia_s);
    long long afectadas = 0;
    bool hubo_afectadas = false;
    try {
      // A single statement is atomic by itself; a batch gets one write transaction.
      if (lote) EjecutarSinResultado(*c, "BEGIN IMMEDIATE");
      for (auto& st : sentencias) {
        r = Correr(*st, limites_);
        if (r.nombres.empty()) {
          afectadas += sqlite3_changes64(c->db);
          hubo_afectadas = true;
        }
      }
      if (lote) EjecutarSinResultado(*c, "COMMIT");
    } catch (const ErrorBaseDeDatos& e) {
      const bool cancelada = c->Cancelada();
      Terminar(*c);
      if (!cancelada) throw;
      throw ErrorBaseDeDatos(detenida_ ? std::string(MENSAJE_DETENIENDO)
                                       : MensajeTiempoAgotado(limites_.espera_sentencia_s));
    } catch (...) {
      Terminar(*c);
      throw;
    }
    const bool abierta = DeshacerSiAbierta(*c);
    Terminar(*c);
    if (abierta) throw ErrorBaseDeDatos(MENSAJE_TRANSACCION_ABIERTA);
    if (r.nombres.empty() && hubo_afectadas) r.afectadas = afectadas;
    return r;
  }

  long long SiguienteNid(const std::string& tabla) override {
    const std::string t = NombreTablaValido(tabla);
    if (detenida_) throw ErrorBaseDeDatos(MENSAJE_DETENIENDO);
    auto c = pool_.Tomar();
    Relajada relajada(*c);
    try {
      EjecutarSinResultado(*c, "BEGIN IMMEDIATE");
      long long ultimo = 0, maximo = 0;
      {
        Sentencia st(c->db, "SELECT ultimo FROM contadores_nid WHERE tabla = ?1");
        sqlite3_bind_text(st.get(), 1, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        if (st.Paso()) ultimo = sqlite3_column_int64(st.get(), 0);
      }
      {
        Sentencia st(c->db, "SELECT max(nid) FROM " + t);
        if (st.Paso()) maximo = sqlite3_column_int64(st.get(), 0);
      }
      const long long nid = std::max(ultimo, maximo) + 1;
      {
        Sentencia st(c->db, "INSERT INTO contadores_nid (tabla, ultimo) VALUES (?1, ?2) "
                            "ON CONFLICT (tabla) DO UPDATE SET ultimo = excluded.ultimo");
        sqlite3_bind_text(st.get(), 1, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st.get(), 2, nid);
        st.Paso();
      }
      EjecutarSinResultado(*c, "COMMIT");
      return nid;
    } catch (...) {
      DeshacerSiAbierta(*c);
      throw;
    }
  }

private:
  // Farms with several model rows in a database made before a farm could have only one.
  static ModelosRepetidos BuscarModelosRepetidos(ConexionSqlite& c) {
    Relajada relajada(c);
    ModelosRepetidos v;
    {
      Sentencia hay(c.db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'modelo_teorico'");
      if (!hay.Paso()) return v;
    }
    Sentencia st(c.db, CONSULTA_MODELOS_REPETIDOS);
    while (st.Paso())
      v.emplace_back(sqlite3_column_int64(st.get(), 0), sqlite3_column_int64(st.get(), 1));
    return v;
  }

  // The statements of a request's text, in order, compiled under the client's rules.
  static std::vector<std::unique_ptr<Sentencia>> PrepararTodas(ConexionSqlite& c, const std::string& sql) {
    std::vector<std::unique_ptr<Sentencia>> v;
    const char* resto = sql.data();
    const char* const fin = sql.data() + sql.size();
    while (resto < fin) {
      const char* cola = nullptr;
      c.negado.clear();
      c.hubo_dml = false;
      auto st = std::make_unique<Sentencia>(c.db, std::string_view(resto, static_cast<size_t>(fin - resto)),
                                            &cola, &c.negado);
      if (cola == nullptr || cola <= resto) break;
      resto = cola;
      if (st->get() == nullptr) continue; // blanks or comments
      // VACUUM and a few others compile without consulting the authorizer for any data access.
      if (!c.hubo_dml || sqlite3_stmt_isexplain(st->get()) != 0) throw ErrorBaseDeDatos(MENSAJE_SOLO_DML);
      v.push_back(std::move(st));
    }
    return v;
  }

  // Steps one prepared statement to its end; its result columns and rows, within the limits.
  static Resultado Correr(Sentencia& st, const LimitesBase& limites) {
    Resultado r;
    MedidaRespuesta medida(limites);
    const int n = sqlite3_column_count(st.get());
    std::vector<int> claseVista(static_cast<size_t>(n), SQLITE_NULL);
    for (int i = 0; i < n; ++i) {
      const char* nombre = sqlite3_column_name(st.get(), i);
      r.nombres.emplace_back(nombre != nullptr ? nombre : "");
      const char* tipo = sqlite3_column_decltype(st.get(), i);
      r.tipos.emplace_back(tipo != nullptr ? Minusculas(tipo) : "");
    }
    while (st.Paso()) {
      medida.Fila();
      for (int i = 0; i < n; ++i) {
        const int clase = sqlite3_column_type(st.get(), i);
        if (claseVista[static_cast<size_t>(i)] == SQLITE_NULL) claseVista[static_cast<size_t>(i)] = clase;
        switch (clase) {
        case SQLITE_NULL:
          r.valores.emplace_back(std::nullopt);
          break;
        case SQLITE_INTEGER:
          r.valores.emplace_back(std::to_string(sqlite3_column_int64(st.get(), i)));
          break;
        case SQLITE_FLOAT:
          r.valores.emplace_back(TextoReal(sqlite3_column_double(st.get(), i)));
          break;
        case SQLITE_BLOB: {
          const void* p = sqlite3_column_blob(st.get(), i);
          r.valores.emplace_back(TextoBlob(p, sqlite3_column_bytes(st.get(), i)));
          break;
        }
        default: {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
          r.valores.emplace_back(
              std::string(t != nullptr ? t : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), i))));
        }
        }
        medida.Valor(r.valores.back());
      }
    }
    for (int i = 0; i < n; ++i)
      if (r.tipos[static_cast<size_t>(i)].empty())
        r.tipos[static_cast<size_t>(i)] = TipoDeValor(claseVista[static_cast<size_t>(i)]);
    return r;
  }

  std::unique_ptr<ConexionSqlite> Conectar() {
    auto c = std::make_unique<ConexionSqlite>();
    const int rc = sqlite3_open_v2(archivo_.c_str(), &c->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string m = c->db != nullptr ? sqlite3_errmsg(c->db) : sqlite3_errstr(rc);
      throw ErrorBaseDeDatos("No puedo abrir la base de datos SQLite " + archivo_ + ": " + m);
    }
    c->detenida = &detenida_;
    sqlite3_busy_handler(c->db, EsperarBloqueo, c.get());
    sqlite3_progress_handler(c->db, 1000, Progreso, c.get());
    // Defensive: no ATTACH, no extensions, no writes to the schema tables, no functions or views
    // declared in the file doing more than the statement shows.
    sqlite3_limit(c->db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(c->db, SQLITE_LIMIT_LENGTH,
                  static_cast<int>(std::min<size_t>(limites_.maximo_bytes, size_t(1) << 30)));
    int hecho = 0;
    sqlite3_db_config(c->db, SQLITE_DBCONFIG_DEFENSIVE, 1, &hecho);
    sqlite3_db_config(c->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &hecho);
    sqlite3_db_config(c->db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &hecho);
    sqlite3_set_authorizer(c->db, Autorizar, c.get());
    sqlite3_create_function_v2(c->db, "now", 0, SQLITE_UTF8, c.get(), FuncionNow, nullptr, nullptr, nullptr);
    // In WAL mode NORMAL keeps the file consistent after any crash; only the last commits may be
    // lost on a power failure.
    EjecutarSinResultado(*c, "PRAGMA synchronous=NORMAL");
    return c;
  }

  // The end of a request on the connection, whatever its outcome.
  static void Terminar(ConexionSqlite& c) {
    c.instante = 0;
    c.limite = Reloj::time_point::max();
    DeshacerSiAbierta(c);
  }

  // Rolls back a transaction the connection is still in; true when there was one.
  static bool DeshacerSiAbierta(ConexionSqlite& c) {
    if (sqlite3_get_autocommit(c.db) != 0) return false;
    Relajada relajada(c);
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
  }

  std::string archivo_;
  LimitesBase limites_;
  std::atomic<bool> detenida_{false};
  PoolConexiones<ConexionSqlite> pool_;
};

} // namespace

std::unique_ptr<BaseDeDatos> AbrirSqlite(const std::string& archivo, int conexiones, LimitesBase limites) {
  return std::make_unique<BaseSqlite>(archivo, conexiones, limites);
}

} // namespace pasarela
