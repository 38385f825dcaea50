#include "engine/render/formats/image_refusal.h"

#include "engine/host/base/byte_cursor.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <vector>

namespace formats
{

namespace
{
// A header of a few bytes can name a size of hundreds of megabytes, which the decoder would allocate and fill
// for seconds (a run-length TGA fills on past the end of its data). No GL takes a side beyond 16384, and a
// game's texture stays far below 64 million texels (256 MB of RGBA8).
const int kLargestSide = 16384;
const uint64_t kLargestTexels = 64ull * 1024 * 1024;

// Why a PNG's chunks are refused, or null. Chunks that claim more bytes than the data holds: the decoder
// grows its buffer to the length a chunk claims before it reads the chunk (a chunk header of 12 bytes
// claiming 1.5 GB got 1.5 GB). An empty image data chunk before any image data: the decoder copies its no
// bytes into the buffer it has not made yet (a null pointer handed to memcpy, undefined behaviour).
const char* pngRefusal(const uint8_t* data, uint64_t size)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const uint32_t kImageData = 0x49444154; // "IDAT"
    if (size < sizeof(kSignature) || std::memcmp(data, kSignature, sizeof(kSignature)) != 0)
        return nullptr;
    ByteCursor cursor(data, size);
    cursor.skip(sizeof(kSignature));
    bool imageData = false;
    // Length, type, the data and its CRC. The decoder reads a chunk once its length and type are there; what
    // follows the last complete chunk header is left to the decoder.
    while (cursor.remaining() >= 8)
    {
        const bool wholeHeader = cursor.remaining() >= 12;
        const uint32_t length = cursor.readU32BigEndian();
        const uint32_t type = cursor.readU32BigEndian();
        if (type == kImageData && length == 0 && !imageData)
            return "PNG image data beginning with an empty chunk";
        imageData = imageData || (type == kImageData && length != 0);
        if (!wholeHeader)
            break;
        if (length > cursor.remaining() - 4)
            return "PNG chunk beyond the data";
        cursor.skip(static_cast<uint64_t>(length) + 4);
        if (type == 0x49454E44) // "IEND"
            break;
    }
    return nullptr;
}

bool tooLarge(const uint8_t* data, uint64_t size)
{
    // The decoder counts bytes in an int.
    if (size > static_cast<uint64_t>(INT_MAX))
        return true;
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return false; // the decoder then reports why it cannot read the image
    // A BMP stored top to bottom reports its height negative; the decoder takes its magnitude.
    if (height < 0 && height > INT_MIN && data[0] == 'B' && data[1] == 'M')
        height = -height;
    return width > kLargestSide || height > kLargestSide ||
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kLargestTexels;
}

// The three numbers of a binary PNM header ("P5" grey, "P6" RGB), read the way the decoder reads them. The
// decoder adds up their digits in an int without a bound, so ten digits overflow it (undefined behaviour,
// and a negative or wrapped size after it); here each number stops growing past a ceiling far above any
// size or sample range we accept, so the header is judged before the decoder sees it.
struct PnmHeader
{
    uint64_t channels = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t maxValue = 0;
    uint64_t samplesAvailable = 0; // bytes after the header
};

class PnmHeaderScanner
{
  public:
    PnmHeaderScanner(const uint8_t* data, uint64_t size) : cursor_(data, size) {}

    // False when the data is no binary PNM.
    bool read(PnmHeader& header)
    {
        const uint8_t p = cursor_.readU8();
        const uint8_t type = cursor_.readU8();
        if (p != 'P' || (type != '5' && type != '6'))
            return false;
        header.channels = type == '6' ? 3 : 1;
        current_ = cursor_.readU8();
        header.width = nextNumber();
        header.height = nextNumber();
        header.maxValue = nextNumber();
        // The byte that ended the maximum value has been taken; the samples follow it.
        header.samplesAvailable = cursor_.remaining();
        return true;
    }

  private:
    static const uint64_t kCeiling = 1ull << 32;

    static bool isSpace(uint8_t c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // Like the decoder: the last byte of the data is looked at but never taken into a number, and a comment
    // runs from "#" to the end of its line.
    bool atEnd() const { return cursor_.remaining() == 0; }

    uint64_t nextNumber()
    {
        for (;;)
        {
            while (!atEnd() && isSpace(current_))
                current_ = cursor_.readU8();
            if (atEnd() || current_ != '#')
                break;
            while (!atEnd() && current_ != '\n' && current_ != '\r')
                current_ = cursor_.readU8();
        }
        uint64_t value = 0;
        while (!atEnd() && current_ >= '0' && current_ <= '9')
        {
            if (value < kCeiling)
                value = value * 10 + (current_ - '0');
            current_ = cursor_.readU8();
        }
        return value;
    }

    ByteCursor cursor_;
    uint8_t current_ = 0;
};

// Why a binary PNM image is refused before decoding, or null when the decoder may read it. Sizes beyond
// what we accept, and maximum values beyond 16 bits, are refused however many digits they are written with.
// 16-bit samples (a maximum value above 255) are refused too: the decoder reads their bytes in the wrong
// order, and asked for four channels it widens them as if they were 8-bit samples and then narrows the
// result, reading past its buffer. 8-bit PNM images decode soundly.
const char* pnmRefusal(const uint8_t* data, uint64_t size)
{
    PnmHeader header;
    if (!PnmHeaderScanner(data, size).read(header))
        return nullptr;
    if (header.width > static_cast<uint64_t>(kLargestSide) ||
        header.height > static_cast<uint64_t>(kLargestSide) || header.width * header.height > kLargestTexels)
        return "image too large";
    if (header.maxValue > 65535)
        return "PNM maximum value out of range";
    if (header.maxValue > 255)
        return "16-bit PNM";
    // The decoder hands out its buffer unfilled when the samples are cut short.
    if (header.width * header.height * header.channels > header.samplesAvailable)
        return "PNM data shorter than its samples";
    return nullptr;
}

// Whether a TGA image's data cannot hold its texels. The decoder fills on past the end of the data, so a
// header of a few bytes within the size limits still names millions of texels for it to make: 29 bytes of
// run-length TGA named 4098 x 8192. A run-length packet (a count byte and one pixel) gives at most 128
// texels; uncompressed texels take their pixel bytes each. Files with another format's signature never
// have a second byte of 0 or 1, so they are never taken for TGA here.
bool tgaCutShort(const uint8_t* data, uint64_t size)
{
    const int kHeaderSize = 18;
    if (size < 3 || data[1] > 1)
        return false;
    const uint8_t type = data[2];
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return false;
    // The decoder reads the missing bytes of a header cut short as zeros and still makes the texels it
    // names: 17 bytes named 12832 x 3597 texels.
    if (size < kHeaderSize)
        return true;
    const uint64_t paletteBytes =
        data[1] == 1 ? uint64_t(data[5] | (data[6] << 8)) * ((data[7] + 7u) / 8u) : 0;
    const uint64_t start = kHeaderSize + uint64_t(data[0]) + paletteBytes;
    const uint64_t available = size > start ? size - start : 0;
    const uint64_t texels = uint64_t(data[12] | (data[13] << 8)) * uint64_t(data[14] | (data[15] << 8));
    const uint64_t pixelBytes = (data[16] + 7u) / 8u;
    if (pixelBytes == 0)
        return false; // the decoder refuses such a depth itself
    if (type >= 9)
        return texels > (available + pixelBytes) / (1 + pixelBytes) * 128;
    return texels * pixelBytes > available;
}

// Whether a BMP image's data cannot hold its rows of texels, or its header is cut short. The decoder reads
// zeros past the end of the data and makes every texel the header names: 55 bytes named 4098 x 13842. Rows
// are padded to four bytes; the last row's padding may be missing. The palette before the texels is counted
// as data, which only lets more through.
bool bmpCutShort(const uint8_t* data, uint64_t size)
{
    const uint64_t kFileHeaderSize = 14;
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return false;
    ByteCursor cursor(data, size);
    cursor.skip(kFileHeaderSize);
    const uint32_t infoSize = cursor.readU32();
    if (infoSize != 12 && infoSize != 40 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return false; // a kind the decoder refuses itself
    if (size < kFileHeaderSize + infoSize)
        return true;
    uint64_t width = 0;
    uint64_t height = 0;
    if (infoSize == 12)
    {
        width = cursor.readU16();
        height = cursor.readU16();
    }
    else
    {
        width = cursor.readU32();
        // Negative for rows stored top to bottom.
        const int64_t signedHeight = static_cast<int32_t>(cursor.readU32());
        height = static_cast<uint64_t>(signedHeight < 0 ? -signedHeight : signedHeight);
    }
    cursor.skip(2); // planes
    const uint64_t bitsPerTexel = cursor.readU16();
    // Sizes the decoder refuses itself, or that are refused as too large, need no count of their bytes.
    if (width == 0 || height == 0 || width > static_cast<uint64_t>(kLargestSide) ||
        height > static_cast<uint64_t>(kLargestSide))
        return false;
    const uint64_t rowBytes = (width * bitsPerTexel + 31) / 32 * 4;
    const uint64_t lastRowBytes = (width * bitsPerTexel + 7) / 8;
    return rowBytes * (height - 1) + lastRowBytes > size - (kFileHeaderSize + infoSize);
}

// JPEG markers, and the data of a scan after its header. In that data a 0xFF byte is followed by 0x00
// (a data byte) or a restart marker; any other marker ends it. Returns where the next marker's 0xFF lies.
const uint8_t kJpegStartOfImage = 0xD8;
const uint8_t kJpegEndOfImage = 0xD9;
const uint8_t kJpegStartOfScan = 0xDA;
const uint8_t kJpegHuffmanTables = 0xC4;
const uint8_t kJpegSequentialFrame = 0xC0;
const uint8_t kJpegExtendedFrame = 0xC1;
const uint8_t kJpegProgressiveFrame = 0xC2;

bool isJpegRestart(uint8_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

uint64_t pastJpegScanData(const uint8_t* data, uint64_t size, uint64_t at)
{
    while (at < size)
    {
        if (data[at] != 0xFF)
        {
            ++at;
            continue;
        }
        uint64_t next = at;
        while (next < size && data[next] == 0xFF)
            ++next;
        if (next < size && data[next] != 0x00 && !isJpegRestart(data[next]))
            return at;
        at = next + 1;
    }
    return size;
}

// The Huffman tables a JPEG has defined so far, by class (0 DC, 1 AC) and number, as the decoder keeps them.
struct JpegTables
{
    bool defined[2][4] = {};
    bool progressive = false; // the frame's marker, which says how its scans are decoded
};

// Reads a Huffman tables segment the way the decoder reads it (past its length, and zeros past the end of
// the data): notes each table it defines, and whether one has more than 256 codes.
bool jpegTableBeyond256Codes(const uint8_t* data, uint64_t size, uint64_t at, uint64_t length,
                             JpegTables& tables)
{
    auto byteAt = [data, size](uint64_t i) -> uint64_t { return i < size ? data[i] : 0; };
    int64_t left = static_cast<int64_t>(length) - 2;
    while (left > 0)
    {
        const uint64_t kind = byteAt(at++);
        if ((kind >> 4) <= 1 && (kind & 15) <= 3)
            tables.defined[kind >> 4][kind & 15] = true; // the decoder refuses any other class or number
        uint64_t codes = 0;
        for (int bits = 0; bits < 16; ++bits)
            codes += byteAt(at++);
        if (codes > 256)
            return true;
        at += codes;
        left -= static_cast<int64_t>(17 + codes);
    }
    return false;
}

// Whether a scan header names a Huffman table that no segment before it defined. The decoder does not clear
// its tables: it would decode the scan with whatever its memory held there (code sizes of 32 bits and more,
// shifts past a word's width). A sequential scan decodes each component with both of its tables; in a
// progressive image a first DC scan needs only the DC table, a refining DC scan neither, an AC scan only
// the AC table.
bool jpegScanNamesUndefinedTable(const uint8_t* data, uint64_t size, uint64_t at, const JpegTables& tables)
{
    auto byteAt = [data, size](uint64_t i) -> uint64_t { return i < size ? data[i] : 0; };
    const uint64_t components = byteAt(at++);
    if (components == 0 || components > 4)
        return false; // the decoder refuses such a scan itself
    const uint64_t spectralStart = byteAt(at + 2 * components);
    const uint64_t refining = byteAt(at + 2 * components + 2) >> 4;
    const bool needsDc = !tables.progressive || (spectralStart == 0 && refining == 0);
    const bool needsAc = !tables.progressive || spectralStart != 0;
    for (uint64_t i = 0; i < components; ++i)
    {
        const uint64_t selectors = byteAt(at + 2 * i + 1);
        const uint64_t dc = selectors >> 4;
        const uint64_t ac = selectors & 15;
        if (dc > 3 || ac > 3)
            return false; // refused by the decoder itself
        if ((needsDc && !tables.defined[0][dc]) || (needsAc && !tables.defined[1][ac]))
            return true;
    }
    return false;
}

// Why a JPEG's Huffman tables are refused, or null. A table of more than 256 codes: the decoder keeps a
// table's code sizes and values in arrays of 257 and 256 entries and writes as many entries as its sixteen
// counts add up to (up to 4080), over the fields behind them. A scan that names a table never defined: see
// jpegScanNamesUndefinedTable. Every segment the decoder can meet is looked at: the segments are walked by
// their lengths, bytes between them skipped as the decoder skips them, and each scan's data passed over up
// to the marker that ends it (progressive images define tables between their scans).
const char* jpegHuffmanRefusal(const uint8_t* data, uint64_t size)
{
    // The decoder takes any number of 0xFF fill bytes before a marker, the first one too.
    uint64_t at = 0;
    while (at < size && data[at] == 0xFF)
        ++at;
    if (at == 0 || at >= size || data[at] != kJpegStartOfImage)
        return nullptr;
    ++at;
    JpegTables tables;
    while (at < size)
    {
        if (data[at] != 0xFF)
        {
            ++at;
            continue;
        }
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        const uint8_t marker = data[at++];
        if (marker == kJpegEndOfImage)
            break;
        if (marker == 0x00 || marker == 0x01 || marker == kJpegStartOfImage || isJpegRestart(marker))
            continue; // markers without a length
        const uint64_t length =
            (at < size ? uint64_t(data[at]) << 8 : 0) | (at + 1 < size ? data[at + 1] : 0);
        if (marker == kJpegHuffmanTables && jpegTableBeyond256Codes(data, size, at + 2, length, tables))
            return "JPEG Huffman table of more than 256 codes";
        if (marker == kJpegSequentialFrame || marker == kJpegExtendedFrame || marker == kJpegProgressiveFrame)
            tables.progressive = marker == kJpegProgressiveFrame;
        if (marker == kJpegStartOfScan && jpegScanNamesUndefinedTable(data, size, at + 2, tables))
            return "JPEG scan names an undefined Huffman table";
        at += length; // the length counts its own two bytes
        if (marker == kJpegStartOfScan)
            at = pastJpegScanData(data, size, at);
    }
    return nullptr;
}

// A PSD file's bytes as the decoder reads them: zeros past the end, and a skip of a length that is negative
// as an int goes to the end.
class PsdBytes
{
  public:
    PsdBytes(const uint8_t* data, uint64_t size, uint64_t at) : data_(data), size_(size), at_(at) {}

    uint64_t at() const { return at_; }
    uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t u16() { return uint32_t(u8()) << 8 | u8(); }
    uint32_t u32() { return u16() << 16 | u16(); }
    void skip(uint32_t count) { at_ = static_cast<int32_t>(count) < 0 ? size_ : at_ + count; }

  private:
    const uint8_t* data_;
    uint64_t size_;
    uint64_t at_;
};

// One channel of a run-length PSD, sample by sample, as the decoder unpacks it (a count byte of 128 does
// nothing; a run longer than the samples left makes the decoder refuse the image).
class PsdRunLengthChannel
{
  public:
    PsdRunLengthChannel(const PsdBytes& bytes, uint64_t samples) : bytes_(bytes), uncovered_(samples) {}

    const PsdBytes& bytes() const { return bytes_; }

    // False when the channel's runs claim more samples than it has.
    bool next(uint8_t& sample)
    {
        while (run_ == 0)
        {
            const uint32_t count = bytes_.u8();
            if (count == 128)
                continue;
            literal_ = count < 128;
            run_ = literal_ ? count + 1 : 257 - count;
            if (run_ > uncovered_)
                return false;
            uncovered_ -= run_;
            if (!literal_)
                value_ = bytes_.u8();
        }
        --run_;
        sample = literal_ ? bytes_.u8() : value_;
        return true;
    }

  private:
    PsdBytes bytes_;
    uint64_t uncovered_;
    uint64_t run_ = 0;
    bool literal_ = false;
    uint8_t value_ = 0;
};

// The fields of a PSD header that the decoder reads, and where the image data begins after them.
struct PsdHeader
{
    uint32_t channels = 0;
    uint64_t height = 0;
    uint64_t width = 0;
    uint32_t depth = 0;       // bits per sample
    uint32_t compression = 0; // 0 raw planes, 1 run-length
    uint64_t dataStart = 0;   // beyond the end when the sections' lengths reach past the data
};

// False for data that is no PSD, for one the decoder refuses by its header itself (channel count, depth,
// colour mode, compression), and for sizes above the limits, which are refused as too large before or, where
// they read negative, by the decoder.
bool readPsdHeader(const uint8_t* data, uint64_t size, PsdHeader& psd)
{
    PsdBytes header(data, size, 0);
    if (header.u32() != 0x38425053 || header.u16() != 1) // "8BPS", version 1
        return false;
    header.skip(6);
    psd.channels = header.u16();
    psd.height = header.u32();
    psd.width = header.u32();
    psd.depth = header.u16();
    if (psd.channels > 16 || (psd.depth != 8 && psd.depth != 16) || header.u16() != 3 ||
        psd.width > static_cast<uint64_t>(kLargestSide) || psd.height > static_cast<uint64_t>(kLargestSide))
        return false;
    for (int section = 0; section < 3; ++section) // mode data, image resources, layers
        header.skip(header.u32());
    psd.compression = header.u16();
    psd.dataStart = header.at();
    return psd.compression <= 1;
}

// Whether a PSD's data cannot hold the planes its header names. The decoder reads zeros past the end of the
// data and makes every texel: 42 bytes named 9249 x 5889 texels of run-length data, a texture of zeros that
// cost seconds and hundreds of megabytes at each load. Raw planes take their samples' bytes; run-length data
// has its row table (two bytes for each row of each plane), then each plane's runs, of which a packet of
// two bytes gives at most 128 samples.
bool psdCutShort(const uint8_t* data, uint64_t size)
{
    PsdHeader psd;
    if (!readPsdHeader(data, size, psd))
        return false;
    const uint64_t samples = psd.width * psd.height;
    const uint64_t needed = psd.compression == 0
                                ? samples * psd.channels * (psd.depth / 8)
                                : psd.height * psd.channels * 2 + psd.channels * ((samples + 127) / 128 * 2);
    return psd.dataStart > size || needed > size - psd.dataStart;
}

// Whether the decoder's removal of a white matte would turn a texel's colour into a value below 0 (a
// conversion that is undefined behaviour). The decoder takes the colour of every texel of an RGB PSD with an
// alpha channel, alpha neither 0 nor full, for the colour blended with white and works the blend back; a
// colour darker than the white share of such a blend has no colour to give back. Samples are read as the
// decoder reads them (16-bit samples by their high byte, planes one after the other).
bool psdColourBelowWhiteMatte(const uint8_t* data, uint64_t size)
{
    PsdHeader psd;
    // Fewer than four channels have no alpha.
    if (!readPsdHeader(data, size, psd) || psd.channels < 4)
        return false;
    const uint64_t samples = psd.width * psd.height;
    uint8_t texel[4];
    auto belowMatte = [&texel]()
    {
        if (texel[3] == 0 || texel[3] == 255)
            return false;
        // The decoder's own arithmetic, in float as it does it.
        const float alpha = texel[3] / 255.0f;
        const float back = 1.0f / alpha;
        const float white = 255.0f * (1 - back);
        for (int c = 0; c < 3; ++c)
            if (texel[c] * back + white <= -1.0f)
                return true;
        return false;
    };
    if (psd.compression == 0)
    {
        const uint64_t sampleBytes = psd.depth / 8;
        const uint64_t start = psd.dataStart;
        for (uint64_t i = 0; i < samples; ++i)
        {
            for (uint64_t c = 0; c < 4; ++c)
                texel[c] = PsdBytes(data, size, start + (c * samples + i) * sampleBytes).u8();
            if (belowMatte())
                return true;
        }
        return false;
    }
    // Each row's byte count per channel comes first; then the channels' runs one after the other, so the
    // first three are walked once to find where the next begins.
    PsdBytes at(data, size, psd.dataStart);
    at.skip(static_cast<uint32_t>(psd.height * psd.channels * 2));
    std::vector<PsdRunLengthChannel> planes;
    for (int c = 0; c < 4; ++c)
    {
        planes.emplace_back(at, samples);
        PsdRunLengthChannel walk(at, samples);
        uint8_t sample = 0;
        for (uint64_t i = 0; i < samples; ++i)
            if (!walk.next(sample))
                return false; // the decoder refuses it
        at = walk.bytes();
    }
    for (uint64_t i = 0; i < samples; ++i)
    {
        for (int c = 0; c < 4; ++c)
            planes[c].next(texel[c]);
        if (belowMatte())
            return true;
    }
    return false;
}

} // namespace

const char* imageRefusal(const uint8_t* data, uint64_t size)
{
    // Before any call into the decoder: its own reading of PNM headers and JPEG tables is what overflows.
    if (const char* refusal = pnmRefusal(data, size))
        return refusal;
    if (const char* refusal = jpegHuffmanRefusal(data, size))
        return refusal;
    if (tooLarge(data, size))
        return "image too large";
    // Before the matte is looked for, which walks every texel the header names.
    if (psdCutShort(data, size))
        return "PSD data shorter than its texels";
    if (psdColourBelowWhiteMatte(data, size))
        return "PSD colour darker than its white matte";
    if (const char* refusal = pngRefusal(data, size))
        return refusal;
    if (tgaCutShort(data, size))
        return "TGA data shorter than its texels";
    if (bmpCutShort(data, size))
        return "BMP data shorter than its texels";
    return nullptr;
}

} // namespace formats
