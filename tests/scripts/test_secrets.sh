#!/usr/bin/env bash
# The scripts' secrets stay off command lines and out of files others can read,
# also when the files were there before with a wider mode. Needs the private
# server of scripts/with-test-db.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/secrets.sh
source "$root/scripts/secrets.sh"
falhas=0
falha() { echo "FALHA: $*" >&2; falhas=$((falhas + 1)); }

dir=$(mktemp -d /tmp/ravelo-segredos.XXXXXX)
trap 'rm -rf "$dir"' EXIT

# A file that existed world-readable is replaced by one for the owner only.
printf 'velho\n' >"$dir/ravelo.ini"
chmod 644 "$dir/ravelo.ini"
(umask 022 && printf '[database]\npassword=segredo\n' | secret_file "$dir/ravelo.ini")
[[ $(stat -c %a "$dir/ravelo.ini") == 600 ]] || falha "ravelo.ini com modo $(stat -c %a "$dir/ravelo.ini")"
grep -qx 'password=segredo' "$dir/ravelo.ini" || falha "ravelo.ini sem a senha"
grep -q velho "$dir/ravelo.ini" && falha "ravelo.ini guardou o conteúdo antigo"

# The client option file carries any password exactly.
RAVELO_DB_PASSWORD='a"b\c d' client_cnf "$dir/estranha.cnf"
[[ $(my_print_defaults --defaults-file="$dir/estranha.cnf" client | grep '^--password=') == '--password=a"b\c d' ]] \
    || falha "senha com aspas e barra não lida de volta: $(my_print_defaults --defaults-file="$dir/estranha.cnf" client)"

# A real client logs in through it, and its password shows in no process's command line.
: "${RAVELO_TEST_DB_PORT:?run through scripts/with-test-db.sh}"
RAVELO_DB_PASSWORD=$RAVELO_TEST_DB_PASSWORD client_cnf "$dir/client.cnf"
[[ $(stat -c %a "$dir/client.cnf") == 600 ]] || falha "client.cnf com modo $(stat -c %a "$dir/client.cnf")"
mariadb --defaults-file="$dir/client.cnf" -h127.0.0.1 -P"$RAVELO_TEST_DB_PORT" -N -e "SELECT SLEEP(2)" \
    >"$dir/saida" 2>&1 &
cliente=$!
sleep 1
for cmd in /proc/[0-9]*/cmdline; do
    if tr '\0' ' ' 2>/dev/null <"$cmd" | grep -qF -- "$RAVELO_TEST_DB_PASSWORD"; then
        falha "senha na linha de comando de ${cmd%/cmdline}: $(tr '\0' ' ' <"$cmd" | sed "s/$RAVELO_TEST_DB_PASSWORD/***/g")"
    fi
done
wait "$cliente" || falha "o cliente não entrou com client.cnf: $(cat "$dir/saida")"

# No script hands a password to a program's command line.
if grep -nE -- '-p"?\$|--password[= ]|MYSQL_PWD' "$root"/scripts/*.sh; then
    falha "senha em linha de comando nos scripts acima"
fi

((falhas == 0)) && echo "segredos: ok"
exit $((falhas > 0))
