#!/usr/bin/env bash
# Formats every C++ source of src, tests, bench, tools and fuzz with the committed .clang-format.
# With --comprobar nothing is changed: lists the files whose format differs and exits 1 when any does.
set -euo pipefail
cd "$(dirname "$0")/.."
# The committed style is checked with clang-format 14 (Debian 12's), whose output other versions may not match.
formateador="${CLANG_FORMAT:-$(command -v clang-format-14 || echo clang-format)}"
mapfile -d '' archivos < <(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' \
  'bench/*.h' 'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if ((${#archivos[@]} == 0)); then
  exit 0
fi
if [[ "${1:-}" == "--comprobar" ]]; then
  distintos=0
  for a in "${archivos[@]}"; do
    if ! "$formateador" --style=file "$a" | cmp -s - "$a"; then
      echo "Formato distinto: $a"
      distintos=1
    fi
  done
  exit "$distintos"
elif [[ -n "${1:-}" ]]; then
  echo "Uso: tools/formato.sh [--comprobar]" >&2
  exit 2
fi
"$formateador" --style=file -i "${archivos[@]}"
