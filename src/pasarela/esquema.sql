-- Central database of Aurvend: farms, turbines, power curves and the stored theoretical models.
-- The gateway runs this file on every start (SQLite and PostgreSQL alike); every statement is
-- idempotent, so a new database gets the tables and an existing one keeps its rows.
-- Column types: integer keys, double precision reals, text; the two model dates are timestamps
-- (written with now(), microsecond resolution, UTC).
-- Names are lower case so that both engines report the same field names.

CREATE TABLE IF NOT EXISTS centrales (
  nid integer PRIMARY KEY,
  centralgeneradora text,
  potencia_autorizada_mw double precision,
  meteo_utm_zona text,
  meteo_utm_huso integer,
  meteo_utm_xe double precision,
  meteo_utm_yn double precision,
  meteo_cota double precision,
  factor_smec_scada double precision
);

CREATE TABLE IF NOT EXISTS curvas_aerogen (
  nid integer PRIMARY KEY,
  modelo text,
  diametro double precision,
  curva_v text,
  curva_p text
);

CREATE TABLE IF NOT EXISTS molinos (
  nid integer PRIMARY KEY,
  nid_curvaaero integer,
  nidcentral integer,
  nro integer,
  etha double precision,
  zona_utm text,
  xe double precision,
  yn double precision,
  huso_utm integer
);
CREATE INDEX IF NOT EXISTS molinos_nidcentral ON molinos (nidcentral);

CREATE TABLE IF NOT EXISTS modelo_teorico (
  nid integer PRIMARY KEY,
  central integer,
  dt_creacion timestamp,
  dt_actualizacion timestamp,
  n_sectores_dir integer,
  alfa_terreno double precision,
  gamma_atmosfera double precision,
  fpv3pe double precision,
  factor_perdidas double precision,
  potencia_autorizada_mw double precision,
  potencia_nominal double precision,
  meteo_etha text,
  grilla_rotada_dx double precision,
  grilla_rotada_dy double precision,
  grilla_rotada_margen_dx double precision,
  meteo_utm_zona text,
  meteo_utm_huso integer,
  meteo_utm_xe double precision,
  meteo_utm_yn double precision,
  meteo_cota double precision
);
CREATE INDEX IF NOT EXISTS modelo_teorico_central ON modelo_teorico (central, dt_creacion);
-- A farm has at most one model: two first loads of one farm at the same time cannot both create one.
CREATE UNIQUE INDEX IF NOT EXISTS modelo_teorico_una_por_central ON modelo_teorico (central);

-- One factor per turbine and model.
CREATE TABLE IF NOT EXISTS modelo_teorico_etha_molinos (
  nid_modelo integer NOT NULL,
  nid_molino integer NOT NULL,
  etha double precision,
  PRIMARY KEY (nid_modelo, nid_molino)
);

-- Last identifier handed out by next_nid, per table (lower-case table name).
CREATE TABLE IF NOT EXISTS contadores_nid (
  tabla text PRIMARY KEY,
  ultimo integer NOT NULL
);
