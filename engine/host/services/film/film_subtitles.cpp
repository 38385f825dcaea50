/*
 * Finds the subtitle for a frame by walking a chain of text entries, each giving the next one's
 * id.
 */
#include "engine/host/services/film/film_subtitles.h"

#include "engine/host/services/texts/text_registry.h"

#include <cstdio>

bool FindSubtitle(const TextRegistry& texts, uint32_t first_id, int frame, EngineString* line)
{
    const size_t count = texts.GetTextCount();
    const size_t steps = count < MAX_SUBTITLE_STEPS ? count : MAX_SUBTITLE_STEPS;
    uint32_t id = first_id;
    for (size_t step = 0; step < steps && id != 0; ++step)
    {
        const TextEntry* entry = texts.FindText(id);
        if (entry == nullptr)
        {
            // A broken link ends the search and leaves line untouched.
            return false;
        }
        int start = 0;
        int end = 0;
        // An entry without both numbers is passed over; "{50}{75}" matches frames 50 through 75.
        if (std::sscanf(entry->GetColumn(7), "{%d}{%d}", &start, &end) == 2 && start <= frame && frame <= end)
        {
            *line = entry->GetColumn(1);
            return true;
        }
        id = entry->GetValue();
    }
    return false;
}
