"""Triangle meshes from STL files, read and welded by the stlmesh library.

    mesh = stlmesh.read("part.stl")
    mesh.info()["volume"], mesh.check()["sound"]
    mesh.vertices, mesh.triangles          # numpy arrays, no copy
"""

from ._stlmesh import Mesh, StlError, StlWarning, __version__, from_arrays, limit_cores, read

__all__ = ["Mesh", "StlError", "StlWarning", "from_arrays", "limit_cores", "read"]

try:
    from ._stlmesh import render, thumbnail
except ImportError:

    def __getattr__(name):
        if name in ("render", "thumbnail"):
            raise AttributeError(
                f"stlmesh.{name} is not available: this stlmesh was built without the "
                "offscreen renderer (a library-only build, without GL)"
            )
        raise AttributeError(f"module 'stlmesh' has no attribute {name!r}")
else:
    __all__ += ["render", "thumbnail"]
