#include "workflows/wbasedatos.h"

#include <filesystem>
#include <map>

#include "db/uparques_bd.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "workflows/wcalibrador.h"

namespace {

void Escribir(const std::string& linea) {
  Consola().Escribir(linea + "\n");
  Consola().Vaciar();
}

std::string Texto(const std::string& s) {
  std::string r = "'";
  for (char c : s) {
    if (c == '\'')
      r += "''";
    else
      r += c;
  }
  return r + "'";
}

std::string Real(double x) {
  return RealATextoGeneral(x);
}

bool ExisteArchivo(const std::string& f) {
  std::error_code e;
  return std::filesystem::is_regular_file(f, e);
}

} // namespace

std::unique_ptr<TDBveskCon> ConexionPasarela(const std::string& url) {
  return std::make_unique<TDBveskCon>(url.empty() ? PasarelaDelEntorno() : LeerURLPasarela(url));
}

TResultadoBajada BajarParque(TDBveskCon& con, int nidCentral) {
  TEnFormatosDB formatos;
  Escribir("... espere por favor ... conectando a la DB");
  auto rs = ConsultarBD(con, "SELECT * FROM centrales WHERE nid = " + std::to_string(nidCentral),
                        "la central " + std::to_string(nidCentral));
  if (rs->Eof())
    throw Exception("La central " + std::to_string(nidCentral) + " no existe en la tabla centrales.");
  TResultadoBajada r;
  r.parque = TParque_ModeloTeorico::Create_FromDB(con, *rs);
  r.archivo = ArchiModeloMT(nidCentral);
  r.parque->SaveToArchi(r.archivo);
  Escribir("... el Parque fue guardado en disco: " + r.archivo);
  return r;
}

void ActualizarMTenDB(TDBveskCon& con, const TParque_ModeloTeorico& parque) {
  parque.UpdateInDB(con);
}

TResultadoSupercentral CrearSupercentral(TDBveskCon& con, int nidMeteo, const TDAofNInt& nids,
                                         int porcentajeInf, int porcentajeSup) {
  TResultadoSupercentral r;
  r.parque = TParque_ModeloTeorico::Create_Superparque(con, nidMeteo, nids);
  const int c = r.parque->nid_central;
  r.archivoPMT = ArchiModeloMT(c);
  r.parque->SaveToArchi(r.archivoPMT);
  const std::string series = ArchiCentral(c, SUFIJO_SERIES10MIN);
  if (!ExisteArchivo(series)) {
    Escribir("No existe la serie de datos " + series + ": no se crea el calibrador de la supercentral " +
             std::to_string(c) + ".");
    return r;
  }
  CrearCalibradorDesdeArchivos(r.archivoPMT, series, porcentajeInf, porcentajeSup, "", r.archivoCLP);
  return r;
}

TResultadoBorrado BorrarSupercentral(TDBveskCon& con, int nid, const TConfirmar& confirmar) {
  const std::string n = std::to_string(nid);
  auto rs = ConsultarBD(
      con, "SELECT * FROM modelo_teorico WHERE central = " + n + " ORDER BY dt_creacion DESC LIMIT 1",
      "el modelo teórico de la supercentral " + n);
  TResultadoBorrado r;
  if (rs->Eof()) {
    r.mensaje = "La supercentral: " + n + " no existe";
    return r;
  }
  if (!confirmar || !confirmar("ATENCIÓN!", "¿Está seguro que desea borrar la supercentral: " + n + " ?"))
    return r;
  const int nidModelo = rs->FieldByName("nid").AsInteger(0);
  EjecutarBD(con, "DELETE FROM modelo_teorico WHERE central = " + n);
  EjecutarBD(con, "DELETE FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + std::to_string(nidModelo));
  r.borrada = true;
  r.mensaje = "La supercentral " + n + " ha sido borrada";
  return r;
}

double LeerFactorSMEC(TDBveskCon& con, int nidCentral) {
  TEnFormatosDB formatos;
  const std::string n = std::to_string(nidCentral);
  auto rs = con.query("SELECT factor_smec_scada from centrales where nid=" + n);
  if (!rs) throw Exception("No se pudo leer el factor SMEC/SCADA de la central " + n + ": " + con.lastError);
  if (rs->Eof())
    throw Exception("No se pudo leer el factor SMEC/SCADA de la central " + n +
                    ": la central no existe en la tabla centrales.");
  return rs->FieldByName("factor_smec_scada").AsFloat(0);
}

TFuenteFactorSMEC FactorDeBD(TDBveskCon& con) {
  return [&con](int nid) { return LeerFactorSMEC(con, nid); };
}

TResultadoImportacion ImportarPMT(TDBveskCon& con, const std::string& archivoPMT, int nid,
                                  const std::string& nombre, std::optional<double> factorSMEC) {
  auto m = TParque_ModeloTeorico::Create_LoadFromArchi(archivoPMT);
  TEnFormatosDB formatos;
  const std::string n = std::to_string(nid);
  if (nid <= 0) throw Exception("El NID de la central debe ser positivo: " + n);
  auto existe = ConsultarBD(con, "SELECT nid FROM centrales WHERE nid = " + n, "la central " + n);
  if (!existe->Eof())
    throw Exception("La central " + n + " ya existe en la base de datos; no se importa " + archivoPMT);
  auto modelos = ConsultarBD(con, "SELECT nid FROM modelo_teorico WHERE central = " + n,
                             "los modelos de la central " + n);
  if (!modelos->Eof())
    throw Exception("La central " + n + " ya tiene modelos en la tabla modelo_teorico; no se importa " +
                    archivoPMT);

  // Every identifier first, then the rows.
  TResultadoImportacion r;
  std::map<int, int> curvas; // nid in the file → new nid
  for (const TMolino& t : m->molinos)
    if (!curvas.count(t.nid_curvaaero)) curvas[t.nid_curvaaero] = con.nextNid("curvas_aerogen");
  std::vector<int> nidsMolinos;
  for (size_t i = 0; i < m->molinos.size(); ++i)
    nidsMolinos.push_back(con.nextNid("molinos"));
  r.nidModelo = con.nextNid("modelo_teorico");

  std::vector<std::string> deshacer; // DELETE statements of the rows written, newest last
  auto ejecutar = [&](const std::string& sql, const std::string& borrar) {
    if (con.exec(sql) != 0) {
      const std::string error = con.lastError;
      for (auto it = deshacer.rbegin(); it != deshacer.rend(); ++it)
        EjecutarBD(con, *it);
      throw Exception("No se pudo importar " + archivoPMT + " como central " + n + " (" + sql +
                      "): " + error);
    }
    if (!borrar.empty()) deshacer.push_back(borrar);
  };

  ejecutar("INSERT INTO centrales (nid, centralgeneradora, potencia_autorizada_mw, meteo_utm_zona, "
           "meteo_utm_huso, "
           "meteo_utm_xe, meteo_utm_yn, meteo_cota, factor_smec_scada) VALUES ( " +
               n + ", " + Texto(nombre.empty() ? m->nombre : nombre) + ", " +
               Real(m->potencia_autorizada_mw) + ", " + Texto(std::string(1, m->meteo_utm_zona)) + ", " +
               std::to_string(m->meteo_utm_huso) + ", " + Real(m->meteo_utm_xe) + ", " +
               Real(m->meteo_utm_yn) + ", " + Real(m->meteo_cota) + ", " +
               (factorSMEC ? Real(*factorSMEC) : std::string("NULL")) + " )",
           "DELETE FROM centrales WHERE nid = " + n);
  for (const auto& [viejo, nuevo] : curvas) {
    const TCurvaAerogen* c = nullptr;
    for (const TMolino& t : m->molinos)
      if (t.nid_curvaaero == viejo) c = &t.curva;
    ejecutar("INSERT INTO curvas_aerogen (nid, modelo, diametro, curva_v, curva_P) VALUES ( " +
                 std::to_string(nuevo) + ", " + Texto(c->modelo) + ", " + Real(c->diametro) + ", " +
                 Texto(c->curva_v.ToStr()) + ", " + Texto(c->curva_P.ToStr()) + " )",
             "DELETE FROM curvas_aerogen WHERE nid = " + std::to_string(nuevo));
  }
  for (size_t i = 0; i < m->molinos.size(); ++i) {
    TMolino& t = m->molinos[i];
    t.nid = nidsMolinos[i];
    t.nid_curvaaero = curvas[t.nid_curvaaero];
    t.nidcentral = nid;
    const TPosicion& p = t.posicion;
    ejecutar("INSERT INTO molinos (nid, nid_curvaaero, nidcentral, nro, etha, zona_utm, xe, yn, huso_utm) "
             "VALUES ( " +
                 std::to_string(t.nid) + ", " + std::to_string(t.nid_curvaaero) + ", " + n + ", " +
                 std::to_string(i + 1) + ", " + Real(t.etha) + ", " + Texto(std::string(1, p.zona_utm)) +
                 ", " + Real(p.xe) + ", " + Real(p.yn) + ", " + std::to_string(p.huso_utm) + " )",
             "DELETE FROM molinos WHERE nid = " + std::to_string(t.nid));
  }
  const std::string modelo = std::to_string(r.nidModelo);
  ejecutar("INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion )  VALUES ( " + modelo +
               ", " + n + ", now(), now() )",
           "DELETE FROM modelo_teorico WHERE nid = " + modelo);
  deshacer.push_back("DELETE FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + modelo);
  for (const TMolino& t : m->molinos)
    ejecutar("INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( " + modelo +
                 ", " + std::to_string(t.nid) + ", " + Real(t.etha) + " )",
             "");
  m->nid_central = nid;
  m->nid_modelo = r.nidModelo;
  m->UpdateInDB(con);
  r.nCurvas = int(curvas.size());
  r.nMolinos = int(m->molinos.size());
  return r;
}
