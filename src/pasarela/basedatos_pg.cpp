// PostgreSQL engine of the gateway, through libpq.
#include <libpq-fe.h>

#include <algorithm>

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
  ~ConexionPg() {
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

// Farms with several model rows in a database made before a farm could have only one.
ModelosRepetidos BuscarModelosRepetidos(PGconn* pg) {
  ModelosRepetidos v;
  ResultadoPg hay(PQexec(pg, "SELECT to_regclass('modelo_teorico') IS NOT NULL"));
  Comprobar(pg, hay);
  if (PQntuples(hay.get()) == 0 || std::string(PQgetvalue(hay.get(), 0, 0)) != "t") return v;
  ResultadoPg r(PQexec(pg, CONSULTA_MODELOS_REPETIDOS));
  Comprobar(pg, r);
  for (int f = 0; f < PQntuples(r.get()); ++f)
    v.emplace_back(std::stoll(PQgetvalue(r.get(), f, 0)), std::stoll(PQgetvalue(r.get(), f, 1)));
  return v;
}

class BasePostgres final : public BaseDeDatos {
public:
  BasePostgres(std::string conninfo, int conexiones)
      : conninfo_(std::move(conninfo)), pool_(conexiones, [this] { return Conectar(); }) {
    auto c = pool_.Tomar();
    descripcion_ = std::string("PostgreSQL ") + PQhost(c->pg) + ":" + PQport(c->pg) + "/" + PQdb(c->pg);
    // Two gateways starting on the same database apply the schema one after the other.
    try {
      Comprobar(c->pg, ResultadoPg(PQexec(c->pg, "BEGIN")));
      Comprobar(c->pg, ResultadoPg(PQexec(c->pg, "SELECT pg_advisory_xact_lock(6150831)")));
      const ModelosRepetidos repetidos = BuscarModelosRepetidos(c->pg);
      if (!repetidos.empty()) {
        PQclear(PQexec(c->pg, "ROLLBACK"));
        throw ErrorBaseDeDatos("No puedo usar la base de datos " + descripcion_ + ": " +
                               MensajeModelosRepetidos(repetidos));
      }
      Comprobar(c->pg, ResultadoPg(PQexec(c->pg, EsquemaSql())));
      Comprobar(c->pg, ResultadoPg(PQexec(c->pg, "COMMIT")));
    } catch (const ErrorBaseDeDatos& e) {
      if (PQtransactionStatus(c->pg) == PQTRANS_IDLE) throw;
      PQclear(PQexec(c->pg, "ROLLBACK"));
      throw ErrorBaseDeDatos("No pude crear el esquema en " + descripcion_ + ": " + e.what());
    }
  }

  std::string Descripcion() const override { return descripcion_; }

  Resultado Ejecutar(const std::string& sql) override {
    // Every statement is looked at before any runs.
    const std::vector<std::string> sentencias = PartirSentencias(sql);
    for (const auto& s : sentencias)
      if (EsControlDeTransaccion(PrimeraPalabra(s))) throw ErrorBaseDeDatos(MENSAJE_TRANSACCION);
    Resultado r;
    if (sentencias.empty()) return r;
    auto c = Tomar();
    long long afectadas = 0;
    bool hubo_afectadas = false;
    try {
      Comprobar(c->pg, ResultadoPg(PQexec(c->pg, "BEGIN")));
      for (const auto& s : sentencias) {
        r = Correr(c->pg, s);
        if (r.nombres.empty() && r.afectadas >= 0) {
          afectadas += r.afectadas;
          hubo_afectadas = true;
        }
      }
      if (PQtransactionStatus(c->pg) != PQTRANS_INTRANS) throw ErrorBaseDeDatos(MENSAJE_TRANSACCION_ABIERTA);
      Comprobar(c->pg, ResultadoPg(PQexec(c->pg, "COMMIT")));
    } catch (...) {
      if (PQtransactionStatus(c->pg) != PQTRANS_IDLE) PQclear(PQexec(c->pg, "ROLLBACK"));
      Revisar(c);
      throw;
    }
    if (r.nombres.empty() && hubo_afectadas) r.afectadas = afectadas;
    return r;
  }

  long long SiguienteNid(const std::string& tabla) override {
    const std::string t = NombreTablaValido(tabla);
    auto c = Tomar();
    const char* param[2] = {t.c_str(), nullptr};
    try {
      Comprobar(c->pg, ResultadoPg(PQexec(c->pg, "BEGIN")));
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
      Comprobar(c->pg, ResultadoPg(PQexec(c->pg, "COMMIT")));
      return nid;
    } catch (...) {
      if (PQtransactionStatus(c->pg) != PQTRANS_IDLE) PQclear(PQexec(c->pg, "ROLLBACK"));
      Revisar(c);
      throw;
    }
  }

private:
  using Prestamo = PoolConexiones<ConexionPg>::Prestamo;

  // Runs one statement of a request (the extended protocol refuses a text holding several); its
  // result columns and rows.
  static Resultado Correr(PGconn* pg, const std::string& sql) {
    ResultadoPg res(PQexecParams(pg, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!res.Correcto()) {
      const char* primario = PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY);
      const bool varias =
          primario != nullptr &&
          std::string(primario) == "cannot insert multiple commands into a prepared statement";
      throw ErrorBaseDeDatos(varias ? std::string(MENSAJE_SIN_SEPARAR) : res.Mensaje(pg));
    }
    Resultado r;
    const int n = PQnfields(res.get()), filas = PQntuples(res.get());
    for (int i = 0; i < n; ++i) {
      r.nombres.emplace_back(PQfname(res.get(), i));
      r.tipos.push_back(NombreTipo(PQftype(res.get(), i)));
    }
    r.valores.reserve(static_cast<size_t>(n) * static_cast<size_t>(filas));
    for (int f = 0; f < filas; ++f)
      for (int i = 0; i < n; ++i) {
        if (PQgetisnull(res.get(), f, i))
          r.valores.emplace_back(std::nullopt);
        else
          r.valores.emplace_back(
              std::string(PQgetvalue(res.get(), f, i), static_cast<size_t>(PQgetlength(res.get(), f, i))));
      }
    if (n == 0) {
      const char* t = PQcmdTuples(res.get());
      if (t != nullptr && *t != '\0') r.afectadas = std::stoll(t);
    }
    return r;
  }

  // A connection from the pool, reconnected first when the server dropped it.
  Prestamo Tomar() {
    auto c = pool_.Tomar();
    if (PQstatus(c->pg) != CONNECTION_OK) {
      PQreset(c->pg);
      if (PQstatus(c->pg) != CONNECTION_OK) {
        const std::string m = PQerrorMessage(c->pg);
        c.Descartar();
        throw ErrorBaseDeDatos("Sin conexión con PostgreSQL: " + m);
      }
      Preparar(c->pg);
    }
    return c;
  }

  // After a failure: a connection the server dropped is closed, so the next request opens a new one.
  static void Revisar(Prestamo& c) {
    if (PQstatus(c->pg) != CONNECTION_OK) c.Descartar();
  }

  // Session settings that make the texts of values the same as SQLite's.
  static void Preparar(PGconn* pg) {
    if (PQsetClientEncoding(pg, "UTF8") != 0) throw ErrorBaseDeDatos(PQerrorMessage(pg));
    Comprobar(pg, ResultadoPg(PQexec(pg, "SET TIME ZONE 'UTC'; SET DateStyle = 'ISO, YMD'; "
                                         "SET extra_float_digits = 1; SET bytea_output = 'hex'; "
                                         "SET client_min_messages = 'error'")));
  }

  std::unique_ptr<ConexionPg> Conectar() {
    auto c = std::make_unique<ConexionPg>();
    c->pg = PQconnectdb(conninfo_.c_str());
    if (c->pg == nullptr || PQstatus(c->pg) != CONNECTION_OK) {
      std::string m = c->pg != nullptr ? PQerrorMessage(c->pg) : "sin memoria";
      while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
        m.pop_back();
      throw ErrorBaseDeDatos("No puedo conectar con PostgreSQL: " + m);
    }
    Preparar(c->pg);
    return c;
  }

  std::string conninfo_;
  std::string descripcion_;
  PoolConexiones<ConexionPg> pool_;
};

} // namespace

std::unique_ptr<BaseDeDatos> AbrirPostgres(const std::string& conninfo, int conexiones) {
  return std::make_unique<BasePostgres>(conninfo, conexiones);
}

} // namespace pasarela
