#!/usr/bin/env bash
# Records every output of a fixed chain of aurvend-cli commands on the reference farm (a generated
# series, the calibrator, the combined model, the restriction job with both estimators, the window
# with the error matrices, single simulations), to compare two builds byte for byte:
#   tools/salidas-cli.sh CLI CARPETA        (CLI: an aurvend-cli program; CARPETA: new, for the outputs)
#   diff -r CARPETA_ANTES CARPETA_DESPUES
# Standard output and standard error of each command go to NN_<name>.out / .err; the files the chain
# writes stay in CARPETA/base. In those outputs the folder's own path reads "<salida>" and an elapsed
# time "<tiempo>".
set -euo pipefail
(($# == 2)) || { echo "Uso: $0 aurvend-cli CARPETA" >&2; exit 2; }
cli="$(realpath "$1")"
raiz="$(cd "$(dirname "$0")/.." && pwd)"
out="$2"
[[ ! -e "$out" ]] || { echo "La carpeta $out ya existe" >&2; exit 2; }
mkdir -p "$out/base/c1"
out="$(realpath "$out")"
export AURVEND_BASE="$out/base" QT_QPA_PLATFORM=offscreen LC_ALL=C
cd "$out/base"
pmt="$AURVEND_BASE/c1/c1_parque_mt.pmt"
sas="$AURVEND_BASE/c1/c1_series10min.sas"
cp "$raiz/bench/data/c1_parque_mt.pmt" "$pmt"
n=0
correr() {
  local nombre="$1"
  shift
  n=$((n + 1))
  local f
  f="$(printf '%s/%02d_%s' "$out" "$n" "$nombre")"
  set +e
  "$cli" "$@" >"$f.out" 2>"$f.err"
  echo "salida $?" >>"$f.out"
  set -e
  sed -i -E -e "s#$out#<salida>#g" -e 's/[0-9]+([.,][0-9]+)? ?(s|ms|segundos)\b/<tiempo>/g' "$f.out" "$f.err"
}
correr series_generar series generar --sas "$sas" --desde 2016-01-01 --dias 120 --semilla 3
correr series_info series info --sas "$sas"
correr mt_simular mt simular --pmt "$pmt" --dir 270 --v 9 --tsv
correr mt_viento mt viento --pmt "$pmt" --dir 200 --v 8 --p 20 --tsv
correr me_crear me crear --pmt "$pmt" --sas "$sas"
correr calibrador_crear calibrador crear --pmt "$pmt" --sas "$sas"
correr calibrador_objetivo calibrador objetivo --clp "$AURVEND_BASE/c1/c1_calibrador.clp"
correr calibrador_etha calibrador etha --clp "$AURVEND_BASE/c1/c1_calibrador.clp" --out "$AURVEND_BASE/c1/etha.clp"
correr mc_crear mc crear --clp "$AURVEND_BASE/c1/c1_calibrador.clp"
pmc="$AURVEND_BASE/c1/c1.pmc"
correr mc_potencia mc potencia --pmc "$pmc" --v 11 --dir 250 --rho 1.2 --cgm 30 --tsv
correr simular simular --pmc "$pmc" --dir 300 --v 10
correr ro_procesar ro procesar --pmc "$pmc" --sas "$sas" --desde 2016-01-01 --hasta 2016-03-31 --factor 0.98 --carpeta "$AURVEND_BASE/ro1" --tsv
correr ro_procesar_censurado ro procesar --pmc "$pmc" --sas "$sas" --desde 2016-02-01 --hasta 2016-04-15 --factor 0.98 --estimador censurado --carpeta "$AURVEND_BASE/ro2" --tsv
correr ro_ventana ro ventana --pmc "$pmc" --sas "$sas" --desde 2016-03-01 --hasta 2016-03-20 --factor 0.98 --matrices --carpeta "$AURVEND_BASE/ro3" --tsv
correr ro_ventana_teorico ro ventana --pmc "$pmc" --sas "$sas" --desde 2016-03-01 --hasta 2016-03-05 --factor 0.98 --solo-teorico --hilos 1 --carpeta "$AURVEND_BASE/ro4" --tsv
# Lock files and leftovers of the run are not outputs.
find "$out/base" -name '.aurvend.lock' -delete
echo "Salidas en $out"
