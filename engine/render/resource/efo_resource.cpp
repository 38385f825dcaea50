/*
 * Turns a font file into a glyph table plus two generated resources, a Texture with the image and
 * a Material that draws with it, and looks up characters in that table. holdsGenerated ties the
 * parts together: load sets it once both resources are added, clone takes further references when
 * it is set, and release gives them back only then.
 */
#include "engine/render/resource/efo_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/overlay_material_text.h"
#include "engine/render/resource/resource_clone.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"

#include <string>

namespace
{

// Stored texture coordinates are whole numbers from 0 to 65535: 65535 becomes 1.0 and 13107
// becomes 0.2.
const float kTexCoordUnit = 1.0f / 65535.0f;
// Advances are stored in thousandths of the height, so 500 means half the height.
const float kAdvanceUnit = 0.001f;

} // namespace

Resource* EfoResource::clone()
{
    EfoResource* copy = new EfoResource(name.c_str(), flags);
    copyResourceBase(*this, *copy);
    copy->glyphs = glyphs;
    copy->codes = codes;
    copy->height = height;
    // The copy holds its own user references on the generated resources, so that either font may go first.
    copy->texture = texture;
    copy->material = material;
    copy->holdsGenerated = holdsGenerated;
    if (holdsGenerated && manager != nullptr)
    {
        manager->addUserReference(texture);
        manager->addUserReference(material);
    }
    return copy;
}

void EfoResource::initDefault()
{
    // This forgets the handles without dropping their references, so a font that holds generated
    // resources must be released first.
    texture = 0;
    material = 0;
    codes = formats::FontCodes();
    height = 0;
}

void EfoResource::release()
{
    // The flag keeps a font that generated nothing, or was released before, from dropping
    // references it does not hold.
    if (manager != nullptr && holdsGenerated)
    {
        manager->removeResource(texture, true);
        manager->removeResource(material, true);
    }
    holdsGenerated = false;
    glyphs.clear();
    codes.extraCodes.clear();
}

bool EfoResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    formats::EfoFile file;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    // With texture loading off, an unreadable file or no manager the load still succeeds, but the
    // font gets no glyphs or generated resources from it.
    if (!coreOptions().textureLoading || !formats::readEfoFile(bytes, static_cast<uint64_t>(size), file) ||
        manager == nullptr)
        return true;
    height = file.height;
    codes = file.codes;
    glyphs = file.glyphs;

    const std::string textureName = "[T]" + name;
    texture = manager->addResource(TextureResource::TYPE, textureName.c_str(), 0, true);
    if (Resource* image = resourceAs<TextureResource>(manager->resolve(texture)))
    {
        if (!image->load(data + file.imageOffset, static_cast<int>(file.imageSize)))
            queueDebug("Loading resource '%s' error", image->name.c_str());
    }
    else
    {
        queueDebug("Invalid resource handle %i in loadResource EFO", texture);
    }

    // The material text refers to the texture by name, so both must use the same textureName.
    const std::string text = overlayMaterialText(textureName.c_str(), false, true);
    const std::string materialName = "[M]" + name;
    material = manager->addResource(MaterialResource::TYPE, materialName.c_str(), 0, true);
    // The size counts the closing zero of the text as well.
    if (Resource* drawing = manager->findByName(MaterialResource::TYPE, materialName.c_str()))
        drawing->load(text.c_str(), static_cast<int>(text.size()) + 1);
    holdsGenerated = true;
    return true;
}

int EfoResource::getParami(int param)
{
    switch (param)
    {
    case EFO_PARAM_HEIGHT:
        return static_cast<int>(height);
    case EFO_PARAM_TEXTURE:
        return texture;
    case EFO_PARAM_MATERIAL:
        return material;
    default:
        return Resource::getParami(param);
    }
}

void EfoResource::getGlyph(uint32_t code, float* uStart, float* vStart, float* uEnd, float* vEnd,
                           float* advance) const
{
    const uint32_t index = formats::fontGlyphIndex(codes, code);
    // A code without a glyph gives an index past the table and returns here, before an output is
    // written.
    if (index >= glyphs.size())
        return;
    const formats::FontGlyph& glyph = glyphs[index];
    const float values[5] = {glyph.uStart * kTexCoordUnit, glyph.vStart * kTexCoordUnit,
                             glyph.uEnd * kTexCoordUnit, glyph.vEnd * kTexCoordUnit,
                             glyph.advance * kAdvanceUnit};
    float* outputs[5] = {uStart, vStart, uEnd, vEnd, advance};
    // A caller may pass null for the values it does not need.
    for (int i = 0; i < 5; ++i)
        if (outputs[i] != nullptr)
            *outputs[i] = values[i];
}
