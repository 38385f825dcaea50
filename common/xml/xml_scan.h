#pragma once

// The character scanning of the XML readers: byte classes, the 16-byte plain-run tests, quoted values, names,
// entity and character references. The tree parser and the pull reader both scan through these, so that both
// cut and decode every text alike. Internal to common/xml.

#include "common/xml/xml_chars.h"
#include "common/xml/xml_entities.h"
#include "common/xml/xml_node_data.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xml_scan
{

using xml_chars::EqualNoCase;
using xml_chars::IsSpace;
using xml_chars::NextChar;
using xml_chars::NextCharIn;

// Openings are tried in this order, each compared byte for byte with its case.
struct ClearTag
{
    const char* open;
    size_t openLength;
    const char* close;
};

inline constexpr ClearTag kClearTags[] = {
    {"<![CDATA[", 9, "]]>"},      {"<!DOCTYPE", 9, ">"}, {"<PRE>", 5, "</PRE>"},
    {"<Script>", 8, "</Script>"}, {"<!--", 4, "-->"},
};
constexpr int kClearTagCount = static_cast<int>(sizeof(kClearTags) / sizeof(kClearTags[0]));
constexpr int kDoctype = 1;
// A DOCTYPE with an internal subset ("<" before the first ">") ends here instead.
constexpr const char* kDoctypeSubsetClose = "]>";

// Whether the text at p begins with the n bytes of s. Stops at the first difference, so it never reads past
// the text's NUL.
inline bool StartsWith(const char* p, const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        if (p[i] != s[i])
            return false;
    }
    return true;
}

// Byte classes for the scanning loops. A UTF-8 lead byte (C2..F4) is stepped over as a whole character, so
// that a delimiter swallowed by a malformed sequence is not taken for one.
enum ByteClass : uint8_t
{
    CLASS_LEAD = 1,         // starts a multi-byte character
    CLASS_OUTSIDE_STOP = 2, // "<" and NUL: the only bytes that matter between tags
    CLASS_TEXT_STOP =
        4, // white space, "<", ">", "=", "/" and NUL end a plain text token (a "/" only before ">")
    CLASS_QUOTE_STOP = 8, // either quote, "<" and NUL end a quoted token
    CLASS_AMPERSAND = 16,
};

struct ByteClasses
{
    uint8_t of[256];
    constexpr ByteClasses() : of()
    {
        for (int b = 0; b < 256; ++b)
        {
            uint8_t c = 0;
            if (b >= 0xC2 && b <= 0xF4)
                c |= CLASS_LEAD;
            if (b == '<' || b == 0)
                c |= CLASS_OUTSIDE_STOP | CLASS_TEXT_STOP | CLASS_QUOTE_STOP;
            if (b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '>' || b == '=' || b == '/')
                c |= CLASS_TEXT_STOP;
            if (b == '"' || b == '\'')
                c |= CLASS_QUOTE_STOP;
            if (b == '&')
                c |= CLASS_AMPERSAND;
            of[b] = c;
        }
    }
};
inline constexpr ByteClasses kClasses;

inline uint8_t ClassOf(char c)
{
    return kClasses.of[static_cast<uint8_t>(c)];
}

// How many of the 16 bytes at p (a character start) are plain, walking them as the reader walks the text: by
// characters whose length comes from their first byte. The bytes before the first "<" or "&" that starts a
// character are plain, up to a character that would run past the sixteen; the byte after the plain ones
// starts a character. p may be read for 16 bytes, none of them the text's NUL. The exact walk, for the few
// blocks where UTF-8 lead bytes (0xC2 up) and delimiters meet or a character crosses the block's end.
inline __attribute__((noinline)) unsigned WalkPlainBytes16(const char* p)
{
    unsigned i = 0;
    while (i < 16)
    {
        const char c = p[i];
        const unsigned length = xml_chars::kLength[static_cast<uint8_t>(c)];
        if (c == '<' || c == '&' || length == 0 || i + length > 16)
            return i;
        // The bytes a lead byte swallows belong to its character, whatever they are.
        i += length;
    }
    return 16;
}

inline unsigned PlainBytes16(const char* p)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')))));
    // Unsigned bytes >= 0xC2: the unsigned maximum with 0xC2 leaves them unchanged.
    const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(0xC2))), bytes)));
    // Without a delimiter every byte is plain, and a character that starts in the first thirteen bytes ends
    // within the sixteen, so text in any language passes whole blocks; with delimiters and no multi-byte
    // character, the first delimiter ends the plain bytes.
    if (marks == 0)
    {
        if ((leads & 0xE000u) == 0)
            return 16;
    }
    else if (leads == 0)
        return static_cast<unsigned>(__builtin_ctz(marks));
    // The bytes a lead byte may swallow: one after it, two after one from 0xE0 up, three after one from 0xF0
    // up (counting 0xF5 up as well, which only sends more blocks to the walk). When they hold no lead byte,
    // each lead byte starts a character; when they hold no delimiter, none is swallowed. Then the plain bytes
    // end at the first delimiter or at a character from the last three bytes that runs past the block,
    // whichever comes first. Anything else (malformed text, mostly) takes the walk.
    const unsigned from3 = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(0xE0))), bytes)));
    const unsigned from4 = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(0xF0))), bytes)));
    const unsigned near = (leads << 1) | (from3 << 2) | (from4 << 3);
    if ((leads & near) == 0 && (marks & near) == 0)
    {
        unsigned plain = marks != 0 ? static_cast<unsigned>(__builtin_ctz(marks)) : 16;
        for (unsigned i = 13; i < 16 && i < plain; ++i)
        {
            if (((leads >> i) & 1u) != 0 && i + xml_chars::kLength[static_cast<uint8_t>(p[i])] > 16)
                return i;
        }
        return plain;
    }
    return WalkPlainBytes16(p);
#else
    return WalkPlainBytes16(p);
#endif
}

// Steps over plain bytes (see PlainBytes16) sixteen at a time, stopping at the first byte that needs a look
// or where fewer than 16 bytes are left before end, the text's NUL.
inline const char* SkipPlainBlocks(const char* p, const char* end)
{
    while (end - p >= 16)
    {
        const unsigned plain = PlainBytes16(p);
        if (plain < 16)
            return p + plain;
        p += 16;
    }
    return p;
}

// The first byte at or after p whose class has one of the stop bits. The NUL has them all, so the scan never
// passes the end of the text. Names and values are a few bytes long: a table look-up per byte, four to a
// round, costs less than setting up a 16-byte compare whose result is then mostly a mispredicted length.
template <uint8_t kStop> inline const char* SkipToClass(const char* p)
{
    for (;; p += 4)
    {
        if (ClassOf(p[0]) & kStop)
            return p;
        if (ClassOf(p[1]) & kStop)
            return p + 1;
        if (ClassOf(p[2]) & kStop)
            return p + 2;
        if (ClassOf(p[3]) & kStop)
            return p + 3;
    }
}

// The first byte at or after p that ends a plain text token or starts a multi-byte character
// (CLASS_TEXT_STOP, CLASS_LEAD).
inline const char* SkipNameBytes(const char* p)
{
    return SkipToClass<CLASS_TEXT_STOP | CLASS_LEAD>(p);
}

// The next "<" or NUL at a character start; end is the text's NUL. Sets *ampersand when an "&" was passed.
inline const char* ScanToTag(const char* p, const char* end, bool* ampersand)
{
    for (;;)
    {
        p = SkipPlainBlocks(p, end);
        const uint8_t c = ClassOf(*p);
        if (c & CLASS_OUTSIDE_STOP)
            return p;
        if (c & CLASS_AMPERSAND)
            *ampersand = true;
        p = NextChar(p);
    }
}

// The closing quote of the quoted token opening at open (a quote), or null when a "<" or the NUL comes
// first; end is the text's NUL. Sets *ampersand when an "&" lies between the quotes. Values are mostly
// plain ASCII: sixteen bytes at a time pass without one that stops the scan or starts a multi-byte
// character, and the byte-wise rules take over from the first that does.
inline const char* ScanQuoted(const char* open, const char* end, bool* ampersand)
{
    const char quote = *open;
    const char* q = open + 1;
    for (;;)
    {
#if defined(__SSE2__)
        while (end - q >= 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const __m128i quotes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(quote));
            const __m128i stops = _mm_or_si128(
                _mm_or_si128(quotes, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
                _mm_or_si128(
                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                    _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(0xC2))), bytes)));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
            if (mask != 0)
            {
                // The usual stop, the closing quote, is known from the compare: no load of the byte found
                // (whose address waits for the count) before the value's end is settled.
                const unsigned first = static_cast<unsigned>(__builtin_ctz(mask));
                q += first;
                if ((static_cast<unsigned>(_mm_movemask_epi8(quotes)) >> first) & 1u)
                    return q;
                break;
            }
            q += 16;
        }
#endif
        q = SkipToClass<CLASS_QUOTE_STOP | CLASS_LEAD | CLASS_AMPERSAND>(q);
        const uint8_t b = ClassOf(*q);
        if (b & CLASS_LEAD)
            q = NextChar(q);
        else if (*q == quote)
            return q;
        else if (b & CLASS_OUTSIDE_STOP)
            return nullptr;
        else
        {
            *ampersand = *ampersand || *q == '&';
            ++q; // the other quote or an "&"
        }
    }
}

inline int DigitValue(char c, unsigned base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the reference or entity at p (a "&") inside [p, end): its byte and its length in the text.
inline bool ReadEntity(const char* p, const char* end, char* character, size_t* used)
{
    // "&amp;", by far the most frequent, in one compare.
    if (end - p >= 5 && std::memcmp(p + 1, "amp;", 4) == 0)
    {
        *character = '&';
        *used = 5;
        return true;
    }
    if (p + 1 < end && p[1] == '#')
    {
        const char* q = p + 2;
        unsigned base = 10;
        if (q < end && (*q == 'x' || *q == 'X'))
        {
            base = 16;
            ++q;
        }
        // Only the low 8 bits are kept, and unsigned arithmetic keeps them exact however long the number is.
        uint32_t value = 0;
        for (; q < end && *q != ';'; ++q)
        {
            int digit = DigitValue(*q, base);
            if (digit < 0)
                return false;
            value = value * base + static_cast<uint32_t>(digit);
        }
        if (q >= end)
            return false;
        *character = static_cast<char>(value & 0xFF);
        *used = static_cast<size_t>(q + 1 - p);
        return true;
    }
    // Only "&amp;" and "&apos;" share their first letter, so one compare rules out nearly every entry. p[1]
    // can lie at end, but no further than the text's NUL.
    const uint8_t first = xml_chars::kFold[static_cast<uint8_t>(p[1])];
    for (const XmlEntity& entity : kXmlEntities)
    {
        if (static_cast<uint8_t>(entity.text[1]) == first && static_cast<size_t>(end - p) >= entity.length &&
            EqualNoCase(p, entity.text, entity.length))
        {
            *character = entity.character;
            *used = entity.length;
            return true;
        }
    }
    return false;
}

// Copies the 16 bytes at p to o and returns how many of them are plain (see PlainBytes16): those are done;
// the rest are written again by whoever handles the byte that needs a look. pRoom bytes may be read at p and
// oRoom written at o.
inline unsigned CopyPlainPrefix16(const char* p, size_t pRoom, char* o, size_t oRoom)
{
    XmlCopyBytes(o, oRoom, p, pRoom, 16);
    return PlainBytes16(p);
}

// Decodes [begin, end) into out and returns the decoded length, or SIZE_MAX for an unknown entity. out has
// room for end - begin bytes plus kDecodeSlack (decoding never lengthens a text; the slack takes whole
// 16-byte stores), and the text may be read up to textEnd, its NUL.
constexpr size_t kDecodeSlack = 16;
inline size_t DecodeRange(const char* begin, const char* end, const char* textEnd, char* out)
{
    char* const outLimit = out + (end - begin) + kDecodeSlack;
    char* o = out;
    const char* p = begin;
    while (p < end)
    {
        // Sixteen bytes at a time up to the first that needs a look (a "<" there is only a stray byte inside
        // a malformed sequence), or to the end of the range. All sixteen are stored: o runs no further ahead
        // than p, so they fit, and the ones past the plain run are written again below.
        if (textEnd - p >= 16)
        {
            const size_t plain =
                CopyPlainPrefix16(p, static_cast<size_t>(textEnd - p), o, static_cast<size_t>(outLimit - o));
            const size_t left = static_cast<size_t>(end - p);
            if (plain >= left)
                return static_cast<size_t>(o + left - out);
            if (plain == 16)
            {
                o += 16;
                p += 16;
                continue;
            }
            o += plain;
            p += plain;
        }
        const uint8_t c = ClassOf(*p);
        if (c & CLASS_AMPERSAND)
        {
            size_t used;
            if (!ReadEntity(p, end, o, &used))
                return SIZE_MAX;
            ++o;
            p += used;
            continue;
        }
        const char* next = (c & CLASS_LEAD) ? NextCharIn(p, end) : p + 1;
        while (p < next)
            *o++ = *p++;
    }
    return static_cast<size_t>(o - out);
}

// The end of the plain text token whose first character is at start (a name or an unquoted value): it runs to
// white space, "<", ">", "=", NUL or a "/" before ">", multi-byte characters whole. *next gets where reading
// goes on: past the one white space byte that ends it, else at the byte that ends it.
inline const char* ScanTextToken(const char* start, const char** next)
{
    // Its first character always belongs to it.
    const char* q = NextChar(start);
    for (;;)
    {
        q = SkipNameBytes(q);
        const char b = *q;
        if (ClassOf(b) & CLASS_LEAD)
            q = NextChar(q);
        else if (b == '/' && q[1] != '>')
            ++q;
        else if (IsSpace(b))
        {
            *next = q + 1;
            return q;
        }
        else
        {
            *next = q;
            return q;
        }
    }
}

// One step through the usual shape of a tag after the element name: name="value" pairs (either quote) and
// the ">" or "/>" that ends it. OTHER is anything else, which the forgiving token rules read.
struct PlainTagStep
{
    enum Kind
    {
        CLOSE,       // ">" at at
        SHORT_CLOSE, // "/>" at at
        ATTRIBUTE,   // the name [at, nameEnd), "=" and the quoted value ending at close
        OTHER,       // at: the first byte after white space
    } kind;
    const char* at;
    const char* nameEnd;
    const char* close;
    bool ampersand; // an "&" lies in the value
};

inline PlainTagStep NextPlainTagStep(const char* p, const char* end)
{
    while (IsSpace(*p))
        ++p;
    PlainTagStep step{PlainTagStep::OTHER, p, nullptr, nullptr, false};
    if (ClassOf(*p) & (CLASS_TEXT_STOP | CLASS_QUOTE_STOP | CLASS_LEAD))
    {
        if (*p == '>')
            step.kind = PlainTagStep::CLOSE;
        else if (*p == '/' && p[1] == '>')
            step.kind = PlainTagStep::SHORT_CLOSE;
        return step;
    }
    // A name of plain bytes ended by "=" and directly followed by a quoted value.
    const char* q = SkipNameBytes(p + 1);
    if (*q != '=' || (q[1] != '"' && q[1] != '\''))
        return step;
    // A flag of its own: the step's address handed to the scan would keep the whole step in memory.
    bool ampersand = false;
    const char* close = ScanQuoted(q + 1, end, &ampersand);
    if (close == nullptr)
        return step;
    step.ampersand = ampersand;
    step.kind = PlainTagStep::ATTRIBUTE;
    step.nameEnd = q;
    step.close = close;
    return step;
}

} // namespace xml_scan
