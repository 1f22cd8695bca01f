"""Meshes made, smoothed and written from Python, checked against the
library's own reads and numpy-stl."""

import numpy as np
import pytest
import stl.mesh

import stlmesh
from conftest import binary_stl, torus_facets


@pytest.fixture
def torus(write_file):
    return stlmesh.read(write_file("torus.stl", binary_stl(torus_facets())))


@pytest.mark.parametrize("binary", [True, False])
def test_write_reads_back_the_same_mesh(torus, tmp_path, binary):
    path = tmp_path / "copy.stl"
    torus.write(path, binary=binary)
    again = stlmesh.read(path)
    assert again.info()["encoding"] == ("binary" if binary else "ascii")
    if binary:
        assert np.array_equal(again.vertices, torus.vertices)
        assert np.array_equal(again.triangles, torus.triangles)
    else:  # 6 significant digits
        assert np.allclose(again.corners(), torus.corners(), rtol=1e-5)
    assert np.array_equal(stl.mesh.Mesh.from_file(str(path)).vectors.shape, (576, 3, 3))


def test_write_applies_the_transform_to_the_file_only(torus, tmp_path):
    matrix = np.diag([2.0, 3.0, 4.0, 1.0])
    matrix[:3, 3] = [10, 20, 30]  # numpy's layout: translation in the last column
    before = torus.vertices.copy()
    path = tmp_path / "moved.stl"
    torus.write(path, transform=matrix)
    assert np.array_equal(torus.vertices, before)
    moved = stlmesh.read(path).vertices
    expected = before * np.float32([2, 3, 4]) + np.float32([10, 20, 30])  # in float32
    assert np.array_equal(moved, expected)


def test_from_arrays_keeps_the_arrays_as_given():
    vertices = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 0]], dtype=np.float64)
    triangles = np.array([[0, 1, 2], [3, 2, 1]], dtype=np.int64)
    normals = np.tile([0.0, 0.0, 1.0], (4, 1))
    mesh = stlmesh.from_arrays(vertices, triangles, normals=normals)
    assert np.array_equal(mesh.vertices, vertices.astype(np.float32))  # not welded
    assert np.array_equal(mesh.triangles, triangles)
    assert np.array_equal(mesh.normals, normals)
    assert not stlmesh.from_arrays(vertices, triangles).normals.any()
    assert mesh.path is None and len(mesh.face_normals) == 0


@pytest.mark.parametrize(
    "vertices, triangles, message",
    [
        ([[0, 0, 0]], [[0, 0, 1]], "out of range: 1 for 1 vertices"),
        ([[0, 0, 0]], [[0, 0, -1]], "out of range: -1"),
        ([[0, 0, 0]], [[0.0, 0, 0]], "integers"),
        ([[0, 0]], [[0, 0, 0]], "vertices must be an array of the shape"),
        ([[0, 0, 0]], [0, 0, 0], "triangles must be an array of the shape"),
    ],
)
def test_from_arrays_refuses_what_the_library_cannot_hold(vertices, triangles, message):
    with pytest.raises(ValueError, match=message):
        stlmesh.from_arrays(vertices, triangles)


def test_smoothing_welds_within_the_crease_angle(torus, write_file):
    path = torus.path
    smooth = torus.smoothed(60)
    assert len(smooth.vertices) == 24 * 12  # one vertex per point of the torus
    assert np.allclose(np.linalg.norm(smooth.normals, axis=1), 1)
    read_smooth = stlmesh.read(path, smooth_degrees=60)
    assert np.array_equal(read_smooth.vertices, smooth.vertices)
    assert np.array_equal(read_smooth.normals, smooth.normals)
    assert len(torus.vertices) > 24 * 12  # the read itself did not smooth


@pytest.mark.parametrize("name", ["copy.obj", "copy.off", "copy.ply", "text.ply"])
def test_write_takes_other_formats_by_extension(torus, tmp_path, name):
    path = tmp_path / name
    torus.write(path, binary=not name.startswith("text"))
    again = stlmesh.read(path)
    assert again.info()["format"] == path.suffix[1:]
    assert np.array_equal(again.corners(), torus.corners())


def test_write_refuses_an_unknown_extension(torus, tmp_path):
    with pytest.raises(ValueError, match="known formats are stl, obj"):
        torus.write(tmp_path / "copy.xyz")
    assert not (tmp_path / "copy.xyz").exists()


def test_read_takes_other_formats_by_extension(write_file):
    square = b"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    obj = stlmesh.read(write_file("quad.obj", square + b"f 1 2 3 4\n"))
    off = stlmesh.read(write_file("quad.off", b"OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n"))
    for mesh in (obj, off):
        assert mesh.triangles.shape == (2, 3)
        assert np.array_equal(mesh.vertices, [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]])
