#pragma once

#include <string>

#include "Matrix4.h"

class StlModel;

// Writes the model to outPath so that a failed or interrupted write never
// leaves a half-written file there: the model's writer fills a temporary file
// in outPath's folder, which then replaces outPath in one rename. An outPath
// that exists and is not a regular file (a device such as /dev/full, a pipe)
// is written in place, as nothing can replace it. Returns false with the
// reason in errorMessage (naming outPath, never the temporary file), which is
// then removed.
//
// Stands in until the model's own writers replace files this way; when they
// do, convert calls them directly and this pair goes.
bool saveReplacing(StlModel& model, const std::string& outPath, bool binary,
                   const Matrix4* transform, std::string& errorMessage);
