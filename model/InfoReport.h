#pragma once

#include "ReportFields.h"

class StlModel;

// What a model is, as `stltool info` shows it: the file it was read from
// (encoding and size), the time the caller measured for the read, the counts
// (for an ASCII file also its malformed facets), the box, the measures
// (measureModel), and the box's centre and half diagonal in double (the
// viewer shows them rounded to float).
ReportFields infoReport(const StlModel& model, double readSeconds);
