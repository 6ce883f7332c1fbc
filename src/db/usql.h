#pragma once
// The pieces every SQL text of the program is made of: quoted texts, reals, and batches of statements
// that the gateway runs as one transaction.
//
// Every text that goes into a statement goes through TextoSQL, so a quote in a farm name or a station
// band letter can never end the literal. Every real goes through RealSQL, which writes the value so that
// it reads back to the same double (a download–upload round trip changes no stored value).
//
// A TLoteSQL collects the statements of one write (an import, the rows of a new model, a write-back,
// a deletion) and sends them with one `exec`: the gateway runs a text of several statements in one
// transaction, so the write is done whole or not at all. A batch holds no transaction control.
#include <string>
#include <vector>

#include "db/uvesk.h"

// `s` as an SQL string literal: between single quotes, each quote doubled. Raises, naming the text's
// start, when it holds a NUL byte (no engine keeps one in a text column).
std::string TextoSQL(const std::string& s);

// `x` in decimal with "." (whatever the regional settings), with the fewest significant digits from 15
// to 17 that read back to exactly `x` (so the values the program wrote with 15 digits keep their bytes).
// Raises, naming `campo`, when `x` is not a finite number: no statement stores NaN or infinity.
std::string RealSQL(double x, const std::string& campo);

// The statements of one write, sent together.
class TLoteSQL {
public:
  void Agregar(std::string sentencia) { sentencias_.push_back(std::move(sentencia)); }
  size_t Cantidad() const { return sentencias_.size(); }
  bool Vacio() const { return sentencias_.empty(); }
  const std::vector<std::string>& Sentencias() const { return sentencias_; }
  // The statements joined by ";" and a line feed, in order.
  std::string Texto() const;

  // Sends the batch with one exec. True when the gateway ran it whole; false when it ran none of it
  // (con.lastError holds the gateway's or the connection's reason). An empty batch sends nothing.
  bool Ejecutar(TDBveskCon& con) const;
  // As Ejecutar, but a failure raises "No se pudo " + que + " en la base de datos (no se escribió
  // nada): " + the reason on one line.
  void EjecutarOFallar(TDBveskCon& con, const std::string& que) const;

private:
  std::vector<std::string> sentencias_;
};

// The connection's last error on one line (line breaks as blanks, trailing ones dropped).
std::string UltimoErrorEnUnaLinea(const TDBveskCon& con);
