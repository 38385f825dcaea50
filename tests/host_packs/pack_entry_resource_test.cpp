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

// Names are told apart by their text, not by their 32-bit id alone: two of these names share one id, and
// each is a resource of its own with its own data, under the id the name hash gives it. A name in another
// letter case is still the same resource. The shared id is logged once, naming both.
TEST_F(PackTest, EntriesWhoseNamesShareAnIdAreResourcesOfTheirOwn)
{
    const std::string first = "textures\\perf\\tex_12424.dds";
    const std::string second = "textures\\perf\\tex_16940.dds";
    ASSERT_EQ(HashName(first.c_str()), HashName(second.c_str())) << "the two names no longer collide";
    const ResourceHandle listed = addResource(GEOMETRY, second.c_str(), 0);
    WritePack("p", {Entry(GEOMETRY, 12, first, "FIRST"), Entry(GEOMETRY, 12, second, "SECOND"),
                    Entry(GEOMETRY, 12, "TEXTURES\\PERF\\TEX_12424.DDS", "AGAIN")});
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(packs_.ReadPackFile(PackPath("p").c_str(), 3));
    }
    const ResourceHandle read = findResource(GEOMETRY, first.c_str());
    ASSERT_NE(read, 0);
    EXPECT_NE(read, listed);
    EXPECT_EQ(findResource(GEOMETRY, second.c_str()), listed);
    EXPECT_EQ(findResource(GEOMETRY, "TEXTURES\\PERF\\TEX_12424.DDS"), 0) << "the same name in capitals";
    EXPECT_EQ(getResourceNameHash(read), HashName(first.c_str()));
    EXPECT_EQ(getResourceNameHash(listed), HashName(second.c_str()));
    EXPECT_EQ(RecordedLoads()[first], std::vector<std::string>{std::string("FIRST\0", 6)});
    EXPECT_EQ(RecordedLoads()[second], std::vector<std::string>{std::string("SECOND\0", 7)});
    EXPECT_EQ(PacksOf(read), std::vector<int>{3});
    EXPECT_EQ(PacksOf(listed), std::vector<int>{3});

    const std::string log = Log();
    const std::string line = "PackResources: '" + second + "' and '" + first + "' share the name id";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("share the name id", at + line.size()), std::string::npos) << "one line: " << log;
}
