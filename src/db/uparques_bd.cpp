// The theoretical farm model's load from and write-back to the central database.
//
// Every write of several statements goes to the gateway as one batch (TLoteSQL), which it runs in one
// transaction: a farm's new model (its row, one factor row per turbine and the parameters) and a
// write-back are stored whole or not at all. A load also recognises what an interrupted write of an
// older version left behind: a model row without its parameters or turbines without a factor row is
// completed in one batch (with the values a first load stores); factor rows of turbines that the farm
// does not have (a farm whose import was cut) make the load fail naming the farm.
#include "db/uparques_bd.h"

#include <functional>
#include <map>
#include <set>

#include "db/usql.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"

namespace {

char PrimerCaracter(const std::string& s) {
  return s.empty() ? ' ' : s[0];
}

std::string ConsultaModelo(int nid_central) {
  return "SELECT * FROM modelo_teorico WHERE central = " + std::to_string(nid_central) +
         " ORDER BY dt_creacion DESC LIMIT 1";
}

// The station's values from a row of centrales or modelo_teorico.
void EstacionDeFila(TParque_ModeloTeorico& m, TDataSetGenerico& fila) {
  m.meteo_utm_zona = PrimerCaracter(fila.FieldByName("meteo_utm_zona").AsString());
  m.meteo_utm_huso = fila.FieldByName("meteo_utm_huso").AsInteger(0);
  m.meteo_utm_xe = fila.FieldByName("Meteo_UTM_xe").AsFloat(0);
  m.meteo_utm_yn = fila.FieldByName("meteo_utm_yn").AsFloat(0);
  m.meteo_cota = fila.FieldByName("meteo_cota").AsFloat(0);
}

// A model row whose parameters were never written (the rows of a first load or an import that was cut
// between the row's INSERT and the write-back, by an older version that did not send them together).
bool SinParametros(TDataSetGenerico& fila) {
  return fila.FieldByName("n_sectores_dir").AsInteger(0) <= 0;
}

// A stored model's parameters from its modelo_teorico row.
void ModeloDeFila(TParque_ModeloTeorico& m, TDataSetGenerico& rs) {
  m.nid_modelo = rs.FieldByName("nid").AsInteger(0);
  m.n_sectores_dir = rs.FieldByName("n_sectores_dir").AsInteger(0);
  m.alfa_terreno = rs.FieldByName("alfa_terreno").AsFloat(0);
  m.gamma_atmosfera = rs.FieldByName("gamma_atmosfera").AsFloat(0);
  m.fpv3pe = rs.FieldByName("fpv3pe").AsFloat(0);
  m.factor_perdidas = rs.FieldByName("factor_perdidas").AsFloat(0);
  m.potencia_autorizada_mw = rs.FieldByName("potencia_autorizada_mw").AsFloat(0);
  m.potencia_nominal = rs.FieldByName("potencia_nominal").AsFloat(0);
  const std::string etha = rs.FieldByName("meteo_etha").AsString();
  m.meteo_etha = etha.find('|') != std::string::npos ? TMatR::Create_FromStr(etha) : MeteoEthaUnitaria();
  m.grilla_rotada_dx = rs.FieldByName("grilla_rotada_dx").AsFloat(0);
  m.grilla_rotada_dy = rs.FieldByName("grilla_rotada_dy").AsFloat(0);
  m.grilla_rotada_margen_dx = rs.FieldByName("grilla_rotada_margen_dx").AsFloat(0);
  EstacionDeFila(m, rs);
}

int ContarMolinos(TDBveskCon& con, int nid_central) {
  const std::string sql = "SELECT count(*) FROM molinos WHERE nidcentral=" + std::to_string(nid_central);
  auto rs =
      ConsultarBD(con, sql, "la cantidad de aerogeneradores de la central " + std::to_string(nid_central));
  const std::string v = rs->RecordCount() > 0 && rs->FieldCount() > 0 ? rs->RecordAt(0).GetValue(0) : "";
  if (v.empty())
    throw Exception("No se pudo contar los aerogeneradores de la central " + std::to_string(nid_central) +
                    ".");
  return StrToInt(v);
}

// Appends the turbines of a farm, in the order the database returns its rows.
void AgregarMolinos(TDBveskCon& con, TParque_ModeloTeorico& m, int nid_central) {
  const int n = ContarMolinos(con, nid_central);
  if (n <= 0) return;
  const std::string sql = "SELECT * FROM molinos WHERE nidcentral=" + std::to_string(nid_central);
  auto rs = ConsultarBD(con, sql, "los aerogeneradores de la central " + std::to_string(nid_central));
  if (rs->RecordCount() < n)
    throw Exception("La central " + std::to_string(nid_central) + " tiene " +
                    std::to_string(rs->RecordCount()) +
                    " aerogeneradores en la tabla molinos, y se contaron " + std::to_string(n));
  for (int i = 1; i <= n; ++i) {
    m.molinos.push_back(TMolino::Create_FromDB(con, *rs));
    rs->Next();
  }
}

// A farm (or merged farm) as the loader sees it.
struct TOrigenModelo {
  int nid_central = 0;
  std::string que; // "la central 5", "la supercentral 307": the farm named in messages
  // What a new model takes from the farm (authorised and nominal power, station), set on a model that
  // holds the constructor's parameters; nid_modelo is set by the loader.
  std::function<void(TParque_ModeloTeorico&)> parametrosIniciales;
  // Appends the farm's turbines.
  std::function<void(TParque_ModeloTeorico&)> agregarMolinos;
};

// The stored factor of each turbine of an existing model, in one read. Turbines without a row (or
// with an empty factor) are listed in `sinFila` / `sinValor` and get the first load's factor 1; rows
// of turbines the farm does not have make the load fail.
void LeerEtha(TDBveskCon& con, TParque_ModeloTeorico& m, const TOrigenModelo& o, std::vector<int>& sinFila,
              std::vector<int>& sinValor) {
  const std::string modelo = std::to_string(m.nid_modelo);
  auto rs = ConsultarBD(
      con, "SELECT nid_molino, etha FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + modelo,
      "los factores etha del modelo teórico " + modelo + " de " + o.que);
  std::map<int, std::string> guardados;
  for (int i = 0; i < rs->RecordCount(); ++i)
    guardados[rs->RecordAt(i).GetValue(0).empty() ? 0 : StrToInt(rs->RecordAt(i).GetValue(0))] =
        rs->RecordAt(i).GetValue(1);
  std::set<int> propios;
  for (TMolino& t : m.molinos) {
    propios.insert(t.nid);
    auto it = guardados.find(t.nid);
    if (it == guardados.end()) {
      sinFila.push_back(t.nid);
      t.etha = 1;
    } else if (it->second.empty()) {
      sinValor.push_back(t.nid);
      t.etha = 1;
    } else {
      t.etha = StrToReal(it->second);
    }
  }
  std::vector<int> ajenos;
  for (const auto& [nid, valor] : guardados)
    if (!propios.count(nid)) ajenos.push_back(nid);
  if (!ajenos.empty())
    throw Exception(
        "El modelo teórico " + modelo + " de " + o.que + " tiene el factor etha de " +
        std::to_string(ajenos.size()) +
        (ajenos.size() == 1 ? " aerogenerador que no es suyo (el "
                            : " aerogeneradores que no son suyos (el primero, el ") +
        std::to_string(ajenos[0]) + "), y " + o.que + " tiene " + std::to_string(m.molinos.size()) +
        " en la tabla molinos: sus aerogeneradores están incompletos (una importación interrumpida) o "
        "el modelo es de otra central. No se carga.");
}

// The statements of the write-back of `m` (the turbines' factors, then the model row). `cotaConocida`:
// the model's station height is the stored one (a new model's, copied from centrales); otherwise a
// height of 0 means none is known.
void AgregarActualizacion(TLoteSQL& lote, const TParque_ModeloTeorico& m, bool cotaConocida) {
  TEnFormatosDB formatos;
  const std::string modelo = std::to_string(m.nid_modelo);
  for (const TMolino& t : m.molinos)
    lote.Agregar("UPDATE modelo_teorico_etha_molinos SET etha = " +
                 RealSQL(t.etha, "etha del aerogenerador " + std::to_string(t.nid)) +
                 " WHERE nid_modelo = " + modelo + " AND nid_molino = " + std::to_string(t.nid));
  std::string sql = "UPDATE modelo_teorico SET n_sectores_dir= " + std::to_string(m.n_sectores_dir);
  sql += ", alfa_terreno = " + RealSQL(m.alfa_terreno, "alfa_terreno");
  sql += ", gamma_atmosfera = " + RealSQL(m.gamma_atmosfera, "gamma_atmosfera");
  sql += ", fpv3pe = " + RealSQL(m.fpv3pe, "fpv3pe");
  sql += ", factor_perdidas = " + RealSQL(m.factor_perdidas, "factor_perdidas");
  sql += ", potencia_autorizada_mw =" + RealSQL(m.potencia_autorizada_mw, "potencia_autorizada_mw");
  sql += ", potencia_nominal = " + RealSQL(m.potencia_nominal, "potencia_nominal");
  sql += ", meteo_etha = " + TextoSQL(m.meteo_etha.ToStr());
  // The station height is kept by the database only (a model read from a .pmt file has none, 0): the
  // write-back of a model without one leaves the stored height as it is.
  if (cotaConocida || m.meteo_cota != 0) sql += ", meteo_cota = " + RealSQL(m.meteo_cota, "meteo_cota");
  sql += ", grilla_rotada_dx = " + RealSQL(m.grilla_rotada_dx, "grilla_rotada_dx");
  sql += ", grilla_rotada_dy = " + RealSQL(m.grilla_rotada_dy, "grilla_rotada_dy");
  sql += ", grilla_rotada_margen_dx = " + RealSQL(m.grilla_rotada_margen_dx, "grilla_rotada_margen_dx");
  sql += ", meteo_utm_zona = " + TextoSQL(std::string(1, m.meteo_utm_zona));
  sql += ", meteo_utm_huso = " + std::to_string(m.meteo_utm_huso);
  sql += ", meteo_utm_xe = " + RealSQL(m.meteo_utm_xe, "meteo_utm_xe");
  sql += ", meteo_utm_yn = " + RealSQL(m.meteo_utm_yn, "meteo_utm_yn");
  sql += " WHERE nid = " + modelo;
  lote.Agregar(std::move(sql));
}

// True when a model row of the farm is in the database now (after a write that failed: another load
// may have created it meanwhile). A query that fails counts as no row.
bool HayModelo(TDBveskCon& con, int nid_central) {
  auto rs = con.query(ConsultaModelo(nid_central));
  return rs && !rs->Eof();
}

// The console line of a stored model completed on load.
std::string AvisoModeloCompletado(const TParque_ModeloTeorico& m, const TOrigenModelo& o, bool sinParametros,
                                  size_t sinEtha) {
  std::string falta;
  if (sinParametros) falta = "sin sus parámetros";
  if (sinEtha > 0)
    falta += (falta.empty() ? "" : ", ") + std::string("sin el factor etha de ") + std::to_string(sinEtha) +
             (sinEtha == 1 ? " aerogenerador" : " aerogeneradores");
  return "Aviso: el modelo teórico " + std::to_string(m.nid_modelo) + " de " + o.que +
         " estaba incompleto (" + falta +
         "), como lo deja una escritura interrumpida; se completó con los valores iniciales.\n";
}

// The farm's model before the database is read: the parameters of a new model (the constructor's)
// and no turbines.
std::unique_ptr<TParque_ModeloTeorico> ModeloNuevo(const TOrigenModelo& o, const std::string& nombre) {
  auto m = std::make_unique<TParque_ModeloTeorico>();
  m->curva_parque = nullptr;
  m->nid_central = o.nid_central;
  m->nombre = nombre;
  return m;
}

// The load shared by farms and merged farms: the newest model row (created with the default
// parameters on the first load), the turbines and their factors, relative coordinates, normalisation.
// What the database lacks is written in one batch after the model has passed DatoImposible; when that
// batch fails because another load wrote the model first, the model is read again (once).
std::unique_ptr<TParque_ModeloTeorico> CargarModelo(TDBveskCon& con, const TOrigenModelo& o,
                                                    const std::string& nombre) {
  for (int intento = 1;; ++intento) {
    auto m = ModeloNuevo(o, nombre);
    auto rs = ConsultarModeloMasReciente(con, o.nid_central, "el modelo teórico de " + o.que);
    const bool nuevo = rs->Eof();
    bool incompleto = false;
    if (nuevo) {
      o.parametrosIniciales(*m);
      m->nid_modelo = con.nextNid("modelo_teorico");
    } else {
      ModeloDeFila(*m, *rs);
      incompleto = SinParametros(*rs);
      if (incompleto) { // the first load's values under the stored model's nid
        const int nid_modelo = m->nid_modelo;
        m = ModeloNuevo(o, nombre);
        m->nid_modelo = nid_modelo;
        o.parametrosIniciales(*m);
      }
    }
    rs.reset();

    o.agregarMolinos(*m);
    m->n_molinos = int(m->molinos.size());

    TLoteSQL lote;
    std::vector<int> sinFila, sinValor;
    if (nuevo) {
      lote.Agregar(SentenciaInsertarModelo(m->nid_modelo, m->nid_central));
      for (TMolino& t : m->molinos) {
        lote.Agregar(SentenciaInsertarEtha(m->nid_modelo, t.nid, "1"));
        t.etha = 1;
      }
    } else {
      LeerEtha(con, *m, o, sinFila, sinValor);
      for (int nid : sinFila)
        lote.Agregar(SentenciaInsertarEtha(m->nid_modelo, nid, "1"));
      for (int nid : sinValor)
        lote.Agregar("UPDATE modelo_teorico_etha_molinos SET etha = 1 WHERE nid_modelo = " +
                     std::to_string(m->nid_modelo) + " AND nid_molino = " + std::to_string(nid));
    }
    for (TMolino& t : m->molinos) {
      t.posicion.x = t.posicion.xe - m->meteo_utm_xe;
      t.posicion.y = t.posicion.yn - m->meteo_utm_yn;
    }
    if (nuevo || incompleto) AgregarActualizacion(lote, *m, true);

    m->Inicializar();
    // What the .pmt reader would refuse is refused here, before the model is written, used or saved.
    if (const std::string d = m->DatoImposible(); !d.empty())
      throw Exception("El modelo de " + o.que + " en la base de datos tiene un dato imposible: " + d);

    if (lote.Vacio()) return m;
    if (lote.Ejecutar(con)) {
      if (!nuevo) {
        Consola().Escribir(AvisoModeloCompletado(*m, o, incompleto, sinFila.size() + sinValor.size()));
        Consola().Vaciar();
      }
      return m;
    }
    const std::string error = UltimoErrorEnUnaLinea(con);
    if (intento == 1 && (!nuevo || HayModelo(con, o.nid_central))) continue;
    throw Exception(std::string("No se pudo ") + (nuevo ? "crear" : "completar") + " el modelo teórico de " +
                    o.que + " en la base de datos (no se escribió nada): " + error);
  }
}

// The member list as "3 y 7", "20, 21 y 28".
std::string ListaMiembros(const TDAofNInt& nids) {
  std::string r;
  for (size_t i = 0; i < nids.size(); ++i)
    r += (i == 0 ? "" : i + 1 == nids.size() ? " y " : ", ") + std::to_string(nids[i]);
  return r;
}

// Rows that make `nid` an ordinary farm: its row of centrales and its turbines.
void FilasDeCentral(TDBveskCon& con, int nid, int& enCentrales, int& enMolinos) {
  const std::string n = std::to_string(nid);
  auto rs = ConsultarBD(con,
                        "SELECT (SELECT count(*) FROM centrales WHERE nid = " + n +
                            ") AS centrales, (SELECT count(*) FROM molinos WHERE nidcentral = " + n +
                            ") AS molinos",
                        "si la central " + n + " existe");
  enCentrales = rs->Eof() ? 0 : rs->FieldByName("centrales").AsInteger(0);
  enMolinos = rs->Eof() ? 0 : rs->FieldByName("molinos").AsInteger(0);
}

std::string QueTieneLaCentral(int enCentrales, int enMolinos) {
  std::string r;
  if (enCentrales > 0) r = "su fila en la tabla centrales";
  if (enMolinos > 0)
    r += (r.empty() ? "" : " y ") + std::to_string(enMolinos) +
         (enMolinos == 1 ? " aerogenerador" : " aerogeneradores") + " en la tabla molinos";
  return r;
}

} // namespace

std::unique_ptr<TResultadoQuery> ConsultarBD(TDBveskCon& conexion, const std::string& sql,
                                             const std::string& que) {
  auto rs = conexion.query(sql);
  if (!rs)
    throw Exception("No se pudo leer " + que + " de la base de datos (" + sql + "): " + conexion.lastError);
  return rs;
}

std::unique_ptr<TResultadoQuery> ConsultarModeloMasReciente(TDBveskCon& conexion, int nid_central,
                                                            const std::string& que) {
  return ConsultarBD(conexion, ConsultaModelo(nid_central), que);
}

void BorrarModeloDeSupercentral(TDBveskCon& conexion, int nid, int nid_modelo) {
  const std::string n = std::to_string(nid);
  TLoteSQL lote;
  lote.Agregar("DELETE FROM modelo_teorico WHERE central = " + n);
  lote.Agregar("DELETE FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + std::to_string(nid_modelo));
  lote.EjecutarOFallar(conexion, "borrar la supercentral " + n);
}

std::string SentenciaInsertarModelo(int nid_modelo, int nid_central) {
  return "INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion )  VALUES ( " +
         std::to_string(nid_modelo) + ", " + std::to_string(nid_central) + ", now(), now() )";
}

std::string SentenciaInsertarEtha(int nid_modelo, int nid_molino, const std::string& etha) {
  return "INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( " +
         std::to_string(nid_modelo) + ", " + std::to_string(nid_molino) + ", " + etha + " )";
}

bool EjecutarBD(TDBveskCon& conexion, const std::string& sql) {
  if (conexion.exec(sql) == 0) return true;
  std::string error = conexion.lastError;
  while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
    error.pop_back();
  for (char& c : error)
    if (c == '\r' || c == '\n') c = ' ';
  Consola().Escribir("Aviso: falló la sentencia: " + sql + " — " + error + "\n");
  Consola().Vaciar();
  return false;
}

int NidSuperparque(int nid_meteo, const TDAofNInt& nids) {
  if (nids.empty()) throw Exception("Supercentral: no se indicó ninguna central a unir.");
  if (nids.size() > 4)
    throw Exception(
        "Supercentral: se pueden unir a lo sumo 4 centrales (su NID es la unión de los NID); se indicaron " +
        std::to_string(nids.size()) + ".");
  int nid = 0;
  bool conMeteo = false;
  for (size_t i = 0; i < nids.size(); ++i) {
    if (nids[i] < 1 || nids[i] > 99)
      throw Exception(
          "Supercentral: el NID " + std::to_string(nids[i]) +
          " no está entre 1 y 99; el NID de la supercentral (la unión de los NID) sería ambiguo.");
    for (size_t j = 0; j < i; ++j)
      if (nids[j] == nids[i])
        throw Exception("Supercentral: la central " + std::to_string(nids[i]) + " está repetida.");
    if (nids[i] == nid_meteo) conMeteo = true;
    nid = nid * 100 + nids[i];
  }
  if (!conMeteo)
    throw Exception("Supercentral: la central de la estación meteorológica (" + std::to_string(nid_meteo) +
                    ") no está entre las centrales a unir.");
  return nid;
}

bool EsNidDeSupercentral(int nid) {
  if (nid < 101) return false; // at least two members
  for (int resto = nid; resto > 0; resto /= 100)
    if (resto % 100 == 0) return false;
  return true;
}

void ComprobarQueEsSupercentral(TDBveskCon& conexion, int nid) {
  const std::string n = std::to_string(nid);
  if (!EsNidDeSupercentral(nid))
    throw Exception("El NID " + n +
                    " no es el de una supercentral (la unión de los NID de al menos dos centrales de 1 a "
                    "99): no se borra su modelo.");
  int enCentrales = 0, enMolinos = 0;
  FilasDeCentral(conexion, nid, enCentrales, enMolinos);
  if (enCentrales > 0 || enMolinos > 0)
    throw Exception("La central " + n + " no es una supercentral: tiene " +
                    QueTieneLaCentral(enCentrales, enMolinos) + ". No se borra su modelo.");
}

int EscribirModeloEnBD(TDBveskCon& conexion, const TParque_ModeloTeorico& m) {
  TEnFormatosDB formatos;
  const std::string modelo = std::to_string(m.nid_modelo);
  const std::string central = std::to_string(m.nid_central);
  if (m.nid_modelo <= 0)
    throw Exception("El modelo de la central " + central + " no tiene número de modelo (nid_modelo = " +
                    modelo + "): no es un modelo bajado de la base de datos. No se actualizó nada.");
  auto fila = ConsultarBD(conexion, "SELECT central FROM modelo_teorico WHERE nid = " + modelo,
                          "el modelo teórico " + modelo);
  if (fila->Eof())
    throw Exception("El modelo teórico " + modelo + " de la central " + central +
                    " no está en la base de datos: no se actualizó nada.");
  const int suCentral = fila->FieldByName("central").AsInteger(0);
  if (suCentral != m.nid_central)
    throw Exception("El modelo teórico " + modelo + " de la base de datos es de la central " +
                    std::to_string(suCentral) + ", no de la central " + central + ": no se actualizó nada.");
  auto filas =
      ConsultarBD(conexion, "SELECT nid_molino FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + modelo,
                  "los factores etha del modelo teórico " + modelo);
  std::set<int> conFila;
  for (int i = 0; i < filas->RecordCount(); ++i)
    if (!filas->RecordAt(i).GetValue(0).empty()) conFila.insert(StrToInt(filas->RecordAt(i).GetValue(0)));
  for (const TMolino& t : m.molinos)
    if (!conFila.count(t.nid))
      throw Exception("El modelo teórico " + modelo + " de la central " + central +
                      " no tiene en la base de datos el factor etha del aerogenerador " +
                      std::to_string(t.nid) + " (no es uno de sus aerogeneradores): no se actualizó nada.");
  TLoteSQL lote;
  AgregarActualizacion(lote, m, false);
  lote.EjecutarOFallar(conexion, "actualizar el modelo teórico " + modelo + " de la central " + central);
  return 1 + int(m.molinos.size());
}

void AgregarActualizacionDelModelo(TLoteSQL& lote, const TParque_ModeloTeorico& m) {
  AgregarActualizacion(lote, m, true);
}

TCurvaAerogen TCurvaAerogen::Create_FromDB(TDBveskCon& conexion, int nid) {
  TEnFormatosDB formatos;
  auto rs = ConsultarBD(conexion, "SELECT * FROM curvas_aerogen WHERE nid =" + std::to_string(nid),
                        "la curva de potencia " + std::to_string(nid));
  if (rs->RecordCount() == 0)
    throw Exception("La curva de potencia " + std::to_string(nid) + " no está en la tabla curvas_aerogen.");
  const int n = rs->FieldByName("nid").AsInteger(0);
  std::string modelo = rs->FieldByName("modelo").AsString();
  const double diametro = rs->FieldByName("diametro").AsFloat(0);
  TVectR v = TVectR::Create_FromStr(rs->FieldByName("curva_v").AsString());
  TVectR P = TVectR::Create_FromStr(rs->FieldByName("curva_P").AsString());
  return TCurvaAerogen(n, std::move(modelo), diametro, std::move(v), std::move(P));
}

TMolino TMolino::Create_FromDB(TDBveskCon& conexion, TDataSetGenerico& fila) {
  TEnFormatosDB formatos;
  const int nid = fila.FieldByName("nid").AsInteger(0);
  const int nid_curvaaero = fila.FieldByName("nid_curvaaero").AsInteger(0);
  const int nidcentral = fila.FieldByName("nidcentral").AsInteger(0);
  const int nro = fila.FieldByName("nro").AsInteger(0);
  TCurvaAerogen curva = TCurvaAerogen::Create_FromDB(conexion, nid_curvaaero);
  const double etha = fila.FieldByName("etha").AsFloat(0);
  TPosicion pos = TPosicion::Create_UTM(fila.FieldByName("huso_utm").AsInteger(0),
                                        PrimerCaracter(fila.FieldByName("zona_utm").AsString()),
                                        fila.FieldByName("xe").AsFloat(0), fila.FieldByName("yn").AsFloat(0));
  TMolino t(nid, nid_curvaaero, nidcentral, std::move(curva), pos, etha);
  t.nro = nro;
  return t;
}

std::unique_ptr<TParque_ModeloTeorico> TParque_ModeloTeorico::Create_FromDB(TDBveskCon& conexion,
                                                                            TDataSetGenerico& fila_central) {
  TEnFormatosDB formatos;
  TOrigenModelo o;
  o.nid_central = fila_central.FieldByName("nid").AsInteger(0);
  o.que = "la central " + std::to_string(o.nid_central);
  const std::string nombre = fila_central.FieldByName("centralgeneradora").AsString();
  o.parametrosIniciales = [&fila_central](TParque_ModeloTeorico& m) {
    m.potencia_autorizada_mw = fila_central.FieldByName("potencia_autorizada_mw").AsFloat(0);
    m.potencia_nominal = m.potencia_autorizada_mw;
    EstacionDeFila(m, fila_central);
  };
  o.agregarMolinos = [&conexion](TParque_ModeloTeorico& m) { AgregarMolinos(conexion, m, m.nid_central); };
  return CargarModelo(conexion, o, nombre);
}

std::unique_ptr<TParque_ModeloTeorico>
TParque_ModeloTeorico::Create_Superparque(TDBveskCon& conexion, int nid_meteo, const TDAofNInt& nids) {
  TEnFormatosDB formatos;
  const int compuesto = NidSuperparque(nid_meteo, nids);
  const std::string c = std::to_string(compuesto);
  // The composite nid must not be an ordinary farm's: its model and files would be taken for the
  // merged farm's.
  int enCentrales = 0, enMolinos = 0;
  FilasDeCentral(conexion, compuesto, enCentrales, enMolinos);
  if (enCentrales > 0 || enMolinos > 0)
    throw Exception("Supercentral: el NID " + c + " (la unión de " + ListaMiembros(nids) +
                    ") es el de una central que ya existe en la base de datos (" +
                    QueTieneLaCentral(enCentrales, enMolinos) + "); no se crea la supercentral.");

  TOrigenModelo o;
  o.nid_central = compuesto;
  o.que = "la supercentral " + c;
  o.parametrosIniciales = [&](TParque_ModeloTeorico& m) {
    // Every member's model row is read before the merged model's rows are written. The powers are the
    // members' sums (from the constructor's 0), the station is the one of member nid_meteo.
    for (int nid : nids) {
      const std::string miembro = std::to_string(nid);
      auto fila = ConsultarBD(conexion, "SELECT * FROM modelo_teorico WHERE central = " + miembro,
                              "el modelo teórico de la central " + miembro);
      if (fila->Eof())
        throw Exception("Supercentral: la central " + miembro +
                        " no tiene modelo teórico en la base de datos; bájela primero.");
      if (SinParametros(*fila))
        throw Exception("Supercentral: el modelo teórico de la central " + miembro +
                        " está incompleto (sin parámetros); bájela primero, lo que lo completa.");
      if (nid == nid_meteo) EstacionDeFila(m, *fila);
      m.potencia_autorizada_mw += fila->FieldByName("potencia_autorizada_mw").AsFloat(0);
      m.potencia_nominal += fila->FieldByName("potencia_nominal").AsFloat(0);
    }
  };
  o.agregarMolinos = [&](TParque_ModeloTeorico& m) {
    for (int nid : nids)
      AgregarMolinos(conexion, m, nid);
  };
  // The name: "Superparque" and each member's nid (the members' model rows hold them as "central").
  std::string nombre = "Superparque";
  for (int nid : nids)
    nombre += "_" + std::to_string(nid);
  return CargarModelo(conexion, o, nombre);
}

void TParque_ModeloTeorico::UpdateInDB(TDBveskCon& conexion) const {
  EscribirModeloEnBD(conexion, *this);
}
