#pragma once

// The GL state every picture of the scene starts from, set once per context.

// Smooth shading, depth test (LEQUAL), lighting, back-face culling, black
// clear colour, then setUpLight().
void setUpGlState();

// GL_LIGHT0: no ambient, diffuse 0.7 grey, white specular, a directional
// light along -Z set with an identity model-view so it stays fixed to the eye.
void setUpLight();
