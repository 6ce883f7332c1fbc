// The theoretical farm model's load from and write-back to the central database.
#include "db/uparques_bd.h"

#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"

namespace {

std::string Real(double x) {
  return RealATextoGeneral(x);
}

char PrimerCaracter(const std::string& s) {
  return s.empty() ? ' ' : s[0];
}

std::string ConsultaModelo(int nid_central) {
  return "SELECT * FROM modelo_teorico WHERE central = " + std::to_string(nid_central) +
         " ORDER BY dt_creacion DESC LIMIT 1";
}

// Default parameters of a new model.
void ParametrosPorOmision(TParque_ModeloTeorico& m) {
  m.n_sectores_dir = 72;
  m.alfa_terreno = 0.5;
  m.gamma_atmosfera = 0.4;
  m.fpv3pe = 1.8;
  m.factor_perdidas = 0.035;
}

void GrillaPorOmision(TParque_ModeloTeorico& m) {
  m.meteo_etha = MeteoEthaUnitaria();
  m.grilla_rotada_dx = 9.0;
  m.grilla_rotada_dy = 1.0;
  m.grilla_rotada_margen_dx = 1000.0;
}

// The station's values from a row of centrales or modelo_teorico.
void EstacionDeFila(TParque_ModeloTeorico& m, TDataSetGenerico& fila) {
  m.meteo_utm_zona = PrimerCaracter(fila.FieldByName("meteo_utm_zona").AsString());
  m.meteo_utm_huso = fila.FieldByName("meteo_utm_huso").AsInteger(0);
  m.meteo_utm_xe = fila.FieldByName("Meteo_UTM_xe").AsFloat(0);
  m.meteo_utm_yn = fila.FieldByName("meteo_utm_yn").AsFloat(0);
  m.meteo_cota = fila.FieldByName("meteo_cota").AsFloat(0);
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

void InsertarModelo(TDBveskCon& con, int nid_modelo, int nid_central) {
  EjecutarBD(con, "INSERT INTO modelo_teorico (nid, central, dt_creacion, dt_actualizacion )  VALUES ( " +
                      std::to_string(nid_modelo) + ", " + std::to_string(nid_central) + ", now(), now() )");
}

int ContarMolinos(TDBveskCon& con, int nid_central) {
  const std::string sql = "SELECT count(*) FROM molinos WHERE nidcentral=" + std::to_string(nid_central);
  auto rs =
      ConsultarBD(con, sql, "la cantidad de aerogeneradores de la central " + std::to_string(nid_central));
  const std::string v = rs->RecordCount() > 0 && rs->FieldCount() > 0 ? rs->RecordAt(0).GetValue(0) : "";
  return v.empty() ? -1 : StrToInt(v);
}

// Appends the `n` turbines of a farm, in the order the database returns its rows.
void AgregarMolinos(TDBveskCon& con, TParque_ModeloTeorico& m, int nid_central, int n) {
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

// Etha rows, relative coordinates, defaults of a new model and normalisation (common to both loads).
void CompletarCarga(TDBveskCon& con, TParque_ModeloTeorico& m, bool nuevo) {
  m.n_molinos = int(m.molinos.size());
  const std::string modelo = std::to_string(m.nid_modelo);
  if (nuevo)
    for (const TMolino& t : m.molinos)
      EjecutarBD(con, "INSERT INTO modelo_teorico_etha_molinos ( nid_modelo, nid_molino, etha ) VALUES ( " +
                          modelo + ", " + std::to_string(t.nid) + ", 1 )");
  for (TMolino& t : m.molinos) {
    const std::string sql = "SELECT etha FROM modelo_teorico_etha_molinos WHERE nid_modelo = " + modelo +
                            " AND nid_molino = " + std::to_string(t.nid);
    auto rs = ConsultarBD(con, sql, "el factor etha del aerogenerador " + std::to_string(t.nid));
    const std::string v = rs->RecordCount() > 0 && rs->FieldCount() > 0 ? rs->RecordAt(0).GetValue(0) : "";
    t.etha = v.empty() ? -1.0 : StrToReal(v);
  }
  for (TMolino& t : m.molinos) {
    t.posicion.x = t.posicion.xe - m.meteo_utm_xe;
    t.posicion.y = t.posicion.yn - m.meteo_utm_yn;
  }
  if (nuevo) m.UpdateInDB(con);
  m.Inicializar();
  // What the .pmt reader would refuse is refused here, before the model is used or saved.
  if (const std::string d = m.DatoImposible(); !d.empty())
    throw Exception("El modelo de la central " + std::to_string(m.nid_central) +
                    " en la base de datos tiene un dato imposible: " + d);
}

} // namespace

std::unique_ptr<TResultadoQuery> ConsultarBD(TDBveskCon& conexion, const std::string& sql,
                                             const std::string& que) {
  auto rs = conexion.query(sql);
  if (!rs)
    throw Exception("No se pudo leer " + que + " de la base de datos (" + sql + "): " + conexion.lastError);
  return rs;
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
  auto m = std::make_unique<TParque_ModeloTeorico>();
  m->curva_parque = nullptr;
  m->nid_central = fila_central.FieldByName("nid").AsInteger(0);
  m->nombre = fila_central.FieldByName("centralgeneradora").AsString();
  const std::string central = std::to_string(m->nid_central);

  auto rs =
      ConsultarBD(conexion, ConsultaModelo(m->nid_central), "el modelo teórico de la central " + central);
  const bool nuevo = rs->Eof();
  if (nuevo) {
    m->nid_modelo = conexion.nextNid("modelo_teorico");
    ParametrosPorOmision(*m);
    m->potencia_autorizada_mw = fila_central.FieldByName("potencia_autorizada_mw").AsFloat(0);
    m->potencia_nominal = m->potencia_autorizada_mw;
    GrillaPorOmision(*m);
    EstacionDeFila(*m, fila_central);
    InsertarModelo(conexion, m->nid_modelo, m->nid_central);
  } else {
    ModeloDeFila(*m, *rs);
  }
  rs.reset();

  const int n = ContarMolinos(conexion, m->nid_central);
  if (n < 0) throw Exception("No se pudo contar los aerogeneradores de la central " + central + ".");
  m->molinos.reserve(size_t(n));
  AgregarMolinos(conexion, *m, m->nid_central, n);
  CompletarCarga(conexion, *m, nuevo);
  return m;
}

std::unique_ptr<TParque_ModeloTeorico>
TParque_ModeloTeorico::Create_Superparque(TDBveskCon& conexion, int nid_meteo, const TDAofNInt& nids) {
  TEnFormatosDB formatos;
  const int compuesto = NidSuperparque(nid_meteo, nids);
  auto m = std::make_unique<TParque_ModeloTeorico>();
  m->curva_parque = nullptr;
  m->nombre = "Superparque";
  m->potencia_autorizada_mw = 0;
  m->potencia_nominal = 0;
  m->nid_central = compuesto;

  auto rs = ConsultarBD(conexion, ConsultaModelo(compuesto),
                        "el modelo teórico de la supercentral " + std::to_string(compuesto));
  const bool nuevo = rs->Eof();
  if (nuevo) {
    // Every member's model row is read before the merged model's row is written.
    for (size_t k = 0; k < nids.size(); ++k) {
      const std::string miembro = std::to_string(nids[k]);
      auto fila = ConsultarBD(conexion, "SELECT * FROM modelo_teorico WHERE central = " + miembro,
                              "el modelo teórico de la central " + miembro);
      if (fila->Eof())
        throw Exception("Supercentral: la central " + miembro +
                        " no tiene modelo teórico en la base de datos; bájela primero.");
      if (k == 0) {
        m->nid_modelo = conexion.nextNid("modelo_teorico");
        ParametrosPorOmision(*m);
      }
      if (nids[k] == nid_meteo) {
        m->meteo_etha = MeteoEthaUnitaria();
        EstacionDeFila(*m, *fila);
        GrillaPorOmision(*m);
      }
      m->nombre += "_" + fila->FieldByName("central").AsString();
      m->potencia_autorizada_mw += fila->FieldByName("potencia_autorizada_mw").AsFloat(0);
      m->potencia_nominal += fila->FieldByName("potencia_nominal").AsFloat(0);
    }
    InsertarModelo(conexion, m->nid_modelo, compuesto);
  } else {
    ModeloDeFila(*m, *rs);
    // The same name as when the merged model was created (its members' nids).
    m->nombre = "Superparque";
    for (int nid : nids)
      m->nombre += "_" + std::to_string(nid);
  }
  rs.reset();

  int total = 0;
  for (int nid : nids) {
    const int n = ContarMolinos(conexion, nid);
    if (n < 0)
      throw Exception("No se pudo contar los aerogeneradores de la central " + std::to_string(nid) + ".");
    total += n;
  }
  m->molinos.reserve(size_t(total));
  for (size_t k = 0; k < nids.size(); ++k)
    AgregarMolinos(conexion, *m, nids[k], ContarMolinos(conexion, nids[k]));
  CompletarCarga(conexion, *m, nuevo);
  return m;
}

void TParque_ModeloTeorico::UpdateInDB(TDBveskCon& conexion) const {
  TEnFormatosDB formatos;
  const std::string modelo = std::to_string(nid_modelo);
  for (const TMolino& t : molinos)
    EjecutarBD(conexion, "UPDATE modelo_teorico_etha_molinos SET etha = " + Real(t.etha) +
                             " WHERE nid_modelo = " + modelo + " AND nid_molino = " + std::to_string(t.nid));
  std::string sql = "UPDATE modelo_teorico SET n_sectores_dir= " + std::to_string(n_sectores_dir);
  sql += ", alfa_terreno = " + Real(alfa_terreno);
  sql += ", gamma_atmosfera = " + Real(gamma_atmosfera);
  sql += ", fpv3pe = " + Real(fpv3pe);
  sql += ", factor_perdidas = " + Real(factor_perdidas);
  sql += ", potencia_autorizada_mw =" + Real(potencia_autorizada_mw);
  sql += ", potencia_nominal = " + Real(potencia_nominal);
  sql += ", meteo_etha = '" + meteo_etha.ToStr() + "'";
  sql += ", meteo_cota = " + Real(meteo_cota);
  sql += ", grilla_rotada_dx = " + Real(grilla_rotada_dx);
  sql += ", grilla_rotada_dy = " + Real(grilla_rotada_dy);
  sql += ", grilla_rotada_margen_dx = " + Real(grilla_rotada_margen_dx);
  sql += ", meteo_utm_zona = '" + std::string(1, meteo_utm_zona) + "'";
  sql += ", meteo_utm_huso = " + std::to_string(meteo_utm_huso);
  sql += ", meteo_utm_xe = " + Real(meteo_utm_xe);
  sql += ", meteo_utm_yn = " + Real(meteo_utm_yn);
  sql += " WHERE nid = " + modelo;
  EjecutarBD(conexion, sql);
}
