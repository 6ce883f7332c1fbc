#!/usr/bin/env bash
# Sets up a Debian 12 machine (as root), builds the release preset and runs every test, then a smoke
# run of the readers' fuzz targets (a separate clang build of the reader libraries, 5 s per target) and
# a check that every source file keeps the committed clang-format style.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
export QT_QPA_PLATFORM=offscreen
cmake --preset release
cmake --build --preset release -j"$(nproc)"
ctest --preset release -j"$(nproc)"
bash tools/fuzz.sh --humo
bash tools/formato.sh --comprobar
