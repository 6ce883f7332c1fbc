#!/usr/bin/env bash
# Sets up a Debian 12 machine (as root), builds the release preset and runs the main job on the
# reference farm through the central database: the embedded SQLite database of the base folder
# ($AURVEND_BASE/aurvend.db), reached by each command through a gateway of its own (aurvend-pasarela,
# started and stopped by the command); the first run imports the reference farm (with its SMEC/SCADA
# factor); every run downloads it from the database, generates a year of ten-minute samples, builds the calibrator (empirical model with its reports and charts) and
# the combined model, and computes the energy not supplied in every restriction period of the first
# two months with the factor read from the database.
# Files go to $AURVEND_BASE (default: build/principal), farm 1 in c1/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)"
export AURVEND_BASE="${AURVEND_BASE:-$PWD/build/principal}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cli=build/release/src/cli/aurvend-cli
mkdir -p "$AURVEND_BASE/c1"
db="$AURVEND_BASE/aurvend.db"

# Without AURVEND_PASARELA every database command starts its own gateway on $db and stops it at its end.
unset AURVEND_PASARELA
echo "== Base de datos: $db"

if [[ "$("$cli" db consulta "SELECT count(*) AS n FROM centrales WHERE nid = 1" | tail -1)" == "0" ]]; then
  echo "== Central 1 importada en la base (parque de referencia, factor SMEC/SCADA 0.98)"
  "$cli" db importar --pmt bench/data/c1_parque_mt.pmt --nid 1 --factor-smec 0.98
fi
echo "== Modelo teórico bajado de la base"
"$cli" db bajar --nid 1
pmt="$AURVEND_BASE/c1/c1_parque_mt.pmt"
sas="$AURVEND_BASE/c1/c1_series10min.sas"
echo "== Serie diezminutal generada: $sas"
"$cli" series generar --sas "$sas" --desde 2016-01-01 --dias 365 --semilla 1
echo "== Modelo teórico, viento del oeste a 9 m/s"
"$cli" mt simular --pmt "$pmt" --dir 270 --v 9 | head -3
echo "== Calibrador (modelo empírico, informes y gráficos en $AURVEND_BASE/c1)"
"$cli" calibrador crear --pmt "$pmt" --sas "$sas" | tail -2
echo "== Modelo combinado"
"$cli" mc crear --clp "$AURVEND_BASE/c1/c1_calibrador.clp" | tail -1
echo "== Energía no suministrada en las restricciones de enero y febrero (factor SMEC/SCADA de la base)"
ro="$AURVEND_BASE/c1/ro_procesar.txt"
"$cli" ro procesar --pmc "$AURVEND_BASE/c1/c1.pmc" --sas "$sas" --desde 2016-01-01 --hasta 2016-02-29 >"$ro"
grep -E '^(Período|Total|Restricciones|Reporte)' "$ro"

factor="$("$cli" db factor --nid 1)"
echo "== Resumen"
awk -F'\t' -v factor="$factor" '
  /^Total\t/ { split($2, p, " "); periodos = p[1]; scada = $4; smec = $5 }
  /^Reporte horario: / { sub(/^Reporte horario: /, ""); horario = $0 }
  END {
    printf "Períodos de restricción: %s\n", periodos
    printf "Energía no suministrada SCADA [MWh]: %.3f\n", scada
    printf "Factor SMEC/SCADA (de la base de datos): %.6g\n", factor
    printf "Energía no suministrada SMEC [MWh]: %.3f\n", smec
    printf "Reporte horario: %s\n", horario
  }' "$ro"
echo "Archivos de la central 1: $AURVEND_BASE/c1 (base de datos: $db)"
echo "Filas en la base: $("$cli" db consulta "SELECT (SELECT count(*) FROM centrales) AS centrales, (SELECT count(*) FROM molinos) AS molinos, (SELECT count(*) FROM modelo_teorico) AS modelos, (SELECT count(*) FROM modelo_teorico_etha_molinos) AS etha" | tail -1 | tr '\t' ' ')" \
  "(centrales, molinos, modelos, etha)"
