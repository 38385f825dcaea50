#pragma once

// File and path helpers over game-side names ("\" or "/", any letter case); file access goes through
// platform::OpenFile.

#include "engine/host/base/engine_string.h"

// A game-side name as a message shows it to a player or game maker: the file's own path on this system, as
// every file open resolves it, not the engine's "\" form.
EngineString ShownPath(const char* path);

// True when the file opens for reading ("rb"); false for the empty name.
bool FileExists(const EngineString& path);

// The whole file as NUL-terminated text, CR LF pairs turned into LF as Windows' text mode did; null when the
// file is missing or empty. The caller frees the buffer with free().
char* ReadTextFile(EngineString path);

// The part after the last '\' or '/'; the whole text when there is none; "" after a trailing separator.
EngineString GetFileName(const EngineString& path);

// The text before the last '.' (a dot in a folder name counts); unchanged without a '.'.
EngineString StripExtension(const EngineString& path);

// False for a name that could leave the folder it is put below: one that starts at a root or has a
// ".." component. Such names come only from damaged or hostile builds and packs.
bool IsContainedName(const char* name);

// The text before the last c; unchanged when c does not occur.
EngineString CutAtLast(const EngineString& text, char c);
