#!/usr/bin/env bash
# A three-node MariaDB Galera cluster on loopback, for the stress runs.
#   galera.sh start DIR PORT   nodes answer on PORT, PORT+1, PORT+2 (root password
#                              from RAVELO_DB_PASSWORD)
#   galera.sh node DIR PORT I  starts node I (1-3) again, to rejoin the others
#   galera.sh stop DIR
# The nodes run as the mysql user: the rsync state transfer fails as root.
set -euo pipefail

cmd=${1:?start|stop}
dir=$(realpath -m "${2:?folder}")
provider=/usr/lib/galera/libgalera_smm.so

# shellcheck source=secrets.sh
source "$(dirname "$0")/secrets.sh"

node_pid() { cat "$dir/node$1/pid" 2>/dev/null || true; }

# Starts node $1 (with --wsrep-new-cluster when $2 is 1) and waits until it is synced.
start_node() {
    local i=$1 g=$((gport + ($1 - 1) * 3)) addr="" extra=()
    for n in 1 2 3; do addr+="${addr:+,}127.0.0.1:$((gport + (n - 1) * 3))"; done
    [[ $2 == 1 ]] && extra=(--wsrep-new-cluster)
    mkdir -p "$dir/node$i/data"
    chown mysql:mysql "$dir/node$i/data"
    mariadbd --no-defaults --user=mysql --datadir="$dir/node$i/data" --socket="$dir/node$i/mysqld.sock" \
        --pid-file="$dir/node$i/pid" --port=$((port + i - 1)) --bind-address=127.0.0.1 \
        --skip-name-resolve --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --innodb-buffer-pool-size=64M --log-error="$dir/node$i/err.log" \
        --wsrep-on=ON --wsrep-provider=$provider --wsrep-cluster-name=ravelo_stress \
        --wsrep-cluster-address="gcomm://$addr" --wsrep-node-address=127.0.0.1:$g \
        --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:$g;ist.recv_addr=127.0.0.1:$((g + 1))" \
        --wsrep-sst-method=rsync --wsrep-sst-receive-address=127.0.0.1:$((g + 2)) \
        --binlog-format=ROW --innodb-autoinc-lock-mode=2 "${extra[@]}" >/dev/null 2>&1 &
    for _ in $(seq 1 300); do
        if mariadb --defaults-file="$dir/client.cnf" -S "$dir/node$i/mysqld.sock" -N \
                -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | grep -q Synced \
           || mariadb --no-defaults -S "$dir/node$i/mysqld.sock" -uroot -N \
                -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | grep -q Synced; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

case "$cmd" in
start)
    port=${3:?port}
    password=${RAVELO_DB_PASSWORD:?RAVELO_DB_PASSWORD must hold the root password}
    [[ -f $provider ]] || { echo "Falta o pacote galera-4 ($provider)" >&2; exit 1; }
    mkdir -p "$dir"
    chmod 755 "$dir"
    gport=$((port + 10)) # each node uses three group ports: replication, IST, SST
    for i in 1 2 3; do
        mkdir -p "$dir/node$i"
    done
    mariadb-install-db --no-defaults --user=mysql --datadir="$dir/node1/data" \
        --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
        || { cat "$dir/install.log" >&2; exit 1; }
    chown -R mysql:mysql "$dir"
    # After the chown: the password file stays root's.
    client_cnf "$dir/client.cnf"
    for i in 1 2 3; do
        # Each node joins before the next starts.
        start_node $i $((i == 1)) || true # the size check below tells
        if [[ $i == 1 ]]; then
            mariadb --no-defaults -S "$dir/node1/mysqld.sock" -uroot <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '${password}';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '${password}';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '${password}';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
SQL
        fi
    done
    size=$(mariadb --defaults-file="$dir/client.cnf" -h127.0.0.1 -P"$port" -N \
        -e "SHOW STATUS LIKE 'wsrep_cluster_size'" | awk '{print $2}')
    if [[ $size != 3 ]]; then
        echo "O cluster Galera não chegou a três nós (tamanho: ${size:-?}); veja $dir/node*/err.log" >&2
        exit 1
    fi
    echo "Cluster Galera com 3 nós nas portas $port, $((port + 1)), $((port + 2))"
    ;;
node)
    port=${3:?port}
    i=${4:?node}
    password=${RAVELO_DB_PASSWORD:?RAVELO_DB_PASSWORD must hold the root password}
    gport=$((port + 10))
    start_node "$i" 0 || { echo "O nó $i não voltou ao cluster; veja $dir/node$i/err.log" >&2; exit 1; }
    ;;
stop)
    # One node at a time, the bootstrap node last.
    for i in 3 2 1; do
        pid=$(node_pid $i)
        [[ -n $pid ]] || continue
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
    ;;
*)
    echo "uso: $0 start DIR PORT | node DIR PORT I | stop DIR" >&2
    exit 2
    ;;
esac
