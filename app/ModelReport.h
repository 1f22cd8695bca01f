#pragma once

#include <ostream>

#include "ModelFrame.h"
#include "StlModel.h"

// The load-time, surface-area and volume lines, each line flushed. The first
// line is preceded and followed by an empty line.
void printLoadReport(std::ostream& out, double loadSeconds, const StlModel& model);

// The centre, bounding-radius and camera-distance lines, each line flushed.
void printModelFrame(std::ostream& out, const ModelFrame& frame);
