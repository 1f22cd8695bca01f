#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links that mingw-w64 does not
# ship: freeglut, as a static library from Debian's own source package, and
# GoogleTest from the sources of Debian's googletest package. Both are
# installed into DEPS_DIR/prefix; a later run with the same package versions
# and toolchain file keeps them.
#   scripts/build-windows-deps.sh DEPS_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

deps_dir=$(realpath -m "${1:?usage: $0 DEPS_DIR}")
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
prefix=$deps_dir/prefix

# apt-get source needs deb-src entries, which a stock Debian 12 lacks. They
# are derived from the machine's own binary entries, so the same mirror and
# suites serve both.
enable_source_packages() {
    [ -n "$(apt-cache showsrc freeglut 2>/dev/null)" ] && return
    local deb822=/etc/apt/sources.list.d/debian.sources
    if [ -f "$deb822" ]; then
        sed 's/^Types: deb$/Types: deb-src/' "$deb822" \
            | $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
            | $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    $sudo apt-get update -qq
}

package_version() {
    dpkg-query -W -f='${Version}' "$1"
}

source_version() {
    apt-cache showsrc "$1" | sed -n 's/^Version: //p' | head -n 1
}

# Runs a step with its output in a log, shown only when the step fails.
logged() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log"
        return 1
    fi
}

cross_build() {
    local source=$1 build=$2
    shift 2
    logged "$build.configure.log" cmake -S "$source" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    logged "$build.build.log" cmake --build "$build" -j "$jobs"
    logged "$build.install.log" cmake --install "$build"
}

build_freeglut() {
    rm -rf "$deps_dir/freeglut"
    mkdir -p "$deps_dir/freeglut"
    (cd "$deps_dir/freeglut" && logged source.log apt-get source -qq "freeglut=$1")
    local source
    source=$(find "$deps_dir/freeglut" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*')
    cross_build "$source" "$deps_dir/freeglut/build" \
        -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
        -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON
}

build_googletest() {
    rm -rf "$deps_dir/googletest"
    cross_build /usr/src/googletest "$deps_dir/googletest" -DBUILD_GMOCK=OFF
}

enable_source_packages
freeglut_version=$(source_version freeglut)
stamp="freeglut $freeglut_version, googletest $(package_version googletest)"
stamp+=", toolchain $(sha1sum <"$toolchain" | cut -d' ' -f1)"
stamp+=", script $(sha1sum <"$0" | cut -d' ' -f1)"
if [ "$(cat "$prefix/stamp" 2>/dev/null)" = "$stamp" ]; then
    exit 0
fi

rm -rf "$prefix"
mkdir -p "$deps_dir"
build_freeglut "$freeglut_version"
build_googletest
echo "$stamp" >"$prefix/stamp"
