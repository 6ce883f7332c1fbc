#pragma once
// The database behind the gateway: the SQL text of a request (one statement or a batch of several),
// and next free identifiers.
//
// Invariants:
// - Both engines (an SQLite file, PostgreSQL) get the same schema (esquema.sql, applied whole,
//   idempotent; a farm has at most one model row) and give the same answers: field names as the engine
//   reports them, descriptor texts naming the column's declared type in PostgreSQL's words ("integer",
//   "double precision", "text", "timestamp", "bigint" …), integers in decimal, reals by TextoReal,
//   timestamps by TextoInstante, NULL as none.
// - Every request is one transaction, all or nothing. A text holding several statements (a batch,
//   separated by ";") runs them in order inside one transaction; when any of them fails the whole
//   batch is undone and the request answers the error. Transaction control inside the text (BEGIN,
//   COMMIT, ROLLBACK, SAVEPOINT, RELEASE, END, ABORT …) is refused before anything runs, and a
//   statement that would still leave a transaction open is undone and refused, so no request ever
//   sees another one's unfinished work.
// - The answer of a batch is the result of its last statement (its rows, or none); `afectadas` is
//   the sum of the rows changed by the statements of the batch that return no columns.
// - now() is the same instant for the whole request (a batch included), in UTC, with microseconds, and later
// than any
//   instant this gateway handed out before.
// - SiguienteNid is atomic across threads and processes: the counter row of the table (in
//   contadores_nid) is read and raised inside one write transaction, and the new identifier is
//   above both the counter and the table's largest nid.
// - Every member function may be called from several threads at once; connections come from a pool.
// - Failures raise ErrorBaseDeDatos with the engine's message.
#include <memory>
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

class BaseDeDatos {
public:
  virtual ~BaseDeDatos() = default;
  // Runs the statement or batch of a request as one transaction (see the invariants).
  virtual Resultado Ejecutar(const std::string& sql) = 0;
  // The next free identifier of `tabla`, in its own transaction.
  virtual long long SiguienteNid(const std::string& tabla) = 0;
  // "SQLite <file>" or "PostgreSQL <host:port/dbname>", for the start-up line.
  virtual std::string Descripcion() const = 0;
};

// The schema file's text, embedded at build time.
const char* EsquemaSql();

// Opens (creating it when missing) an SQLite database file with the schema, in WAL mode, with a
// busy time-out, keeping up to `conexiones` connections.
std::unique_ptr<BaseDeDatos> AbrirSqlite(const std::string& archivo, int conexiones);

// Connects to PostgreSQL with a libpq connection string and applies the schema.
std::unique_ptr<BaseDeDatos> AbrirPostgres(const std::string& conninfo, int conexiones);

// Helpers shared by the engines.
// A table name for next_nid: letters, digits and '_', not starting with a digit, at most 63
// characters; returned in lower case. Raises ErrorBaseDeDatos otherwise.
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

inline constexpr const char* MENSAJE_TRANSACCION =
    "La pasarela no admite control de transacciones (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE): cada "
    "solicitud ya es una transacción completa. No se ejecutó nada.";
inline constexpr const char* MENSAJE_SIN_SEPARAR =
    "El texto tiene varias sentencias que la pasarela no supo separar (revise las comillas y los "
    "comentarios). No se ejecutó nada.";
inline constexpr const char* MENSAJE_TRANSACCION_ABIERTA =
    "Cada solicitud es su propia transacción: la sentencia dejó una transacción abierta, que se deshizo.";

} // namespace pasarela
