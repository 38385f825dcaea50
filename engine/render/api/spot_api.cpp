// The renderer's spot list: at most one record per node enters it, and the list owns what it holds.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/renderer/renderer.h"

int addSpot(std::unique_ptr<Spot> spot)
{
    if (spot == nullptr || coreRenderer() == nullptr)
        return -1;
    std::vector<std::unique_ptr<Spot>>& list = coreRenderer()->spots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->node == spot->node)
            return static_cast<int>(i);
    list.push_back(std::move(spot));
    return static_cast<int>(list.size() - 1);
}

void removeSpot(NodeHandle node)
{
    if (coreRenderer() == nullptr)
        return;
    std::vector<std::unique_ptr<Spot>>& list = coreRenderer()->spots;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if ((*it)->node == node)
        {
            list.erase(it);
            return;
        }
    }
}
