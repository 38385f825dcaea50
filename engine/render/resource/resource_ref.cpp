/*
 * Counts references in the resource's internalRefs; the constructors start from null because set
 * treats res_ as the old target.
 */
#include "engine/render/resource/resource_ref.h"

#include "engine/render/resource/resource.h"

ResourceRef::ResourceRef(Resource* res) : res_(nullptr)
{
    set(res);
}

ResourceRef::ResourceRef(const ResourceRef& other) : res_(nullptr)
{
    set(other.res_);
}

ResourceRef& ResourceRef::operator=(const ResourceRef& other)
{
    set(other.res_);
    return *this;
}

void ResourceRef::set(Resource* res)
{
    // Setting the same resource again must not count it twice.
    if (res == res_)
        return;
    if (res != nullptr)
        ++res->internalRefs;
    if (res_ != nullptr && res_->internalRefs > 0)
        --res_->internalRefs;
    res_ = res;
}

int ResourceRef::handle() const
{
    // 0 is the handle that resolves to nothing.
    return res_ != nullptr ? res_->handle : 0;
}
