/*
 * Keeps the root template in step with the resource's life: built by the constructor, dropped by
 * release, built anew by initDefault.
 */
#include "engine/render/resource/scene_graph_resource.h"

namespace
{
const int GROUP_TYPE = 1;
}

SceneGraphResource::SceneGraphResource(const char* name, int flags) : Resource(TYPE, name, flags)
{
    initDefault();
}

SceneGraphResource::~SceneGraphResource()
{
    release();
}

void SceneGraphResource::initDefault()
{
    root_.reset(new SceneNodeTemplate(GROUP_TYPE, name.c_str()));
}

void SceneGraphResource::release()
{
    root_.reset();
}
