// Textures and overlay materials made at run time: empty textures of a size and format, textures filled from
// pixels (save-game thumbnails), and the inline materials that overlays, images and films draw with.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/overlay_material_text.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"

namespace
{

const int kImagesPackType = 10;

} // namespace

ResourceHandle createTexture(const char* name, int width, int height, int format)
{
    ResourceManager* const manager = coreResourceManager();
    if (name == nullptr || manager == nullptr)
        return 0;
    // An existing texture keeps its object, size and format; only the size it reports changes.
    if (Resource* existing = manager->findByName(TextureResource::TYPE, name))
    {
        TextureResource* texture = static_cast<TextureResource*>(existing);
        texture->imageWidth = static_cast<uint32_t>(width);
        texture->imageHeight = static_cast<uint32_t>(height);
        return texture->handle;
    }
    TextureResource* texture = new (*manager)
        TextureResource(name, TextureResource::FLAG_NO_MIPMAPS, width, height, format, manager);
    texture->imageWidth = static_cast<uint32_t>(width);
    texture->imageHeight = static_cast<uint32_t>(height);
    return manager->addNonExistingResource(texture, true);
}

ResourceHandle createTextureFromPixels(const char* name, int width, int height, const void* pixels)
{
    const ResourceHandle handle = createTexture(name, width, height, formats::TEXTURE_FORMAT_RGBA8);
    if (width > 0 && height > 0 && static_cast<int64_t>(width) * height <= INT32_MAX / 4)
        updateTextureData(handle, pixels, width * height * 4);
    if (handle != 0)
        setResourcePackType(handle, kImagesPackType);
    return handle;
}

ResourceHandle createOverlayMaterial(const char* name, const char* textureName, bool movie)
{
    if (name == nullptr || textureName == nullptr)
        return 0;
    const std::string text = overlayMaterialText(textureName, movie, false);
    if (text.empty())
        return 0;
    const ResourceHandle handle = addResource(MaterialResource::TYPE, name, 0);
    // A Material that is loaded already keeps what it has.
    if (handle != 0)
        loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1);
    return handle;
}
