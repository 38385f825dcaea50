// The game's texts: the build's texts table (binary ".ete" records or the comma-separated table) and the
// binary texts that packs and resource folders carry.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/services/core_render.h"
#include "engine/world/build_reader.h"
#include "engine/world/file_extension.h"
#include "engine/world/texts_table.h"
#include "platform/path.h"
#include "platform/text_case.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// A texts table that cannot be read whole leaves the game's lines blank or missing: one line says which file
// and why.
void LogTextsFault(const EngineString& path, const EngineString& fault)
{
    EngineLog(-1, "Load Texts: '%s' %s", ShownPath(path.CStr()).CStr(), fault.CStr());
}

// The encoding of a comma-separated table that the reader does not take, or null. The reader takes the bytes
// of an 8-bit character set (UTF-8 or a code page), in which no character is a NUL byte; a table saved as
// UTF-16 begins with its byte-order mark, and without one still has a NUL byte in every Latin character,
// in the second byte of each pair when little-endian.
const char* UnreadableEncoding(const std::vector<char>& table)
{
    if (table.size() >= 2)
    {
        const unsigned char first = static_cast<unsigned char>(table[0]);
        const unsigned char second = static_cast<unsigned char>(table[1]);
        if (first == 0xFF && second == 0xFE)
        {
            return "UTF-16 (little-endian)";
        }
        if (first == 0xFE && second == 0xFF)
        {
            return "UTF-16 (big-endian)";
        }
    }
    const void* nul = table.empty() ? nullptr : std::memchr(table.data(), '\0', table.size());
    if (nul == nullptr)
    {
        return nullptr;
    }
    const size_t at = static_cast<size_t>(static_cast<const char*>(nul) - table.data());
    return at % 2 == 1 ? "UTF-16 (little-endian)" : "UTF-16 (big-endian)";
}

} // namespace

bool World::LoadTexts(const EngineString& path)
{
    if (path.IsEmpty())
    {
        return false;
    }
    core_->ClearTexts();
    errno = 0;
    FILE* file = platform::OpenFile(path.CStr(), "rb");
    if (file == nullptr)
    {
        LogTextsFault(path, EngineString::Format("cannot be opened: %s",
                                                 errno != 0 ? std::strerror(errno) : "it is no file"));
        return false;
    }
    bool read = true;
    if (platform::EqualsIgnoringAsciiCase(GetExtension(path).CStr(), "ete"))
    {
        const bool loading = loading_;
        BuildReader reader(this);
        reader.SetFile(file);
        reader.ReadHeader();
        read = reader.Parse();
        if (!reader.EndedAtEndTag())
        {
            LogTextsFault(path,
                          EngineString::Format("is damaged: its records stop before the end record (%u read "
                                               "whole)",
                                               reader.GetRecordCount()));
        }
        else if (reader.GetRecordCount() > 0 && !reader.StartsWithKnownRecord())
        {
            LogTextsFault(path, "is damaged: it does not begin with a texts record");
        }
        reader.Close();
        loading_ = loading;
    }
    else
    {
        std::vector<char> table;
        char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        {
            table.insert(table.end(), chunk, chunk + got);
        }
        // Read as bytes, such a table would give every text a key that no line asks for: none is read, and
        // the file and its encoding are named once, rather than each line as a text not found.
        if (const char* encoding = UnreadableEncoding(table))
        {
            LogTextsFault(path, EngineString::Format("is in %s, an encoding the texts reader does not take: "
                                                     "none of its texts is read",
                                                     encoding));
            read = false;
        }
        else
        {
            const TextsTableReading reading = ReadTextsTable(table.data(), table.size(), core_->GetTexts());
            if (reading.unclosed_quote_line != 0)
            {
                LogTextsFault(
                    path, EngineString::Format("is damaged: the quoted text that opens on line %zu is never "
                                               "closed",
                                               reading.unclosed_quote_line));
            }
            else if (reading.entries == 0)
            {
                LogTextsFault(path, "is damaged: it holds no texts");
            }
        }
    }
    std::fclose(file);
    return read;
}

// Game-data texts from a pack or resource folder: the 12-byte header and the records, entered under
// pack_ids; the loading flag the parse sets is put back.
void World::ParseTexts(const char* data, size_t size, ResourceHandle texts,
                       const std::vector<uint8_t>& pack_ids)
{
    (void)texts;
    const bool loading = loading_;
    BuildReader reader(this);
    // Texts resources are far below 4 GB; a larger block is read up to there.
    reader.SetMemory(reinterpret_cast<const uint8_t*>(data),
                     static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
    for (uint8_t id : pack_ids)
    {
        reader.AddPackId(id);
    }
    reader.ReadHeader();
    reader.Parse();
    reader.Close();
    loading_ = loading;
}
