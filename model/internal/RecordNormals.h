#pragma once

#include <cstddef>

#include <stlmesh/Float3.h>

namespace stlmesh {

// Many exporters write 0 0 0 as every facet normal, meaning "compute it"; a
// normal that is not finite says no more. Both give no direction to shade by.
bool lacksDirection(const Float3& normal);

// The normal of one binary STL record (50 bytes), given a direction where
// its own lacks one: the right-hand-rule normal of its corners, written
// into the record too, since the weld reads it there.
Float3 directedRecordNormal(unsigned char* record);

// Gives each of recordCount binary STL records (50 bytes each, from records)
// a normal with direction where its own lacks one: the right-hand-rule
// normal of its corners, written into the record, since the weld reads it
// there. normals[k], unless normals is null, gets record k's normal. Records
// directed already give their normals as they are, so a second call only
// copies them. Runs on several threads.
void directRecordNormals(unsigned char* records, size_t recordCount, Float3* normals);

}  // namespace stlmesh
