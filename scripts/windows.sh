#!/usr/bin/env bash
# Ravelo for Windows, built here: the Windows SDK from Debian's sources (once,
# cached; scripts/winsdk.sh), ravelo.exe cross-built with warnings as errors,
# the installer build-windows/Ravelo-VERSION-x64.msi, and then that installer
# installed and walked under Wine (scripts/windows-check.sh).
#   scripts/windows.sh             all of it
#   scripts/windows.sh --no-run    stops at the installer
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run=1
[[ "${1:-}" == "--no-run" ]] && run=0

"$root/scripts/setup.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build \
    wixl qt6-translations-l10n qt6-base-dev qt6-base-dev-tools icoutils
sdk=$("$root/scripts/winsdk.sh" | tail -1)
out="$root/build-windows"
host_cmake=/usr/lib/x86_64-linux-gnu/cmake
start=$SECONDS

echo "== ravelo.exe"
cmake -S "$root" -B "$out/program" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELO_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DRAVELO_WINSDK="$sdk" -DCMAKE_PREFIX_PATH="$sdk" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" >/dev/null
cmake --build "$out/program" -j"$(nproc)" --target ravelo
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/program/CMakeCache.txt")

echo "== pasta do programa"
stage="$out/stage"
rm -rf "$stage"
mkdir -p "$stage/plugins"/{platforms,styles,sqldrivers} "$stage/translations"
cp "$out/program/ravelo.exe" "$stage/"
cp "$sdk/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
cp "$sdk/plugins/styles/qwindowsvistastyle.dll" "$stage/plugins/styles/"
cp "$sdk/plugins/sqldrivers/qsqlmysql.dll" "$stage/plugins/sqldrivers/"
# Debian's Qt translations serve Windows as they are.
cp /usr/share/qt6/translations/qtbase_pt_BR.qm "$stage/translations/"
cp "$root/ravelo.ini.example" "$stage/"
printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$stage/qt.conf"

# Every DLL the program and its plugins load, found by walking their imports;
# what is not in the SDK or the compiler's runtime is Windows' own.
dll_dirs=("$sdk/bin" "$sdk/lib/mariadb" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
declare -A seen=()
queue=("$stage/ravelo.exe" "$stage"/plugins/*/*.dll)
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        key=${dll,,}
        [[ -n ${seen[$key]:-} ]] && continue
        seen[$key]=1
        for dir in "${dll_dirs[@]}"; do
            if [[ -f "$dir/$dll" ]]; then
                cp "$dir/$dll" "$stage/"
                queue+=("$stage/$dll")
                break
            fi
        done
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/plugins/*/*.dll
# Explorer, the shortcut and the taskbar show the icon the executable carries.
wrestool -l --type=group_icon "$stage/ravelo.exe" | grep -q . || { echo "ravelo.exe sem ícone" >&2; exit 1; }
echo "   $(find "$stage" -type f | wc -l) arquivos, $(du -sh "$stage" | cut -f1)"

echo "== instalador"
msi="$out/Ravelo-$version-x64.msi"
(cd "$out" && find stage -type f | LC_ALL=C sort |
    wixl-heat -p stage/ --directory-ref INSTALLDIR --component-group RaveloFiles \
        --var var.SourceDir --win64 >"$out/files.wxs")
# The uninstall removes every folder it made, also those that hold only folders:
# one component per folder, each kept by a registry value, with a GUID of its own
# that stays the same from build to build.
guid() { md5sum <<<"ravelo-folder-$1" | sed -E 's/^(.{8})(.{4})(.{4})(.{4})(.{12}).*/\1-\2-\3-\4-\5/'; }
{
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
    echo '<ComponentGroup Id="RaveloFolders">'
    for id in INSTALLDIR $(grep -o 'Directory Id="dir[0-9A-F]*"' "$out/files.wxs" | cut -d'"' -f2 | sort -u); do
        echo "<ComponentRef Id=\"rm$id\"/>"
    done
    echo '</ComponentGroup>'
    for id in INSTALLDIR $(grep -o 'Directory Id="dir[0-9A-F]*"' "$out/files.wxs" | cut -d'"' -f2 | sort -u); do
        echo "<DirectoryRef Id=\"$id\"><Component Id=\"rm$id\" Guid=\"$(guid "$id")\" Win64=\"yes\">"
        echo "<RemoveFolder Id=\"rmf$id\" On=\"uninstall\"/>"
        echo "<RegistryValue Root=\"HKLM\" Key=\"Software\\Ravelo\\Pastas\" Name=\"$id\" Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/>"
        echo '</Component></DirectoryRef>'
    done
    echo '</Fragment></Wix>'
} >"$out/folders.wxs"
# wixl takes the source folder and the icon relative to where it runs.
cp "$root/resources/ravelo.ico" "$out/ravelo.ico"
(cd "$out" && wixl -a x64 -D Version="$version" -D SourceDir=stage -D Win64=yes -D IconFile=ravelo.ico -o "$msi" \
    "$root/packaging/windows/ravelo.wxs" files.wxs folders.wxs)
echo "   $msi ($(du -h "$msi" | cut -f1)), em $((SECONDS - start)) s depois do SDK"

if ((run)); then
    "$root/scripts/build.sh" >/dev/null
    "$root/scripts/windows-check.sh" "$msi" "$root/build/ravelo" "$out/telas"
fi
