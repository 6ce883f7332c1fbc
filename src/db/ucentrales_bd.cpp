/*
 * Reads a farm's centrales row and its SMEC/SCADA factor, and puts a whole farm model into the
 * database. AltaDeCentral first refuses a nid already in use (ExigirCentralLibre). It then takes
 * every new identifier from the connection. Only after that does it build one TLoteSQL batch: the
 * farm row, the distinct curves, the turbines, the model row, one factor row per turbine and the
 * model's parameter update. The model passed in receives its new identifiers before the batch
 * runs.
 */
#include "db/ucentrales_bd.h"

#include <map>
#include <vector>

#include "db/uparques_bd.h"
#include "db/usql.h"
#include "num/uauxiliares.h"

namespace {

// Raises, naming the farm and `origen`, when `nid` has a row in centrales, a model or turbines.
void ExigirCentralLibre(TDBveskCon& con, int nid, const std::string& origen) {
  const std::string n = std::to_string(nid);
  // ConsultarBD raises on a failed query, with the text after "leer" naming what was read.
  auto existe = ConsultarBD(con, "SELECT nid FROM centrales WHERE nid = " + n, "la central " + n);
  if (!existe->Eof())
    throw Exception("La central " + n + " ya existe en la base de datos; no se importa " + origen);
  auto modelos = ConsultarBD(con, "SELECT nid FROM modelo_teorico WHERE central = " + n,
                             "los modelos de la central " + n);
  if (!modelos->Eof())
    throw Exception("La central " + n + " ya tiene modelos en la tabla modelo_teorico; no se importa " +
                    origen);
  // Only whether any turbine exists matters, so one row is enough.
  auto molinos = ConsultarBD(con, "SELECT nid FROM molinos WHERE nidcentral = " + n + " LIMIT 1",
                             "los aerogeneradores de la central " + n);
  if (!molinos->Eof())
    throw Exception("La central " + n + " ya tiene aerogeneradores en la tabla molinos; no se importa " +
                    origen);
}

std::string InsertarCentral(const TParque_ModeloTeorico& m, int nid, const std::string& nombre,
                            std::optional<double> factorSMEC) {
  return "INSERT INTO centrales (nid, centralgeneradora, potencia_autorizada_mw, meteo_utm_zona, "
         "meteo_utm_huso, meteo_utm_xe, meteo_utm_yn, meteo_cota, factor_smec_scada) VALUES ( " +
         std::to_string(nid) + ", " + TextoSQL(nombre.empty() ? m.nombre : nombre) + ", " +
         RealSQL(m.potencia_autorizada_mw, "potencia_autorizada_mw") + ", " +
         TextoSQL(std::string(1, m.meteo_utm_zona)) + ", " + std::to_string(m.meteo_utm_huso) + ", " +
         RealSQL(m.meteo_utm_xe, "meteo_utm_xe") + ", " + RealSQL(m.meteo_utm_yn, "meteo_utm_yn") + ", " +
         RealSQL(m.meteo_cota, "meteo_cota") + ", " +
         (factorSMEC ? RealSQL(*factorSMEC, "factor_smec_scada") : std::string("NULL")) + " )";
}

std::string InsertarCurva(int nid, const TCurvaAerogen& c) {
  return "INSERT INTO curvas_aerogen (nid, modelo, diametro, curva_v, curva_P) VALUES ( " +
         std::to_string(nid) + ", " + TextoSQL(c.modelo) + ", " + RealSQL(c.diametro, "diametro") + ", " +
         TextoSQL(c.curva_v.ToStr()) + ", " + TextoSQL(c.curva_P.ToStr()) + " )";
}

// Turbine `t`, number `nro` of its farm.
std::string InsertarMolino(const TMolino& t, int nro) {
  const TPosicion& p = t.posicion;
  // The label names the turbine in RealSQL's messages for etha, xe and yn.
  const std::string molino = "aerogenerador " + std::to_string(nro);
  return "INSERT INTO molinos (nid, nid_curvaaero, nidcentral, nro, etha, zona_utm, xe, yn, huso_utm) "
         "VALUES ( " +
         std::to_string(t.nid) + ", " + std::to_string(t.nid_curvaaero) + ", " +
         std::to_string(t.nidcentral) + ", " + std::to_string(nro) + ", " +
         RealSQL(t.etha, "etha del " + molino) + ", " + TextoSQL(std::string(1, p.zona_utm)) + ", " +
         RealSQL(p.xe, "xe del " + molino) + ", " + RealSQL(p.yn, "yn del " + molino) + ", " +
         std::to_string(p.huso_utm) + " )";
}

} // namespace

std::unique_ptr<TResultadoQuery> ConsultarCentral(TDBveskCon& conexion, int nid) {
  return ConsultarBD(conexion, "SELECT * FROM centrales WHERE nid = " + std::to_string(nid),
                     "la central " + std::to_string(nid));
}

TField CampoFactorSMEC(TDBveskCon& conexion, int nid) {
  const std::string n = std::to_string(nid);
  // This goes straight to the connection rather than ConsultarBD, so both failures carry this
  // function's own message.
  auto rs = conexion.query("SELECT factor_smec_scada from centrales where nid=" + n);
  if (!rs)
    throw Exception("No se pudo leer el factor SMEC/SCADA de la central " + n + ": " + conexion.lastError);
  if (rs->Eof())
    throw Exception("No se pudo leer el factor SMEC/SCADA de la central " + n +
                    ": la central no existe en la tabla centrales.");
  // The returned TField is a copy, so it outlives rs, which is freed on return.
  return rs->FieldByName("factor_smec_scada");
}

TAltaDeCentral AltaDeCentral(TDBveskCon& conexion, TParque_ModeloTeorico& m, int nid,
                             const std::string& nombre, std::optional<double> factorSMEC,
                             const std::string& origen) {
  // It stays in scope until return, so every statement below is built while it is alive.
  TEnFormatosDB formatos;
  ExigirCentralLibre(conexion, nid, origen);

  // Every identifier first, then every row in one batch: the farm is written whole or not at all.
  TAltaDeCentral r;
  // Each distinct curve of the model gets one new nid. For example, turbines on curves 4, 4 and 9
  // make two nextNid calls and give {4→a, 9→b}.
  std::map<int, int> curvas; // nid in the model → new nid
  for (const TMolino& t : m.molinos)
    if (!curvas.count(t.nid_curvaaero)) curvas[t.nid_curvaaero] = conexion.nextNid("curvas_aerogen");
  std::vector<int> nidsMolinos;
  // Turbine i takes nidsMolinos[i], in the model's order.
  for (size_t i = 0; i < m.molinos.size(); ++i)
    nidsMolinos.push_back(conexion.nextNid("molinos"));
  r.nidModelo = conexion.nextNid("modelo_teorico");

  TLoteSQL lote;
  lote.Agregar(InsertarCentral(m, nid, nombre, factorSMEC));
  // The map runs in ascending old nid. The inner search keeps the last turbine on that curve, and
  // c is never null because every key came from a turbine.
  for (const auto& [viejo, nuevo] : curvas) {
    const TCurvaAerogen* c = nullptr;
    for (const TMolino& t : m.molinos)
      if (t.nid_curvaaero == viejo) c = &t.curva;
    lote.Agregar(InsertarCurva(nuevo, *c));
  }
  for (size_t i = 0; i < m.molinos.size(); ++i) {
    TMolino& t = m.molinos[i];
    t.nid = nidsMolinos[i];
    // The curve loop above still searched the old nids, so the rewrite must come after it. The key
    // is already present, so operator[] inserts nothing.
    t.nid_curvaaero = curvas[t.nid_curvaaero];
    t.nidcentral = nid;
    // Turbine numbers start at 1.
    lote.Agregar(InsertarMolino(t, int(i + 1)));
  }
  lote.Agregar(SentenciaInsertarModelo(r.nidModelo, nid));
  for (const TMolino& t : m.molinos)
    lote.Agregar(SentenciaInsertarEtha(r.nidModelo, t.nid, RealSQL(t.etha, "etha")));
  // The update's WHERE uses m.nid_modelo, so it is set before AgregarActualizacionDelModelo builds
  // it.
  m.nid_central = nid;
  m.nid_modelo = r.nidModelo;
  AgregarActualizacionDelModelo(lote, m);
  // On failure this raises with the description, so the counts below are set only after a
  // successful batch.
  lote.EjecutarOFallar(conexion, "importar " + origen + " como central " + std::to_string(nid));
  r.nCurvas = int(curvas.size());
  r.nMolinos = int(m.molinos.size());
  return r;
}
