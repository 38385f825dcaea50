/*
 * Packs image files behind a header and a table of their offsets, counted from the start of the
 * file.
 */
#include "tools/media_writer/eia_writer.h"

#include "tools/model_writer/model_writer.h"

namespace media_writer
{

namespace
{
const uint32_t kHeaderSize = 25;
}

Bytes writeEia(uint8_t fps, const std::vector<Bytes>& frames)
{
    model_writer::ByteWriter out;
    for (char c : {'E', 'I', 'A', ' '})
        out.u8(static_cast<uint8_t>(c));
    out.u32(1); // not read
    out.u8(fps);
    for (int i = 0; i < 12; ++i)
        out.u8(0); // not read
    out.u32(static_cast<uint32_t>(frames.size()));
    // The first frame follows the table: two frames of 100 and 50 bytes get the offsets 25 + 8 =
    // 33 and 133.
    uint32_t offset = kHeaderSize + 4 * static_cast<uint32_t>(frames.size());
    for (const Bytes& frame : frames)
    {
        out.u32(offset);
        offset += static_cast<uint32_t>(frame.size());
    }
    for (const Bytes& frame : frames)
        out.append(frame);
    return out.bytes;
}

} // namespace media_writer
