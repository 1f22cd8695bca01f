"""Shared helpers of the stlmesh tests: tiny STL files built in the test,
and the library's arrays as stl_array_dump (named by CTest in the
environment) writes them."""

import os
import struct
import subprocess

import numpy as np
import pytest


def binary_stl(facets, count=None, header=b"", attribute=0):
    """Binary STL bytes: facets are (normal, (a, b, c)) of 3-tuples, each
    record with the attribute bytes given; count defaults to the number of
    facets."""
    records = b"".join(
        struct.pack("<12fH", *normal, *a, *b, *c, attribute) for normal, (a, b, c) in facets
    )
    count = len(facets) if count is None else count
    return header.ljust(80, b"\0")[:80] + struct.pack("<I", count) + records


def random_binary_stl(count, seed=1):
    """A binary STL of count random triangles, made at numpy's speed."""
    record = np.dtype([("floats", "<f4", 12), ("attribute", "<u2")])
    records = np.zeros(count, dtype=record)
    records["floats"] = np.random.default_rng(seed).random((count, 12), dtype=np.float32)
    return bytes(80) + struct.pack("<I", count) + records.tobytes()


TETRAHEDRON = [
    ((0, 0, -1), ((0, 0, 0), (0, 1, 0), (1, 0, 0))),
    ((0, -1, 0), ((0, 0, 0), (1, 0, 0), (0, 0, 1))),
    ((-1, 0, 0), ((0, 0, 0), (0, 0, 1), (0, 1, 0))),
    ((0.57735026, 0.57735026, 0.57735026), ((1, 0, 0), (0, 1, 0), (0, 0, 1))),
]


def torus_facets(rings=24, sides=12):
    """A closed torus as facets with outward normals."""
    def point(i, j):
        # The seams close exactly: the last ring is the first.
        u, v = 2 * np.pi * (i % rings) / rings, 2 * np.pi * (j % sides) / sides
        r = 2 + 0.5 * np.cos(v)
        return (r * np.cos(u), r * np.sin(u), 0.5 * np.sin(v))

    facets = []
    for i in range(rings):
        for j in range(sides):
            a, b = point(i, j), point(i + 1, j)
            c, d = point(i + 1, j + 1), point(i, j + 1)
            facets += [((0, 0, 0), (a, b, c)), ((0, 0, 0), (a, c, d))]
    return facets


@pytest.fixture
def write_file(tmp_path):
    """Writes bytes to a fresh file in the test's folder; returns its path."""
    def write(name, data):
        path = tmp_path / name
        path.write_bytes(data)
        return str(path)

    return write


def dumped_arrays(path, folder):
    """The library's vertices, normals, indices, face normals and facet colours."""
    out = os.path.join(folder, "arrays.bin")
    subprocess.run([os.environ["STL_ARRAY_DUMP"], path, out], check=True)
    data = open(out, "rb").read()
    arrays, offset = [], 0
    for dtype in (np.float32, np.float32, np.uint32, np.float32, np.uint8):
        (count,) = struct.unpack_from("<Q", data, offset)
        offset += 8
        arrays.append(np.frombuffer(data, dtype=dtype, count=count, offset=offset))
        offset += np.dtype(dtype).itemsize * count
    return arrays


@pytest.fixture(scope="session")
def seed_corpus(tmp_path_factory):
    """The fuzzers' seed files: well-formed, odd and broken STL, both encodings."""
    folder = tmp_path_factory.mktemp("seeds")
    subprocess.run([os.environ["STL_FUZZ_SEEDS"], str(folder)], check=True)
    return sorted(str(path) for path in folder.iterdir())
