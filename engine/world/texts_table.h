#pragma once

// The game's comma-separated texts table: every quoted first field is a key whose further quoted fields are
// the text's columns; a row with an empty or unquoted first field continues the last key as "%s.[%d]".

#include "engine/host/services/texts/text_registry.h"

#include <cstddef>

// What a reading found: the entries it made, and the line (from 1) on which a quoted text opened that the
// table never closes (0 when every quote closes): a table cut short, or one quote too few, loses that text
// and all behind it.
struct TextsTableReading
{
    size_t entries = 0;
    size_t unclosed_quote_line = 0;
};

// Adds the entries of the table text (size bytes, no terminator needed) to texts. Never fails: malformed rows
// give whatever entries the row rules make of them.
TextsTableReading ReadTextsTable(const char* data, size_t size, TextRegistry& texts);
