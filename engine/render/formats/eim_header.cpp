/*
 * Reads the optional header in front of an image into a local copy and hands it over only when no
 * read has failed, so a refused block leaves the caller's header as it was.
 */
#include "engine/render/formats/eim_header.h"

#include "engine/host/base/byte_cursor.h"

namespace formats
{

namespace
{

const uint64_t kShortHeaderSize = 20;
const uint64_t kLongHeaderSize = 28;

} // namespace

bool readEimHeader(const uint8_t* data, uint64_t size, EimHeader& header)
{
    ByteCursor cursor(data, size);
    if (size <= kShortHeaderSize || !cursor.peekMagic("EIM "))
        return false;
    cursor.skip(4);
    EimHeader read;
    read.version = cursor.readU16();
    cursor.skip(2);
    read.dataLength = cursor.readU32();
    read.imageWidth = cursor.readU32();
    read.imageHeight = cursor.readU32();
    // Set before the version test, so a version-2 block shorter than 28 bytes also ends up with
    // the image size as its second pair.
    read.secondWidth = read.imageWidth;
    read.secondHeight = read.imageHeight;
    read.headerSize = kShortHeaderSize;
    if (read.version == 2 && size >= kLongHeaderSize)
    {
        read.secondWidth = cursor.readU32();
        read.secondHeight = cursor.readU32();
        read.headerSize = kLongHeaderSize;
    }
    if (cursor.failed())
        return false;
    header = read;
    return true;
}

} // namespace formats
