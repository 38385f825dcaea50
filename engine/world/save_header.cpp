#include "engine/world/save_header.h"

#include "engine/host/base/byte_cursor.h"
#include "engine/world/build_reader.h"
#include "engine/world/build_record.h"

#include <algorithm>
#include <string>

bool ReadSaveHeader(const uint8_t* data, size_t size, SaveHeaderSummary* out)
{
    formats::ByteCursor cursor(data, size);
    if (cursor.readU8() != TAG_SAVE_HEADER || cursor.failed())
    {
        return false;
    }
    const uint16_t length = cursor.readU16();
    const uint32_t kept = std::min<uint32_t>(length, SAVE_TITLE_LIMIT);
    const uint64_t available = std::min<uint64_t>(kept, cursor.remaining());
    const std::string title(reinterpret_cast<const char*>(cursor.current()), static_cast<size_t>(available));
    out->title = EngineString(title.c_str());
    cursor.skip(length);
    if (cursor.failed())
    {
        return true;
    }
    const uint16_t width = cursor.readU16();
    const uint16_t height = cursor.readU16();
    if (cursor.failed())
    {
        return true;
    }
    const uint64_t bytes = uint64_t(width) * height * 4;
    if (width > SAVE_THUMBNAIL_LIMIT || height > SAVE_THUMBNAIL_LIMIT || width == 0 || height == 0 ||
        cursor.remaining() < bytes)
    {
        return true;
    }
    out->has_thumbnail = true;
    out->width = width;
    out->height = height;
    out->pixels.assign(cursor.current(), cursor.current() + bytes);
    return true;
}

bool IsWholeSaveStream(const uint8_t* data, uint32_t size)
{
    BuildReader reader(nullptr);
    reader.SetMemory(data, size);
    BuildRecord record;
    for (uint32_t count = 0;; ++count)
    {
        const uint32_t before = reader.Tell();
        if (!reader.ReadRecord(record))
        {
            // The end tag was read when exactly its byte was consumed; a failed read consumes nothing.
            return record.tag == TAG_END && reader.Tell() == before + 1 && count > 0;
        }
        // After the header any record of the format may follow: a save made by another writer of the
        // format is as much the player's game as one of ours.
        if (count == 0 && record.tag != TAG_SAVE_HEADER)
        {
            return false;
        }
    }
}
