"""The mesh's arrays: the library's own memory, bit for bit, without a copy,
read-only, and alive for as long as any array on them."""

import gc
import warnings

import numpy as np
import pytest
import stl.mesh

import stlmesh
from conftest import TETRAHEDRON, binary_stl, dumped_arrays, torus_facets

# Files broken as real and malicious files are: each reads to what the
# library makes of it, the same through Python.
HOSTILE = {
    "empty.stl": b"",
    "short_header.stl": b"solid but not quite",
    "count_beyond_file.stl": binary_stl(TETRAHEDRON[:1], count=0x7FFFFFFF),
    "count_top_bit.stl": binary_stl(TETRAHEDRON, count=0x80000004),
    "cut_in_a_record.stl": binary_stl(TETRAHEDRON)[: 84 + 50 * 2 + 31],
    "random_bytes.stl": np.random.default_rng(7).bytes(300),
    "solid_then_nul.stl": b"solid" + bytes(4096),
    "two_corner_facet.stl": b"solid\nfacet normal 0 0 1\nvertex 1 2 3\nvertex 1 2 4\nendfacet\n",
    "coloured.stl": binary_stl(TETRAHEDRON, attribute=0x801F),  # blue, in bit 15's convention
}


def hostile_paths(write_file):
    return [write_file(name, data) for name, data in HOSTILE.items()]


def test_arrays_equal_the_library_bit_for_bit(seed_corpus, write_file, tmp_path):
    for path in seed_corpus + hostile_paths(write_file):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", stlmesh.StlWarning)
            mesh = stlmesh.read(path, strict=False)
        vertices, normals, indices, face_normals, colors = dumped_arrays(path, tmp_path)
        whole = 3 * len(mesh.triangles)
        assert mesh.vertices.tobytes() == vertices.tobytes(), path
        assert mesh.normals.tobytes() == normals.tobytes(), path
        assert mesh.triangles.tobytes() == indices[:whole].tobytes(), path
        assert len(indices) - whole < 3, path
        assert mesh.face_normals.tobytes() == face_normals.tobytes(), path
        assert mesh.facet_colors.tobytes() == colors.tobytes(), path


def test_array_layout():
    mesh = stlmesh.from_arrays(np.eye(3), [[0, 1, 2]])
    for name, dtype in [
        ("vertices", np.float32),
        ("normals", np.float32),
        ("triangles", np.uint32),
        ("face_normals", np.float32),
        ("facet_colors", np.uint8),
    ]:
        array = getattr(mesh, name)
        columns = 4 if name == "facet_colors" else 3
        assert array.dtype == dtype and array.ndim == 2 and array.shape[1] == columns, name
        assert array.flags.c_contiguous, name


def test_arrays_share_the_mesh_memory_and_are_read_only(write_file):
    mesh = stlmesh.read(write_file("torus.stl", binary_stl(torus_facets(), attribute=0x801F)))
    for name in ("vertices", "normals", "triangles", "face_normals", "facet_colors"):
        first, second = getattr(mesh, name), getattr(mesh, name)
        assert np.shares_memory(first, second), name
        assert not first.flags.writeable, name
        with pytest.raises(ValueError, match="read-only"):
            first[0, 0] = 1
        writable = first.copy()
        writable[0, 0] = 1
        assert not np.shares_memory(writable, first), name


def test_arrays_outlive_the_mesh(write_file):
    mesh = stlmesh.read(write_file("torus.stl", binary_stl(torus_facets())))
    arrays = [mesh.vertices, mesh.normals, mesh.triangles, mesh.face_normals]
    copies = [array.copy() for array in arrays]
    del mesh
    gc.collect()
    stlmesh.read(write_file("other.stl", binary_stl(torus_facets(40, 20))))
    for array, copy in zip(arrays, copies):
        assert np.array_equal(array, copy)


def test_corners_are_numpy_stl_vectors(write_file):
    path = write_file("torus.stl", binary_stl(torus_facets()))
    corners = stlmesh.read(path).corners()
    assert corners.dtype == np.float32 and corners.shape == (24 * 12 * 2, 3, 3)
    assert np.array_equal(corners, stl.mesh.Mesh.from_file(path).vectors)
