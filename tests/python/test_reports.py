"""info() and check() are stltool's info and check reports, key for key."""

import json
import os
import subprocess
import warnings

import numpy as np
import pytest

import stlmesh
from conftest import TETRAHEDRON, binary_stl, torus_facets


def same_value(ours, theirs):
    """JSON writes a float field with the 9 digits that give its float back,
    a double with 17, and no infinity or NaN (null)."""
    if isinstance(ours, dict):
        return ours.keys() == theirs.keys() and all(same_value(ours[k], theirs[k]) for k in ours)
    if isinstance(ours, list):
        return len(ours) == len(theirs) and all(map(same_value, ours, theirs))
    if theirs is None:  # absent, or a float JSON cannot hold
        return ours is None or isinstance(ours, float) and not np.isfinite(ours)
    if isinstance(ours, float):
        exact = ours == theirs or np.float32(ours) == ours and np.float32(theirs) == ours
        return exact and isinstance(theirs, (int, float)) and not isinstance(theirs, bool)
    return type(ours) is type(theirs) and ours == theirs


def assert_same_report(ours, theirs):
    assert list(ours) == [key for key in theirs if key != "file"]
    for key, value in ours.items():
        assert same_value(value, theirs[key]), (key, value, theirs[key])


def stltool(subcommand, path):
    """The exit status, the object printed and the error line of
    `stltool SUBCOMMAND --json PATH`."""
    run = subprocess.run(
        [os.environ["STLTOOL"], subcommand, "--json", path], capture_output=True, text=True
    )
    printed = json.loads(run.stdout) if run.stdout else None
    return run.returncode, printed, run.stderr.strip()


@pytest.mark.parametrize("report", ["info", "check"])
def test_reports_equal_stltool_json(report, seed_corpus, write_file):
    paths = seed_corpus + [
        write_file("tetrahedron.stl", binary_stl(TETRAHEDRON)),
        write_file("open_torus.stl", binary_stl(torus_facets()[:-3])),
        write_file("empty.stl", b""),
        write_file("trailing.stl", binary_stl(TETRAHEDRON) + b"junk"),
    ]
    for path in paths:
        status, theirs, error = stltool(report, path)
        if status == 1:  # refused, as the read refuses it
            with pytest.raises(stlmesh.StlError) as raised:
                stlmesh.read(path)
            assert error == f"stltool: {path}: {str(raised.value)[: -len(path) - 2]}"
            continue
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", stlmesh.StlWarning)
            ours = getattr(stlmesh.read(path), report)()
        if report == "info":
            # Each read is timed on its own.
            assert ours.pop("read_seconds") >= 0
            theirs.pop("read_seconds")
        assert_same_report(ours, theirs)


def test_same_value_tells_floats_apart():
    assert same_value(0.10000000149011612, 0.100000001)  # a float field, 9 digits
    assert not same_value(0.1, 0.100000001)  # a double field must match exactly
    assert same_value(float("inf"), None)
    assert not same_value(1.0, None)


def test_mesh_from_arrays_reports_its_measures():
    corners = np.array([corner for _, triangle in TETRAHEDRON for corner in triangle])
    mesh = stlmesh.from_arrays(corners, np.arange(12).reshape(4, 3))
    info = mesh.info()
    assert (info["encoding"], info["file_size"], info["read_seconds"]) == ("binary", 0, 0.0)
    assert info["volume"] == pytest.approx(1 / 6)
    assert info["surface_area"] == pytest.approx(1.5 + 3**0.5 / 2)
    health = mesh.check()
    assert health["triangles"] == 4 and health["edges"] == 6 and health["sound"]
