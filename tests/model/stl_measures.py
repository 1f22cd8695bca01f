"""Prints the facet count, surface area and volume of an STL file as numpy-stl
reads it: an independent check of the files our writers produce."""
import sys
import warnings

warnings.simplefilter("ignore")
from stl import mesh  # noqa: E402

solid = mesh.Mesh.from_file(sys.argv[1])
volume = solid.get_mass_properties()[0]
print(len(solid.vectors), repr(float(solid.areas.sum())), repr(float(volume)))
