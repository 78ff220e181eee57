#!/usr/bin/env bash
# Installs what Ravelo needs to build, test and run, from Debian packages only.
# Idempotent: packages already installed are skipped.
#   setup.sh            what the build, the tests and the demo need
#   setup.sh PKG...     only the packages named
set -euo pipefail

PKGS=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql
      mariadb-server mariadb-client libcurl4-openssl-dev libgtest-dev libgmock-dev
      xvfb xauth xdotool imagemagick poppler-utils python3-pyftpdlib fonts-dejavu-core
      qt6-translations-l10n fonts-wine
      fonts-liberation cups printer-driver-cups-pdf libcups2-dev python3-aiosmtpd
      libmariadb-dev clang-14 libclang-rt-14-dev locales)
all=1
(($#)) && PKGS=("$@") && all=0

missing=()
for p in "${PKGS[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"
if ((${#missing[@]})); then
    echo "Instalando: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The shops' locale, as a Brazilian workstation has it: the program must not
# depend on the C library's number format.
if ((all)) && ! locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then
    $SUDO localedef -i pt_BR -f UTF-8 pt_BR.UTF-8
fi
