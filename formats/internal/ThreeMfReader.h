#pragma once

#include <cstdint>
#include <string>

#include <stlmesh/TriangleSoup.h>

namespace stlmesh {

// Reads a 3MF package through lib3mf into a soup (a StlModel::SoupReader).
//
// Every build item is taken, with its transform, and so is every mesh its
// object holds through components (their transforms applied in turn, to a
// depth of kMostComponentDepth). Coordinates are converted from the file's
// unit to millimetres; 3MF has no normals, so every triangle takes the
// normal of its winding.
//
// The package is checked before lib3mf inflates it: a file that is not a
// zip archive, or whose entries claim more than kMostInflatedBytes in all
// (or more than kMostInflationRatio times the file's size), is refused, so a
// small file that would inflate to gigabytes never gets the memory.
//
// Fails, with "Malformed 3MF file: ..." in problem, on a file that is not a
// zip archive, one that would inflate too far, a package or model XML that
// lib3mf refuses (its message follows), or components nested too deep.
bool readThreeMfSoup(const std::string& bytes, TriangleSoup& soup, std::string& problem);

}  // namespace stlmesh
