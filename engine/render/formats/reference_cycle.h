#pragma once

// Cycle checks for resources that name other resources: Code includes and Material links. A resource that can
// reach itself through what it names would make every walk along those names endless, so a loader refuses it.

#include <set>
#include <vector>

namespace formats
{

// True when start can be reached again by following next from start. next(node) gives the nodes a node names
// (any copyable, ordered node type: resource pointers, names). Each node is visited once, so a cycle that
// does not pass through start ends the walk as well; the walk keeps its own stack, so long chains need no
// deep recursion.
template <typename Node, typename Next> bool reachesItself(const Node& start, Next next)
{
    std::set<Node> seen;
    std::vector<Node> pending = next(start);
    while (!pending.empty())
    {
        const Node node = pending.back();
        pending.pop_back();
        if (node == start)
            return true;
        if (!seen.insert(node).second)
            continue;
        const std::vector<Node> more = next(node);
        pending.insert(pending.end(), more.begin(), more.end());
    }
    return false;
}

} // namespace formats
