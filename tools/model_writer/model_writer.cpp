#include "tools/model_writer/model_writer.h"

#include <cstring>

namespace model_writer
{

namespace
{

uint32_t countOr(uint32_t override, size_t real)
{
    return override == kRealCount ? static_cast<uint32_t>(real) : override;
}

void writeMagic(ByteWriter& out, const std::string& magic)
{
    for (size_t i = 0; i < 4; ++i)
        out.u8(i < magic.size() ? static_cast<uint8_t>(magic[i]) : 0);
}

void writeStream(ByteWriter& out, const Stream& stream)
{
    out.u32(stream.id);
    out.u32(stream.elementSize);
    out.append(stream.elements);
}

Stream floatStream(uint32_t id, uint32_t components, const float* values, size_t count)
{
    ByteWriter out;
    for (size_t i = 0; i < count * components; ++i)
        out.f32(values[i]);
    return Stream{id, components * 4, out.bytes};
}

Stream byteStream(uint32_t id, const std::vector<Byte4>& values)
{
    Stream stream{id, 4, Bytes()};
    for (const Byte4& value : values)
        stream.elements.insert(stream.elements.end(), value.begin(), value.end());
    return stream;
}

} // namespace

void ByteWriter::u16(uint16_t value)
{
    u8(static_cast<uint8_t>(value & 0xFF));
    u8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32(uint32_t value)
{
    u16(static_cast<uint16_t>(value & 0xFFFF));
    u16(static_cast<uint16_t>(value >> 16));
}

void ByteWriter::f32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
}

void ByteWriter::nameField(const std::string& text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        u8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

Stream positionStream(const std::vector<Float3>& positions)
{
    return floatStream(0, 3, positions.empty() ? nullptr : positions[0].data(), positions.size());
}

Stream shortVectorStream(uint32_t id, const std::vector<Short3>& values)
{
    ByteWriter out;
    for (const Short3& value : values)
        for (int16_t component : value)
            out.u16(static_cast<uint16_t>(component));
    return Stream{id, 6, out.bytes};
}

Stream jointStream(const std::vector<Byte4>& joints)
{
    return byteStream(4, joints);
}

Stream weightStream(const std::vector<Byte4>& weights)
{
    return byteStream(5, weights);
}

Stream texCoordStream(uint32_t id, const std::vector<Float2>& coordinates)
{
    return floatStream(id, 2, coordinates.empty() ? nullptr : coordinates[0].data(), coordinates.size());
}

Stream morphStream(uint32_t id, const std::vector<Float3>& differences)
{
    return floatStream(id, 3, differences.empty() ? nullptr : differences[0].data(), differences.size());
}

Stream rawStream(uint32_t id, uint32_t elementSize, uint32_t count, uint8_t filler)
{
    return Stream{id, elementSize, Bytes(static_cast<size_t>(elementSize) * count, filler)};
}

std::array<float, 16> identityMatrix()
{
    std::array<float, 16> m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

Bytes writeGeometry(const GeometrySpec& spec)
{
    ByteWriter out;
    writeMagic(out, spec.magic);
    out.u32(spec.version);
    out.u32(countOr(spec.jointCountOverride, spec.joints.size()));
    for (const std::array<float, 16>& joint : spec.joints)
        for (float element : joint)
            out.f32(element);
    out.u32(countOr(spec.streamCountOverride, spec.streams.size()));
    out.u32(spec.vertexCount);
    for (const Stream& stream : spec.streams)
        writeStream(out, stream);
    out.u32(countOr(spec.indexCountOverride, spec.indices.size()));
    for (uint32_t index : spec.indices)
        out.u32(index);
    out.u32(countOr(spec.morphCountOverride, spec.morphTargets.size()));
    for (const MorphTargetSpec& target : spec.morphTargets)
    {
        out.nameField(target.name);
        out.u32(static_cast<uint32_t>(target.vertexIndices.size()));
        for (uint32_t index : target.vertexIndices)
            out.u32(index);
        out.u32(static_cast<uint32_t>(target.streams.size()));
        for (const Stream& stream : target.streams)
            writeStream(out, stream);
    }
    return out.bytes;
}

Bytes writeAnimation(const AnimationSpec& spec)
{
    ByteWriter out;
    writeMagic(out, spec.magic);
    out.u32(spec.version);
    out.u32(countOr(spec.entityCountOverride, spec.entities.size()));
    out.u32(spec.frameCount);
    if (spec.version == 4)
        out.f32(spec.framesPerSecond);
    for (const AnimationEntitySpec& entity : spec.entities)
    {
        out.nameField(entity.name);
        if (spec.version >= 3)
            out.u8(entity.compressed ? 1 : 0);
        for (const AnimationFrameSpec& frame : entity.frames)
        {
            for (float value : frame.rotation)
                out.f32(value);
            for (float value : frame.translation)
                out.f32(value);
            for (float value : frame.scale)
                out.f32(value);
        }
    }
    return out.bytes;
}

} // namespace model_writer
