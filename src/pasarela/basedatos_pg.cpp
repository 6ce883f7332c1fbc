// PostgreSQL engine of the gateway, through libpq: the gateway logs in as a role that owns nothing
// and may only read and write the schema's tables; statements run asynchronously so that a time
// limit, an oversized answer or the gateway's stop can cancel them.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "pasarela/basedatos.h"
#include "pasarela/pool.h"

namespace pasarela {

namespace {

// Type names of the usual column types, as the schema writes them (and SQLite reports them).
std::string NombreTipo(Oid oid) {
  switch (oid) {
  case 16:
    return "boolean";
  case 17:
    return "bytea";
  case 18:
    return "char";
  case 19:
    return "name";
  case 20:
    return "bigint";
  case 21:
    return "smallint";
  case 23:
    return "integer";
  case 25:
    return "text";
  case 26:
    return "oid";
  case 700:
    return "real";
  case 701:
    return "double precision";
  case 705:
    return "text";
  case 1042:
    return "character";
  case 1043:
    return "character varying";
  case 1082:
    return "date";
  case 1083:
    return "time";
  case 1114:
    return "timestamp";
  case 1184:
    return "timestamp with time zone";
  case 1700:
    return "numeric";
  default:
    return "oid " + std::to_string(oid);
  }
}

struct ConexionPg {
  PGconn* pg = nullptr;
  PGcancel* cancelar = nullptr;
  ~ConexionPg() {
    if (cancelar != nullptr) PQfreeCancel(cancelar);
    if (pg != nullptr) PQfinish(pg);
  }
};

// A result that is cleared on every path.
class ResultadoPg {
public:
  explicit ResultadoPg(PGresult* r) : r_(r) {}
  ~ResultadoPg() { PQclear(r_); }
  ResultadoPg(const ResultadoPg&) = delete;
  ResultadoPg& operator=(const ResultadoPg&) = delete;
  PGresult* get() const { return r_; }
  bool Correcto() const {
    const auto s = PQresultStatus(r_);
    return s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK || s == PGRES_EMPTY_QUERY;
  }
  std::string Mensaje(PGconn* pg) const {
    const char* m = r_ != nullptr ? PQresultErrorMessage(r_) : PQerrorMessage(pg);
    if (m == nullptr || *m == '\0') m = PQerrorMessage(pg);
    return m;
  }

private:
  PGresult* r_;
};

void Comprobar(PGconn* pg, const ResultadoPg& r) {
  if (!r.Correcto()) throw ErrorBaseDeDatos(r.Mensaje(pg));
}

using Reloj = std::chrono::steady_clock;

// Runs a statement of the gateway's own and checks it.
void Orden(PGconn* pg, const char* sql) {
  Comprobar(pg, ResultadoPg(PQexec(pg, sql)));
}

// The first value of the first row of a query with text parameters (none when no row).
std::optional<std::string> Valor(PGconn* pg, const char* sql, std::vector<std::string> parametros = {}) {
  std::vector<const char*> p;
  for (const auto& x : parametros)
    p.push_back(x.c_str());
  ResultadoPg r(PQexecParams(pg, sql, static_cast<int>(p.size()), nullptr, p.data(), nullptr, nullptr, 0));
  Comprobar(pg, r);
  if (PQntuples(r.get()) == 0 || PQnfields(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)) return std::nullopt;
  return std::string(PQgetvalue(r.get(), 0, 0));
}

std::string Identificador(PGconn* pg, const std::string& nombre) {
  char* q = PQescapeIdentifier(pg, nombre.c_str(), nombre.size());
  if (q == nullptr) throw ErrorBaseDeDatos(PQerrorMessage(pg));
  std::string s = q;
  PQfreemem(q);
  return s;
}

std::string TablasSeparadasPorComa() {
  std::string t;
  for (const auto& x : TablasDelEsquema())
    t += (t.empty() ? "" : ",") + x;
  return t;
}

std::string SinFinDeLinea(std::string m) {
  while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
    m.pop_back();
  return m;
}

// Connects with a libpq connection string, adding server options (after the string's own) and the
// UTF-8 client encoding.
PGconn* ConectarPg(const std::string& conninfo, const std::string& opciones) {
  char* error = nullptr;
  PQconninfoOption* leidas = PQconninfoParse(conninfo.c_str(), &error);
  if (leidas == nullptr) {
    const std::string m = error != nullptr ? error : "sin memoria";
    PQfreemem(error);
    throw ErrorBaseDeDatos("Cadena de conexión de PostgreSQL no válida: " + SinFinDeLinea(m));
  }
  std::string todas;
  for (const PQconninfoOption* o = leidas; o->keyword != nullptr; ++o)
    if (std::string_view(o->keyword) == "options" && o->val != nullptr) todas = o->val;
  PQconninfoFree(leidas);
  todas += (todas.empty() ? "" : " ") + opciones;
  const char* claves[] = {"dbname", "options", "client_encoding", nullptr};
  const char* valores[] = {conninfo.c_str(), todas.c_str(), "UTF8", nullptr};
  PGconn* pg = PQconnectdbParams(claves, valores, 1);
  if (pg == nullptr || PQstatus(pg) != CONNECTION_OK) {
    const std::string m = pg != nullptr ? PQerrorMessage(pg) : "sin memoria";
    PQfinish(pg);
    throw ErrorBaseDeDatos("No puedo conectar con PostgreSQL: " + SinFinDeLinea(m));
  }
  return pg;
}

std::string DescripcionPg(PGconn* pg) {
  return std::string("PostgreSQL ") + PQhost(pg) + ":" + PQport(pg) + "/" + PQdb(pg);
}

// Farms with several model rows in a database made before a farm could have only one.
ModelosRepetidos BuscarModelosRepetidos(PGconn* pg) {
  ModelosRepetidos v;
  if (Valor(pg, "SELECT to_regclass('modelo_teorico') IS NOT NULL") != "t") return v;
  ResultadoPg r(PQexec(pg, CONSULTA_MODELOS_REPETIDOS));
  Comprobar(pg, r);
  for (int f = 0; f < PQntuples(r.get()); ++f)
    v.emplace_back(std::stoll(PQgetvalue(r.get(), f, 0)), std::stoll(PQgetvalue(r.get(), f, 1)));
  return v;
}

// First words of the statements a client may send.
bool PalabraDeDatos(const std::string& p) {
  for (const char* t : {"select", "insert", "update", "delete", "with", "values", "table"})
    if (p == t) return true;
  return false;
}

// Command tags a client's statement may produce.
bool EtiquetaDeDatos(const char* etiqueta) {
  const std::string_view e = etiqueta != nullptr ? etiqueta : "";
  const std::string_view palabra = e.substr(0, e.find(' '));
  return palabra == "SELECT" || palabra == "INSERT" || palabra == "UPDATE" || palabra == "DELETE";
}

// The gateway's login role may be neither a superuser nor the owner (or a member of the owner) of a
// schema table, must see every table with the four privileges, and the schema must be current.
void ComprobarRolYEsquema(PGconn* pg) {
  const std::string rol = Valor(pg, "SELECT current_user").value_or("?");
  const std::string arreglo = "Prepare la base con aurvend-pasarela --pg \"CONEXIÓN del dueño del esquema\" "
                              "--crear-esquema " +
                              rol + " (ver el README, sección de despliegue).";
  if (Valor(pg, "SELECT rolsuper FROM pg_roles WHERE rolname = current_user") == "t")
    throw ErrorBaseDeDatos("La pasarela no se conecta como superusuario (rol " + rol +
                           "): use un rol que solo pueda leer y escribir las tablas del esquema. " + arreglo);
  const std::string tablas = TablasSeparadasPorComa();
  if (auto propia = Valor(pg,
                          "SELECT string_agg(t, ', ') FROM unnest(string_to_array($1, ',')) AS t "
                          "WHERE to_regclass(t) IS NOT NULL AND pg_has_role(current_user, "
                          "(SELECT relowner FROM pg_class WHERE oid = to_regclass(t)), 'MEMBER')",
                          {tablas}))
    throw ErrorBaseDeDatos("La pasarela no se conecta como dueña de las tablas del esquema (el rol " + rol +
                           " es dueño de " + *propia +
                           "): use otro rol, sin más derechos que leer y escribir "
                           "sus filas. " +
                           arreglo);
  // SELECT … INTO creates tables: a temporary one would hide a schema table from later requests.
  if (Valor(pg, "SELECT has_database_privilege(current_database(), 'TEMPORARY') OR "
                "has_schema_privilege(current_schema(), 'CREATE')") == "t")
    throw ErrorBaseDeDatos("El rol " + rol + " puede crear tablas (TEMP en la base o CREATE en el esquema " +
                           Valor(pg, "SELECT current_schema()").value_or("?") +
                           "): quíteselo, también a PUBLIC (REVOKE TEMPORARY ON DATABASE …, REVOKE CREATE ON "
                           "SCHEMA …; el dueño de la base puede hacerlo). " +
                           arreglo);
  if (auto faltan = Valor(pg,
                          "SELECT string_agg(t, ', ') FROM unnest(string_to_array($1, ',')) AS t "
                          "WHERE to_regclass(t) IS NULL OR NOT has_table_privilege(to_regclass(t), "
                          "'SELECT, INSERT, UPDATE, DELETE')",
                          {tablas}))
    throw ErrorBaseDeDatos("El rol " + rol + " no puede leer y escribir las tablas " + *faltan +
                           " (faltan o no tiene permiso). " + arreglo);
  if (!Valor(pg, "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND tablename = "
                 "'modelo_teorico' AND indexname = 'modelo_teorico_una_por_central'"))
    throw ErrorBaseDeDatos("El esquema de la base no está al día (falta el índice que admite un solo "
                           "modelo por central). " +
                           arreglo);
}

class BasePostgres final : public BaseDeDatos {
public:
  BasePostgres(std::string conninfo, int conexiones, LimitesBase limites)
      : conninfo_(std::move(conninfo)), limites_(limites), pool_(conexiones, [this] { return Conectar(); }) {
    auto c = pool_.Tomar();
    descripcion_ = DescripcionPg(c->pg);
    try {
      ComprobarRolYEsquema(c->pg);
    } catch (const ErrorBaseDeDatos& e) {
      throw ErrorBaseDeDatos("No puedo usar " + descripcion_ + ": " + e.what());
    }
  }

  std::string Descripcion() const override { return descripcion_; }

  void Interrumpir() override { detenida_ = true; }

  Resultado Ejecutar(const std::string& sql) override {
    // Every statement is looked at before any runs.
    const std::vector<std::string> sentencias = PartirSentencias(sql);
    for (const auto& s : sentencias) {
      const std::string palabra = PrimeraPalabra(s);
      if (EsControlDeTransaccion(palabra)) throw ErrorBaseDeDatos(MENSAJE_TRANSACCION);
      if (!PalabraDeDatos(palabra)) throw ErrorBaseDeDatos(MENSAJE_SOLO_DML);
    }
    if (detenida_) throw ErrorBaseDeDatos(MENSAJE_DETENIENDO);
    Resultado r;
    if (sentencias.empty()) return r;
    auto c = Tomar();
    const auto limite = Reloj::now() + std::chrono::seconds(limites_.espera_sentencia_s);
    long long afectadas = 0;
    bool hubo_afectadas = false;
    try {
      Orden(c->pg, "BEGIN");
      for (const auto& s : sentencias) {
        r = Correr(*c, s, limite);
        if (r.nombres.empty() && r.afectadas >= 0) {
          afectadas += r.afectadas;
          hubo_afectadas = true;
        }
      }
      if (PQtransactionStatus(c->pg) != PQTRANS_INTRANS) throw ErrorBaseDeDatos(MENSAJE_TRANSACCION_ABIERTA);
      // What a statement may have changed in the session goes back with the commit, in one round
      // trip: settings (set_config) to the connection's defaults, session advisory locks released.
      Orden(c->pg, "RESET ALL; SELECT pg_advisory_unlock_all(); COMMIT");
    } catch (...) {
      Reiniciar(c);
      throw;
    }
    if (r.nombres.empty() && hubo_afectadas) r.afectadas = afectadas;
    return r;
  }

  long long SiguienteNid(const std::string& tabla) override {
    const std::string t = NombreTablaValido(tabla);
    if (detenida_) throw ErrorBaseDeDatos(MENSAJE_DETENIENDO);
    auto c = Tomar();
    const char* param[2] = {t.c_str(), nullptr};
    try {
      Orden(c->pg, "BEGIN");
      Comprobar(c->pg, ResultadoPg(PQexecParams(c->pg,
                                                "INSERT INTO contadores_nid (tabla, ultimo) VALUES ($1, 0) "
                                                "ON CONFLICT (tabla) DO NOTHING",
                                                1, nullptr, param, nullptr, nullptr, 0)));
      ResultadoPg u(PQexecParams(c->pg, "SELECT ultimo FROM contadores_nid WHERE tabla = $1 FOR UPDATE", 1,
                                 nullptr, param, nullptr, nullptr, 0));
      Comprobar(c->pg, u);
      const long long ultimo = PQntuples(u.get()) > 0 ? std::stoll(PQgetvalue(u.get(), 0, 0)) : 0;
      ResultadoPg m(PQexec(c->pg, ("SELECT max(nid) FROM " + t).c_str()));
      Comprobar(c->pg, m);
      const long long maximo =
          PQntuples(m.get()) > 0 && !PQgetisnull(m.get(), 0, 0) ? std::stoll(PQgetvalue(m.get(), 0, 0)) : 0;
      const long long nid = std::max(ultimo, maximo) + 1;
      const std::string texto = std::to_string(nid);
      param[1] = texto.c_str();
      Comprobar(c->pg,
                ResultadoPg(PQexecParams(c->pg, "UPDATE contadores_nid SET ultimo = $2 WHERE tabla = $1", 2,
                                         nullptr, param, nullptr, nullptr, 0)));
      Orden(c->pg, "COMMIT");
      return nid;
    } catch (...) {
      if (PQtransactionStatus(c->pg) != PQTRANS_IDLE) PQclear(PQexec(c->pg, "ROLLBACK"));
      Revisar(c);
      throw;
    }
  }

private:
  using Prestamo = PoolConexiones<ConexionPg>::Prestamo;

  // Runs one statement of a request (the extended protocol refuses a text holding several), reading
  // its rows one at a time within the limits; its result columns and rows.
  Resultado Correr(ConexionPg& c, const std::string& sql, Reloj::time_point limite) {
    if (PQsendQueryParams(c.pg, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
      throw ErrorBaseDeDatos(SinFinDeLinea(PQerrorMessage(c.pg)));
    PQsetSingleRowMode(c.pg);
    Resultado r;
    MedidaRespuesta medida(limites_);
    std::string fallo; // the first failure; the remaining results are only drained
    bool cancelada = false;
    for (;;) {
      PGresult* crudo = Siguiente(c, limite, cancelada, fallo);
      if (crudo == nullptr) break;
      ResultadoPg res(crudo);
      const auto estado = PQresultStatus(res.get());
      if (!fallo.empty()) continue;
      if (estado == PGRES_SINGLE_TUPLE || estado == PGRES_TUPLES_OK || estado == PGRES_COMMAND_OK) {
        try {
          Leer(res, r, medida);
        } catch (const ErrorBaseDeDatos& e) {
          fallo = e.what();
          Cancelar(c, cancelada);
        }
        if (estado != PGRES_SINGLE_TUPLE && fallo.empty() && !EtiquetaDeDatos(PQcmdStatus(res.get())))
          fallo = MENSAJE_SOLO_DML;
      } else if (estado != PGRES_EMPTY_QUERY) {
        const char* primario = PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY);
        const char* codigo = PQresultErrorField(res.get(), PG_DIAG_SQLSTATE);
        if (primario != nullptr &&
            std::string(primario) == "cannot insert multiple commands into a prepared statement")
          fallo = MENSAJE_SIN_SEPARAR;
        else if (codigo != nullptr && std::string(codigo) == "57014") // query_canceled
          fallo =
              detenida_ ? std::string(MENSAJE_DETENIENDO) : MensajeTiempoAgotado(limites_.espera_sentencia_s);
        else
          fallo = res.Mensaje(c.pg);
      }
    }
    if (fallo.empty() && PQstatus(c.pg) != CONNECTION_OK) fallo = SinFinDeLinea(PQerrorMessage(c.pg));
    if (!fallo.empty()) throw ErrorBaseDeDatos(fallo);
    return r;
  }

  // Adds a result's columns (once) and rows, or its count of changed rows.
  static void Leer(const ResultadoPg& res, Resultado& r, MedidaRespuesta& medida) {
    const int n = PQnfields(res.get()), filas = PQntuples(res.get());
    if (r.nombres.empty())
      for (int i = 0; i < n; ++i) {
        r.nombres.emplace_back(PQfname(res.get(), i));
        r.tipos.push_back(NombreTipo(PQftype(res.get(), i)));
      }
    for (int f = 0; f < filas; ++f) {
      medida.Fila();
      for (int i = 0; i < n; ++i) {
        if (PQgetisnull(res.get(), f, i))
          r.valores.emplace_back(std::nullopt);
        else
          r.valores.emplace_back(
              std::string(PQgetvalue(res.get(), f, i), static_cast<size_t>(PQgetlength(res.get(), f, i))));
        medida.Valor(r.valores.back());
      }
    }
    if (n == 0 && PQresultStatus(res.get()) == PGRES_COMMAND_OK) {
      const char* t = PQcmdTuples(res.get());
      if (t != nullptr && *t != '\0') r.afectadas = std::stoll(t);
    }
  }

  // The next result of the running statement, waiting for it in short steps: past the request's
  // limit or once the gateway stops, the statement is cancelled; a server that does not answer the
  // cancellation within a few seconds loses the connection.
  PGresult* Siguiente(ConexionPg& c, Reloj::time_point limite, bool& cancelada, std::string& fallo) {
    Reloj::time_point abandono = Reloj::time_point::max();
    while (PQisBusy(c.pg)) {
      if (!cancelada && (detenida_ || Reloj::now() > limite)) {
        if (fallo.empty())
          fallo =
              detenida_ ? std::string(MENSAJE_DETENIENDO) : MensajeTiempoAgotado(limites_.espera_sentencia_s);
        Cancelar(c, cancelada);
      }
      if (cancelada && abandono == Reloj::time_point::max())
        abandono = Reloj::now() + std::chrono::seconds(3);
      if (Reloj::now() > abandono) {
        PQfinish(c.pg); // a closed connection: the request's reset drops it from the pool
        c.pg = nullptr;
        return nullptr;
      }
      pollfd p{PQsocket(c.pg), POLLIN, 0};
      ::poll(&p, 1, 100);
      if (PQconsumeInput(c.pg) == 0) break;
    }
    return PQgetResult(c.pg);
  }

  static void Cancelar(ConexionPg& c, bool& cancelada) {
    if (cancelada) return;
    cancelada = true;
    char error[256];
    if (c.cancelar != nullptr) PQcancel(c.cancelar, error, sizeof error);
  }

  // After a failed request: no transaction and no session state is left for the next one (DISCARD
  // ALL returns every setting to the connection's own, see OpcionesDeSesion). A connection that
  // cannot be reset is closed.
  static void Reiniciar(Prestamo& c) {
    try {
      if (PQstatus(c->pg) != CONNECTION_OK) throw ErrorBaseDeDatos("conexión perdida");
      while (PGresult* resto = PQgetResult(c->pg))
        PQclear(resto);
      if (PQtransactionStatus(c->pg) != PQTRANS_IDLE) Orden(c->pg, "ROLLBACK");
      Orden(c->pg, "DISCARD ALL");
    } catch (const ErrorBaseDeDatos&) {
      c.Descartar();
    }
  }

  // A connection from the pool, reconnected first when the server dropped it.
  Prestamo Tomar() {
    {
      auto c = pool_.Tomar();
      if (PQstatus(c->pg) == CONNECTION_OK) return c;
      c.Descartar();
    }
    return pool_.Tomar();
  }

  // After a failure: a connection the server dropped is closed, so the next request opens a new one.
  static void Revisar(Prestamo& c) {
    if (PQstatus(c->pg) != CONNECTION_OK) c.Descartar();
  }

  // Session settings that make the texts of values the same as SQLite's, and the time limit. They are
  // given when connecting, so they are the session's defaults: RESET ALL and DISCARD ALL return to them.
  std::string OpcionesDeSesion() const {
    return "-c TimeZone=UTC -c DateStyle=ISO,YMD -c extra_float_digits=1 -c bytea_output=hex "
           "-c client_min_messages=error -c statement_timeout=" +
           std::to_string(static_cast<long long>(limites_.espera_sentencia_s) * 1000);
  }

  std::unique_ptr<ConexionPg> Conectar() {
    auto c = std::make_unique<ConexionPg>();
    c->pg = ConectarPg(conninfo_, OpcionesDeSesion());
    c->cancelar = PQgetCancel(c->pg);
    return c;
  }

  std::string conninfo_;
  LimitesBase limites_;
  std::string descripcion_;
  std::atomic<bool> detenida_{false};
  PoolConexiones<ConexionPg> pool_;
};

} // namespace

std::unique_ptr<BaseDeDatos> AbrirPostgres(const std::string& conninfo, int conexiones, LimitesBase limites) {
  return std::make_unique<BasePostgres>(conninfo, conexiones, limites);
}

std::string CrearEsquemaPostgres(const std::string& conninfo_dueno, const std::string& rol) {
  struct Conexion {
    PGconn* pg;
    ~Conexion() { PQfinish(pg); }
  } c{ConectarPg(conninfo_dueno, "-c client_min_messages=error")};
  PGconn* pg = c.pg;
  const std::string descripcion = DescripcionPg(pg);
  const std::string dueno = Valor(pg, "SELECT current_user").value_or("?");
  const auto super = Valor(pg, "SELECT rolsuper FROM pg_roles WHERE rolname = $1", {rol});
  if (!super)
    throw ErrorBaseDeDatos("El rol " + rol + " no existe en " + descripcion + ": créelo (CREATE ROLE " + rol +
                           " LOGIN PASSWORD '…') y repita.");
  if (*super == "t")
    throw ErrorBaseDeDatos("El rol " + rol +
                           " es superusuario: la pasarela necesita un rol sin más derechos "
                           "que leer y escribir las tablas del esquema.");
  if (rol == dueno)
    throw ErrorBaseDeDatos("El rol de la pasarela (" + rol + ") debe ser distinto del dueño del esquema.");
  const std::string r = Identificador(pg, rol);
  try {
    Orden(pg, "BEGIN");
    // Two owners preparing the same database do it one after the other.
    Orden(pg, "SELECT pg_advisory_xact_lock(6150831)");
    const ModelosRepetidos repetidos = BuscarModelosRepetidos(pg);
    if (!repetidos.empty()) throw ErrorBaseDeDatos(MensajeModelosRepetidos(repetidos));
    Orden(pg, EsquemaSql());
    const std::string base = Identificador(pg, Valor(pg, "SELECT current_database()").value_or(""));
    const std::string esquema = Identificador(pg, Valor(pg, "SELECT current_schema()").value_or("public"));
    std::string permisos = "REVOKE CREATE ON SCHEMA " + esquema +
                           " FROM PUBLIC; REVOKE TEMPORARY, CREATE ON "
                           "DATABASE " +
                           base + " FROM PUBLIC; GRANT CONNECT ON DATABASE " + base + " TO " + r +
                           "; GRANT USAGE ON SCHEMA " + esquema + " TO " + r + ";";
    for (const auto& t : TablasDelEsquema())
      permisos += " GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE " + Identificador(pg, t) + " TO " + r + ";";
    Orden(pg, permisos.c_str());
    // Revoking from PUBLIC does nothing, silently, when this role does not own the database.
    if (Valor(pg,
              "SELECT has_database_privilege($1, current_database(), 'TEMPORARY') OR "
              "has_schema_privilege($1, current_schema(), 'CREATE')",
              {rol}) == "t")
      throw ErrorBaseDeDatos("El rol " + rol +
                             " aún puede crear tablas (TEMP en la base o CREATE en el esquema); " +
                             "el dueño de la base debe quitárselo a PUBLIC y a " + rol + ".");
    Orden(pg, "COMMIT");
  } catch (const ErrorBaseDeDatos& e) {
    PQclear(PQexec(pg, "ROLLBACK"));
    throw ErrorBaseDeDatos("No pude preparar el esquema en " + descripcion + ": " + e.what() +
                           " No se cambió nada.");
  }
  return "Esquema listo en " + descripcion + " (dueño " + dueno + "); el rol " + rol +
         " puede leer y escribir sus tablas y nada más.";
}

} // namespace pasarela
