#pragma once

// A section of GLSL code: its stored text (include directives taken out, flag tokens cut to five characters),
// the flags its own text names, and the Code resources it includes with the places their text goes. Shaders
// compile a context only while all the code it needs is loaded; loading code makes every Shader that depends
// on it compile again.

#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_ref.h"

#include <cstdint>
#include <string>
#include <vector>

class CodeResource;

struct CodeInclude
{
    ResourceRef code;      // always a CodeResource; one internal reference while held
    uint32_t position = 0; // offset in the including text where the included text goes

    CodeResource* resource() const;
};

class CodeResource : public Resource
{
  public:
    static constexpr int TYPE = 5;

    CodeResource(const char* name, int flags);
    ~CodeResource() override;
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) CodeResource(name, flags);
    }

    Resource* clone() override;
    void initDefault() override;
    void release() override;
    // Refuses an include directive without two quotes and an include that leads back to this code (the
    // walks below follow includes and would never end).
    bool load(const char* data, int size) override;

    // The text with every include's assembled text inserted; empty while not loaded.
    std::string assembleText() const;
    // Whether code is this resource or is included by it, at any depth.
    bool dependsOn(const CodeResource* code) const;
    // Whether this code and all it includes are loaded; ORs their flag masks into flagMask when given.
    bool isComplete(uint32_t* flagMask) const;
    // Marks every Shader context that depends on this code not compiled, then has every Shader compile what
    // it can.
    void updateShaders();
    // Release and defaults, one error "Code resource '%s': %s"; the loaded flag stays. Always false.
    bool raiseError(const std::string& message);

    uint32_t flagMask;
    std::string text;
    std::vector<CodeInclude> includes; // in the order the directives stand
};
