/*
 * Sets up fixed-function GL lighting for presentation pictures and paints their gradient
 * background. The lighting goes over state set earlier and before the scene is drawn; the
 * background comes after the scene, because it relies on the depth values the scene left. The
 * material colour used for lighting is also what facets without a colour of their own receive.
 */
#include "PresentationLook.h"

#include "PlatformGl.h"

namespace {

struct Light {
    GLenum name;
    // The fourth component is 0, which makes the light directional: only its direction matters,
    // not its distance.
    GLfloat direction[4];  // towards the light, in eye space
    GLfloat diffuse[4];
    GLfloat specular[4];
};

// Both lights come from the camera's side of the model, so every face the
// camera sees faces them at least in part.
const Light presentationLights[] = {
    {GL_LIGHT0,
     {-0.45f, 0.55f, 1.0f, 0.0f},
     {0.72f, 0.72f, 0.72f, 1.0f},
     {0.35f, 0.35f, 0.35f, 1.0f}},
    {GL_LIGHT1, {0.55f, -0.35f, 0.8f, 0.0f}, {0.32f, 0.32f, 0.34f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
};

const GLfloat ambientLight[] = {0.16f, 0.16f, 0.16f, 1.0f};
const GLfloat materialColor[] = {0.80f, 0.80f, 0.78f, 1.0f};
const GLfloat materialSpecular[] = {0.35f, 0.35f, 0.35f, 1.0f};
const GLfloat materialShininess = 40.0f;

const GLfloat backgroundTop[] = {0.42f, 0.47f, 0.53f};
const GLfloat backgroundBottom[] = {0.16f, 0.18f, 0.21f};

}  // namespace

void applyPresentationLighting() {
    glDisable(GL_CULL_FACE);
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambientLight);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // GL transforms a light's direction by the modelview matrix current at the glLightfv call, so
    // the identity is what keeps the lights fixed to the eye when the model turns.
    glLoadIdentity();
    for (const Light& light : presentationLights) {
        const GLfloat none[] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightfv(light.name, GL_AMBIENT, none);
        glLightfv(light.name, GL_DIFFUSE, light.diffuse);
        glLightfv(light.name, GL_SPECULAR, light.specular);
        glLightfv(light.name, GL_POSITION, light.direction);
        glEnable(light.name);
    }
    glPopMatrix();
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, materialColor);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, materialSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, materialShininess);
}

void drawSoftBackground() {
    // These groups cover the enables, depth mask, depth function and polygon mode changed below.
    // The current colour is not among them and stays at backgroundTop afterwards.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    // With the test left on, the quad would mark its pixels in the stencil buffer as if the scene
    // had drawn them.
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // The quad's depth equals the cleared depth, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    // Splats leave the mode at GL_POINT, which would draw just the quad's four corners.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // z = 1 is the far plane: depth 1, which the cleared depth buffer passes.
    glBegin(GL_QUADS);
    glColor3fv(backgroundBottom);
    glVertex3f(-1.0f, -1.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, 1.0f);
    glColor3fv(backgroundTop);
    glVertex3f(1.0f, 1.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 1.0f);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

stlmesh::FacetColor presentationMaterialColor() {
    // Adding 0.5 rounds to nearest, as the cast truncates: 0.78 gives 198.9, then 199.4, stored as
    // 199.
    const auto byte = [](GLfloat value) { return uint8_t(value * 255.0f + 0.5f); };
    return {byte(materialColor[0]), byte(materialColor[1]), byte(materialColor[2]), 255};
}
