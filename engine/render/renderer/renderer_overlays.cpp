// The overlay queue and the full-screen quad: 2D drawing in the unit square.

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/scene/camera_node.h"

// Both 2D draws call this before binding their own material, so neither carries on with one left
// by an earlier pass.
void Renderer::resetMaterialFor2D()
{
    setMaterial(nullptr, nullptr, false);
    ++bindStamp;
}

// Returns false with nothing sent when no shader is current, its olayColorLoc is negative or the
// shader path is off; the caller then has to set the colour another way.
bool Renderer::sendOverlayColorUniform(const float color[4])
{
    if (currentShader_ == nullptr || currentShader_->olayColorLoc < 0 || !device.features.shaderPath())
        return false;
    gl::Uniform4f(currentShader_->olayColorLoc, color[0], color[1], color[2], color[3]);
    return true;
}

// A uniform goes to the program in use, so the overlay's material must be bound before this call.
void Renderer::sendOverlayColor(const float color[4])
{
    if (!sendOverlayColorUniform(color))
        glColor4f(color[0], color[1], color[2], color[3]);
}

void Renderer::drawOverlayQueue(const char* context)
{
    resetMaterialFor2D();
    // (0, 0) is the top left of the output.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 1.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Either winding shows: text blocks list their corners clockwise on screen, overlay text
    // counter-clockwise.
    glDisable(GL_CULL_FACE);

    // One walk over the queue per layer: layer 0 is drawn first, and queue order holds within a
    // layer. An overlay whose layer lies outside 0 to OVERLAY_LAYER_COUNT - 1 is never drawn.
    for (int layer = 0; layer < OVERLAY_LAYER_COUNT; ++layer)
    {
        for (const Overlay& overlay : overlayQueue)
        {
            if (overlay.layer != layer)
                continue;
            if (!setMaterial(resourceAs<MaterialResource>(overlay.material.get()), context, false))
                continue;
            sendOverlayColor(overlay.color);
            glBegin(GL_QUADS);
            for (int corner = 0; corner < 4; ++corner)
            {
                // Four floats per corner, position then texture coordinates: corner 2 starts at
                // corners[8], with x and y at 8 and 9 and the texture pair at 10 and 11.
                const float* c = overlay.corners + corner * 4;
                glTexCoord2f(c[2], c[3]);
                glVertex3f(c[0], c[1], 1.0f);
            }
            glEnd();
        }
    }
    glEnable(GL_CULL_FACE);
}

void Renderer::drawScreenQuad(Resource* material, const char* context)
{
    MaterialResource* quadMaterial = resourceAs<MaterialResource>(material);
    if (quadMaterial == nullptr)
        return;
    resetMaterialFor2D();
    if (!setMaterial(quadMaterial, context, false))
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Here (0, 0) is the bottom left, unlike in drawOverlayQueue.
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    if (currentCamera != nullptr)
        glLoadMatrixf(currentCamera->viewMatrix.m);
    else
        glLoadIdentity();
    // Counter-clockwise from the bottom left; each pair serves as both texture coordinate and
    // position.
    static const float kCorners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        glTexCoord2f(kCorners[i * 2], kCorners[i * 2 + 1]);
        glVertex3f(kCorners[i * 2], kCorners[i * 2 + 1], 1.0f);
    }
    glEnd();
}
