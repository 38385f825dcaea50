#pragma once

// Names written by the game's tools use "\" and Windows' case-insensitive file names. Every file open and
// existence check of the engine and the launcher goes through these functions, so such a name finds its file
// on a case-sensitive Linux file system.

#include <cstdio>
#include <string>

namespace platform
{

// Turns a game-side name into a Linux path: "\" becomes "/"; where the exact name does not exist, each
// component is matched in its folder, first exactly and then ignoring ASCII letter case. From the first
// component that has no match on, the rest of the name is kept as given, so that a file that does not exist
// yet can be created under its resolved folder. Absolute and relative names, "." and ".." and a trailing
// separator are kept. A null name gives "".
std::string ResolvePath(const char* name);

// fopen of the resolved name. The mode is the C library's; a "t" in it is dropped: Linux has no text mode, so
// "rt" and "wt" read and write bytes unchanged (no CR LF translation either way). Callers that depend on the
// translation do it themselves.
FILE* OpenFile(const char* name, const char* mode);

// What Windows' text mode did while reading: each CR LF pair of text[0, length) becomes LF, a lone CR stays.
// Works in place and returns the new length. For readers of files opened "rt" that rely on the translation.
size_t FoldTextModeLineEnds(char* text, size_t length);

// Whether the resolved name names an existing file or folder.
bool PathExists(const char* name);

} // namespace platform
