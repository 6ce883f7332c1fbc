#pragma once
// The database behind the gateway: the SQL text of a request (one statement or a batch of several),
// and next free identifiers.
//
// Invariants:
// - Both engines (an SQLite file, PostgreSQL) get the same schema (esquema.sql, applied whole,
//   idempotent; a farm has at most one model row) and give the same answers: field names as the
//   engine reports them, descriptor texts naming the column's declared type in PostgreSQL's words
//   ("integer", "double precision", "text", "timestamp", "bigint" …), integers in decimal, reals by
//   TextoReal, timestamps by TextoInstante, NULL as none. SQLite applies the schema on opening;
//   PostgreSQL's is applied by its owner (CrearEsquemaPostgres).
// - Every request is one transaction, all or nothing. A text holding several statements (a batch,
//   separated by ";") runs them in order inside one transaction; when any of them fails the whole
//   batch is undone and the request answers the error. Transaction control inside the text (BEGIN,
//   COMMIT, ROLLBACK, SAVEPOINT, RELEASE, END, ABORT …) is refused before anything runs, and a
//   statement that would still leave a transaction open is undone and refused, so no request ever
//   sees another one's unfinished work.
// - The answer of a batch is the result of its last statement (its rows, or none); `afectadas` is
//   the sum of the rows changed by the statements of the batch that return no columns.
// - now() is the same instant for the whole request (a batch included), in UTC, with microseconds,
//   and later than any instant this gateway handed out before.
// - SiguienteNid is atomic across threads and processes: the counter row of the table (in
//   contadores_nid) is read and raised inside one write transaction, and the new identifier is
//   above both the counter and the table's largest nid.
// - Only the program's kind of SQL runs: SELECT, INSERT, UPDATE and DELETE on the schema's tables
//   (TablasDelEsquema). Everything else is refused with a Spanish reason before it runs: DDL
//   (CREATE, DROP, ALTER, TEMP objects included), PRAGMA, ATTACH, VACUUM, COPY, SET, LISTEN …
//   SQLite: the connection's authorizer decides while a statement is compiled (writes to
//   contadores_nid and sqlite_* are refused, functions come from a short list), a statement that
//   compiled without any SELECT, INSERT, UPDATE or DELETE is refused, and the connection is
//   defensive (no ATTACH, no extensions, untrusted schema). PostgreSQL: each statement's first word
//   must be SELECT, INSERT, UPDATE, DELETE, WITH, VALUES or TABLE, each result's command tag must be
//   SELECT, INSERT, UPDATE or DELETE, and the login role holds only those privileges (it may be
//   neither a superuser, nor the owner of a schema table, nor able to create tables: AbrirPostgres
//   refuses it). next_nid's counters are writable by that role (next_nid needs it), not by SQLite
//   clients.
// - No state passes from one request to the next: SQLite refuses every statement that could leave
//   some (PRAGMA, TEMP objects); on PostgreSQL the session's settings are connection options, a
//   request ends with RESET ALL and the release of session advisory locks inside its transaction
//   (ROLLBACK and DISCARD ALL after a failure), and a connection that cannot be reset is closed.
// - Limits (LimitesBase): a statement running longer than the time limit is cancelled; an answer
//   beyond the row or byte limit stops being read at once; both answer "+error" and undo the
//   request. Interrumpir cancels the running statements and refuses new ones (the gateway stops).
// - The gateway's own statements (schema, BEGIN/COMMIT of a batch, next_nid) are not bound by the
//   client's rules.
// - Every member function may be called from several threads at once; connections come from a pool.
// - Failures raise ErrorBaseDeDatos with the engine's message or a Spanish reason.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pasarela/codificacion.h"

namespace pasarela {

struct ErrorBaseDeDatos : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Limits on one request.
struct LimitesBase {
  long long maximo_filas = 200000;        // rows of an answer
  size_t maximo_bytes = size_t(64) << 20; // bytes of an answer's value lines, as sent
  int espera_sentencia_s = 30;            // running time of a request's statements
};

class BaseDeDatos {
public:
  virtual ~BaseDeDatos() = default;
  // Runs the statement or batch of a request as one transaction (see the invariants).
  virtual Resultado Ejecutar(const std::string& sql) = 0;
  // The next free identifier of `tabla`, in its own transaction.
  virtual long long SiguienteNid(const std::string& tabla) = 0;
  // "SQLite <file>" or "PostgreSQL <host:port/dbname>", for the start-up line.
  virtual std::string Descripcion() const = 0;
  // Cancels the statements running now and refuses every later request. Any thread; for shutdown.
  virtual void Interrumpir() = 0;
};

// Counts the rows and bytes of an answer being read; raises ErrorBaseDeDatos as soon as either goes
// beyond its limit, so an oversized answer is never built whole.
class MedidaRespuesta {
public:
  explicit MedidaRespuesta(const LimitesBase& l) : limites_(l) {}
  void Fila();
  void Valor(const std::optional<std::string>& v);

private:
  LimitesBase limites_;
  long long filas_ = 0;
  size_t bytes_ = 0;
};

// Why a request was cancelled.
std::string MensajeTiempoAgotado(int segundos);
inline constexpr const char* MENSAJE_DETENIENDO =
    "La pasarela se está deteniendo: la solicitud se canceló y no se cambió nada.";

// The schema file's text, embedded at build time.
const char* EsquemaSql();

// The tables created by the schema file, in its order, in lower case.
const std::vector<std::string>& TablasDelEsquema();

// Opens (creating it when missing) an SQLite database file with the schema, in WAL mode, with a
// busy time-out, keeping up to `conexiones` connections.
std::unique_ptr<BaseDeDatos> AbrirSqlite(const std::string& archivo, int conexiones,
                                         LimitesBase limites = {});

// Connects to PostgreSQL with a libpq connection string as the gateway's role. The schema must
// exist (CrearEsquemaPostgres); refuses a superuser, a role owning (or member of the owner of) a
// schema table, and a schema without the one-model-per-farm index.
std::unique_ptr<BaseDeDatos> AbrirPostgres(const std::string& conninfo, int conexiones,
                                           LimitesBase limites = {});

// Connected as the schema's owner: applies the schema (idempotent; refused, with nothing changed,
// when farms hold several models), takes TEMP and CREATE away from PUBLIC on the database and the
// schema, and grants `rol_pasarela` (an existing role, neither a superuser nor the owner) CONNECT,
// USAGE and SELECT, INSERT, UPDATE, DELETE on the schema's tables. Returns a one-line summary.
std::string CrearEsquemaPostgres(const std::string& conninfo_dueno, const std::string& rol_pasarela);

// Helpers shared by the engines.
// A table name for next_nid: letters, digits and '_', not starting with a digit, at most 63
// characters, naming a data table of the schema (not contadores_nid); returned in lower case.
// Raises ErrorBaseDeDatos otherwise.
std::string NombreTablaValido(const std::string& tabla);
// True when the text after a statement holds only blanks, semicolons and comments.
bool SoloRelleno(std::string_view cola);

// The statements of a batch in PostgreSQL's lexical rules: the text is cut at each ";" outside
// quoted texts ('…', E'…', "…", $tag$…$tag$) and comments (-- …, nested /* … */); pieces holding only
// blanks and comments are dropped. A lexical mistake here cannot run two statements as one: each
// piece is sent by itself through a protocol that refuses a piece holding several.
std::vector<std::string> PartirSentencias(std::string_view sql);
// The first word of a statement in lower case, after blanks, comments and opening parentheses
// ("select", "with", "begin" …); empty when there is none.
std::string PrimeraPalabra(std::string_view sentencia);
// True for the first words of transaction control (begin, start, commit, end, rollback, abort,
// savepoint, release).
bool EsControlDeTransaccion(const std::string& primera_palabra);

// The farms holding more than one model row, as (farm nid, number of models).
using ModelosRepetidos = std::vector<std::pair<long long, long long>>;
// Why a database with repeated models cannot take the schema, and how to repair it.
std::string MensajeModelosRepetidos(const ModelosRepetidos& repetidos);
// The query that finds them.
inline constexpr const char* CONSULTA_MODELOS_REPETIDOS =
    "SELECT central, count(*) FROM modelo_teorico GROUP BY central HAVING count(*) > 1 ORDER BY central";

inline constexpr const char* MENSAJE_SOLO_DML =
    "La pasarela solo ejecuta SELECT, INSERT, UPDATE y DELETE sobre las tablas del esquema; no se ejecutó "
    "nada.";
inline constexpr const char* MENSAJE_TRANSACCION =
    "La pasarela no admite control de transacciones (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE): cada "
    "solicitud ya es una transacción completa. No se ejecutó nada.";
inline constexpr const char* MENSAJE_SIN_SEPARAR =
    "El texto tiene varias sentencias que la pasarela no supo separar (revise las comillas y los "
    "comentarios). No se ejecutó nada.";
inline constexpr const char* MENSAJE_TRANSACCION_ABIERTA =
    "Cada solicitud es su propia transacción: la sentencia dejó una transacción abierta, que se deshizo.";

} // namespace pasarela
