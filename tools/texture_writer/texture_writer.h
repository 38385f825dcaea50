#pragma once

// Builds texture files in memory: the "EIM " header, DDS files in every layout the texture reader takes (and
// a few it refuses, through the raw header fields), and PNG, Radiance HDR and PSD images.

#include <cstdint>
#include <vector>

namespace texture_writer
{

typedef std::vector<uint8_t> Bytes;

enum DdsLayout
{
    DDS_DXT1,
    DDS_DXT3,
    DDS_DXT5,
    DDS_HALF_FLOAT, // four 16-bit floats, code 113
    DDS_FLOAT,      // four 32-bit floats, code 116
    DDS_BGR24,
    DDS_BGRA32,         // alpha-pixels flag and an alpha mask
    DDS_BGRX32,         // no alpha
    DDS_BGRA32_NO_MASK, // alpha-pixels flag but an alpha mask of 0
};

struct DdsSpec
{
    DdsLayout layout = DDS_DXT1;
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mipCount = 1; // written with the mipmap-count flag when above 1
    bool cube = false;
    // Raw header fields, for files the reader must refuse or cap.
    uint32_t headerSize = 124;
    uint32_t extraCaps2 = 0;   // ORed into caps2 (0x200000 marks a volume texture)
    bool forceMipFlag = false; // write the mipmap-count flag and mipCount even for 1 or 0
    uint32_t dataLevels = 0;   // levels of data written per face; 0 = mipCount (at least 1)
    int64_t sizeAdjust = 0;    // bytes added to (or, negative, cut from) the end
};

// Bytes of one level of a layout, by the block and texel sizes of DDS.
uint64_t ddsLevelBytes(DdsLayout layout, uint32_t width, uint32_t height);

// The DDS file: the 128-byte header, then for every face every level from the largest, each byte of level
// data numbered so that a reader's offsets can be checked (byte i of the data is (i * 7 + 1) & 0xFF).
Bytes writeDds(const DdsSpec& spec);

// The 20-byte "EIM " header, or the 28-byte one when version is 2.
Bytes writeEimHeader(uint16_t version, uint32_t dataLength, uint32_t imageWidth, uint32_t imageHeight,
                     uint32_t secondWidth = 0, uint32_t secondHeight = 0);

Bytes concat(const Bytes& first, const Bytes& second);

// Writes the bytes to a file at a Linux path (a test's scratch folder); false when it cannot.
bool saveBytes(const char* path, const Bytes& bytes);

// width x height x 4 bytes of RGBA as PNG; float RGB as a Radiance HDR file.
Bytes writePng(uint32_t width, uint32_t height, const Bytes& rgba);
Bytes writeHdr(uint32_t width, uint32_t height, const std::vector<float>& rgb);

// An RGB PSD file's header of that channel count, size, depth and compression (0 raw, 1 run-length), with
// empty mode, resource and layer sections, then the data as given (planes, or a row table and runs).
Bytes writePsd(uint16_t channels, uint32_t width, uint32_t height, uint16_t depth, uint16_t compression,
               const Bytes& data);

} // namespace texture_writer
