/*
 * Database workflows connect the database library's queries to the farm's files and console lines.
 * ConexionPasarela chooses which gateway to use, and every other workflow runs on the connection
 * it returns. BajarParque and CrearSupercentral save the model as the farm's .pmt, and
 * CrearSupercentral then builds the calibrator through the calibrator workflows. The SMEC/SCADA
 * factor is held to (0, 2] both when read from the database and before an import.
 * AltaDesdeArchivos goes through ImportarPMT, which checks its arguments before loading the file.
 */
#include "workflows/wbasedatos.h"

#include <cstdlib>
#include <filesystem>

#include "db/ucentrales_bd.h"
#include "db/uparques_bd.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "workflows/wcalibrador.h"
#include "workflows/wpasarela_embebida.h"

namespace {

void Escribir(const std::string& linea) {
  // Flushed after each line so a progress message appears before a slow gateway query starts.
  Consola().Escribir(linea + "\n");
  Consola().Vaciar();
}

bool ExisteArchivo(const std::string& f) {
  // The error_code overload makes a missing or unreadable path return false instead of throwing.
  std::error_code e;
  return std::filesystem::is_regular_file(f, e);
}

// The SMEC/SCADA factor is a ratio of two measurements of the same energy: it lies in (0, 2].
bool FactorSMECValido(double f) {
  // NaN fails both comparisons and is rejected. For example, 1.05 passes, while 0 and 2.5 do not.
  return f > 0 && f <= 2;
}

} // namespace

std::unique_ptr<TDBveskCon> ConexionPasarela(const std::string& url) {
  const char* entorno = std::getenv("AURVEND_PASARELA");
  // An explicit URL or a non-empty AURVEND_PASARELA counts as configured and overrides any
  // installed base.
  const bool configurada = !url.empty() || (entorno != nullptr && *entorno != '\0');
  if (TBaseDeTrabajo* base = BaseDeTrabajoInstalada(); base != nullptr && !configurada) {
    // The base's Conexion is called before its gateway URL is read.
    base->Conexion();
    return std::make_unique<TDBveskCon>(LeerURLPasarela(base->Pasarela()->URL()));
  }
  return std::make_unique<TDBveskCon>(url.empty() ? PasarelaDelEntorno() : LeerURLPasarela(url));
}

TResultadoBajada BajarParque(TDBveskCon& con, int nidCentral) {
  TEnFormatosDB formatos;
  Escribir("... espere por favor ... conectando a la DB");
  auto rs = ConsultarCentral(con, nidCentral);
  // An empty result means the farm is not in centrales, and the workflow raises before anything is
  // saved.
  if (rs->Eof())
    throw Exception("La central " + std::to_string(nidCentral) + " no existe en la tabla centrales.");
  TResultadoBajada r;
  r.parque = TParque_ModeloTeorico::Create_FromDB(con, *rs);
  r.archivo = ArchiModeloMT(nidCentral);
  r.parque->SaveToArchi(r.archivo);
  Escribir("... el Parque fue guardado en disco: " + r.archivo);
  return r;
}

int ActualizarMTenDB(TDBveskCon& con, const TParque_ModeloTeorico& parque) {
  return EscribirModeloEnBD(con, parque);
}

TResultadoSupercentral CrearSupercentral(TDBveskCon& con, int nidMeteo, const TDAofNInt& nids,
                                         int porcentajeInf, int porcentajeSup) {
  TResultadoSupercentral r;
  r.parque = TParque_ModeloTeorico::Create_Superparque(con, nidMeteo, nids);
  // The merged farm's file names come from the nid chosen by Create_Superparque, not from any
  // argument.
  const int c = r.parque->nid_central;
  r.archivoPMT = ArchiModeloMT(c);
  r.parque->SaveToArchi(r.archivoPMT);
  const std::string series = ArchiCentral(c, SUFIJO_SERIES10MIN);
  // Without the series, the .pmt already saved stays on disk and archivoCLP stays empty.
  if (!ExisteArchivo(series)) {
    Escribir("No existe la serie de datos " + series + ": no se crea el calibrador de la supercentral " +
             std::to_string(c) + ".");
    return r;
  }
  // Only the file name is kept, through archivoCLP; the returned calibrator and its farm are
  // released at once. An empty output path selects the merged farm's calibrator file.
  CrearCalibradorDesdeArchivos(r.archivoPMT, series, porcentajeInf, porcentajeSup, "", r.archivoCLP);
  return r;
}

TResultadoBorrado BorrarSupercentral(TDBveskCon& con, int nid, const TConfirmar& confirmar) {
  const std::string n = std::to_string(nid);
  auto rs = ConsultarModeloMasReciente(con, nid, "el modelo teórico de la supercentral " + n);
  TResultadoBorrado r;
  if (rs->Eof()) {
    r.mensaje = "La supercentral: " + n + " no existe";
    return r;
  }
  // An ordinary farm's model is never deleted here.
  ComprobarQueEsSupercentral(con, nid);
  // A missing callback counts as No: the result keeps borrada false and an empty message.
  if (!confirmar || !confirmar("ATENCIÓN!", "¿Está seguro que desea borrar la supercentral: " + n + " ?"))
    return r;
  // Deletes the model whose nid was read in the newest-model row fetched above.
  BorrarModeloDeSupercentral(con, nid, rs->FieldByName("nid").AsInteger(0));
  r.borrada = true;
  r.mensaje = "La supercentral " + n + " ha sido borrada";
  return r;
}

double LeerFactorSMEC(TDBveskCon& con, int nidCentral) {
  TEnFormatosDB formatos;
  const TField campo = CampoFactorSMEC(con, nidCentral);
  // An empty field returns 0, which callers read as no factor; a stored 0 fails the range check
  // below and raises instead.
  if (campo.AsString().empty()) return 0;
  const double f = campo.AsFloat(0);
  if (!FactorSMECValido(f))
    throw Exception("El factor SMEC/SCADA de la central " + std::to_string(nidCentral) +
                    " en la base de datos es " + campo.AsString() + ": debe ser mayor que 0 y a lo sumo 2.");
  return f;
}

TFuenteFactorSMEC FactorDeBD(TDBveskCon& con) {
  // The lambda captures the connection by reference, so the connection must outlive the returned
  // function.
  return [&con](int nid) {
    const double f = LeerFactorSMEC(con, nid);
    if (f == 0)
      throw Exception("La central " + std::to_string(nid) +
                      " no tiene factor SMEC/SCADA en la base de datos (factor_smec_scada vacío): "
                      "guárdelo en la base o indique el factor.");
    return f;
  };
}

TResultadoImportacion ImportarPMT(TDBveskCon& con, const std::string& archivoPMT, int nid,
                                  const std::string& nombre, std::optional<double> factorSMEC) {
  const std::string n = std::to_string(nid);
  // The nid and the factor are both checked before the model file is loaded.
  if (nid <= 0) throw Exception("El NID de la central debe ser positivo: " + n);
  // An absent factor passes this check and reaches AltaDeCentral as nullopt.
  if (factorSMEC && !FactorSMECValido(*factorSMEC))
    throw Exception("El factor SMEC/SCADA debe ser mayor que 0 y a lo sumo 2; se indicó " +
                    RealATextoGeneral(*factorSMEC) + ". No se importa " + archivoPMT);
  auto m = TParque_ModeloTeorico::Create_LoadFromArchi(archivoPMT);
  return AltaDeCentral(con, *m, nid, nombre, factorSMEC, archivoPMT);
}

bool ExisteCentral(TDBveskCon& con, int nidCentral) {
  return !ConsultarCentral(con, nidCentral)->Eof();
}

TResultadoImportacion AltaDesdeArchivos(TDBveskCon& con, int nidCentral, double factorSMEC) {
  // The file path comes from the nid alone, and the empty name lets the import use the file's own
  // name.
  const std::string pmt = ArchiModeloMT(nidCentral);
  if (!ExisteArchivo(pmt))
    throw Exception("La central " + std::to_string(nidCentral) +
                    " no existe en la tabla centrales ni tiene su modelo en su carpeta: " + pmt);
  return ImportarPMT(con, pmt, nidCentral, "", factorSMEC);
}
