#!/usr/bin/env bash
# A private MariaDB server in a folder of its own, on loopback.
#   dbserver.sh start DIR PORT      (root password from RAVELO_DB_PASSWORD)
#   dbserver.sh stop DIR
# RAVELO_DB_SQL_MODE, when set, starts the server with that sql_mode (for
# instance MySQL 8's stricter default, to run the suite under it);
# RAVELO_DB_SERVER_OPTIONS adds server options (tests that restart the server).
set -euo pipefail

cmd=${1:?start|stop}
dir=$(realpath -m "${2:?data folder}")

case "$cmd" in
start)
    port=${3:?port}
    password=${RAVELO_DB_PASSWORD:?RAVELO_DB_PASSWORD must hold the root password}
    mkdir -p "$dir"
    if [[ -f "$dir/pid" ]] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
        echo "Servidor já em execução em $dir" >&2
        exit 0
    fi
    fresh=0
    if [[ ! -d "$dir/data/mysql" ]]; then
        mariadb-install-db --no-defaults --user=root --datadir="$dir/data" \
            --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
            || { cat "$dir/install.log" >&2; exit 1; }
        fresh=1
    fi
    extra=()
    [[ -n ${RAVELO_DB_SQL_MODE:-} ]] && extra=(--sql-mode="$RAVELO_DB_SQL_MODE")
    read -ra more <<<"${RAVELO_DB_SERVER_OPTIONS:-}"
    extra+=("${more[@]}")
    mariadbd --no-defaults --user=root --datadir="$dir/data" --socket="$dir/mysqld.sock" \
        --pid-file="$dir/pid" --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --innodb-buffer-pool-size=64M --log-error="$dir/err.log" "${extra[@]}" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 1 100); do
        # ping answers 0 once the server is up, even when the login is refused
        if mariadb-admin --no-defaults -S "$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
            break
        fi
        if ! kill -0 "$server" 2>/dev/null; then
            echo "O servidor MariaDB não iniciou:" >&2
            cat "$dir/err.log" >&2
            exit 1
        fi
        sleep 0.2
    done
    if ((fresh)); then
        mariadb --no-defaults -S "$dir/mysqld.sock" -uroot <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '${password}';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '${password}';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '${password}';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS 'root'@'::1' IDENTIFIED BY '${password}';
ALTER USER 'root'@'::1' IDENTIFIED BY '${password}';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'::1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
    fi
    ;;
stop)
    if [[ -f "$dir/pid" ]]; then
        pid=$(cat "$dir/pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    ;;
*)
    echo "uso: $0 start DIR PORT | stop DIR" >&2
    exit 2
    ;;
esac
