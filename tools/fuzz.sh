#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers (preset "fuzz": clang 14, AddressSanitizer and UBSan) and
# runs each one on a copy of its seed corpus (fuzz/semillas/<target>), so the repository's seeds stay
# small. A finding (crash, sanitizer report, input slower than 20 s, allocation above 1 GB) stops
# the run with status 1 and leaves the input in build/fuzz/hallazgos/<target>.
#
#   tools/fuzz.sh [SEGUNDOS] [OBJETIVO...]   each target SEGUNDOS seconds (600 by default)
#   tools/fuzz.sh --humo                     smoke run of the test command: 5 s per target; skipped
#                                            with a message when clang 14 or libFuzzer is missing
set -euo pipefail
cd "$(dirname "$0")/.."

humo=0
segundos=600
if [[ "${1:-}" == "--humo" ]]; then
  humo=1
  segundos=5
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  segundos=$1
  shift
fi
objetivos=("$@")
((${#objetivos[@]})) || objetivos=(fuzz_evaluador fuzz_pmt fuzz_sas fuzz_clp fuzz_pmc fuzz_pasarela fuzz_cliente fuzz_importar)

# libFuzzer ships with clang's runtime libraries.
runtime=$(clang++-14 -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null || true)
if ! command -v clang++-14 >/dev/null || [[ ! -f "$runtime" ]]; then
  mensaje="fuzz: falta clang++-14 o libFuzzer (paquetes clang-14 y libfuzzer-14-dev)"
  if ((humo)); then
    echo "$mensaje: se omite la prueba breve de fuzzing"
    exit 0
  fi
  echo "$mensaje" >&2
  exit 1
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

dir=build/fuzz
mkdir -p "$dir/corpus" "$dir/hallazgos"
resumen=()
for o in "${objetivos[@]}"; do
  corpus="$dir/corpus/$o"
  hallazgos="$dir/hallazgos/$o"
  mkdir -p "$corpus" "$hallazgos"
  registro="$dir/$o.log"
  echo "fuzz: $o durante $segundos s"
  if ! "$dir/fuzz/$o" -max_total_time="$segundos" -timeout=20 -malloc_limit_mb=1024 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$hallazgos/" "$corpus" "fuzz/semillas/$o" >"$registro" 2>&1; then
    tail -n 60 "$registro"
    echo "fuzz: $o encontró un fallo (entrada en $hallazgos, registro en $registro)" >&2
    exit 1
  fi
  ejecuciones=$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro" | tail -n 1)
  resumen+=("$o: ${ejecuciones:-?} ejecuciones sin hallazgos")
done
printf 'fuzz: %s\n' "${resumen[@]}"
