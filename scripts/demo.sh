#!/usr/bin/env bash
# Builds Ravelo, starts a private MariaDB with the demo shop and opens the program.
#   scripts/demo.sh           keeps the demo data of an earlier run
#   scripts/demo.sh --reset   loads the demo shop anew
# Log in as DEMO with password demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=secrets.sh
source "$root/scripts/secrets.sh"
dir="$root/.demo"
port=${RAVELO_DEMO_PORT:-33306}
key=${RAVELO_DEMO_KEY:-4821}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

mkdir -p "$dir"
chmod 700 "$dir"
[[ -s "$dir/password" ]] || head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | secret_file "$dir/password"
chmod 600 "$dir/password"
export RAVELO_DB_PASSWORD=$(cat "$dir/password")
"$root/scripts/dbserver.sh" start "$dir/server" "$port"
trap '"$root/scripts/dbserver.sh" stop "$dir/server"' EXIT

client_cnf "$dir/client.cnf"
client=(mariadb --defaults-file="$dir/client.cnf" -h127.0.0.1 -P"$port")
if [[ "${1:-}" == "--reset" ]] || ! "${client[@]}" -e "USE vedira" 2>/dev/null; then
    echo "Carregando a loja de demonstração..."
    "${client[@]}" -e "DROP DATABASE IF EXISTS vedira; CREATE DATABASE vedira CHARACTER SET utf8mb4"
    "${client[@]}" vedira <"$root/db/schema.sql"
    { echo "SET @chave = '$key';"; cat "$root/db/demo.sql"; } | "${client[@]}" vedira
fi

# Configuration beside the executable: the host in sys.txt, the rest in ravelo.ini.
ravelo_config "$root/build" "$port" "$key"

# The shop works with Brazilian regional settings.
case "${LANG:-C}" in C | C.* | POSIX) export LANG=pt_BR.UTF-8 ;; esac
"$root/build/ravelo"
