import os
from typing import Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

PathType = Union[str, bytes, os.PathLike]

__version__: str

class StlError(ValueError):
    filename: str

class StlWarning(UserWarning): ...

class Mesh:
    @property
    def vertices(self) -> npt.NDArray[np.float32]: ...
    @property
    def normals(self) -> npt.NDArray[np.float32]: ...
    @property
    def triangles(self) -> npt.NDArray[np.uint32]: ...
    @property
    def face_normals(self) -> npt.NDArray[np.float32]: ...
    @property
    def facet_colors(self) -> npt.NDArray[np.uint8]: ...
    @property
    def path(self) -> Optional[str]: ...
    def corners(self) -> npt.NDArray[np.float32]: ...
    def info(self) -> dict: ...
    def check(self) -> dict: ...
    def smoothed(self, crease_degrees: float) -> Mesh: ...
    def write(
        self,
        path: PathType,
        *,
        binary: bool = True,
        transform: Optional[npt.ArrayLike] = None,
    ) -> None: ...

def read(
    path: PathType, *, smooth_degrees: Optional[float] = None, strict: bool = True
) -> Mesh: ...
def from_arrays(
    vertices: npt.ArrayLike,
    triangles: npt.ArrayLike,
    *,
    normals: Optional[npt.ArrayLike] = None,
) -> Mesh: ...
def limit_cores(cores: int) -> None: ...

# Only in a build with the offscreen renderer.
def render(
    mesh_or_path: Union[Mesh, PathType],
    *,
    size: Tuple[int, int] = (800, 600),
    view: str = "iso",
    mode: str = "fill",
    axes: bool = True,
    background: str = "black",
) -> npt.NDArray[np.uint8]: ...
def thumbnail(path: PathType, out_png: PathType, *, size: int = 256) -> None: ...
