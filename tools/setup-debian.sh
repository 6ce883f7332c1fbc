#!/usr/bin/env bash
# Installs the Debian 12 packages Aurvend builds with, only those still missing (quick when all are present).
set -euo pipefail
paquetes=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg62-turbo-dev libpng-dev libgtest-dev libgmock-dev
  libbenchmark-dev fonts-dejavu-core qt6-qpa-plugins libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql
  clang-14 libfuzzer-14-dev clang-format-14 qt6-translations-l10n libhowardhinnant-date-dev tzdata)
faltan=()
for p in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltan+=("$p")
done
if ((${#faltan[@]})); then
  echo "Instalando paquetes: ${faltan[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi
