"""Pictures of meshes as arrays, where the build has the offscreen renderer."""

import os
import subprocess

import numpy as np
import pytest

import stlmesh
from conftest import binary_stl, torus_facets

pytestmark = pytest.mark.skipif(
    not hasattr(stlmesh, "render"), reason="built without the offscreen renderer"
)


def test_render_draws_the_mesh_on_the_background(write_file):
    path = write_file("torus.stl", binary_stl(torus_facets()))
    options = dict(size=(64, 48), view="front", axes=False, background="#102030")
    picture = stlmesh.render(path, **options)
    assert picture.shape == (48, 64, 4) and picture.dtype == np.uint8
    assert tuple(picture[0, 0]) == (0x10, 0x20, 0x30, 255)
    assert tuple(picture[24, 32][:3]) != (0x10, 0x20, 0x30)  # the ring's near side
    assert np.array_equal(picture, stlmesh.render(stlmesh.read(path), **options))


def test_render_modes_draw_faces_edges_or_corners(write_file):
    """Fewer pixels are covered as the mode goes from faces to edges to corners."""
    mesh = stlmesh.read(write_file("torus.stl", binary_stl(torus_facets())))
    covered = {}
    for mode in ("fill", "wire", "points"):
        picture = stlmesh.render(mesh, size=(320, 240), view="top", mode=mode, axes=False)
        covered[mode] = np.count_nonzero(picture[:, :, :3].any(axis=2))
    assert covered["fill"] > covered["wire"] > covered["points"] > 0


def test_render_refuses_bad_options(write_file):
    mesh = stlmesh.read(write_file("torus.stl", binary_stl(torus_facets())))
    for options, message in [
        ({"size": (0, 10)}, "size"),
        ({"view": "sideways"}, "view: one of iso"),
        ({"mode": "solid"}, "mode: one of fill wire points"),
        ({"background": "purple"}, "background"),
    ]:
        with pytest.raises(ValueError, match=message):
            stlmesh.render(mesh, **options)


def test_thumbnail_writes_what_stltool_writes(write_file, tmp_path):
    path = write_file("torus.stl", binary_stl(torus_facets()))
    ours, theirs = tmp_path / "ours.png", tmp_path / "theirs.png"
    stlmesh.thumbnail(path, ours, size=32)
    subprocess.run([os.environ["STLTOOL"], "thumbnail", "-s", "32", path, theirs], check=True)
    assert ours.read_bytes() == theirs.read_bytes()
    assert ours.read_bytes().startswith(b"\x89PNG")
    with pytest.raises(FileNotFoundError, match="cannot open for reading"):
        stlmesh.thumbnail(tmp_path / "missing.stl", tmp_path / "missing.png")
    with pytest.raises(ValueError, match="size"):
        stlmesh.thumbnail(path, ours, size=0)
    with pytest.raises(OSError) as raised:
        stlmesh.thumbnail(path, tmp_path / "no_folder" / "out.png")
    assert raised.value.filename == str(tmp_path / "no_folder" / "out.png")
