/*
 * Strips an optional header, then hands the remaining bytes to the DDS reader or the image decoder
 * and gathers either result in one description. The image size is filled in last, from the header
 * or else from the texture itself.
 */
#include "engine/render/formats/texture_file.h"

namespace formats
{

namespace
{

bool readDdsPart(const uint8_t* data, uint64_t size, TextureFile& file, FormatError& error)
{
    DdsImage dds;
    if (!readDdsImage(data, size, dds, error))
        return false;
    file.fromDds = true;
    file.kind = dds.kind;
    file.format = dds.format;
    file.texelData = dds.texelData;
    file.width = dds.width;
    file.height = dds.height;
    file.hasMipmaps = dds.hasMipmaps;
    // The level data is not copied, so the caller's block must outlive the use of these pointers.
    file.pixelBase = data;
    file.levels.swap(dds.levels);
    return true;
}

bool readImagePart(const uint8_t* data, uint64_t size, TextureFile& file, FormatError& error)
{
    DecodedImage image;
    if (!decodeImage(data, size, image, error))
        return false;
    file.kind = TEXTURE_KIND_2D;
    file.format = image.format;
    file.texelData = image.texelData;
    file.width = image.width;
    file.height = image.height;
    TextureLevel level;
    level.width = image.width;
    level.height = image.height;
    level.size = image.size;
    file.levels.push_back(level);
    file.decoded = std::move(image.pixels);
    // Taken from file.decoded after the move, because image.pixels has given up the buffer by
    // then.
    file.pixelBase = file.decoded.get();
    return true;
}

} // namespace

bool readTextureFile(const uint8_t* data, uint64_t size, TextureFile& file, FormatError& error)
{
    file = TextureFile();
    // A null block is treated as empty, whatever size was passed.
    if (!data)
        size = 0;
    if (readEimHeader(data, size, file.eim))
    {
        file.hasEimHeader = true;
        // From here on the data begins behind the header, so the DDS test and pixelBase both refer
        // to the embedded file.
        data += file.eim.headerSize;
        size -= file.eim.headerSize;
    }
    const bool read =
        isDdsFile(data, size) ? readDdsPart(data, size, file, error) : readImagePart(data, size, file, error);
    if (!read)
    {
        // A failed read may have filled some fields. Starting afresh drops them and keeps just the
        // header, which the caller can still inspect.
        TextureFile failed;
        failed.hasEimHeader = file.hasEimHeader;
        failed.eim = file.eim;
        file = std::move(failed);
        return false;
    }
    if (file.hasEimHeader)
    {
        file.imageWidth = file.eim.imageWidth;
        file.imageHeight = file.eim.imageHeight;
        file.secondWidth = file.eim.secondWidth;
        file.secondHeight = file.eim.secondHeight;
    }
    else
    {
        file.imageWidth = file.width;
        file.imageHeight = file.height;
    }
    return true;
}

} // namespace formats
