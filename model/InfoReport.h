#pragma once

#include "ReportFields.h"

class StlModel;

// What a model is, as `stltool info` shows it: the file it was read from
// (encoding and size), the time the caller measured for the read, the
// counts, the box, the measures, and the viewer's centre and radius. Every
// value is the library's own (measureModel, computeModelFrame), unrounded.
ReportFields infoReport(const StlModel& model, double readSeconds);
