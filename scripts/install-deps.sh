#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages the build and the tests need, and only
# those that are missing. Needs root, or sudo for apt-get.
#   scripts/install-deps.sh            the native (Linux) build
#   scripts/install-deps.sh windows    the Windows cross build and Wine
#   scripts/install-deps.sh fuzz       the native build plus clang for the
#                                      fuzzers (scripts/run-fuzzers.sh)
#   scripts/install-deps.sh format     clang-format alone (the CI format check)
#   scripts/install-deps.sh bench      the native build plus the benchmark's
#                                      optional peers (never needed by CI)
set -euo pipefail
. "$(dirname "$0")/common.sh"

packages=(
    build-essential cmake pkg-config
    libgtest-dev
    libcli11-dev nlohmann-json3-dev
    libfast-float-dev lib3mf-dev
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev
    libegl-dev libegl-mesa0 libstb-dev
    xvfb xauth xdotool
    admesh python3-stl
    locales
    python3-dev pybind11-dev python3-numpy python3-pytest
    python3-distributed python3-dask python3-tqdm
    man-db desktop-file-utils shared-mime-info libxml2-utils file dpkg-dev debootstrap lintian
)

if [ "${1:-}" = bench ]; then
    packages+=(libmeshoptimizer-dev libassimp-dev time)
fi

if [ "${1:-}" = fuzz ]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi

if [ "${1:-}" = format ]; then
    packages=(clang-format-14)
fi

if [ "${1:-}" = windows ]; then
    # dpkg-dev unpacks the freeglut source package; googletest ships the
    # GoogleTest sources that are built again for Windows.
    packages=(
        cmake dpkg-dev googletest
        libcli11-dev nlohmann-json3-dev libstb-dev libfast-float-dev
        mingw-w64 g++-mingw-w64-x86-64
        wine wine64
        libgl1-mesa-dri xvfb xauth xdotool
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
