#pragma once

// The element record behind an XmlNode handle, and the arena its strings and arrays live in.
//
// Every record, its name, strings and arrays are carved out of one XmlArena: a parsed document has one arena, a
// tree built from CreateTopNode another. The arena counts its live records and is freed with the last of them, so
// a child that an outside handle keeps alive outlives its released parent as a detached tree (parent null), and
// the bytes of freed records are returned in one go instead of one free per string.

#include "common/xml/xml_node.h"

#include <cstddef>
#include <cstdint>

struct XmlArena;

// Document order entries: index within its own array times 4, plus the kind.
enum XmlOrderKind : int32_t
{
    XML_ORDER_CHILD = 0,
    XML_ORDER_TEXT = 2,
    XML_ORDER_CLEAR = 3,
};

struct XmlNodeData
{
    char* name; // null for the unnamed document node
    int32_t childCount;
    int32_t textCount;
    int32_t clearCount;
    int32_t attributeCount;
    uint8_t declaration;
    XmlNodeData* parent; // not a counted reference
    XmlNodeData** children; // each holds one counted reference
    char** texts;
    XmlClear* clears;
    XmlAttribute* attributes;
    int32_t* order; // childCount + textCount + clearCount entries
    int32_t referenceCount;
    // Room in the arrays for building; parsed arrays are exact (capacity equals count).
    int32_t childCapacity;
    int32_t textCapacity;
    int32_t clearCapacity;
    int32_t attributeCapacity;
    int32_t orderCapacity;
    XmlArena* arena;
};

// --- arena ---
// A new arena whose first block holds at least firstBlock bytes; its live-record count starts at 0.
XmlArena* XmlArenaCreate(size_t firstBlock);
// size bytes aligned for any record or pointer array. Never fails (out of memory aborts).
void* XmlArenaAllocate(XmlArena* arena, size_t size);
// A NUL-terminated copy of n bytes.
char* XmlArenaCopy(XmlArena* arena, const char* text, size_t n);

// A zeroed record in arena (reference count 1, counted as live), with name copied (null stays null).
XmlNodeData* XmlNodeCreate(XmlArena* arena, const char* name, size_t nameLength, bool declaration);

// Adds or drops one counted reference; the last drop frees the record, releases its children (iteratively, so
// deep trees cannot exhaust the stack) and frees the arena with its last record.
inline void XmlNodeRetain(XmlNodeData* data)
{
    ++data->referenceCount;
}
void XmlNodeRelease(XmlNodeData* data);
