#!/usr/bin/env bash
# Installs a Ravelo MSI silently under Wine in a throw-away prefix, on a private
# X display, and walks the main road with the installed ravelo.exe against a
# private MariaDB on loopback: log in as DEMO, the list, open order 1040, cut its
# item to 3, save. Then walks the same road with the Linux build on the same
# demo data and checks that both left the same rows. On the way, the installed
# program prints the shortage report through Wine's spooler to a private CUPS
# queue. Last, uninstalls and checks that nothing of the program is left.
# Screenshots of each step go to SHOTS.
#   windows-check.sh MSI LINUX_RAVELO SHOTS
# RAVELO_WINCHECK_KEEP=1 leaves the prefix, the server and the display behind for a look.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
msi=$(realpath "${1:?installer}")
linux_exe=$(realpath "${2:?Linux ravelo executable}")
shots=$(realpath -m "${3:?screenshot folder}")
# shellcheck source=secrets.sh
source "$root/scripts/secrets.sh"

"$root/scripts/setup.sh" wine wine64 xvfb xauth xdotool imagemagick mariadb-server mariadb-client \
    fonts-wine fonts-liberation cups libcups2 python3 locales >&2
# Wine's printers are the queues of the CUPS server it sees: a private one.
if [[ -z ${RAVELO_TEST_PRINT_JOBS:-} ]]; then
    exec "$root/scripts/with-test-cups.sh" "$0" "$@"
fi

# The shops' Windows speaks Brazilian Portuguese; Wine takes its locale from the
# Unix one, which must exist.
if ! locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then
    localedef -i pt_BR -f UTF-8 pt_BR.UTF-8
fi
export LANG=pt_BR.UTF-8
unset LC_ALL

work=$(mktemp -d /tmp/ravelo-windows.XXXXXX)
chmod 700 "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
cleanup() {
    wineserver -k 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    "$root/scripts/dbserver.sh" stop "$work/db" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
[[ -n ${RAVELO_WINCHECK_KEEP:-} ]] && trap - EXIT

step() { echo "== $*"; }
fail() { echo "FALHOU: $*" >&2; exit 1; }

# The demo shop on a private server.
port=${RAVELO_WINCHECK_PORT:-33406}
key=4821
head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | secret_file "$work/password"
export RAVELO_DB_PASSWORD=$(cat "$work/password")
"$root/scripts/dbserver.sh" start "$work/db" "$port" >/dev/null
client_cnf "$work/client.cnf"
sql() { mariadb --defaults-file="$work/client.cnf" -h127.0.0.1 -P"$port" "$@"; }
load_demo() {
    sql -e "DROP DATABASE IF EXISTS vedira; CREATE DATABASE vedira CHARACTER SET utf8mb4"
    sql vedira <"$root/db/schema.sql"
    { echo "SET @chave = '$key';"; cat "$root/db/demo.sql"; } | sql vedira
}
# What a cut writes; the time of day of the rupture differs between two runs.
dump_cut() {
    sql vedira -e "UPDATE ruptura SET Hora = NULL"
    mariadb-dump --defaults-file="$work/client.cnf" -h127.0.0.1 -P"$port" --skip-extended-insert \
        --skip-dump-date --compact --no-create-info vedira pedido pedidoitens ruptura cadprod
}
# Configuration beside the executable, as a shop keeps it (a Windows text file).
configure() { ravelo_config "$1" "$port" "$key" '\r\n'; }

# A private X display, 1366x768 as the shops' screens.
exec 5< <(Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&5
read -r display <&5
export DISPLAY=:$display
mkdir -p "$shots"

shot() { import -display "$DISPLAY" -window root "$shots/$1.png"; echo "   tela: $shots/$1.png"; }
# Waits for a window whose title matches the pattern $1, up to $2 seconds.
# (Titles with accents are matched by their plain part: X may keep them in Latin-1.)
wait_window() {
    local t=0
    until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
        ((t++ < $2 * 5)) || return 1
        sleep 0.2
    done
}
# Gives the keyboard to the window whose title matches $1 and types the keys that follow.
keys_to() {
    local w
    w=$(xdotool search --onlyvisible --name "$1" | tail -1)
    xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w"
    shift
    xdotool key --delay 80 "$@"
}

# From the list, on order 1040: the shortage report (F8), printed (Ctrl+P) on the
# default printer through the system's print dialog, then back to the list, and
# the order opened.
print_report() {
    local before
    before=$(find "$RAVELO_TEST_PRINT_JOBS" -name 'Ravelo_Laser-*' | wc -l)
    xdotool key F8
    wait_window "^Falta de Estoque$" 30 || { shot windows-0-falhou; fail "o relatório de falta de estoque não abriu"; }
    sleep 1
    shot windows-3a-relatorio
    keys_to "^Falta de Estoque$" ctrl+p
    sleep 3
    shot windows-3b-impressao
    xdotool key Return
    local t=0
    until (($(find "$RAVELO_TEST_PRINT_JOBS" -name 'Ravelo_Laser-*' | wc -l) > before)); do
        ((t++ < 100)) || { shot windows-0-falhou; fail "o relatório não chegou à fila de impressão"; }
        sleep 0.2
    done
    sleep 1
    local job
    job=$(ls -t "$RAVELO_TEST_PRINT_JOBS"/Ravelo_Laser-* | head -1)
    head -c 4 "$job" | grep -q '%!PS' || fail "o trabalho impresso não é PostScript: $(head -c 40 "$job" | od -c | head -2)"
    echo "   relatório impresso pelo spooler do Wine: $(stat -c %s "$job") bytes de PostScript na fila Ravelo_Laser"
    cp "$job" "$shots/relatorio-impresso.ps"
    keys_to "^Falta de Estoque$" Escape
    sleep 1
    keys_to "^Ravelo$" Return
}

# The main road with the program started by the command given.
walk() {
    local tag=$1
    shift
    "$@" >"$work/$tag.out" 2>&1 &
    local app=$!
    wait_window "^Login do Sistema$" 90 || { cat "$work/$tag.out" >&2; shot "$tag-0-falhou"; fail "$tag: a janela de login não apareceu"; }
    sleep 1
    shot "$tag-1-login"
    keys_to "^Login do Sistema$" D E M O Return
    sleep 0.5
    xdotool type --delay 80 demo
    xdotool key Return
    wait_window "^Ravelo$" 60 || { shot "$tag-0-falhou"; fail "$tag: a lista não apareceu depois do login"; }
    sleep 2
    shot "$tag-2-lista"
    keys_to "^Ravelo$" ctrl+f
    xdotool type --delay 80 1040
    xdotool key Return
    sleep 0.5
    if [[ $tag == windows ]]; then
        print_report
    else
        xdotool key Return
    fi
    wait_window "^Lista de Produtos$" 30 || { shot "$tag-0-falhou"; fail "$tag: o pedido 1040 não abriu"; }
    sleep 1
    shot "$tag-3-pedido"
    keys_to "^Lista de Produtos$" 3 Return
    sleep 0.5
    shot "$tag-4-corte"
    xdotool key ctrl+s
    wait_window "^Aten" 20 || { shot "$tag-0-falhou"; fail "$tag: a confirmação do corte não apareceu"; }
    sleep 0.5
    shot "$tag-5-confirmacao"
    local question
    question=$(xdotool search --onlyvisible --name "^Aten" | tail -1)
    keys_to "^Aten" Return
    # The answer is another box with the same title: wait for one that is not the question.
    local t=0
    until xdotool search --onlyvisible --name "^Aten" 2>/dev/null | grep -qvx "$question"; do
        ((t++ < 150)) || { shot "$tag-0-falhou"; fail "$tag: a resposta do corte não apareceu"; }
        sleep 0.2
    done
    sleep 0.5
    shot "$tag-6-gravado"
    keys_to "^Aten" Return
    sleep 1
    kill "$app" 2>/dev/null || true
    [[ $tag == windows ]] && wineserver -k 2>/dev/null
    wait "$app" 2>/dev/null || true
}

step "prefixo Wine novo"
wineboot -i >/dev/null 2>&1
wineserver -w
# The reports' Courier New is Windows' own font; Wine draws it with a metric twin.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ /d 'Liberation Mono' /f >/dev/null 2>&1
wineserver -w

step "instalação silenciosa de $(basename "$msi")"
wine msiexec /i "$msi" /qn /l*v "$work/install.log" || { iconv -f utf-16 -t utf-8 "$work/install.log" | tail -30 >&2; fail "a instalação falhou"; }
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Ravelo"
[[ -f "$installed/ravelo.exe" ]] || fail "ravelo.exe não está em Program Files\\Ravelo"
[[ -f "$installed/ravelo.ini.example" ]] || fail "ravelo.ini.example não foi instalado"
# Windows puts a per-machine shortcut in the common Start menu; Wine's installer
# puts it in the user's. Either is the installer's shortcut.
menu=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Ravelo/Ravelo.lnk' | head -1)
[[ -n "$menu" ]] || fail "o atalho do menu Iniciar não foi criado"
strings -el "$menu" | grep -qi 'ravelo\.ico' || fail "o atalho do menu Iniciar não tem o ícone do Ravelo"
echo "   atalho: ${menu#"$WINEPREFIX/"}"
echo "   $(find "$installed" -type f | wc -l) arquivos em Program Files\\Ravelo, atalho no menu Iniciar"

step "caminho principal no ravelo.exe instalado"
load_demo
configure "$installed"
walk windows wine "C:\\Program Files\\Ravelo\\ravelo.exe"
dump_cut >"$work/windows.sql"

step "o mesmo caminho no programa para Linux"
load_demo
mkdir -p "$work/linux"
cp "$linux_exe" "$work/linux/ravelo"
configure "$work/linux"
walk linux "$work/linux/ravelo"
dump_cut >"$work/linux.sql"

step "as linhas gravadas"
if ! diff -u "$work/linux.sql" "$work/windows.sql" >"$work/diff"; then
    cat "$work/diff" >&2
    fail "o corte do ravelo.exe gravou linhas diferentes das do programa para Linux"
fi
load_demo
dump_cut >"$work/before.sql"
if cmp -s "$work/before.sql" "$work/windows.sql"; then
    fail "o corte não gravou nada"
fi
echo "   pedido, itens, ruptura e estoque iguais aos do programa para Linux"

step "desinstalação"
rm -f "$installed/sys.txt" "$installed/ravelo.ini" "$installed/ravelo-sql.log"
wine msiexec /x "$msi" /qn || fail "a desinstalação falhou"
wineserver -w
[[ ! -e "$installed" ]] || { find "$installed" >&2; fail "sobrou algo em Program Files\\Ravelo"; }
[[ ! -e "$(dirname "$menu")" ]] || fail "sobrou o atalho no menu Iniciar"
! wine reg query 'HKLM\Software\Ravelo' >/dev/null 2>&1 || fail "sobrou a chave HKLM\\Software\\Ravelo"
echo "   nada do Ravelo ficou no prefixo"
echo "Windows: instalação, caminho principal e desinstalação OK"
