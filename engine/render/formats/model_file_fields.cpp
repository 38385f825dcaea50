/*
 * Reads fixed-size fields from a ByteCursor that moves on with each read, so calls must follow the
 * order of the fields in the data.
 */
#include "engine/render/formats/model_file_fields.h"

#include <cstring>

namespace formats
{

float readF32(ByteCursor& cursor)
{
    const uint32_t bits = cursor.readU32();
    // Copying the bits avoids a pointer cast that would break aliasing rules; 0x3F800000 becomes
    // 1.0f.
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string readNameField(ByteCursor& cursor)
{
    if (cursor.remaining() < kModelNameFieldBytes)
    {
        cursor.skip(kModelNameFieldBytes);
        return std::string();
    }
    const char* field = reinterpret_cast<const char*>(cursor.current());
    const void* end = std::memchr(field, '\0', kModelNameFieldBytes);
    const size_t length =
        end ? static_cast<size_t>(static_cast<const char*>(end) - field) : kModelNameFieldBytes;
    // Moves by the whole field however short the text, so the next read starts at the next field.
    cursor.skip(kModelNameFieldBytes);
    return std::string(field, length);
}

} // namespace formats
