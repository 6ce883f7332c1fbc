// aurvend-cli: the central database family ("db consulta", "db importar", "db bajar", "db subir",
// "db supercentral crear|borrar", "db factor"), through the SQL gateway given by --pasarela URL or
// AURVEND_PASARELA, else through the embedded gateway on the base folder's database (started for the
// command and stopped at its end).
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "calibration/ucalibrador.h"
#include "cli/comandos.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "workflows/wbasedatos.h"

namespace {

std::unique_ptr<TDBveskCon> Conexion(const cli::TOpciones& o) {
  // An absent --pasarela becomes the empty text, which ConexionPasarela receives as is; each
  // command opens its own connection.
  return ConexionPasarela(o.texto("pasarela", ""));
}

// Each record as a line of tab-separated values, after a header of field names.
int DbConsulta(const cli::TArgs& args) {
  cli::TOpciones o(args, {"pasarela"});
  // The whole SQL statement must arrive as one positional word, so it has to be quoted in the
  // shell.
  if (o.posicionales().size() != 1) throw Exception("Uso: aurvend-cli db consulta \"SQL\" [--pasarela URL]");
  auto con = Conexion(o);
  auto rs = con->query(o.posicionales()[0]);
  // A failed query gives a null result: the connection's last error goes to standard error, and
  // status 1 is returned without raising and before any header is printed.
  if (!rs) {
    std::cerr << con->lastError << "\n";
    return 1;
  }
  std::string cabecera;
  for (int j = 0; j < rs->FieldCount(); ++j)
    cabecera += (j ? "\t" : "") + rs->Descripciones()[size_t(j)].nombreCampo;
  std::cout << cabecera << "\n";
  for (int i = 0; i < rs->RecordCount(); ++i) {
    std::string linea;
    for (int j = 0; j < rs->FieldCount(); ++j)
      linea += (j ? "\t" : "") + rs->RecordAt(i).GetValue(j);
    std::cout << linea << "\n";
  }
  return 0;
}

int DbImportar(const cli::TArgs& args) {
  cli::TOpciones o(args, {"pmt", "nid", "nombre", "factor-smec", "pasarela"});
  auto con = Conexion(o);
  // The factor stays empty unless the option is given, so ImportarPMT can tell "not given" from
  // any number, 0 included.
  std::optional<double> factor;
  if (o.tiene("factor-smec")) factor = o.real("factor-smec");
  const int nid = o.entero("nid");
  TResultadoImportacion r = ImportarPMT(*con, o.texto("pmt"), nid, o.texto("nombre", ""), factor);
  std::cout << "Central " << nid << " importada: " << r.nMolinos << " aerogeneradores, " << r.nCurvas
            << " curvas, modelo " << r.nidModelo << "\n";
  return 0;
}

// A farm set up from files (its .pmt in its folder) that has no row in centrales gets its rows from
// that file with --factor-smec; without the option, a message names it.
void DarDeAltaSiFalta(TDBveskCon& con, const cli::TOpciones& o, int nid) {
  // A farm already in centrales returns at once, and any --factor-smec is then ignored.
  if (ExisteCentral(con, nid)) return;
  std::error_code e;
  // The error_code overload makes a filesystem error count as "no file" rather than throwing.
  if (!std::filesystem::is_regular_file(ArchiModeloMT(nid), e))
    throw Exception("La central " + std::to_string(nid) + " no existe en la tabla centrales.");
  // The .pmt is checked before the factor, so the message asking for --factor-smec only appears
  // when there is a model to register from.
  if (!o.tiene("factor-smec"))
    throw Exception("La central " + std::to_string(nid) +
                    " no existe en la tabla centrales. Para darla de alta " + "desde su modelo " +
                    ArchiModeloMT(nid) +
                    ", indique su factor SMEC/SCADA con --factor-smec F (mayor que 0 y hasta 2).");
  // o.real only checks that the value parses; the range named in the message above is not checked
  // in this function.
  const TResultadoImportacion r = AltaDesdeArchivos(con, nid, o.real("factor-smec"));
  std::cout << "Central " << nid << " dada de alta desde " << ArchiModeloMT(nid) << ": " << r.nMolinos
            << " aerogeneradores, " << r.nCurvas << " curvas, modelo " << r.nidModelo << "\n";
}

int DbBajar(const cli::TArgs& args) {
  cli::TOpciones o(args, {"nid", "pasarela", "factor-smec"});
  auto con = Conexion(o);
  const int nid = o.entero("nid");
  // A farm known only by its .pmt is registered before BajarParque reads it.
  DarDeAltaSiFalta(*con, o, nid);
  BajarParque(*con, nid);
  return 0;
}

int DbSubir(const cli::TArgs& args) {
  cli::TOpciones o(args, {"clp", "pmt", "pasarela"});
  // Equal presence covers both cases at once: both options given, or neither.
  if (o.tiene("clp") == o.tiene("pmt"))
    throw Exception("Indique el modelo con --clp ARCHIVO o con --pmt ARCHIVO");
  auto con = Conexion(o);
  // Whichever of `parque` or `calibrador` is loaded owns the model. `mt` only points into it (into
  // the calibrator's ModeloTeorico in the .clp case), so it must not outlive these locals.
  std::unique_ptr<TParque_ModeloTeorico> parque;
  std::unique_ptr<TCalibradorParque> calibrador;
  const TParque_ModeloTeorico* mt = nullptr;
  if (o.tiene("clp")) {
    calibrador = TCalibradorParque::CreateLoadFromFile(o.texto("clp"));
    mt = calibrador->ModeloTeorico;
  } else {
    parque = TParque_ModeloTeorico::Create_LoadFromArchi(o.texto("pmt"));
    mt = parque.get();
  }
  const int filas = ActualizarMTenDB(*con, *mt);
  std::cout << "Modelo " << mt->nid_modelo << " de la central " << mt->nid_central
            << " actualizado en la base de datos: " << filas << (filas == 1 ? " fila\n" : " filas\n");
  return 0;
}

bool PreguntarEnTerminal(const std::string& titulo, const std::string& pregunta) {
  // Without a terminal on standard input, no confirmation can be asked. It raises instead of
  // reading an answer from a pipe or file.
  if (!isatty(STDIN_FILENO)) throw Exception("Para borrar sin una terminal que confirme, agregue --si");
  // The flush makes the question appear before getline blocks.
  std::cout << titulo << " " << pregunta << " (s/N) " << std::flush;
  std::string r;
  std::getline(std::cin, r);
  r = Recortar(r);
  // The answer is trimmed, and only these six spellings mean yes. An empty line or end of input is
  // a no, as the "(s/N)" default shows.
  return r == "s" || r == "S" || r == "si" || r == "SI" || r == "sí" || r == "Sí";
}

int DbSupercentral(const cli::TArgs& args) {
  cli::TOpciones o(args, {"nids", "meteo", "inf", "sup", "nid", "pasarela"}, {"si"});
  const auto& pos = o.posicionales();
  // Exactly one positional word is accepted, the action; the rest must be options.
  if (pos.size() != 1 || (pos[0] != "crear" && pos[0] != "borrar"))
    throw Exception("Uso: aurvend-cli db supercentral crear|borrar ... (aurvend-cli --help)");
  auto con = Conexion(o);
  if (pos[0] == "crear") {
    // --nids is split on semicolons, so "20;21;28" gives three NIDs.
    const TDAofNInt nids = StrToDAofNInt(o.texto("nids"), ';');
    TResultadoSupercentral r =
        CrearSupercentral(*con, o.entero("meteo"), nids, o.entero("inf", 0), o.entero("sup", 0));
    std::cout << "Supercentral " << r.parque->nid_central << " (" << r.parque->nombre
              << "): " << r.parque->n_molinos << " aerogeneradores\n";
    std::cout << "Modelo: " << r.archivoPMT << "\n";
    // The calibrator line is printed only when CrearSupercentral returns a path.
    if (!r.archivoCLP.empty()) std::cout << "Calibrador: " << r.archivoCLP << "\n";
    return 0;
  }
  const bool si = o.tiene("si");
  TResultadoBorrado r =
      BorrarSupercentral(*con, o.entero("nid"), [si](const std::string& t, const std::string& p) {
        return si || PreguntarEnTerminal(t, p);
      });
  if (!r.mensaje.empty()) std::cout << r.mensaje << "\n";
  // Status 0 when the farm was deleted or there is no message. Status 1 only when it was not
  // deleted and a message was printed.
  return r.borrada || r.mensaje.empty() ? 0 : 1;
}

int DbFactor(const cli::TArgs& args) {
  cli::TOpciones o(args, {"nid", "pasarela", "factor-smec"});
  auto con = Conexion(o);
  const int nid = o.entero("nid");
  // A farm known only by its .pmt is registered first, so the factor is read after any
  // registration.
  DarDeAltaSiFalta(*con, o, nid);
  std::cout << cli::RealCLI(LeerFactorSMEC(*con, nid)) << "\n";
  return 0;
}

// This shared tail of help text is appended to the help of "db consulta".
const char* kPasarela =
    "                                    (pasarela: --pasarela URL, o AURVEND_PASARELA; sin ellas,\n"
    "                                    la base embebida aurvend.db de la carpeta base)";

cli::TRegistroComando
    regConsulta("db consulta",
                "  db consulta \"SQL\" [--pasarela URL]\n"
                "                                    resultado de una consulta SQL en la base central,\n"
                "                                    separado por tabuladores, con cabecera\n" +
                    std::string(kPasarela),
                &DbConsulta);
cli::TRegistroComando regImportar(
    "db importar",
    "  db importar --pmt ARCHIVO --nid N [--nombre TEXTO] [--factor-smec F] [--pasarela URL]\n"
    "                                    pone un modelo de parque (.pmt) en la base como central N\n"
    "                                    (centrales, curvas_aerogen, molinos y su modelo teórico),\n"
    "                                    todo o nada; F: factor SMEC/SCADA, mayor que 0 y hasta 2",
    &DbImportar);
cli::TRegistroComando
    regBajar("db bajar",
             "  db bajar --nid N [--factor-smec F] [--pasarela URL]\n"
             "                                    baja el modelo teórico de la central N de la base\n"
             "                                    y lo guarda en su carpeta (.pmt); una central que\n"
             "                                    solo tiene su .pmt se da de alta con su factor F",
             &DbBajar);
cli::TRegistroComando
    regSubir("db subir",
             "  db subir --clp ARCHIVO | --pmt ARCHIVO [--pasarela URL]\n"
             "                                    actualiza en la base el modelo teórico del archivo\n"
             "                                    (todo o nada) e informa las filas escritas",
             &DbSubir);
cli::TRegistroComando regSupercentral(
    "db supercentral",
    "  db supercentral crear --nids \"20;21;28\" --meteo 20 [--inf 5 --sup 95] [--pasarela URL]\n"
    "                                    crea la supercentral (NID: unión de los NID), su modelo\n"
    "                                    en la base, su .pmt y, si existe su serie, su calibrador\n"
    "  db supercentral borrar --nid N [--si] [--pasarela URL]\n"
    "                                    borra la supercentral de la base (pregunta salvo --si)",
    &DbSupercentral);
cli::TRegistroComando regFactor("db factor",
                                "  db factor --nid N [--factor-smec F] [--pasarela URL]\n"
                                "                                    factor SMEC/SCADA de la central N",
                                &DbFactor);

} // namespace
