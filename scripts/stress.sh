#!/usr/bin/env bash
# N operators × M saves of cuts on orders sharing 30 products, against a
# throw-away server (or a throw-away three-node Galera cluster), then every
# invariant checked exactly. Not part of the test run.
#   scripts/stress.sh N M            one server
#   scripts/stress.sh N M galera     operators spread over three cluster nodes
#   scripts/stress.sh N M galera kill|freeze
#                                    the second node is killed (kill -9) or
#                                    frozen (SIGSTOP) once a third of the saves
#                                    are done, and back 20 s later; every
#                                    operator knows all three nodes
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=secrets.sh
source "$root/scripts/secrets.sh"
procs=${1:?operadores}
saves=${2:?gravações por operador}
mode=${3:-single}
fault=${4:-}
case "$fault" in
"" | kill | freeze) ;;
*) echo "falha desconhecida: $fault (kill ou freeze)" >&2; exit 2 ;;
esac
[[ -z $fault || $mode == galera ]] || { echo "kill e freeze só com galera" >&2; exit 2; }

export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
if [[ ! -f "$root/build/build.ninja" ]]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVELO_WERROR=ON >/dev/null
fi
cmake --build "$root/build" --target stress_corte >/dev/null
driver="$root/build/bench/stress_corte"

dir=$(mktemp -d /tmp/ravelo-stress.XXXXXX)
chmod 755 "$dir"
export RAVELO_DB_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
export RAVELO_TEST_DB_PASSWORD=$RAVELO_DB_PASSWORD
client_cnf "$dir/client.cnf"
base=$((20000 + RANDOM % 20000))
if [[ $mode == galera ]]; then
    cleanup() { "$root/scripts/galera.sh" stop "$dir/cluster" || true; rm -rf "$dir"; }
    trap cleanup EXIT
    "$root/scripts/galera.sh" start "$dir/cluster" "$base"
    ports=("$base" $((base + 1)) $((base + 2)))
else
    cleanup() { "$root/scripts/dbserver.sh" stop "$dir/server" || true; rm -rf "$dir"; }
    trap cleanup EXIT
    "$root/scripts/dbserver.sh" start "$dir/server" "$base"
    ports=("$base")
fi
export RAVELO_TEST_DB_PORT=$base

"$driver" seed "$procs" "$saves"
start=$(date +%s.%N)
pids=()
all=$(IFS=,; echo "${ports[*]}")
for ((i = 0; i < procs; i++)); do
    port=${ports[$((i % ${#ports[@]}))]}
    "$driver" worker "$i" "$saves" "$port" "$all" >"$dir/worker_$i.txt" 2>"$dir/worker_$i.err" &
    pids+=($!)
done
if [[ -n $fault ]]; then
    done_saves() { cat "$dir"/worker_*.txt 2>/dev/null | grep -c '^saved\|^failed' || true; }
    for _ in $(seq 1 3000); do (($(done_saves) < procs * saves / 3)) || break; sleep 0.2; done
    node=$(cat "$dir/cluster/node2/pid")
    at=$(awk "BEGIN {printf \"%.1f\", $(date +%s.%N) - $start}")
    if [[ $fault == kill ]]; then
        kill -9 "$node"
    else
        kill -STOP "$node"
    fi
    echo "nó 2 (porta ${ports[1]}): $fault aos $at s, com $(done_saves) gravações feitas"
    sleep 20
    if [[ $fault == kill ]]; then
        "$root/scripts/galera.sh" node "$dir/cluster" "$base" 2
    else
        kill -CONT "$node"
    fi
    echo "nó 2 de volta aos $(awk "BEGIN {printf \"%.1f\", $(date +%s.%N) - $start}") s"
fi
for pid in "${pids[@]}"; do wait "$pid" || true; done
end=$(date +%s.%N)
if [[ -n $fault ]]; then
    # The checksums below compare the nodes once the second is back in the
    # cluster and has caught up (a node just thawed still says Synced at first).
    sleep 5
    for _ in $(seq 1 600); do
        state=$(mariadb --defaults-file="$dir/client.cnf" -h127.0.0.1 -P"${ports[1]}" -N \
            -e "SHOW STATUS WHERE Variable_name IN ('wsrep_local_state_comment', 'wsrep_cluster_size')" \
            2>/dev/null | awk '{printf "%s ", $2}')
        # The two rows come in either order, depending on the server.
        [[ " $state" == *" Synced "* && " $state" == *" 3 "* ]] && break
        sleep 0.5
    done
    echo "por operador (tentativas deadlocks esperas reconexões refeitas trocas confirmadas reabertos maior-espera-ms):"
    grep -h '^stats' "$dir"/worker_*.txt
fi
if [[ $mode == galera ]]; then
    # The check reads one node; let the others' last commits arrive first.
    mariadb --defaults-file="$dir/client.cnf" -h127.0.0.1 -P"$base" \
        -e "SET SESSION wsrep_sync_wait = 15; SELECT 1" >/dev/null
fi
echo "$procs operadores × $saves gravações ($mode, ${#ports[@]} nó(s)) em $(awk "BEGIN {printf \"%.1f\", $end - $start}") s"
grep -h '^failed\|^reopened' "$dir"/worker_*.txt | head -20 || true
cat "$dir"/worker_*.err | head -5
"$driver" check "$procs" "$saves" "$dir"
if [[ $mode == galera ]]; then
    # Every node must hold the same data.
    for port in "${ports[@]}"; do
        printf 'nó %s: ' "$port"
        mariadb --defaults-file="$dir/client.cnf" -h127.0.0.1 -P"$port" -N ravelo_stress \
            -e "SET SESSION wsrep_sync_wait = 15; CHECKSUM TABLE cadprod, pedido, pedidoitens, ruptura" \
            | awk '{printf "%s ", $2} END {print ""}'
    done
fi
