#pragma once
// The database behind the gateway: one SQL statement at a time, and next free identifiers.
//
// Invariants:
// - Both engines (an SQLite file, PostgreSQL) get the same schema (esquema.sql, applied whole on
//   opening, idempotent) and give the same answers: field names as the engine reports them,
//   descriptor texts naming the column's declared type in PostgreSQL's words ("integer",
//   "double precision", "text", "timestamp", "bigint" …), integers in decimal, reals by TextoReal,
//   timestamps by TextoInstante, NULL as none.
// - Every request runs one statement in its own transaction. A text with a second statement is
//   refused before anything runs; a statement that leaves a transaction open (BEGIN) is undone and
//   refused, so no request ever sees another one's unfinished work.
// - now() is the same instant for the whole statement, in UTC, with microseconds, and later than any
//   instant this gateway handed out before.
// - SiguienteNid is atomic across threads and processes: the counter row of the table (in
//   contadores_nid) is read and raised inside one write transaction, and the new identifier is
//   above both the counter and the table's largest nid.
// - Every member function may be called from several threads at once; connections come from a pool.
// - Failures raise ErrorBaseDeDatos with the engine's message.
#include <memory>
#include <stdexcept>
#include <string>

#include "pasarela/codificacion.h"

namespace pasarela {

struct ErrorBaseDeDatos : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class BaseDeDatos {
public:
  virtual ~BaseDeDatos() = default;
  virtual Resultado Ejecutar(const std::string& sql) = 0;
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

inline constexpr const char* MENSAJE_VARIAS_SENTENCIAS =
    "La pasarela ejecuta una sola sentencia SQL por solicitud; se recibieron varias y no se ejecutó ninguna.";
inline constexpr const char* MENSAJE_TRANSACCION_ABIERTA =
    "Cada solicitud es su propia transacción: la sentencia dejó una transacción abierta, que se deshizo.";

} // namespace pasarela
