#pragma once

// The element record behind an XmlNode handle, and the arena its strings and arrays live in.
//
// Every record, its name, strings and arrays are carved out of one XmlArena: a parsed document has one arena,
// a tree built from CreateTopNode another (children are always carved from their parent's arena). The arena
// counts the outside handles to all of its records and is freed, in one go, with the last of them; holding
// any element of a document therefore keeps the whole document's memory.
//
// A record is alive while a handle holds it or its parent is alive; a child that a handle keeps while every
// handle to its ancestors is gone is thus a detached tree, whose parent reads as null. Liveness is worked out
// when it is asked for (GetParent), so releasing a document costs one decrement instead of a walk over it. A
// dead record cannot come back: new handles only come from alive records and their children.

#include "common/xml/xml_chars.h"
#include "common/xml/xml_node.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

struct ArenaBlock;

struct XmlArena
{
    ArenaBlock* blocks;
    char* cursor;
    char* limit;
    size_t nextBlock;
    int64_t handles; // outside handles to any of its records
};

// Document order entries: index within its own array times 4, plus the kind.
enum XmlOrderKind : int32_t
{
    XML_ORDER_CHILD = 0,
    XML_ORDER_TEXT = 2,
    XML_ORDER_CLEAR = 3,
};

// The texts, clears and document order of an element that has a text or a clear. Most elements of a build or
// a resource file have neither: they go without, and their order is that of their children.
struct XmlContent
{
    char** texts;
    XmlClear* clears;
    int32_t* order; // childCount + textCount + clearCount entries
    int32_t textCount;
    int32_t clearCount;
};

// One element in 64 bytes: a parsed document holds about as many records as it holds tags, and writing them
// is most of what reading a document costs.
struct XmlNodeData
{
    char* name;          // null for the unnamed document node
    XmlNodeData* parent; // not a counted reference
    XmlNodeData** children;
    // One pointer per attribute, at its name; see XmlAttributeOf for what follows the name.
    char** attributes;
    XmlContent* content; // null: no texts and no clears
    XmlArena* arena;
    int32_t childCount;
    int32_t attributeCount;
    int32_t handleCount; // outside handles to this record
    uint8_t declaration;
    // The arrays have room for growing (XmlGrowableRoom); parsed arrays are exact until something is added.
    uint8_t growable;
};
static_assert(sizeof(XmlNodeData) <= 64, "an element record stays within one cache line");

inline int32_t XmlTextCount(const XmlNodeData* data)
{
    return data->content != nullptr ? data->content->textCount : 0;
}
inline int32_t XmlClearCount(const XmlNodeData* data)
{
    return data->content != nullptr ? data->content->clearCount : 0;
}
// Entry i of the document order.
inline int32_t XmlOrderAt(const XmlNodeData* data, int32_t i)
{
    return data->content != nullptr ? data->content->order[i] : i * 4 + XML_ORDER_CHILD;
}

// An attribute is stored as its name, a NUL, one mark byte and, when the mark is not 0, its value with a NUL:
// "name\0\"value\0" (the reader keeps the opening quote as the mark) or "bare\0\0". The pair is thus one
// copy and one pointer.
inline XmlAttribute XmlAttributeOf(const char* stored)
{
    const size_t n = std::strlen(stored);
    return XmlAttribute{stored, stored[n + 1] != '\0' ? stored + n + 2 : nullptr};
}
// The mark of an attribute that has a value, where the text gives none (built attributes).
const char XML_VALUE_MARK = '=';

// Whether the stored attribute's name equals name without regard to ASCII case; *value then gets its value
// (null for a bare name).
inline bool XmlAttributeNamed(const char* stored, const char* name, const char** value)
{
    const uint8_t* fold = xml_chars::kFold.data();
    const char* s = stored;
    while (fold[static_cast<uint8_t>(*s)] == fold[static_cast<uint8_t>(*name)])
    {
        if (*s == '\0')
        {
            *value = s[1] != '\0' ? s + 2 : nullptr;
            return true;
        }
        ++s;
        ++name;
    }
    return false;
}

// Room of a growable array that holds count entries: powers of two from 4 on, so that the next addition
// knows, from the count alone, whether the array is full.
inline int32_t XmlGrowableRoom(int32_t count)
{
    if (count == 0)
        return 0;
    int32_t room = 4;
    while (room < count)
        room *= 2;
    return room;
}

// --- arena ---
// A new arena whose first block holds at least firstBlock bytes; its live-record count starts at 0.
XmlArena* XmlArenaCreate(size_t firstBlock);
// Starts a new block of at least the given size.
void XmlArenaGrow(XmlArena* arena, size_t atLeast);
// size bytes aligned for any record or pointer array. Never fails (out of memory aborts).
inline void* XmlArenaAllocate(XmlArena* arena, size_t size)
{
    // Strings leave the cursor anywhere; records and arrays start on the next aligned byte.
    const uintptr_t align = alignof(void*);
    const uintptr_t start = (reinterpret_cast<uintptr_t>(arena->cursor) + align - 1) & ~(align - 1);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(arena->limit);
    if (start > limit || limit - start < size)
    {
        XmlArenaGrow(arena, size); // a fresh block starts aligned
        void* p = arena->cursor;
        arena->cursor += size;
        return p;
    }
    char* p = arena->cursor + (start - reinterpret_cast<uintptr_t>(arena->cursor));
    arena->cursor = p + size;
    return p;
}

// The one copy of bytes of the reader and the arena: n bytes from src to dest, where srcRoom bytes may be
// read at src and destRoom written at dest; a copy beyond either room stops the program, as out of memory
// does, since it could only come from a fault in the reader. Copies of up to 64 bytes move whole 16-byte
// blocks when both rooms take them, which costs less than a call: the bytes moved past n are garbage that
// the caller overwrites or leaves as free room. Every other copy is an exact memcpy.
inline void XmlCopyBytes(char* dest, size_t destRoom, const char* src, size_t srcRoom, size_t n)
{
    if (n > destRoom || n > srcRoom)
        std::abort();
    const size_t room = destRoom < srcRoom ? destRoom : srcRoom;
    if (n <= 16 && room >= 16)
        std::memcpy(dest, src, 16);
    else if (n <= 32 && room >= 32)
    {
        std::memcpy(dest, src, 16);
        std::memcpy(dest + 16, src + 16, 16);
    }
    else if (n <= 64 && room >= 64)
    {
        std::memcpy(dest, src, 16);
        std::memcpy(dest + 16, src + 16, 16);
        std::memcpy(dest + 32, src + 32, 16);
        std::memcpy(dest + 48, src + 48, 16);
    }
    else if (n != 0)
        std::memcpy(dest, src, n);
}

// A NUL-terminated copy of n bytes, of which srcRoom may be read at text. Strings need no alignment: they
// are taken byte-exact from the current block.
inline char* XmlArenaCopy(XmlArena* arena, const char* text, size_t n, size_t srcRoom)
{
    if (static_cast<size_t>(arena->limit - arena->cursor) < n + 1)
        XmlArenaGrow(arena, n + 1);
    char* copy = arena->cursor;
    XmlCopyBytes(copy, static_cast<size_t>(arena->limit - copy), text, srcRoom, n);
    copy[n] = '\0';
    arena->cursor += n + 1;
    return copy;
}
inline char* XmlArenaCopy(XmlArena* arena, const char* text, size_t n)
{
    return XmlArenaCopy(arena, text, n, n);
}
// Room for at most n bytes of a string, to be filled and then settled with XmlArenaSettle (used bytes, NUL
// included) before anything else is taken from the arena: a string whose final length is known only once it
// is written still takes exactly its own size.
char* XmlArenaReserveString(XmlArena* arena, size_t n);
void XmlArenaSettle(XmlArena* arena, char* string, size_t used);

// Sets up a record without content or handles. Field by field: zeroing the whole record in one go compiles
// to a string-store instruction whose start-up costs more than the stores.
inline void XmlNodeInit(XmlNodeData* data, char* name, bool declaration, XmlNodeData* parent, XmlArena* arena)
{
    data->name = name;
    data->parent = parent;
    data->children = nullptr;
    data->attributes = nullptr;
    data->content = nullptr;
    data->arena = arena;
    data->childCount = 0;
    data->attributeCount = 0;
    data->handleCount = 0;
    data->declaration = declaration ? 1 : 0;
    data->growable = 0;
}

// A record without content or handles in arena, with name copied (null stays null).
XmlNodeData* XmlNodeCreate(XmlArena* arena, const char* name, size_t nameLength, bool declaration);

// Adds or drops one outside handle; the last handle into an arena frees it with all its records.
void XmlNodeRetain(XmlNodeData* data);
void XmlNodeRelease(XmlNodeData* data);

// Whether a handle holds data or one of its ancestors.
bool XmlNodeIsAlive(const XmlNodeData* data);
