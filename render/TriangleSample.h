#pragma once

#include <cstdint>
#include <string>

class StlModel;

// Some of an STL file's triangles, read straight from the file, for a
// picture of a file too large to read whole in the time a file manager
// waits. Memory stays within the sample, whatever the file's size or the
// count it claims.
//
// Binary files: every record when the file holds at most `maxTriangles`,
// otherwise `maxTriangles` records spread evenly over the file (record
// floor(i * records / maxTriangles) for each i), read at their positions;
// the records are the ones the file holds, never more than its count says.
// ASCII files (those starting with "solid", as the model tells them): the
// first `maxTriangles` facets of the text, and no more than
// asciiPrefixBytes(maxTriangles) bytes of it.
//
// The triangles go into `model` unwelded, three vertices each with the facet
// normal; a weld merges only corners with equal normals, so the picture is
// the one of the welded mesh. Returns false with a message in `error` when
// the file cannot be opened or read.
bool readTriangleSample(const std::string& path, uint32_t maxTriangles, StlModel& model,
                        std::string& error);

// The most text read from an ASCII file for a sample of `maxTriangles`: room
// for facets written with generous spacing.
uint64_t asciiPrefixBytes(uint32_t maxTriangles);
