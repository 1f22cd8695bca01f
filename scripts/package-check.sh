#!/usr/bin/env bash
# The install, as users get it. First a library-only build, configured with
# the GL and GLUT packages hidden: its tests pass, and it installs the mesh
# library for a consumer project. Then the Debian package: built with CPack,
# installed on a minimal Debian 12 made by debootstrap (in a chroot), then
# installed here with apt-get (root), its programs and manual pages run from
# the installed paths, the consumer project built against the installed CMake
# package, and the package removed again.
#   scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

build_dir=$(realpath -m "${1:-build-package}")
apt_get=($sudo apt-get -o DPkg::Lock::Timeout=600)

fail() { echo "package-check: $*" >&2; exit 1; }

scripts/install-deps.sh
mkdir -p "$build_dir"

# A closed tetrahedron with outward normals: 4 triangles, area 1.5 + sqrt(3)/2.
model=$build_dir/tetrahedron.stl
cat >"$model" <<'STL'
solid tetrahedron
facet normal 0 0 -1
outer loop
vertex 0 0 0
vertex 0 1 0
vertex 1 0 0
endloop
endfacet
facet normal 0 -1 0
outer loop
vertex 0 0 0
vertex 1 0 0
vertex 0 0 1
endloop
endfacet
facet normal -1 0 0
outer loop
vertex 0 0 0
vertex 0 0 1
vertex 0 1 0
endloop
endfacet
facet normal 0.57735026 0.57735026 0.57735026
outer loop
vertex 1 0 0
vertex 0 1 0
vertex 0 0 1
endloop
endfacet
endsolid tetrahedron
STL
version=$(sed -n 's/^project(stlview VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# Builds tests/consumer against the StlMesh package found under PREFIX and
# checks that it came from there and reads the model.
check_consumer() {
    local prefix=$1 consumer_dir=$2
    rm -rf "$consumer_dir"
    cmake -S tests/consumer -B "$consumer_dir" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    local found
    found=$(sed -n 's/^StlMesh_DIR:PATH=//p' "$consumer_dir/CMakeCache.txt")
    case $found in
        "$prefix"/*) ;;
        *) fail "the consumer found StlMesh in '$found', not under $prefix" ;;
    esac
    cmake --build "$consumer_dir" >/dev/null
    local expected="StlMesh $version: 4 triangles, area 2.366"
    local printed
    printed=$("$consumer_dir/stlmesh_consumer" "$model")
    [ "$printed" = "$expected" ] || fail "the consumer printed '$printed', not '$expected'"
}

# A minimal Debian 12, as debootstrap makes it (kept as a tarball between
# runs, unpacked afresh each time), installs the package with the
# dependencies it declares from Debian's archive, and its programs then find
# every library they load. The build machine cannot show this: it has all
# the development packages.
check_on_fresh_debian() {
    local deb=$1 base=$build_dir/debian-12-minbase.tar root=$build_dir/debian-12
    if [ ! -f "$base" ]; then
        rm -rf "$root"
        $sudo debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian \
            >"$build_dir/debootstrap.log" || fail "debootstrap failed: see $build_dir/debootstrap.log"
        $sudo tar -C "$root" -cf "$base" .
    fi
    $sudo rm -rf "$root"
    mkdir -p "$root"
    $sudo tar -C "$root" -xf "$base"
    $sudo cp "$deb" "$model" "$root/tmp/"
    $sudo cp /etc/resolv.conf "$root/etc/"
    $sudo chroot "$root" sh -c 'cd /tmp && apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./stlview_*.deb' \
        >"$build_dir/fresh-install.log" 2>&1 || fail "no install on Debian 12: see $build_dir/fresh-install.log"
    local program
    for program in stlview stltool; do
        if $sudo chroot "$root" ldd "/usr/bin/$program" | grep 'not found'; then
            fail "$program misses libraries on a fresh Debian 12"
        fi
    done
    $sudo chroot "$root" stltool info /tmp/tetrahedron.stl >/dev/null || fail "stltool info fails on a fresh Debian 12"
    $sudo rm -rf "$root"
}

# Library only: nothing may look for GL, GLUT or X11.
library_dir=$build_dir/library-only
library_prefix=$build_dir/library-only-prefix
cmake -S . -B "$library_dir" -DSTLVIEW_BUILD_VIEWER=OFF -DSTLVIEW_BUILD_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON -DCMAKE_DISABLE_FIND_PACKAGE_GLUT=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
cmake --build "$library_dir" -j "$jobs"
ctest --test-dir "$library_dir" --output-on-failure -j "$jobs"
rm -rf "$library_prefix"
cmake --install "$library_dir" --prefix "$library_prefix" >/dev/null
[ ! -e "$library_prefix/bin/stlview" ] || fail "the library-only build installed the viewer"
[ -e "$library_prefix/bin/stltool" ] || fail "the library-only build installed no stltool"
if ldd "$library_prefix/bin/stltool" | grep -q 'libGL\|libglut'; then
    fail "the library-only stltool links GL"
fi
check_consumer "$library_prefix" "$build_dir/consumer-library-only"

# The tree taken into another project with add_subdirectory, beside that
# project's own util target and Float3 type: the library alone is built, and
# nothing looks for GL, GLUT, X11 or GoogleTest.
embedding_dir=$build_dir/embedding
rm -rf "$embedding_dir"
cmake -S tests/embedding -B "$embedding_dir" --no-warn-unused-cli -DSTLVIEW_SOURCE_DIR="$PWD" \
    -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON -DCMAKE_DISABLE_FIND_PACKAGE_GLUT=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build "$embedding_dir" -j "$jobs" >/dev/null
[ ! -e "$embedding_dir/stlview/stltool" ] || fail "the embedded tree built stltool"
printed=$("$embedding_dir/stlmesh_embedding" "$model")
[ "$printed" = "4 triangles, diagonal squared 3.000" ] ||
    fail "the embedding project printed '$printed'"

# Imports the Python module installed in FOLDER with Debian's python3, away
# from the source and build trees (PYTHONPATH=EXTRA_PATH, may be empty),
# reads the model with it, and checks that pictures are there exactly when
# RENDER is yes.
check_python_module() {
    local folder=$1 extra_path=$2 render=$3
    (cd / && PYTHONPATH=$extra_path PYTHONDONTWRITEBYTECODE=1 \
        /usr/bin/python3 - "$model" "$folder" "$render" <<'PY'
import sys, stlmesh
model, folder, render = sys.argv[1:]
assert stlmesh.__file__.startswith(folder + "/stlmesh/"), stlmesh.__file__
mesh = stlmesh.read(model)
assert mesh.info()["triangles"] == 4 and mesh.check()["sound"], mesh.info()
assert hasattr(stlmesh, "render") == (render == "yes"), "render"
PY
    ) || fail "the Python module installed in $folder fails"
}
python_folder=$(echo "$library_prefix"/lib/python3*/dist-packages)
check_python_module "$python_folder" "$python_folder" no

# The Debian package. A package left installed by an earlier run would make
# apt-get keep it, so it goes first.
package_dir=$build_dir/deb
cmake -S . -B "$package_dir" -DCMAKE_BUILD_TYPE=Release \
    -DSTLVIEW_BUILD_TESTS=OFF -DSTLVIEW_BUILD_BENCH=OFF
cmake --build "$package_dir" -j "$jobs"
rm -f "$package_dir"/stlview_*.deb
(cd "$package_dir" && cpack -G DEB)
dpkg-deb --field "$package_dir"/stlview_*.deb Package Version Depends
check_on_fresh_debian "$(echo "$package_dir"/stlview_*.deb)"

remove_package() { "${apt_get[@]}" remove -y -qq stlview >/dev/null; }
if dpkg-query -W -f='${Status}' stlview 2>/dev/null | grep -q "ok installed"; then
    remove_package
fi
trap remove_package EXIT
(cd "$package_dir" && DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -qq ./stlview_*.deb)

[ "$(command -v stlview)" = /usr/bin/stlview ] || fail "stlview is not /usr/bin/stlview"
if ldd /usr/bin/stlview | grep 'not found'; then
    fail "the package's dependencies leave libraries of stlview unresolved"
fi
printed=$(env -u DISPLAY stlview --version)
[ "$printed" = "stlview $version" ] || fail "stlview --version printed '$printed'"

[ "$(command -v stltool)" = /usr/bin/stltool ] || fail "stltool is not /usr/bin/stltool"
stltool --version | grep -qF "$version" || fail "stltool --version does not say $version"
stltool info "$model" >"$build_dir/info.txt" || fail "stltool info failed"
[ -s "$build_dir/info.txt" ] || fail "stltool info printed nothing"
for program in stlview stltool; do
    case $(man -w "$program") in
        /usr/share/man/man1/"$program".1*) ;;
        *) fail "man finds no installed page for $program" ;;
    esac
    MANWIDTH=80 man -P cat "$program" | grep -qx "EXIT STATUS" || fail "man $program shows no exit status"
done

check_consumer /usr "$build_dir/consumer-installed"
# The package puts the module where Debian's python3 finds it. When the
# packages are split, python3-stlmesh (the CMake install component of that
# name) is the one to install and import here and on the fresh Debian.
check_python_module /usr/lib/python3/dist-packages "" yes

trap - EXIT
remove_package
[ ! -e /usr/bin/stlview ] && [ ! -e /usr/lib/cmake/StlMesh ] || fail "removing the package left its files"
echo "package-check: the library-only build and the Debian package $version work"
