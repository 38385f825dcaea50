#pragma once

// The game's comma-separated texts table: every quoted first field is a key whose further quoted fields are
// the text's columns; a row with an empty or unquoted first field continues the last key as "%s.[%d]".

#include "engine/host/texts/text_registry.h"

#include <cstddef>

// Adds the entries of the table text (size bytes, no terminator needed) to texts. Never fails: malformed rows
// give whatever entries the row rules make of them.
void ReadTextsTable(const char* data, size_t size, TextRegistry& texts);
