// The renderer's billboard list: at most one record per node enters it, and the list owns what it holds.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/renderer/renderer.h"

#include <vector>

namespace
{

// Callers test coreRenderer() first, since it is dereferenced here without a check.
std::vector<std::unique_ptr<Billboard>>::iterator findByNode(NodeHandle node)
{
    std::vector<std::unique_ptr<Billboard>>& list = coreRenderer()->billboards;
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->node == node)
            return it;
    return list.end();
}

} // namespace

int addBillboard(std::unique_ptr<Billboard> billboard)
{
    if (billboard == nullptr || coreRenderer() == nullptr)
        return -1;
    std::vector<std::unique_ptr<Billboard>>& list = coreRenderer()->billboards;
    auto it = findByNode(billboard->node);
    // A node that already has a record keeps it: the new billboard is destroyed with the
    // parameter, and the index of the old one is returned.
    if (it != list.end())
        return static_cast<int>(it - list.begin());
    list.push_back(std::move(billboard));
    return static_cast<int>(list.size() - 1);
}

void removeBillboard(NodeHandle node)
{
    if (coreRenderer() == nullptr)
        return;
    auto it = findByNode(node);
    if (it == coreRenderer()->billboards.end())
        return;
    // Erasing destroys the billboard and moves the later ones down, so indexes returned by
    // addBillboard go stale: after index 0 is removed, the billboard at 2 is at 1.
    coreRenderer()->billboards.erase(it);
}

Billboard* findBillboard(NodeHandle node)
{
    if (coreRenderer() == nullptr)
        return nullptr;
    auto it = findByNode(node);
    // The list keeps ownership. The pointer survives growth of the list, but not the removal of
    // its billboard.
    return it != coreRenderer()->billboards.end() ? it->get() : nullptr;
}

void setBillboardFlag(NodeHandle node, unsigned char flag)
{
    if (Billboard* billboard = findBillboard(node))
        billboard->drawFlag = flag;
}

void drawTextBlock(float x, float y, Billboard* block)
{
    if (coreRenderer() != nullptr)
        coreRenderer()->drawTextBlock(x, y, block);
}
