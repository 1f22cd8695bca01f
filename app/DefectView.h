#pragma once

#include "Scene.h"

// The defects of the loaded model drawn over it, on a key: open edges in
// magenta, non-manifold edges in cyan (both seen through the model, so a
// defect behind it still shows), and facets wound against their neighbours
// in orange; with a line of their counts in the overlay. Hidden at start,
// so the default picture is the model alone. The defects are found once per
// model, the first time they are shown after a load or reload, never per
// frame. One thread, as the rest of the viewer.

// Shows or hides the defects.
void toggleDefectView();

// The model was replaced: its defects are found again when next shown.
void forgetModelDefects();

// Draws the defects under the camera of `view` when they are shown (finding
// them first when the model is new to the view). Leaves the GL state and the
// model-view matrix as it found them.
void drawModelDefects(const SceneView& view);

// The count line, or null while the defects are hidden. Valid until the
// model's defects are found again.
const char* defectCountText();
