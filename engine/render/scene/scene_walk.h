#pragma once

// The walk over a scene node's subtree in pre-order (a node before its children, children in attach order),
// along the nodes' own parent and sibling links: it keeps no stack, so the depth of a tree, which a file or a
// game decides, never becomes the depth of calls, and a walk takes no memory.

#include "engine/render/scene/scene_node.h"

// Node is SceneNode or const SceneNode. enter(node) runs the walk's step for a node and says whether its
// children are walked; leave(node) follows once every child of a node that was entered has been walked (a
// leaf's at once). top is entered and left like any other node.
//
// The node after a node and the node's parent are read before leave, so that leave may delete the node it
// leaves (the subtree's removal deletes each node as it leaves it). Neither step may attach or detach other
// nodes of the subtree; what enter does to its own node before the node's children are read stands.
template <typename Node, typename Enter, typename Leave> void walkSubtree(Node& top, Enter enter, Leave leave)
{
    if (!enter(top))
        return;
    Node* parent = &top; // entered; its children are being walked
    Node* at = top.children.front();
    for (;;)
    {
        if (at != nullptr)
        {
            if (enter(*at))
            {
                parent = at;
                at = at->children.front();
            }
            else
            {
                at = at->siblings.next;
            }
            continue;
        }
        if (parent == &top)
        {
            leave(top);
            return;
        }
        Node* up = parent->parent;
        at = parent->siblings.next;
        leave(*parent);
        parent = up;
    }
}

// The walk without a step after the children.
template <typename Node, typename Enter> void walkSubtree(Node& top, Enter enter)
{
    walkSubtree(top, enter, [](Node&) {});
}

// The walk over the nodes below top, without top itself.
template <typename Node, typename Enter> void walkBelow(Node& top, Enter enter)
{
    walkSubtree(top, [&](Node& node) { return &node == &top || enter(node); });
}
