#pragma once

#include <stlmesh/FacetColor.h>

// The lighting and background of pictures made for people to look at
// (PictureLook::presentation); the viewer's own state is SceneGlState.h.

// Over the viewer's state: a key light above and left of the camera and a
// weaker fill light below and right of it, both fixed to the eye, with a
// little ambient light; two-sided lighting with nothing culled (the picture
// may still cull back faces it knows hidden, BackFaceCulling.h), so a face
// seen from behind is lit as its front would be; a light neutral material;
// normals rescaled to unit length. No visible face is then black.
void applyPresentationLighting();

// A soft vertical gradient over the whole viewport, behind what is drawn:
// drawn after the scene at the far plane, it fills only the pixels (and
// samples) the scene left empty. Leaves the matrices and the depth, stencil
// and lighting state as it found them.
void drawSoftBackground();

// The material's colour in 8-bit channels, for the facets that a file with
// colours leaves without one.
stlmesh::FacetColor presentationMaterialColor();
