#pragma once

// One GL texture, two-dimensional or a cube map, loaded from an image file (an optional "EIM " header, then
// a DDS file or an image that stb_image decodes) or made empty with a size and a format. Until it loads, and
// after a failed load, it shows the type's default cube texture, which no Texture ever deletes.

#include "engine/render/core/render_params.h"
#include "engine/render/formats/texture_format.h"
#include "engine/render/resource/resource.h"

#include <cstdint>
#include <string>

class ResourceManager;

struct RenderSurface;

class TextureResource : public Resource
{
  public:
    static constexpr int TYPE = 7;
    static constexpr int FLAG_NO_MIPMAPS = 4;

    // Its device and default cube texture are those of manager (none while it is null, as for a resource
    // that no manager has taken).
    TextureResource(const char* name, int flags, ResourceManager* manager = nullptr);
    // An empty texture that counts as loaded (createTexture); the default state when the device makes none.
    TextureResource(const char* name, int flags, int width, int height, int format, ResourceManager* manager);
    ~TextureResource() override;
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) TextureResource(name, flags, &manager);
    }

    void initDefault() override;
    void release() override;
    bool load(const char* data, int size) override;
    int getParami(int param) override;
    bool setParami(int param, int value) override;
    // Parameter 700 on a 2D texture with an object: the whole top level, in the byte order blue, green, red
    // (alpha), sized by the format (1, 3 or 4 bytes per texel); mipmaps are not made again.
    bool updateData(int param, const void* data, int size) override;

    // Release and defaults, one error "Texture resource '%s': %s"; the loaded flag stays. Always false.
    bool raiseError(const std::string& message);

    // The type's set-up and tear-down: the default cube texture (4 x 4 texels of red 255, green 192, blue 128
    // on each face, with mipmaps) of the manager. Nothing without a device.
    static void initModule(ResourceManager& manager);
    static void releaseModule(ResourceManager& manager);
    // The default cube texture of the resource's manager; 0 without one.
    unsigned defaultCubeTexture() const;

    RenderSurface* renderSurface = nullptr; // none for every texture made here
    int kind = 1;                           // 0 2D, 1 cube map
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned textureObject = 0;
    bool hasMipmaps = true;
    int format = formats::TEXTURE_FORMAT_RGBA8;
    uint32_t imageWidth = 0; // 0: the width
    uint32_t imageHeight = 0;
    uint32_t secondWidth = 0; // 0: the width
    uint32_t secondHeight = 0;
};
