#!/usr/bin/env bash
# Builds the Windows SDK that ravelo.exe is cross-built against, from Debian's own
# sources with mingw-w64: the MariaDB client library, libcurl (Schannel) and
# Qt's qtbase (the modules and features the program uses, with the MySQL driver).
# Each part is built once into the cache folder and again only when its source
# version or its recipe below changes. Prints the SDK's folder on the last line.
#
#   RAVELO_WINSDK_CACHE   cache folder (default /var/cache/ravelo-winsdk)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${RAVELO_WINSDK_CACHE:-/var/cache/ravelo-winsdk}
jobs=$(nproc)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

"$root/scripts/setup.sh" g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev xz-utils \
    qt6-base-dev qt6-base-dev-tools >&2

log() { echo "[winsdk $(date +%H:%M:%S)] $*" >&2; }

# apt-get source needs the source indexes; they mirror the binary entries.
enable_sources() {
    if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
       ! grep -qs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
        log "adding Debian's source indexes"
        if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
                > /etc/apt/sources.list.d/ravelo-deb-src.sources
        else
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/ravelo-deb-src.list
        fi
        apt-get update -qq
    elif ! apt-cache showsrc qt6-base >/dev/null 2>&1 || [[ -z $(apt-cache showsrc qt6-base 2>/dev/null) ]]; then
        apt-get update -qq
    fi
}

# Downloads the source package PKG (the newest version whose files the archive
# still serves) into $cache/src and prints its .dsc path.
fetch() {
    local pkg=$1 v
    mkdir -p "$cache/src"
    for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2}' | sort -rV); do
        local dsc
        dsc="$cache/src/${pkg}_${v#*:}.dsc"
        if [[ ! -f $dsc ]]; then
            (cd "$cache/src" && apt-get source -qq --download-only "$pkg=$v" >/dev/null 2>&1) || continue
        fi
        [[ -f $dsc ]] && { echo "$dsc"; return; }
    done
    echo "winsdk: could not download the source package $pkg" >&2
    return 1
}

version_of() { sed -n 's/^Version: //p' "$1" | head -1; }

# A part is current when its stamp holds the same key: source version plus recipe.
stamp_key() { printf '%s\n%s\n' "$1" "$(declare -f "$2" cmake_part)" | sha256sum | cut -c1-16; }
current() { [[ -f "$sdk/.$1" && $(cat "$sdk/.$1") == "$2" ]]; }

# Configures, builds and installs one CMake project into the SDK, its output in
# BUILD.log (the end of it shown when a step fails).
cmake_part() {
    local src=$1 b=$2
    shift 2
    { cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdk" "$@" &&
        cmake --build "$b" -j"$jobs" && cmake --install "$b"; } >"$b.log" 2>&1 ||
        { grep -m5 -B2 -A10 'error:\|FAILED' "$b.log" >&2 || tail -30 "$b.log" >&2; return 1; }
}

build_mariadb() {
    local dsc=$1 src=$2 b="$cache/build/mariadb"
    local upstream
    upstream=$(version_of "$dsc"); upstream=${upstream#*:}; upstream=${upstream%%-*}
    rm -rf "$src" "$b"; mkdir -p "$src"
    # Only the client library is needed, not the server's tree. The password
    # plugins that MySQL 8 and MariaDB servers ask for are built in, so no
    # plugin folder has to be found at run time.
    tar xzf "$cache/src/mariadb_${upstream}.orig.tar.gz" -C "$src" --strip-components=1 \
        --wildcards "mariadb-${upstream}/libmariadb/*"
    cmake_part "$src/libmariadb" "$b" \
        -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF -DWITH_SSL=SCHANNEL -DWITH_EXTERNAL_ZLIB=OFF \
        -DWITH_MSI=OFF -DWITH_DOCS=OFF \
        -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC \
        -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=STATIC
}

build_curl() {
    local dsc=$1 src=$2 b="$cache/build/curl"
    rm -rf "$src" "$b"
    dpkg-source --no-check -x "$dsc" "$src" >/dev/null
    # Only what the program speaks: SMTP(S) for mail, FTP(S) and HTTP(S) for downloads.
    cmake_part "$src" "$b" -DBUILD_SHARED_LIBS=ON \
        -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
        -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
        -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
        -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_DISABLE_DICT=ON -DCURL_DISABLE_GOPHER=ON \
        -DCURL_DISABLE_IMAP=ON -DCURL_DISABLE_POP3=ON -DCURL_DISABLE_RTSP=ON -DCURL_DISABLE_TELNET=ON \
        -DCURL_DISABLE_TFTP=ON -DCURL_DISABLE_MQTT=ON -DCURL_DISABLE_SMB=ON
}

build_qt() {
    local dsc=$1 src=$2 b="$cache/build/qtbase"
    rm -rf "$src" "$b"
    dpkg-source --no-check -x "$dsc" "$src" >/dev/null
    # Trimmed to what ravelo.exe loads: no network, XML, D-Bus, test library,
    # other SQL drivers, FreeType/HarfBuzz (Windows draws text itself) or image
    # formats beyond PNG and ICO. Tablet events are off: Debian's repacked source
    # lacks the Windows tablet header. OpenGL stays on: the Windows platform
    # plugin of this version does not build without it, and Direct2D too: the
    # print engine uses the DirectWrite font engine that only comes with it.
    cmake_part "$src" "$b" -DBUILD_SHARED_LIBS=ON \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF \
        -DFEATURE_testlib=OFF -DFEATURE_sql=ON -DFEATURE_sql_mysql=ON \
        -DMySQL_INCLUDE_DIR="$sdk/include/mariadb" -DMySQL_LIBRARY="$sdk/lib/mariadb/liblibmariadb.dll.a" \
        -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_odbc=OFF \
        -DFEATURE_sql_db2=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF \
        -DINPUT_openssl=no -DFEATURE_system_zlib=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_freetype=OFF -DFEATURE_harfbuzz=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_textmarkdownreader=OFF \
        -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF
}

enable_sources
mdb_dsc=$(fetch mariadb)
curl_dsc=$(fetch curl)
qt_dsc=$(fetch qt6-base)
mdb_key=$(stamp_key "$(version_of "$mdb_dsc")" build_mariadb)
curl_key=$(stamp_key "$(version_of "$curl_dsc")" build_curl)
# Qt's MySQL driver links the client library's import library: its version, not its recipe.
qt_key=$(stamp_key "$(version_of "$qt_dsc") $(version_of "$mdb_dsc")" build_qt)

# One folder per Qt and client library pair, so a version change never mixes old files in.
sdk="$cache/sdk-$qt_key"
mkdir -p "$sdk" "$cache/build"

for part in mariadb curl qt; do
    case $part in
        mariadb) key=$mdb_key dsc=$mdb_dsc ;;
        curl) key=$curl_key dsc=$curl_dsc ;;
        qt) key=$qt_key dsc=$qt_dsc ;;
    esac
    if current "$part" "$key"; then
        log "$part $(version_of "$dsc"): current"
        continue
    fi
    log "$part $(version_of "$dsc"): building"
    start=$SECONDS
    "build_$part" "$dsc" "$cache/build/$part-src"
    echo "$key" >"$sdk/.$part"
    rm -rf "$cache/build/$part-src" "$cache/build/$part"
    log "$part: built in $((SECONDS - start)) s"
done
echo "$sdk"
