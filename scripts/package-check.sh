#!/usr/bin/env bash
# The install, as users get it. First a library-only build, configured with
# the GL and GLUT packages hidden: its tests pass, and it installs the mesh
# library for a consumer project; the tree embedded in another project builds
# the library alone. Then the Debian packages: built with CPack,
# checked by lintian (no error, no warning), and each installed alone on a
# minimal Debian 12 made by debootstrap (in a chroot, unpacked afresh for
# each package) with the dependencies it declares from Debian's archive:
# stltool reads a model there with no X library present, then draws a
# thumbnail once its recommended EGL is added; stlview opens the bundled
# model from any folder (on a virtual X server); a consumer project builds
# against libstlmesh-dev. The build machine itself installs nothing.
#   scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

build_dir=$(realpath -m "${1:-build-package}")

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

# A minimal Debian 12, as debootstrap makes it, kept as a tarball between
# runs. Each package gets a fresh copy; the package lists and the packages
# downloaded by one copy are handed to the next, so a run fetches each
# package from the archive once.
base=$build_dir/debian-12-minbase.tar
root=$build_dir/debian-12
apt_cache=$build_dir/debian-12-apt
make_base() {
    [ -f "$base" ] && return
    $sudo rm -rf "$root"
    $sudo debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian \
        >"$build_dir/debootstrap.log" || fail "debootstrap failed: see $build_dir/debootstrap.log"
    $sudo tar -C "$root" -cf "$base" .
}

fresh_root() {
    $sudo rm -rf "$root"
    mkdir -p "$root"
    $sudo tar -C "$root" -xf "$base"
    $sudo cp /etc/resolv.conf "$root/etc/"
    if [ -d "$apt_cache/lists" ]; then
        $sudo cp -a "$apt_cache/lists/." "$root/var/lib/apt/lists/"
        $sudo cp -a "$apt_cache/archives/." "$root/var/cache/apt/archives/"
    fi
    $sudo cp "$model" "$root/tmp/"
}

keep_downloads() {
    mkdir -p "$apt_cache/lists" "$apt_cache/archives"
    $sudo cp -a "$root/var/lib/apt/lists/." "$apt_cache/lists/"
    $sudo cp -a "$root/var/cache/apt/archives/." "$apt_cache/archives/"
    $sudo rm -rf "$root"
}

in_root() { $sudo chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

# Installs the named .deb files (copied into the root) and Debian packages,
# with APT_OPTIONS, logging to LOG.
install_in_root() {
    local log=$1; shift
    local items=() item
    for item in "$@"; do
        case $item in
            *.deb) $sudo cp "$item" "$root/tmp/"; items+=("/tmp/$(basename "$item")") ;;
            *) items+=("$item") ;;
        esac
    done
    in_root sh -c '[ -n "$(ls /var/lib/apt/lists/*_Packages 2>/dev/null)" ] || apt-get update -qq' \
        >"$log" 2>&1 || fail "apt-get update failed in the chroot: see $log"
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ${apt_options:-} "${items[@]}" \
        >>"$log" 2>&1 || fail "no install on Debian 12: see $log"
}

no_missing_libraries() {
    if in_root ldd "$1" | grep 'not found'; then fail "$1 misses libraries on a fresh Debian 12"; fi
}

# stltool alone, without its recommendations: no X, GLUT or GL vendor
# library comes with it, and it reads a model; pictures then say what they
# lack. With the recommended EGL it draws a thumbnail as a file manager asks.
check_stltool_alone() {
    fresh_root
    apt_options=--no-install-recommends install_in_root "$build_dir/install-stltool.log" "$deb_dir"/stltool_*.deb
    no_missing_libraries /usr/bin/stltool
    local x_library
    x_library=$(in_root sh -c 'ls /usr/lib/*/libX11.so* /usr/lib/*/libglut.so* /usr/lib/*/libGLX.so* 2>/dev/null' || true)
    [ -z "$x_library" ] || fail "stltool brings in X libraries: $x_library"
    in_root stltool info /tmp/tetrahedron.stl >/dev/null || fail "stltool info fails with only stltool installed"
    local said
    said=$(in_root stltool thumbnail /tmp/tetrahedron.stl /tmp/thumbnail.png 2>&1 || true)
    grep -q "libegl1" <<<"$said" || fail "stltool thumbnail without EGL did not name libegl1: $said"
    install_in_root "$build_dir/install-stltool-recommends.log" libegl1 libgl1-mesa-dri
    in_root stltool thumbnail -s 128 /tmp/tetrahedron.stl /tmp/thumbnail.png \
        || fail "stltool thumbnail fails with its recommendations installed"
    file "$root/tmp/thumbnail.png" | grep -q "PNG image data, 128 x" || fail "the thumbnail is no 128-pixel PNG"
    keep_downloads
}

# stlview alone, started with no file from a folder without a model, on a
# virtual X server of the build machine (the chroot shares its sockets):
# it opens the bundled model.
check_stlview_alone() {
    fresh_root
    install_in_root "$build_dir/install-stlview.log" "$deb_dir"/stlview_*.deb
    no_missing_libraries /usr/bin/stlview
    local report=$root/tmp/stlview-report.txt
    xvfb-run -a -s "-ac -screen 0 640x480x24" bash -c '
        '"$sudo"' chroot "$1" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" sh -c "cd /tmp && exec stlview" \
            >"$2" 2>&1 &
        viewer=$!
        for _ in $(seq 600); do
            grep -q "^Camera Dist:" "$2" && break
            kill -0 $viewer 2>/dev/null || break
            sleep 0.1
        done
        kill $viewer 2>/dev/null || true
        wait $viewer 2>/dev/null || true' viewer "$root" "$report"
    local triangles
    triangles=$(sed -n 's/^Triangle Count: //p' "$report")
    [ -n "$triangles" ] && [ "$triangles" != 0 ] \
        || fail "stlview without a file did not load the bundled model: $(cat "$report")"
    echo "package-check: stlview opened the bundled model: $triangles triangles"
    keep_downloads
}

# python3-stlmesh alone: Debian's python3 imports it from its own folder,
# away from any source tree, and reads the model with it.
check_python_alone() {
    fresh_root
    apt_options=--no-install-recommends install_in_root "$build_dir/install-python3-stlmesh.log" \
        "$deb_dir"/python3-stlmesh_*.deb
    in_root sh -c 'cd / && python3 - /tmp/tetrahedron.stl' <<'PY' ||
import sys, stlmesh
assert stlmesh.__file__.startswith("/usr/lib/python3/dist-packages/stlmesh/"), stlmesh.__file__
mesh = stlmesh.read(sys.argv[1])
assert mesh.info()["triangles"] == 4 and mesh.check()["sound"], mesh.info()
assert hasattr(stlmesh, "render"), "render"
PY
        fail "python3 cannot read a model with only python3-stlmesh installed"
    # Dask is only recommended: without it the batch run says what it needs.
    { in_root sh -c 'cd / && stlmesh-batch info /tmp/tetrahedron.stl' 2>&1 || true; } \
        | grep -q python3-distributed \
        || fail "stlmesh-batch without Dask does not name python3-distributed"
    keep_downloads
}

# libstlmesh-dev alone, with a compiler and CMake: the consumer project
# builds against the package's CMake files and reads the model.
check_library_alone() {
    fresh_root
    apt_options=--no-install-recommends install_in_root "$build_dir/install-libstlmesh-dev.log" \
        "$deb_dir"/libstlmesh-dev_*.deb cmake g++ make
    $sudo cp -r tests/consumer "$root/tmp/consumer"
    in_root sh -c 'cmake -S /tmp/consumer -B /tmp/consumer-build >/dev/null &&
        cmake --build /tmp/consumer-build >/dev/null' || fail "the consumer does not build against libstlmesh-dev"
    local found
    found=$(sed -n 's/^StlMesh_DIR:PATH=//p' "$root/tmp/consumer-build/CMakeCache.txt")
    [ "$found" = /usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake/StlMesh ] \
        || fail "the consumer found StlMesh in '$found'"
    local expected="StlMesh $version: 4 triangles, area 2.366" printed
    printed=$(in_root /tmp/consumer-build/stlmesh_consumer /tmp/tetrahedron.stl)
    [ "$printed" = "$expected" ] || fail "the consumer printed '$printed', not '$expected'"
    keep_downloads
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
    # The batch run, as installed, on a cluster of one local worker.
    (cd / && PYTHONPATH=$extra_path PYTHONDONTWRITEBYTECODE=1 \
        /usr/bin/python3 -m stlmesh.batch info --workers 1 "$model") | grep -q '"ok":true' \
        || fail "the batch run installed in $folder fails"
}
python_folder=$(echo "$library_prefix"/lib/python3*/dist-packages)
check_python_module "$python_folder" "$python_folder" no

# The Debian packages, built with Debian's own compiler and linker flags
# (hardening included) into the multiarch layout.
package_dir=$build_dir/deb
deb_dir=$package_dir
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$package_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DSTLVIEW_BUILD_TESTS=OFF -DSTLVIEW_BUILD_BENCH=OFF
cmake --build "$package_dir" -j "$jobs"
rm -f "$package_dir"/*.deb
(cd "$package_dir" && cpack -G DEB >/dev/null)
for deb in "$package_dir"/*.deb; do
    dpkg-deb --field "$deb" Package Version Depends Recommends
done
# Info tags are allowed; the README's packaging note names each.
lintian_log=$build_dir/lintian.log
lintian --fail-on error,warning --display-info "$package_dir"/*.deb >"$lintian_log" 2>&1 \
    || { cat "$lintian_log"; fail "lintian found errors or warnings"; }
grep -v "running with root privileges" "$lintian_log" || true

# The manual pages, as man shows them from the packages.
extracted=$build_dir/extracted
rm -rf "$extracted"
for deb in "$package_dir"/*.deb; do dpkg-deb -x "$deb" "$extracted"; done
for program in stlview stltool stlmesh-batch; do
    MANWIDTH=80 man -l -P cat "$extracted/usr/share/man/man1/$program.1.gz" | grep -qx "EXIT STATUS" \
        || fail "the page of $program shows no exit status"
done

make_base
# Package lists from an earlier run may name versions the archive dropped
# since; the first copy fetches them afresh. Downloaded packages are kept.
$sudo rm -rf "$apt_cache/lists"
check_stltool_alone
check_stlview_alone
check_library_alone
if [ -e "$(echo "$deb_dir"/python3-stlmesh_*.deb)" ]; then check_python_alone; fi
$sudo rm -rf "$root"
echo "package-check: the library-only build and the Debian packages $version work"
