#pragma once

// One internal reference on a resource, held for as long as the holder keeps it: taken on set, dropped on
// reset and on destruction. Materials, nodes, templates, overlays and sampler bindings keep their resources
// this way.

class Resource;

class ResourceRef
{
  public:
    ResourceRef() : res_(nullptr) {}
    explicit ResourceRef(Resource* res);
    ResourceRef(const ResourceRef& other);
    ResourceRef& operator=(const ResourceRef& other);
    ~ResourceRef() { reset(); }

    void set(Resource* res);
    void reset() { set(nullptr); }
    Resource* get() const { return res_; }
    int handle() const;
    explicit operator bool() const { return res_ != nullptr; }

  private:
    Resource* res_;
};
