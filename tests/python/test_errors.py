"""Failures raise what Python users expect, with the library's message and
the path; no input ends the interpreter."""

import os
import subprocess
import sys
import textwrap

import pytest

import stlmesh
from conftest import TETRAHEDRON, binary_stl, random_binary_stl

UNDER_SANITIZER = "asan" in os.environ.get("LD_PRELOAD", "")


def run_python(code, user=None):
    """Runs code in a fresh interpreter (as user, by uid) and returns its stdout."""
    run = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        user=user,
        env=os.environ,
    )
    assert run.returncode == 0, run.stderr
    return run.stdout.strip()


def stltool_text(arguments, path):
    """The TEXT of the "stltool: PATH: TEXT" line stltool prints for path."""
    run = subprocess.run([os.environ["STLTOOL"], *arguments], capture_output=True, text=True)
    prefix = f"stltool: {path}: "
    assert run.returncode == 1 and run.stderr.startswith(prefix), run.stderr
    return run.stderr[len(prefix) :].rstrip("\n")


def assert_carries(error, text, path):
    """An OSError has text as strerror; every error names the path."""
    assert error.filename == str(path)
    if isinstance(error, OSError):
        assert error.strerror == text
    else:
        assert str(error) == f"{text}: {path}"


def test_read_errors_carry_the_library_text(tmp_path):
    directory = tmp_path / "folder.stl"
    directory.mkdir()
    cases = [
        (tmp_path / "missing.stl", FileNotFoundError),
        (directory, IsADirectoryError),
        ("/dev/null", stlmesh.StlError),  # a device: no bytes to trust
    ]
    for path, error in cases:
        with pytest.raises(error) as raised:
            stlmesh.read(path)
        assert_carries(raised.value, stltool_text(["info", path], path), path)
    assert issubclass(stlmesh.StlError, ValueError)


def test_write_errors_carry_the_library_text(tmp_path, write_file):
    source = write_file("tetrahedron.stl", binary_stl(TETRAHEDRON))
    mesh = stlmesh.read(source)
    for name in ("out.stl", "out.obj"):
        target = tmp_path / "no_folder" / name
        with pytest.raises(FileNotFoundError) as raised:
            mesh.write(target)
        assert_carries(raised.value, stltool_text(["convert", source, target], target), target)
    with pytest.raises(ValueError, match="4x4"):
        mesh.write(tmp_path / "out.stl", transform=[[1, 0], [0, 1]])


def test_permission_errors(tmp_path, write_file):
    """Unreadable file, unwritable folder: seen by a user who is not root."""
    path = write_file("locked.stl", binary_stl(TETRAHEDRON))
    os.chmod(path, 0)
    locked = tmp_path / "locked"
    locked.mkdir(mode=0o555)
    os.chmod(tmp_path, 0o755)
    user = 65534 if os.geteuid() == 0 else None  # nobody
    printed = run_python(
        f"""
        import stlmesh
        for call in (lambda: stlmesh.read({path!r}),
                     lambda: stlmesh.from_arrays([[0, 0, 0]], [[0, 0, 0]]).write({str(locked / 'out.stl')!r})):
            try:
                call()
            except PermissionError as error:
                print(type(error).__name__, error.filename)
        """,
        user=user,
    )
    assert printed.splitlines() == [f"PermissionError {path}", f"PermissionError {locked / 'out.stl'}"]


def test_files_that_are_no_model_raise_unless_asked_not_to(write_file):
    cases = [
        (b"", "not an STL file: no triangles", 0),
        (b"\xff" * 83, "not an STL file: no triangles", 0),
        (b"solid x\nfacet normal 1 2 3\n" + b"x" * (1 << 20), "no triangles", 0),
        (binary_stl(TETRAHEDRON, count=66), "the header claims 66 triangles, the file holds 4", 4),
    ]
    for data, message, triangles in cases:
        path = write_file("hostile.stl", data)
        with pytest.raises(stlmesh.StlError, match=message) as raised:
            stlmesh.read(path)
        assert raised.value.filename == path and str(raised.value).endswith(path)
        assert len(stlmesh.read(path, strict=False).triangles) == triangles


def test_what_a_read_mends_is_warned_of(write_file):
    path = write_file("trailing.stl", binary_stl(TETRAHEDRON) + b"junk")
    with pytest.warns(stlmesh.StlWarning, match=path):
        mesh = stlmesh.read(path)
    assert len(mesh.triangles) == 4


@pytest.mark.skipif(UNDER_SANITIZER, reason="the sanitizer's shadow memory needs the address space")
def test_running_out_of_memory_raises_memory_error(write_file):
    """A read, and a smoothing whose copy of the mesh fits but whose build
    does not, under a cap on the address space a little above what is in use."""
    small = write_file("small.stl", binary_stl(TETRAHEDRON))
    big = write_file("big.stl", random_binary_stl(400000))
    printed = run_python(
        f"""
        import resource, stlmesh

        def capped(extra_bytes, call):
            pages = int(open("/proc/self/statm").read().split()[0])
            limit = pages * resource.getpagesize() + extra_bytes
            resource.setrlimit(resource.RLIMIT_AS, (limit, resource.RLIM_INFINITY))
            try:
                call()
            except MemoryError as error:
                print(error)
            finally:
                resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY,) * 2)

        stlmesh.read({small!r}).vertices  # the library's threads and numpy before the cap
        capped(24 << 20, lambda: stlmesh.read({big!r}))
        mesh = stlmesh.read({big!r})
        arrays = (mesh.vertices, mesh.normals, mesh.triangles, mesh.face_normals)
        mesh_bytes = sum(array.nbytes for array in arrays) + 2 * mesh.vertices.nbytes
        capped(int(1.3 * mesh_bytes), lambda: mesh.smoothed(30))
        """
    )
    assert printed.splitlines() == [f"cannot read: out of memory: {big}", "cannot smooth: out of memory"]
