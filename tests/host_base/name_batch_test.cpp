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

} // namespace
