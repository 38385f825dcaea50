/*
 * Backs a texture resource with a GL object: the manager's shared default cube, an empty 2D
 * texture or the levels of an image file. initDefault only borrows the cube, so release compares
 * against it before it frees anything. initModule has to run before textures are made, or they
 * borrow object 0, and releaseModule after they are released. A good load swaps the borrowed cube
 * for an object of its own, and raiseError goes back to the cube.
 */
#include "engine/render/resource/texture_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/device/render_device.h"
#include "engine/render/formats/texture_file.h"
#include "engine/render/resource/resource_manager.h"

#include <algorithm>
#include <vector>

namespace
{

const int kCubeFaces = 6;
const int kDefaultCubeSide = 4;

// Bytes per texel that a pixel update hands over for a format.
int updateChannels(int format)
{
    switch (format)
    {
    case formats::TEXTURE_FORMAT_LUMINANCE8:
        return 1;
    case formats::TEXTURE_FORMAT_RGB8:
    case formats::TEXTURE_FORMAT_BGR8:
        return 3;
    // Every format not named above is handed over as four bytes per texel.
    default:
        return 4;
    }
}

// 0 stands for "the same as the texture".
int sizeOr(uint32_t size, uint32_t fallback)
{
    // An image width of 0 on a 512 texture reads as 512, while 300 stays 300.
    return static_cast<int>(size != 0 ? size : fallback);
}

} // namespace

TextureResource::TextureResource(const char* name, int flags, ResourceManager* manager)
    : Resource(TYPE, name, flags, manager)
{
    initDefault();
}

TextureResource::TextureResource(const char* name, int flags, int width, int height, int format,
                                 ResourceManager* manager)
    : Resource(TYPE, name, flags, manager)
{
    // The defaults come first, so that each early return below leaves the borrowed cube with
    // matching kind and format.
    initDefault();
    loaded = true;
    uint64_t bytes = 0;
    RenderDevice* const device = renderDevice();
    // textureLevelBytes serves only as a check of format and size here; the byte count it gives is
    // not read.
    if (device == nullptr || width <= 0 || height <= 0 ||
        !formats::textureLevelBytes(format, static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                                    bytes))
        return;
    const bool mipmaps = (flags & FLAG_NO_MIPMAPS) == 0;
    const unsigned object =
        device->uploadTextureImage(TEXTURE_KIND_2D, nullptr, width, height, format, 0, 0, mipmaps, 0);
    if (object == 0)
        return;
    // The fields change only once the object exists, since release passes kind along when it frees
    // the object.
    kind = TEXTURE_KIND_2D;
    this->width = static_cast<uint32_t>(width);
    this->height = static_cast<uint32_t>(height);
    this->format = format;
    hasMipmaps = mipmaps;
    textureObject = object;
}

TextureResource::~TextureResource()
{
    release();
}

void TextureResource::initDefault()
{
    // Kind has to match the borrowed object, which is a cube map; the size stays 0 because the
    // cube's own size is not reported.
    kind = TEXTURE_KIND_CUBE;
    textureObject = defaultCubeTexture();
    format = formats::TEXTURE_FORMAT_RGBA8;
    hasMipmaps = true;
    width = height = 0;
    imageWidth = imageHeight = 0;
    secondWidth = secondHeight = 0;
}

void TextureResource::release()
{
    RenderDevice* const device = renderDevice();
    if (textureObject != 0 && textureObject != defaultCubeTexture() && device != nullptr)
        device->freeTexture(textureObject, kind);
    // At 0, a second release, such as the destructor's after an explicit one, frees nothing.
    textureObject = 0;
}

bool TextureResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    // With texture loading switched off the load still succeeds, and the texture goes on showing
    // the default cube.
    if (!coreOptions().textureLoading)
        return true;
    formats::TextureFile file;
    formats::FormatError error;
    if (!formats::readTextureFile(reinterpret_cast<const uint8_t*>(data), static_cast<uint64_t>(size), file,
                                  error))
        return raiseError(error.message);

    kind = file.kind;
    format = file.format;
    width = file.width;
    height = file.height;
    // A DDS file says itself whether it has mipmaps; for other images the resource flag decides.
    hasMipmaps = file.fromDds ? file.hasMipmaps : (flags & FLAG_NO_MIPMAPS) == 0;
    // The default cube texture is not this texture's to upload into.
    textureObject = 0;
    if (RenderDevice* const device = renderDevice())
    {
        // The highest level is found before the first upload, because each upload is told it.
        uint32_t lastLevel = 0;
        for (const formats::TextureLevel& level : file.levels)
            lastLevel = std::max(lastLevel, level.level);
        // Each upload gets the object the one before returned, starting from 0, so that faces and
        // levels gather in one texture. The mipmap argument is false for a DDS file even when
        // hasMipmaps is true.
        for (const formats::TextureLevel& level : file.levels)
            textureObject = device->uploadTextureImage(
                kind, file.levelBytes(level), static_cast<int>(level.width), static_cast<int>(level.height),
                format, static_cast<int>(level.face), static_cast<int>(level.level),
                !file.fromDds && hasMipmaps, textureObject, file.texelData, static_cast<int>(lastLevel));
    }
    // A load without a device ends here too, as the object was set to 0 above.
    if (textureObject == 0)
        return raiseError("Failed to upload texture map");
    imageWidth = file.imageWidth;
    imageHeight = file.imageHeight;
    secondWidth = file.secondWidth;
    secondHeight = file.secondHeight;
    return true;
}

int TextureResource::getParami(int param)
{
    switch (param)
    {
    case TEXTURE_PARAM_KIND:
        return kind;
    case TEXTURE_PARAM_FORMAT:
        return format;
    case TEXTURE_PARAM_WIDTH:
        return static_cast<int>(width);
    case TEXTURE_PARAM_HEIGHT:
        return static_cast<int>(height);
    case TEXTURE_PARAM_IMAGE_WIDTH:
        return sizeOr(imageWidth, width);
    case TEXTURE_PARAM_IMAGE_HEIGHT:
        return sizeOr(imageHeight, height);
    case TEXTURE_PARAM_SECOND_WIDTH:
        return sizeOr(secondWidth, width);
    case TEXTURE_PARAM_SECOND_HEIGHT:
        return sizeOr(secondHeight, height);
    default:
        return Resource::getParami(param);
    }
}

bool TextureResource::setParami(int param, int value)
{
    switch (param)
    {
    case TEXTURE_PARAM_IMAGE_WIDTH:
        imageWidth = static_cast<uint32_t>(value);
        return true;
    case TEXTURE_PARAM_IMAGE_HEIGHT:
        imageHeight = static_cast<uint32_t>(value);
        return true;
    // Only the image size can be set here; width, height, format and the second size go to the
    // base class like unknown parameters.
    default:
        return Resource::setParami(param, value);
    }
}

bool TextureResource::updateData(int param, const void* data, int size)
{
    // The base class has the first try, and true means it has dealt with the update.
    if (Resource::updateData(param, data, size))
        return true;
    if (param != TEXTURE_PARAM_PIXELS || kind != TEXTURE_KIND_2D || textureObject == 0 || data == nullptr ||
        renderDevice() == nullptr)
        return false;
    const int channels = updateChannels(format);
    // The size must fit exactly: a 4 x 2 RGB8 texture takes 3 * 4 * 2 = 24 bytes. Counting in 64
    // bits keeps a product such as 4 * 40000 * 40000 from wrapping at 32 bits.
    if (static_cast<uint64_t>(size) != static_cast<uint64_t>(channels) * width * height || size < 0)
        return false;
    renderDevice()->updateTexturePixels(data, static_cast<int>(width), static_cast<int>(height), channels,
                                        textureObject);
    return true;
}

bool TextureResource::raiseError(const std::string& message)
{
    // release has to come first, since initDefault overwrites the object and the kind that release
    // needs to free it.
    release();
    initDefault();
    queueError("Texture resource '%s': %s", name.c_str(), message.c_str());
    return false;
}

void TextureResource::initModule(ResourceManager& manager)
{
    RenderDevice* device = manager.renderDevice();
    unsigned& cube = manager.sharedObjects().defaultCubeTexture;
    // A second call finds the cube already made and leaves it alone.
    if (device == nullptr || cube != 0)
        return;
    std::vector<uint8_t> face;
    // Fills 16 texels of 3 bytes, 48 bytes in all, which serve for all six faces.
    for (int i = 0; i < kDefaultCubeSide * kDefaultCubeSide; ++i)
        face.insert(face.end(), {255, 192, 128});
    unsigned object = 0;
    for (int i = 0; i < kCubeFaces; ++i)
        object =
            device->uploadTextureImage(TEXTURE_KIND_CUBE, face.data(), kDefaultCubeSide, kDefaultCubeSide,
                                       formats::TEXTURE_FORMAT_RGB8, i, 0, true, object);
    // The shared value is set only after the last face has been uploaded.
    cube = object;
}

void TextureResource::releaseModule(ResourceManager& manager)
{
    unsigned& cube = manager.sharedObjects().defaultCubeTexture;
    if (cube != 0 && manager.renderDevice() != nullptr)
        manager.renderDevice()->freeTexture(cube, TEXTURE_KIND_CUBE);
    // A texture that still held the old cube after this would no longer recognise it as shared and
    // would free it as its own.
    cube = 0;
}

unsigned TextureResource::defaultCubeTexture() const
{
    return sharedObjects().defaultCubeTexture;
}
