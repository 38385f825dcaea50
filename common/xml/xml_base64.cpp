/*
 * Decodes Base64 text in two passes over one shared table of byte classes: DecodeSize counts
 * symbols to size a buffer, and Decode turns each group of four symbols into up to three bytes.
 * The caller brings the memory between the two calls. Decode depends on that size being exact,
 * because a full buffer is how it tells closing padding from a text cut short.
 */
#include "common/xml/xml_base64.h"

#include <array>
#include <climits>
#include <cstdlib>

namespace
{

// Symbol classes by byte: 0..63 data, and the markers below.
const uint8_t kPad = 64;
const uint8_t kSkip = 65;
const uint8_t kEnd = 66;
const uint8_t kIllegal = 67;

constexpr std::array<uint8_t, 256> MakeClasses()
{
    std::array<uint8_t, 256> table{};
    // Illegal is the default and has to be filled in first; the assignments below then replace it
    // for the bytes that mean something.
    for (int b = 0; b < 256; ++b)
        table[b] = kIllegal;
    for (int i = 0; i < 26; ++i)
    {
        table['A' + i] = static_cast<uint8_t>(i);
        table['a' + i] = static_cast<uint8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table['0' + i] = static_cast<uint8_t>(52 + i);
    table['+'] = 62;
    table['/'] = 63;
    table['='] = kPad;
    table['\t'] = kSkip;
    table['\n'] = kSkip;
    table['\r'] = kSkip;
    table[' '] = kSkip;
    table[0] = kEnd;
    return table;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

uint8_t ClassOf(char c)
{
    // Plain char may be signed: without the cast a byte such as 0xC3 would index before the table.
    return kClasses[static_cast<uint8_t>(c)];
}

// The next symbol after white space; p is left just past it (at the NUL for the end).
uint8_t NextSymbol(const char*& p)
{
    uint8_t symbol = ClassOf(*p);
    while (symbol == kSkip)
        symbol = ClassOf(*++p);
    // Staying on the NUL means that a further call gives kEnd again instead of reading past the
    // text.
    if (symbol != kEnd)
        ++p;
    return symbol;
}

void SetError(XmlError* error, XmlError value)
{
    if (error != nullptr)
        *error = value;
}

} // namespace

XmlBase64::~XmlBase64()
{
    std::free(buffer);
    buffer = nullptr;
    bufferLength = 0;
}

int XmlBase64::DecodeSize(const char* text, XmlError* error)
{
    SetError(error, XML_NO_ERROR);
    if (text == nullptr)
        return 0;
    int64_t count = 0;
    const char* p = text;
    for (; *p != '\0'; ++p)
    {
        const uint8_t symbol = ClassOf(*p);
        if (symbol == kIllegal)
        {
            SetError(error, XML_ERROR_BASE64_ILLEGAL_CHARACTER);
            return 0;
        }
        if (symbol != kSkip)
            ++count;
    }
    if (count % 4 != 0)
        SetError(error, XML_WARNING_BASE64_LENGTH);
    if (count == 0)
        return 0;
    // One less for the text's last byte (whatever it is), and one less for each "=" that ends the text.
    count -= 1;
    // "QUI=" has 4 symbols: 3 after the line above, 2 after its "=", and (2 * 3 + 3) / 4 gives 2
    // bytes. The bound on q stops a text made only of "=".
    for (const char* q = p - 1; q >= text && *q == '='; --q)
        --count;
    const int64_t size = (count * 3 + 3) / 4;
    if (size <= 0)
        return 0;
    if (size > INT_MAX)
    {
        // Too large for the size type: no buffer could be asked for.
        SetError(error, XML_ERROR_BASE64_BUFFER_TOO_SMALL);
        return 0;
    }
    return static_cast<int>(size);
}

int XmlBase64::Decode(const char* text, unsigned char* buffer, int bufferLength, XmlError* error)
{
    SetError(error, XML_NO_ERROR);
    if (text == nullptr)
        return 2;
    // A null buffer counts as length 0, so the checks against length below also keep it from being
    // written through.
    const int length = buffer != nullptr && bufferLength > 0 ? bufferLength : 0;
    int written = 0;
    const char* p = text;
    for (;;)
    {
        const uint8_t first = NextSymbol(p);
        if (first == kIllegal)
            break;
        if (first == kEnd)
            return 2;
        if (first == kPad)
        {
            // Padding at the start of a group is accepted only once the buffer is full.
            if (written == length)
                return 2;
            SetError(error, XML_WARNING_BASE64_TRUNCATED);
            return 1;
        }

        const uint8_t second = NextSymbol(p);
        if (second == kIllegal)
            break;
        if (second == kEnd || second == kPad)
        {
            SetError(error, XML_WARNING_BASE64_TRUNCATED);
            return 1;
        }
        if (written == length)
        {
            SetError(error, XML_ERROR_BASE64_BUFFER_TOO_SMALL);
            return 0;
        }
        // "QUJD" has the values 16, 20, 9, 3: here 16 << 2 | 20 >> 4 gives 65, then the loop gives
        // 66 and 67.
        buffer[written++] = static_cast<unsigned char>(first << 2 | second >> 4);

        // The third and fourth symbols follow the same rules, each adding one byte.
        uint8_t previous = second;
        for (int k = 0; k < 2; ++k)
        {
            const uint8_t symbol = NextSymbol(p);
            if (symbol == kIllegal)
            {
                // A break here would leave only the inner loop and carry on with the next group,
                // so the error is set on the spot.
                SetError(error, XML_ERROR_BASE64_ILLEGAL_CHARACTER);
                return 0;
            }
            if (symbol == kEnd)
            {
                SetError(error, XML_WARNING_BASE64_TRUNCATED);
                return 1;
            }
            if (written == length)
            {
                // "QQ==" into 1 byte ends here at its first "=" with success; into 2 bytes the
                // same "=" reports truncation below.
                if (symbol == kPad)
                    return 2;
                SetError(error, XML_ERROR_BASE64_BUFFER_TOO_SMALL);
                return 0;
            }
            if (symbol == kPad)
            {
                SetError(error, XML_WARNING_BASE64_TRUNCATED);
                return 1;
            }
            buffer[written++] = static_cast<unsigned char>(k == 0 ? (previous & 15) << 4 | symbol >> 2
                                                                  : (previous & 3) << 6 | symbol);
            previous = symbol;
        }
    }
    SetError(error, XML_ERROR_BASE64_ILLEGAL_CHARACTER);
    return 0;
}
