#pragma once
// Client of the SQL gateway: one HTTP/1.0 POST per statement over a fresh TCP connection, answered by
// a line-oriented text framed by "+inicio_<command>" and "+fin_<command>".
//
// A TDBveskCon holds no socket between requests: each `post` resolves the address (unless a numeric
// address was given), connects, sends the whole request, reads the answer and closes the socket on
// every path. Connecting and each wait for answer bytes are bounded by time-outs (10 s and 120 s by
// default); a time-out fails with the socket message naming the gateway's address and port.
//
// `query` and `exec` never raise: a failure leaves its message in `lastError` (which success does not
// clear) and gives none or −1. Everything else raises: the general Exception for resolution and
// socket failures, ConsultaSQLException for a missing start marker or an error reported by the
// gateway.
#include <memory>
#include <string>
#include <vector>

#include "db/uDataSetGenerico.h"
#include "num/xmatdefs.h"

class ConsultaSQLException : public Exception {
public:
  explicit ConsultaSQLException(const std::string& mensaje) : Exception(mensaje) {}
};

// Where the gateway listens.
struct TDireccionPasarela {
  std::string host = "localhost";
  int puerto = 80;
  std::string script = "/scripts/vesk.php";
};

// "http://host[:port][/path]" (the scheme may be left out); raises "Dirección de la pasarela no válida: "
// + url when the text is not such a URL.
TDireccionPasarela LeerURLPasarela(const std::string& url);
// The URL in the environment variable AURVEND_PASARELA when set and not empty, else the default
// (localhost, port 80, "/scripts/vesk.php").
TDireccionPasarela PasarelaDelEntorno();

// Percent-encoding of every byte but "-", ".", digits, ASCII letters and "_" (blank → %20).
std::string CodificarURL(const std::string& s);
// "%" + two hexadecimal characters → that byte; anything else copied unchanged ("+" stays "+"). A "%"
// not followed by two hexadecimal characters makes the whole value empty.
std::string DecodificarURL(const std::string& s);

// The reason of the last failure to open a socket on this thread ("cliOpen: ...").
std::string UltimoErrorSocket();

class TResultadoQuery;

class TDBveskCon {
public:
  std::string lastError; // message of the most recent failed query or exec

  // Nothing is sent. An empty numeric address resolves `host` at each request.
  TDBveskCon(std::string direccionNumerica, std::string host, int puerto, std::string script);
  explicit TDBveskCon(const TDireccionPasarela& d) : TDBveskCon("", d.host, d.puerto, d.script) {}

  const std::string& Host() const { return host_; }
  int Puerto() const { return puerto_; }
  const std::string& Script() const { return script_; }

  // Time-outs in milliseconds: establishing the connection, and each wait for answer bytes.
  int timeoutConexionMs = 10000;
  int timeoutRecepcionMs = 120000;

  // A result set owned by the caller, or nullptr (lastError holds the reason).
  std::unique_ptr<TResultadoQuery> query(const std::string& sql);
  // 0 on success, −1 on failure (lastError holds the reason).
  int exec(const std::string& sql);
  // The first value of the first record, or `def` when there is no result, no record or the value is
  // empty.
  std::string queryText(const std::string& sql, const std::string& def = "");
  int queryInt(const std::string& sql, int def);
  double queryFloat(const std::string& sql, double def);
  // The next free nid of `tabla` (raises on any failure).
  int nextNid(const std::string& tabla);
  // The first data line of the answer to `comando` with the given parameters (values percent-encoded).
  std::string command(const std::string& comando, const std::vector<std::string>& nombres,
                      const std::vector<std::string>& valores);
  // One request: body "xo=" + comando ["&" + parametros]; the data lines of the answer.
  std::vector<std::string> post(const std::string& comando, const std::string& parametros);

private:
  std::string direccionNumerica_, host_;
  int puerto_;
  std::string script_;
};

// A result set filled from one gateway answer: record count, field count, descriptor texts, field
// names (stored lower case), then the percent-decoded values record by record. No data lines: 0 × 0.
class TResultadoQuery : public TDataSetGenerico {
public:
  TResultadoQuery(int nRegistros, int nCampos) : TDataSetGenerico(nRegistros, nCampos) {}
  static std::unique_ptr<TResultadoQuery> CreateQuery(TDBveskCon& con, const std::string& sql);
  static std::unique_ptr<TResultadoQuery> CreateExec(TDBveskCon& con, const std::string& sql);
  // The set described by the data lines of an answer (raises on a malformed count or missing lines).
  static std::unique_ptr<TResultadoQuery> CreateFromLineas(const std::vector<std::string>& lineas);
};
