#pragma once

// Drawing of every frame: projection, camera with the user's orbit and the
// automatic spin, axes, the mesh and the overlay. Needs the window's context.

// Lays out the model just read with its facet colours (AppState::colorMesh),
// drawn while appState.colorsVisible; a model without colours costs nothing.
void prepareFacetColors();

// GLUT display callback: renderFrame(), then the buffer swap, then the
// separate buffer's upload when it is still missing and the whole read of a
// preview when it has not started.
void onDisplay();

// One frame into the back buffer, without the swap: advances the spin by the
// time on appTimer since the last frame (20 degrees per second), draws the
// scene (Scene.h) from client arrays or buffer objects (the coloured layout
// when colours are shown; a preview filled as splats; the simplified level
// while the mouse moves a large model), the model's defects when they are shown
// (DefectView.h), then the overlay. Leaves the model-view
// matrix as it found it.
void renderFrame();

// GLUT idle callback: while a preview is shown, puts the whole model on
// screen once it is read; otherwise reloads the model when its file changed
// (looked at twice a second). Then requests a redisplay, so frames follow
// without pause.
void onIdle();

// GLUT reshape callback: stores the size, then setPerspectiveProjection().
void onReshape(int width, int height);

// Viewport over the window, 60-degree perspective with near and far planes at
// 0.1 and 1000 model radii; leaves GL_MODELVIEW current and set to identity.
void setPerspectiveProjection();

// Viewport over the window, orthographic projection of window pixels (origin
// bottom-left, depth -1 to 1); leaves GL_MODELVIEW current and identity.
void setOrthoProjection();

// Restarts appTimer as the animation clock and enters the GLUT main loop.
void enterMainLoop();
