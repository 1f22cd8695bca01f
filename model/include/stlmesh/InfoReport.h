#pragma once

#include <stlmesh/ReportFields.h>

namespace stlmesh {

class StlModel;

// What a model is, as `stltool info` shows it: the file it was read from
// (format, encoding, size; for an STL file what StlFileFacts holds for its
// encoding: the binary
// header's text, claimed count, trailing bytes and colour convention
// ("none", "solidview" or "materialise"), or the ASCII solid name
// and malformed facets; for a 3MF file its unit), the time the caller measured for the read, the
// counts, the box, the measures (measureModel), and the box's centre and half
// diagonal in double (the viewer shows them rounded to float). The box, the
// centre and the radius of a mesh without a finite point are absent.
ReportFields infoReport(const StlModel& model, double readSeconds);

}  // namespace stlmesh
