#pragma once

#include <ostream>

#include <stlmesh/ModelMeasures.h>
#include <stlmesh/StlModel.h>

#include "ModelFrame.h"

// The viewer's report on standard output after each read.

// The load-time, surface-area and volume lines, each line flushed. The first
// line is preceded and followed by an empty line.
void printLoadReport(std::ostream& out, double loadSeconds, const stlmesh::StlModel& model);

// The same lines from measures already taken.
void printLoadReport(std::ostream& out, double loadSeconds, const stlmesh::ModelMeasures& measures);

// The centre, bounding-radius and camera-distance lines, each line flushed.
void printModelFrame(std::ostream& out, const ModelFrame& frame);
