#pragma once

// A bitmap font ("EFO " file): the glyph table with its code ranges, and the font image, from which the font
// makes the Texture "[T]%s" and the overlay Material "[M]%s" that text is drawn with. Both are held with a
// user reference until the font is released.

#include "engine/render/core/render_params.h"
#include "engine/render/formats/efo_file.h"
#include "engine/render/resource/resource.h"

#include <cstdint>
#include <vector>

class EfoResource : public Resource
{
  public:
    static constexpr int TYPE = 16;

    EfoResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) EfoResource(name, flags);
    }

    Resource* clone() override;
    void initDefault() override;
    // Drops the references of the Texture and the Material (their handles stay) and empties the glyphs.
    void release() override;
    bool load(const char* data, int size) override;
    int getParami(int param) override;

    // The texture rectangle (uStart, vStart, uEnd, vEnd, in 0 to 1) and the advance (in units of the height)
    // of a character; a code without a glyph record leaves the outputs as they are.
    void getGlyph(uint32_t code, float* uStart, float* vStart, float* uEnd, float* vEnd,
                  float* advance) const;

    std::vector<formats::FontGlyph> glyphs;
    formats::FontCodes codes; // the ranges and the extra codes
    uint32_t height = 0;
    int texture = 0;
    int material = 0;
    bool holdsGenerated = false; // the user references on texture and material are this font's
};
