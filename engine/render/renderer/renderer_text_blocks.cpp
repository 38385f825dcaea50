// Text blocks: a laid-out text in the form of a billboard record that never enters the list, queued for one
// frame as overlays of layer 1 under the overlay transform.

#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"

void Renderer::drawTextBlock(float x, float y, const Billboard* block)
{
    if (block == nullptr)
        return;
    MaterialResource* material = resourceAs<MaterialResource>(resourceManager.resolve(block->material));
    if (material == nullptr)
        return;
    const Matrix4 m = overlayTransform;
    for (const BillboardQuad& q : block->quads)
    {
        // The block's y runs up; the overlay's runs down from the top of the output.
        const float corners[4][4] = {
            {x + q.x, y + q.y + q.height, q.u, q.v + q.dv},
            {x + q.x + q.width, y + q.y + q.height, q.u + q.du, q.v + q.dv},
            {x + q.x + q.width, y + q.y, q.u + q.du, q.v},
            {x + q.x, y + q.y, q.u, q.v},
        };
        Overlay overlay;
        overlay.material.set(material);
        overlay.layer = 1;
        for (int k = 0; k < 4; ++k)
        {
            const float px = m.m[0] * corners[k][0] + m.m[4] * corners[k][1] + m.m[12];
            const float py = m.m[1] * corners[k][0] + m.m[5] * corners[k][1] + m.m[13];
            overlay.corners[k * 4 + 0] = px;
            overlay.corners[k * 4 + 1] = 1.0f - py;
            overlay.corners[k * 4 + 2] = corners[k][2];
            overlay.corners[k * 4 + 3] = corners[k][3];
        }
        queueOverlay(overlay);
    }
}
