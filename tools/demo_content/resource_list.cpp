/*
 * Compares the resources gathered through add() with a manifest file, as two sets of "name type"
 * strings, and reports the differences in both directions.
 */
#include "tools/demo_content/resource_list.h"

#include "tools/demo_content/source_lines.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace demo_content
{

bool ResourceList::matches(const std::string& manifest) const
{
    std::vector<SourceLine> lines;
    if (!read_source(manifest, lines))
        return false;
    std::set<std::string> listed;
    for (const SourceLine& line : lines)
    {
        if (line.words.size() != 2)
            return line.fail("a manifest line is: NAME TYPE");
        // Joined just as add() joins them, with one space; the two forms must stay alike or no
        // entry would match.
        listed.insert(line.words[0] + " " + line.words[1]);
    }
    const std::set<std::string> made(entries_.begin(), entries_.end());
    // A difference only clears this flag, so both loops finish and list them all.
    bool same = true;
    for (const std::string& entry : made)
        if (listed.count(entry) == 0)
        {
            std::fprintf(stderr, "%s: made but not listed: %s\n", manifest.c_str(), entry.c_str());
            same = false;
        }
    for (const std::string& entry : listed)
        if (made.count(entry) == 0)
        {
            std::fprintf(stderr, "%s: listed but not made: %s\n", manifest.c_str(), entry.c_str());
            same = false;
        }
    return same;
}

} // namespace demo_content
