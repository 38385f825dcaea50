// The renderer's billboard list: at most one record per node enters it, and the list owns what it holds.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/renderer/renderer.h"

#include <vector>

namespace
{

std::vector<std::unique_ptr<Billboard>>::iterator findByNode(NodeHandle node)
{
    std::vector<std::unique_ptr<Billboard>>& list = gRenderer->billboards;
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->node == node)
            return it;
    return list.end();
}

} // namespace

int addBillboard(std::unique_ptr<Billboard> billboard)
{
    if (billboard == nullptr || gRenderer == nullptr)
        return -1;
    std::vector<std::unique_ptr<Billboard>>& list = gRenderer->billboards;
    auto it = findByNode(billboard->node);
    if (it != list.end())
        return static_cast<int>(it - list.begin());
    list.push_back(std::move(billboard));
    return static_cast<int>(list.size() - 1);
}

void removeBillboard(NodeHandle node)
{
    if (gRenderer == nullptr)
        return;
    auto it = findByNode(node);
    if (it == gRenderer->billboards.end())
        return;
    gRenderer->billboards.erase(it);
}

Billboard* findBillboard(NodeHandle node)
{
    if (gRenderer == nullptr)
        return nullptr;
    auto it = findByNode(node);
    return it != gRenderer->billboards.end() ? it->get() : nullptr;
}

void setBillboardFlag(NodeHandle node, unsigned char flag)
{
    if (Billboard* billboard = findBillboard(node))
        billboard->drawFlag = flag;
}

void drawTextBlock(float x, float y, Billboard* block)
{
    if (gRenderer != nullptr)
        gRenderer->drawTextBlock(x, y, block);
}
