#!/bin/sh
# The client against psql on the same 1,000,000 rows (id, name, score, ts), both printing to
# the null device. A throwaway PostgreSQL from the Debian package runs in a temporary folder
# as an unprivileged user, reachable only through its socket there; psql reads the rows from
# it while the client reads them from the fake server in 1,000 batches of 1,000 rows. The
# runs alternate, five of each, and the medians are compared: processor time (user and
# system) is the figure that matters, the client's at most a quarter of psql's.
#   bench/vs_psql.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
set -eu
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
rounds=5

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pg_bin" ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "$0: PostgreSQL is not installed (apt-get install postgresql, as root)" >&2
    exit 1
  fi
  echo "installing postgresql"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq postgresql >/dev/null
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
fi

# The database refuses to run as root: it runs as the package's own user then.
if [ "$(id -u)" = 0 ]; then
  db_user=postgres
  id "$db_user" >/dev/null 2>&1 || db_user=nobody
  as_db_user() { runuser -u "$db_user" -- "$@"; }
else
  as_db_user() { "$@"; }
fi

database="$scratch/db"
stop_database() {
  if [ -f "$database/postmaster.pid" ]; then
    as_db_user "$pg_bin/pg_ctl" -D "$database" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}
trap 'stop_database; bench_cleanup' EXIT INT TERM

chmod 755 "$scratch"
mkdir "$database"
[ "$(id -u)" = 0 ] && chown "$db_user" "$scratch" "$database"
as_db_user "$pg_bin/initdb" -D "$database" -U bench --auth=trust --no-sync -E UTF8 --locale=C \
  >"$scratch/initdb.log" 2>&1 || { cat "$scratch/initdb.log" >&2; exit 1; }
as_db_user "$pg_bin/pg_ctl" -D "$database" -l "$scratch/db.log" -w \
  -o "-k $scratch -c listen_addresses= -c fsync=off" start >/dev/null
psql() { "$pg_bin/psql" -X -q -h "$scratch" -U bench -d postgres "$@"; }
psql -c "create table t as select i as id, 'name_' || i as name, i * 1.5 as score, timestamp '2020-01-01' + i * interval '1 second' as ts from generate_series(1, 1000000) i"
psql -c "vacuum analyze t"

encodings=$(bench_encodings)
for encoding in $encodings; do
  if [ "$(field "$(measure_client "$encoding" 1)" exit)" != 0 ]; then
    echo "$encoding: the client cannot print these batches yet; not measured"
    encodings=$(echo "$encodings" | sed "s/$encoding//")
  fi
done

# One measure line per run, kept as RUN_cpu, RUN_wall and RUN_rss lists.
keep() {
  eval "${1}_cpu=\"\${${1}_cpu:-} $(field "$2" cpu_ms)\""
  eval "${1}_wall=\"\${${1}_wall:-} $(field "$2" elapsed_ms)\""
  eval "${1}_rss=\"\${${1}_rss:-} $(field "$2" peak_rss_kib)\""
}
for round in $(seq "$rounds"); do
  line=$("$measure" "$pg_bin/psql" -X -h "$scratch" -U bench -d postgres -c "select * from t")
  [ "$(field "$line" exit)" = 0 ] || { echo "$0: psql failed: $line" >&2; exit 1; }
  keep psql "$line"
  for encoding in $encodings; do
    line=$(measure_client "$encoding" 1000)
    [ "$(field "$line" exit)" = 0 ] || { echo "$0: the client failed: $line" >&2; exit 1; }
    keep "$encoding" "$line"
  done
  echo "round $round of $rounds done"
done

# shellcheck disable=SC2086  # the lists split into their numbers on purpose
psql_cpu=$(median $psql_cpu)
echo
echo "1,000,000 rows to /dev/null, medians of $rounds runs ($("$pg_bin/psql" --version))"
printf '%-9s %7s %8s %13s %10s\n' program cpu_ms wall_ms peak_rss_kib cpu/psql
for run in psql $encodings; do
  eval "cpu=\$(median \$${run}_cpu); wall=\$(median \$${run}_wall); rss=\$(median \$${run}_rss)"
  # shellcheck disable=SC2154  # set by the eval above
  printf '%-9s %7s %8s %13s %10s\n' "$run" "$cpu" "$wall" "$rss" \
    "$(awk -v a="$cpu" -v b="$psql_cpu" 'BEGIN { printf "%.2f", a / b }')"
done
