#!/usr/bin/env bash
# Runs a command against a gateway of its own:
#   tools/con-pasarela.sh [--pg] -- command args...
# Starts aurvend-pasarela on a free loopback port with a secret script path, on an SQLite database in
# a temporary base folder or, with --pg, on a throw-away PostgreSQL cluster (temporary folder,
# loopback, free port, run as an unprivileged user) set up as a real server should be: the cluster's
# superuser "aurvend" creates the schema owner "aurvend_dueno" (owner of the database) and the
# gateway's login role "aurvend_pasarela"; the owner applies the schema and grants the gateway role
# only SELECT, INSERT, UPDATE and DELETE on its tables (aurvend-pasarela --crear-esquema); the gateway
# logs in as "aurvend_pasarela". Exports
# AURVEND_PASARELA=http://127.0.0.1:PORT/scripts/<secret>/vesk.php, AURVEND_PASARELA_MOTOR=
# sqlite|postgresql and, with --pg, AURVEND_PASARELA_CONEXION (the gateway role's libpq connection
# string; the same with user=aurvend_dueno or user=aurvend reaches the cluster as the owner or the
# superuser), runs the command and exits with its exit code. The
# gateway and the cluster are stopped and the temporary folder removed on every exit path (normal
# end, failure or crash of the command, SIGINT, SIGTERM; a watchdog covers a harness that is killed).
#
# The gateway program is $AURVEND_PASARELA_BIN, else build/release (then build/debug) of this
# checkout, else aurvend-pasarela on the PATH. PostgreSQL programs come from $PG_BINDIR, else the
# newest /usr/lib/postgresql/*/bin. The gateway's log is shown on standard error when the command
# fails (or always with AURVEND_PASARELA_LOG=1).
set -uo pipefail

usage() {
  echo "Uso: $0 [--pg] -- orden argumentos..." >&2
  exit 2
}

motor=sqlite
while (($#)); do
  case "$1" in
  --pg) motor=postgresql; shift ;;
  --) shift; break ;;
  *) usage ;;
  esac
done
(($#)) || usage

raiz="$(cd "$(dirname "$0")/.." && pwd)"
bin="${AURVEND_PASARELA_BIN:-}"
if [[ -z "$bin" ]]; then
  for c in "$raiz/build/release/src/pasarela/aurvend-pasarela" "$raiz/build/debug/src/pasarela/aurvend-pasarela"; do
    if [[ -x "$c" ]]; then bin="$c"; break; fi
  done
  [[ -n "$bin" ]] || bin="$(command -v aurvend-pasarela || true)"
fi
if [[ -z "$bin" || ! -x "$bin" ]]; then
  echo "con-pasarela: no encuentro aurvend-pasarela (compile el proyecto o defina AURVEND_PASARELA_BIN)" >&2
  exit 2
fi

tmp="$(mktemp -d "${TMPDIR:-/tmp}/con-pasarela.XXXXXX")" || exit 2
chmod 0711 "$tmp"
pid_pasarela=""
pid_orden=""
pg_datos=""
pg_usuario=""
pg_bin=""

# Whatever kills this script (even SIGKILL, which no trap sees), a detached watchdog stops the gateway
# and the cluster (SIGQUIT: immediate shutdown) and removes the folder once the script is gone.
(setsid bash -c '
  echo $$ >"$2/vigia.pid"
  while kill -0 "$1" 2>/dev/null; do sleep 1; done
  [ -f "$2/pasarela.pid" ] && kill -KILL "$(cat "$2/pasarela.pid")"
  [ -f "$2/pg/datos/postmaster.pid" ] && kill -QUIT "$(head -n 1 "$2/pg/datos/postmaster.pid")"
  sleep 2
  rm -rf "$2"' vigia "$$" "$tmp" </dev/null >/dev/null 2>&1 &)

# Runs a PostgreSQL program as the cluster's owner, from a folder that owner can enter.
como_pg() {
  if [[ -n "$pg_usuario" ]]; then
    (cd "$tmp/pg" && runuser -u "$pg_usuario" -- "$@")
  else
    "$@"
  fi
}

detener_pg() {
  [[ -n "$pg_datos" && -f "$pg_datos/postmaster.pid" ]] || return 0
  como_pg "$pg_bin/pg_ctl" -D "$pg_datos" -m immediate -w -t 20 stop >/dev/null 2>&1 || true
}

limpiar() {
  local rc=$?
  trap - EXIT INT TERM
  if [[ -n "$pid_orden" ]] && kill -0 "$pid_orden" 2>/dev/null; then
    kill -TERM "$pid_orden" 2>/dev/null
    wait "$pid_orden" 2>/dev/null
  fi
  if [[ -n "$pid_pasarela" ]] && kill -0 "$pid_pasarela" 2>/dev/null; then
    kill -TERM "$pid_pasarela" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid_pasarela" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid_pasarela" 2>/dev/null
    wait "$pid_pasarela" 2>/dev/null
  fi
  if [[ -f "$tmp/pasarela.log" ]] && { ((rc != 0)) || [[ "${AURVEND_PASARELA_LOG:-}" == 1 ]]; }; then
    echo "--- registro de la pasarela ($motor), últimas líneas:" >&2
    tail -n 40 "$tmp/pasarela.log" >&2
  fi
  detener_pg
  if [[ -f "$tmp/vigia.pid" ]]; then kill "$(cat "$tmp/vigia.pid")" 2>/dev/null; fi
  rm -rf "$tmp"
  exit "$rc"
}
trap limpiar EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A TCP port on 127.0.0.1 that nothing answers on (the caller retries if it is taken meanwhile).
puerto_libre() {
  local p
  for _ in $(seq 100); do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

# A secret script path, as a deployment beyond this machine would use; clients take it from the URL.
secreto="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
args=(--escuchar 127.0.0.1:0 --ruta "/scripts/$secreto/vesk.php")
if [[ "$motor" == postgresql ]]; then
  pg_bin="${PG_BINDIR:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
  if [[ ! -x "$pg_bin/initdb" ]]; then
    echo "con-pasarela: no encuentro initdb de PostgreSQL (instale el paquete postgresql o defina PG_BINDIR)" >&2
    exit 2
  fi
  mkdir -p "$tmp/pg/sock"
  if ((EUID == 0)); then
    # PostgreSQL refuses to run as root: the cluster belongs to an unprivileged user.
    if id -u postgres >/dev/null 2>&1; then
      pg_usuario=postgres
    else
      id -u aurvend-pg >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin aurvend-pg
      pg_usuario=aurvend-pg
    fi
    chown -R "$pg_usuario" "$tmp/pg"
  fi
  pg_datos="$tmp/pg/datos"
  if ! como_pg "$pg_bin/initdb" -D "$pg_datos" -U aurvend --auth=trust -E UTF8 --locale=C --no-sync \
    >"$tmp/pg/initdb.log" 2>&1; then
    echo "con-pasarela: initdb falló:" >&2
    cat "$tmp/pg/initdb.log" >&2
    exit 2
  fi
  arrancado=""
  for _ in 1 2 3 4 5; do
    pg_puerto="$(puerto_libre)" || break
    if como_pg "$pg_bin/pg_ctl" -D "$pg_datos" -w -t 30 -l "$tmp/pg/servidor.log" \
      -o "-c listen_addresses=127.0.0.1 -p $pg_puerto -k $tmp/pg/sock -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null 2>&1; then
      arrancado=1
      break
    fi
  done
  if [[ -z "$arrancado" ]]; then
    echo "con-pasarela: PostgreSQL no arrancó:" >&2
    cat "$tmp/pg/servidor.log" >&2 2>/dev/null
    exit 2
  fi
  pg_base="host=127.0.0.1 port=$pg_puerto dbname=aurvend"
  if ! { como_pg "$pg_bin/createuser" -h 127.0.0.1 -p "$pg_puerto" -U aurvend aurvend_dueno &&
    como_pg "$pg_bin/createuser" -h 127.0.0.1 -p "$pg_puerto" -U aurvend aurvend_pasarela &&
    como_pg "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_puerto" -U aurvend -O aurvend_dueno aurvend &&
    "$bin" --pg "$pg_base user=aurvend_dueno" --crear-esquema aurvend_pasarela; } >"$tmp/pg/roles.log" 2>&1; then
    echo "con-pasarela: no pude preparar la base y sus roles:" >&2
    cat "$tmp/pg/roles.log" >&2
    exit 2
  fi
  conexion_pasarela="$pg_base user=aurvend_pasarela"
  args+=(--pg "$conexion_pasarela")
else
  args+=(--db "$tmp/base/aurvend.db")
fi
mkdir -p "$tmp/base"

AURVEND_BASE="$tmp/base" "$bin" "${args[@]}" >"$tmp/pasarela.out" 2>"$tmp/pasarela.log" &
pid_pasarela=$!
echo "$pid_pasarela" >"$tmp/pasarela.pid"
url=""
for _ in $(seq 300); do
  if [[ -s "$tmp/pasarela.out" ]]; then
    url="$(sed -n '1s/^Pasarela escuchando en //p' "$tmp/pasarela.out")"
    [[ -n "$url" ]] && break
  fi
  kill -0 "$pid_pasarela" 2>/dev/null || break
  sleep 0.05
done
if [[ -z "$url" ]]; then
  echo "con-pasarela: la pasarela no arrancó:" >&2
  cat "$tmp/pasarela.log" >&2
  exit 2
fi

export AURVEND_PASARELA="$url"
export AURVEND_PASARELA_MOTOR="$motor"
if [[ "$motor" == postgresql ]]; then export AURVEND_PASARELA_CONEXION="$conexion_pasarela"; fi
# The command runs in the background so that a signal to this script is handled at once; its
# standard input stays this script's.
"$@" <&0 &
pid_orden=$!
wait "$pid_orden"
rc=$?
pid_orden=""
exit "$rc"
