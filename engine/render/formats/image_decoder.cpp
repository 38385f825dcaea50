/*
 * Decodes an image held in memory to four channels per texel, as floats for HDR data and as bytes
 * otherwise. imageRefusal judges the data before the first stb_image call, and the pixels go
 * straight into the owning pointer, so the failure path frees them too.
 */
#include "engine/render/formats/image_decoder.h"

#include "engine/render/formats/image_refusal.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <string>

namespace formats
{

void DecodedPixelsFree::operator()(void* pixels) const
{
    stbi_image_free(pixels);
}

namespace
{

// The reason may be null, which is reported as "unknown".
bool decodeFailed(const char* reason, FormatError& error)
{
    return error.set(std::string("Invalid image format (") + (reason ? reason : "unknown") + ")");
}

} // namespace

bool decodeImage(const uint8_t* data, uint64_t size, DecodedImage& image, FormatError& error)
{
    image = DecodedImage();
    if (!data)
        return decodeFailed("no data", error);
    if (const char* refusal = imageRefusal(data, size))
        return decodeFailed(refusal, error);
    const int length = static_cast<int>(size); // imageRefusal holds it within an int
    int width = 0;
    int height = 0;
    int channels = 0;
    uint64_t texelBytes = 4;
    if (stbi_is_hdr_from_memory(data, length))
    {
        // The final 4 asks for four channels whatever the file stores, which is what makes 16
        // bytes per texel right.
        float* pixels = stbi_loadf_from_memory(data, length, &width, &height, &channels, 4);
        image.pixels.reset(reinterpret_cast<uint8_t*>(pixels));
        image.format = TEXTURE_FORMAT_RGBA16F;
        image.texelData = TEXEL_DATA_FLOATS;
        texelBytes = 16;
    }
    else
    {
        image.pixels.reset(stbi_load_from_memory(data, length, &width, &height, &channels, 4));
    }
    if (!image.pixels || width <= 0 || height <= 0)
    {
        image.pixels.reset();
        return decodeFailed(stbi_failure_reason(), error);
    }
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    // texelBytes is 64-bit, so the whole product is: 1000 x 500 HDR texels take 8,000,000 bytes.
    image.size = texelBytes * image.width * image.height;
    return true;
}

} // namespace formats
