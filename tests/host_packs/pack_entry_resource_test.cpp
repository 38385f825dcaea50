// A pack's entries become resources exactly as addResource would make them: the same handles (an existing
// resource of the type and name, the first free slot for a new one), the same refusals and the same core
// messages, also when resources come and go one at a time between packs.

#include "pack_fixture.h"

#include <string>
#include <vector>

namespace
{

std::vector<std::string> TakeMessages()
{
    std::vector<std::string> messages;
    for (const char* text = popMessage(nullptr, nullptr); text[0] != '\0';
         text = popMessage(nullptr, nullptr))
        messages.push_back(text);
    return messages;
}

size_t CountOf(const std::vector<std::string>& messages, const std::string& text)
{
    size_t count = 0;
    for (const std::string& message : messages)
        count += message == text ? 1 : 0;
    return count;
}

} // namespace

TEST_F(PackTest, EntriesTakeTheHandlesRefusalsAndMessagesOfAddResource)
{
    const ResourceHandle kept = addResource(GEOMETRY, "models\\kept.emo", 0);
    const ResourceHandle gone = addResource(GEOMETRY, "models\\gone.emo", 0);
    const ResourceHandle last = addResource(GEOMETRY, "models\\last.emo", 0);
    ASSERT_EQ(removeResource(gone), 0);
    releaseUnusedResources();
    TakeMessages();

    WritePack("p", {Entry(GEOMETRY, 12, "models\\kept.emo", "K"), Entry(GEOMETRY, 12, "models\\new.emo", "N"),
                    Entry(GEOMETRY, 12, "", "EMPTY"), Entry(GEOMETRY, 12, "models\\a:b.emo", "COLON"),
                    Entry(GEOMETRY, 12, "models\\new.emo", "AGAIN"),
                    Entry(GEOMETRY, 12, "models\\next.emo", "X")});
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("p").c_str(), 4));

    // The existing resource is found, not added again (no further user); the new one takes the freed slot,
    // the one after it the end of the list; a name met twice is one resource, read once.
    EXPECT_EQ(Find(GEOMETRY, "models\\kept.emo"), kept);
    EXPECT_EQ(removeResource(kept), 0);
    addResourceRef(kept);
    const ResourceHandle fresh = Find(GEOMETRY, "models\\new.emo");
    EXPECT_EQ(fresh, gone);
    EXPECT_EQ(Find(GEOMETRY, "models\\next.emo"), last + 1);
    EXPECT_EQ(getResourceNameHash(fresh), HashName("models\\new.emo"));
    EXPECT_EQ(RecordedLoads()["models\\new.emo"], std::vector<std::string>{std::string("N\0", 2)});
    EXPECT_EQ(PacksOf(fresh), std::vector<int>{4});

    const std::vector<std::string> messages = TakeMessages();
    EXPECT_EQ(CountOf(messages, "Adding Geometry resource 'models\\new.emo'"), 1u);
    EXPECT_EQ(CountOf(messages, "Adding Geometry resource 'models\\kept.emo'"), 0u);
    EXPECT_EQ(CountOf(messages, "Loading resource 'models\\new.emo'"), 1u);
    EXPECT_EQ(CountOf(messages, "Invalid name for added resource of type 2"), 2u);
    EXPECT_EQ(Find(GEOMETRY, "models\\a:b.emo"), 0);
    EXPECT_NE(Log().find("entry 'models\\a:b.emo' of type 2 skipped: no such resource"), std::string::npos);

    // Deleted on its own and read again, the resource comes back in its slot with its data, its neighbours
    // untouched.
    ASSERT_EQ(removeResource(fresh), 0);
    releaseUnusedResources();
    EXPECT_EQ(Find(GEOMETRY, "models\\new.emo"), 0);
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("p").c_str(), 5));
    EXPECT_EQ(Find(GEOMETRY, "models\\new.emo"), fresh);
    EXPECT_EQ(RecordedLoads()["models\\new.emo"],
              (std::vector<std::string>{std::string("N\0", 2), std::string("N\0", 2)}));
    EXPECT_EQ(PacksOf(fresh), std::vector<int>{5});
    EXPECT_EQ(PacksOf(last), std::vector<int>{});
    EXPECT_EQ(PacksOf(kept), (std::vector<int>{4, 5}));
}
