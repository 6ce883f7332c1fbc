#include "workflows/wbasedatos.h"

#include <filesystem>
#include <map>

#include "db/uparques_bd.h"
#include "db/usql.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "workflows/wcalibrador.h"

namespace {

void Escribir(const std::string& linea) {
  Consola().Escribir(linea + "\n");
  Consola().Vaciar();
}

bool ExisteArchivo(const std::string& f) {
  std::error_code e;
  return std::filesystem::is_regular_file(f, e);
}

// The SMEC/SCADA factor is a ratio of two measurements of the same energy: it lies in (0, 2].
bool FactorSMECValido(double f) {
  return f > 0 && f <= 2;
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

int ActualizarMTenDB(TDBveskCon& con, const TParque_ModeloTeorico& parque) {
  return EscribirModeloEnBD(con, parque);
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
  // An ordinary farm's model is never deleted here.
  ComprobarQueEsSupercentral(con, nid);
  if (!confirmar || !confirmar("ATENCIÓN!", "¿Está seguro que desea borrar la supercentral: " + n + " ?"))
    return r;
  const int nidModelo = rs->FieldByName("nid").AsInteger(0);
  TLoteSQL lote;
  lote.Agregar("DELETE FROM modelo_teorico WHERE central = " + n);
  lote.Agregar("DELETE FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + std::to_string(nidModelo));
  lote.EjecutarOFallar(con, "borrar la supercentral " + n);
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
  const TField campo = rs->FieldByName("factor_smec_scada");
  if (campo.AsString().empty()) return 0;
  const double f = campo.AsFloat(0);
  if (!FactorSMECValido(f))
    throw Exception("El factor SMEC/SCADA de la central " + n + " en la base de datos es " +
                    campo.AsString() + ": debe ser mayor que 0 y a lo sumo 2.");
  return f;
}

TFuenteFactorSMEC FactorDeBD(TDBveskCon& con) {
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
  if (nid <= 0) throw Exception("El NID de la central debe ser positivo: " + n);
  if (factorSMEC && !FactorSMECValido(*factorSMEC))
    throw Exception("El factor SMEC/SCADA debe ser mayor que 0 y a lo sumo 2; se indicó " +
                    RealATextoGeneral(*factorSMEC) + ". No se importa " + archivoPMT);
  auto m = TParque_ModeloTeorico::Create_LoadFromArchi(archivoPMT);
  TEnFormatosDB formatos;
  auto existe = ConsultarBD(con, "SELECT nid FROM centrales WHERE nid = " + n, "la central " + n);
  if (!existe->Eof())
    throw Exception("La central " + n + " ya existe en la base de datos; no se importa " + archivoPMT);
  auto modelos = ConsultarBD(con, "SELECT nid FROM modelo_teorico WHERE central = " + n,
                             "los modelos de la central " + n);
  if (!modelos->Eof())
    throw Exception("La central " + n + " ya tiene modelos en la tabla modelo_teorico; no se importa " +
                    archivoPMT);
  auto molinos = ConsultarBD(con, "SELECT nid FROM molinos WHERE nidcentral = " + n + " LIMIT 1",
                             "los aerogeneradores de la central " + n);
  if (!molinos->Eof())
    throw Exception("La central " + n + " ya tiene aerogeneradores en la tabla molinos; no se importa " +
                    archivoPMT);

  // Every identifier first, then every row in one batch: the farm is written whole or not at all.
  TResultadoImportacion r;
  std::map<int, int> curvas; // nid in the file → new nid
  for (const TMolino& t : m->molinos)
    if (!curvas.count(t.nid_curvaaero)) curvas[t.nid_curvaaero] = con.nextNid("curvas_aerogen");
  std::vector<int> nidsMolinos;
  for (size_t i = 0; i < m->molinos.size(); ++i)
    nidsMolinos.push_back(con.nextNid("molinos"));
  r.nidModelo = con.nextNid("modelo_teorico");

  TLoteSQL lote;
  lote.Agregar("INSERT INTO centrales (nid, centralgeneradora, potencia_autorizada_mw, meteo_utm_zona, "
               "meteo_utm_huso, "
               "meteo_utm_xe, meteo_utm_yn, meteo_cota, factor_smec_scada) VALUES ( " +
               n + ", " + TextoSQL(nombre.empty() ? m->nombre : nombre) + ", " +
               RealSQL(m->potencia_autorizada_mw, "potencia_autorizada_mw") + ", " +
               TextoSQL(std::string(1, m->meteo_utm_zona)) + ", " + std::to_string(m->meteo_utm_huso) + ", " +
               RealSQL(m->meteo_utm_xe, "meteo_utm_xe") + ", " + RealSQL(m->meteo_utm_yn, "meteo_utm_yn") +
               ", " + RealSQL(m->meteo_cota, "meteo_cota") + ", " +
               (factorSMEC ? RealSQL(*factorSMEC, "factor_smec_scada") : std::string("NULL")) + " )");
  for (const auto& [viejo, nuevo] : curvas) {
    const TCurvaAerogen* c = nullptr;
    for (const TMolino& t : m->molinos)
      if (t.nid_curvaaero == viejo) c = &t.curva;
    lote.Agregar("INSERT INTO curvas_aerogen (nid, modelo, diametro, curva_v, curva_P) VALUES ( " +
                 std::to_string(nuevo) + ", " + TextoSQL(c->modelo) + ", " +
                 RealSQL(c->diametro, "diametro") + ", " + TextoSQL(c->curva_v.ToStr()) + ", " +
                 TextoSQL(c->curva_P.ToStr()) + " )");
  }
  for (size_t i = 0; i < m->molinos.size(); ++i) {
    TMolino& t = m->molinos[i];
    t.nid = nidsMolinos[i];
    t.nid_curvaaero = curvas[t.nid_curvaaero];
    t.nidcentral = nid;
    const TPosicion& p = t.posicion;
    const std::string molino = "aerogenerador " + std::to_string(i + 1);
    lote.Agregar(
        "INSERT INTO molinos (nid, nid_curvaaero, nidcentral, nro, etha, zona_utm, xe, yn, huso_utm) "
        "VALUES ( " +
        std::to_string(t.nid) + ", " + std::to_string(t.nid_curvaaero) + ", " + n + ", " +
        std::to_string(i + 1) + ", " + RealSQL(t.etha, "etha del " + molino) + ", " +
        TextoSQL(std::string(1, p.zona_utm)) + ", " + RealSQL(p.xe, "xe del " + molino) + ", " +
        RealSQL(p.yn, "yn del " + molino) + ", " + std::to_string(p.huso_utm) + " )");
  }
  const std::string modelo = std::to_string(r.nidModelo);
  lote.Agregar("INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion )  VALUES ( " +
               modelo + ", " + n + ", now(), now() )");
  for (const TMolino& t : m->molinos)
    lote.Agregar("INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( " +
                 modelo + ", " + std::to_string(t.nid) + ", " + RealSQL(t.etha, "etha") + " )");
  m->nid_central = nid;
  m->nid_modelo = r.nidModelo;
  AgregarActualizacionDelModelo(lote, *m);
  lote.EjecutarOFallar(con, "importar " + archivoPMT + " como central " + n);
  r.nCurvas = int(curvas.size());
  r.nMolinos = int(m->molinos.size());
  return r;
}
