#include "engine/host/base/name_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Hashed side by side, every name gets the id HashName gives it alone: names of every length around the
// lanes' width, names that end while their neighbours go on, "@" ids and empty names among them (which the
// side-by-side path leaves to HashName), bytes above 127, and a count that leaves a remainder.
TEST(HashNames, GiveWhatHashNameGivesEachName)
{
    std::vector<std::string> names = {"a", "A", "Z", "z", "\xE9\xFF", "@42", "", "models\\Hall\\door.emo"};
    for (size_t length = 1; length <= 70; length += 3)
    {
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name += static_cast<char>(32 + (i * 7 + length) % 200);
        names.push_back(name);
    }
    names.insert(names.begin() + 13, "@7");
    names.insert(names.begin() + 20, "");
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    pointers.push_back(nullptr);

    std::vector<uint32_t> ids(pointers.size(), 0xDEADBEEFu);
    HashNames(pointers.data(), ids.data(), pointers.size());
    for (size_t i = 0; i < pointers.size(); ++i)
        EXPECT_EQ(ids[i], HashName(pointers[i])) << "name " << i;
}

// Names read in their fields: only the given length counts, whatever follows it in the field (no NUL, or
// bytes that would change the hash), for every length a field holds, "@" ids and empty names among them, and
// counts and starting points that take every way through (sixteen, eight and single names).
TEST(HashNameFields, GiveHashNameOfEachNameAloneWhateverFollowsIt)
{
    const size_t count = 75;
    std::vector<std::string> fields(count);
    std::vector<size_t> lengths(count);
    for (size_t i = 0; i < count; ++i)
    {
        lengths[i] = (i * 29 + 3) % NAME_FIELD_BYTES;
        for (size_t b = 0; b < NAME_FIELD_BYTES; ++b)
            fields[i] += static_cast<char>(1 + (i * 131 + b * 17) % 255);
    }
    fields[5][0] = '@';
    fields[5].replace(1, 2, "12");
    lengths[5] = 3;
    lengths[40] = 0;
    fields[41].replace(0, 4, "\xE9Z\xFFz");
    std::vector<const char*> pointers;
    for (const std::string& field : fields)
        pointers.push_back(field.data());

    for (size_t first : {0u, 3u, 20u})
    {
        std::vector<uint32_t> ids(count - first, 0xDEADBEEFu);
        HashNameFields(pointers.data() + first, lengths.data() + first, ids.data(), ids.size());
        for (size_t i = first; i < count; ++i)
            EXPECT_EQ(ids[i - first], HashName(fields[i].substr(0, lengths[i]).c_str()))
                << "name " << i << " from " << first;
    }
}

} // namespace
