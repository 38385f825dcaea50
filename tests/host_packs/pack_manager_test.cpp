#include "pack_fixture.h"

#include "engine/host/base/engine_log.h"

#include <sys/stat.h>

namespace
{

const int ESA = RESOURCE_ESA;
const int ETE = RESOURCE_ETE;

// How often text stands in the log.
size_t Count(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

// A game resource of the given packs, as the build's resource list makes it.
ResourceHandle Listed(int type, const char* name, int pack_type, std::vector<int> pack_ids)
{
    const ResourceHandle res = addResource(type, name, 0);
    EXPECT_NE(res, 0) << name;
    setResourcePackType(res, pack_type);
    for (int id : pack_ids)
        addResourcePack(res, id);
    return res;
}

} // namespace

TEST_F(PackTest, PackListNamesFindsAndRefusesThe256th)
{
    EXPECT_EQ(packs_.AddPack(nullptr)->name, "Noname");
    EXPECT_EQ(packs_.AddPack("")->name, "Noname");
    Pack* town = packs_.AddPack("Town");
    EXPECT_EQ(town->index, 2u);
    EXPECT_EQ(town->requests, 0);
    EXPECT_EQ(packs_.FindPack("Town"), 2u);
    EXPECT_EQ(packs_.FindPack("town"), PACK_NONE);
    EXPECT_EQ(packs_.GetPack(3), nullptr);
    while (packs_.GetPackCount() < MAX_PACKS)
        ASSERT_NE(packs_.AddPack("more"), nullptr);
    EXPECT_EQ(packs_.AddPack("one too many"), nullptr);
    EXPECT_EQ(packs_.GetPackCount(), 255u);
}

TEST_F(PackTest, CountedLoadsReadOnceAndTheLastUnloadUnloads)
{
    WritePack("level", {Entry(ESA, 14, "samples\\rain.ogg", "RAIN")});
    Pack* level = packs_.AddPack("level");
    level->from_file = 1;

    packs_.LoadPack(0, false);
    const ResourceHandle rain = Find(ESA, "samples\\rain.ogg");
    ASSERT_NE(rain, 0);
    EXPECT_TRUE(isResourceLoaded(rain));
    EXPECT_EQ(PacksOf(rain), std::vector<int>{0});
    EXPECT_EQ(level->loaded, 1);
    EXPECT_EQ(level->requests, 1);
    EXPECT_EQ(host_.packs_changed, 1);

    packs_.LoadPack(0, false);
    EXPECT_EQ(level->requests, 2);
    EXPECT_EQ(host_.packs_changed, 1);

    packs_.UnloadPack(0, false);
    EXPECT_EQ(level->requests, 1);
    EXPECT_TRUE(isResourceLoaded(rain));
    EXPECT_EQ(host_.packs_changed, 1);

    packs_.UnloadPack(0, false);
    EXPECT_EQ(level->requests, 0);
    EXPECT_EQ(level->loaded, 0);
    EXPECT_FALSE(isResourceLoaded(rain));
    EXPECT_EQ(host_.packs_changed, 4);
    EXPECT_NE(Log().find(">>Unload<< samples\\rain.ogg\n"), std::string::npos);

    // Out of range: nothing.
    packs_.LoadPack(5, false);
    packs_.UnloadPack(5, true);
    EXPECT_EQ(host_.packs_changed, 4);
}

TEST_F(PackTest, UnloadsBelowZeroAreMadeUpByLaterLoads)
{
    WritePack("p", {Entry(ESA, 14, "samples\\a.ogg", "A")});
    Pack* pack = packs_.AddPack("p");
    pack->from_file = 1;

    // A non-counting load leaves 0 requests; the unload then only counts down.
    packs_.LoadPack(0, true);
    EXPECT_EQ(pack->requests, 0);
    packs_.UnloadPack(0, false);
    EXPECT_EQ(pack->requests, -1);
    EXPECT_EQ(pack->loaded, 1);
    EXPECT_TRUE(isResourceLoaded(Find(ESA, "samples\\a.ogg")));
    packs_.LoadPack(0, false);
    EXPECT_EQ(pack->requests, 0);
    EXPECT_EQ(host_.packs_changed, 1);

    // Not loaded and below zero: a counted load only counts up.
    packs_.UnloadPack(0, true);
    packs_.UnloadPack(0, false);
    EXPECT_EQ(pack->requests, -1);
    const int events = host_.packs_changed;
    packs_.LoadPack(0, false);
    EXPECT_EQ(pack->loaded, 0);
    EXPECT_EQ(pack->requests, 0);
    EXPECT_EQ(host_.packs_changed, events);
    packs_.LoadPack(0, false);
    EXPECT_EQ(pack->loaded, 1);
    EXPECT_EQ(pack->requests, 1);
}

TEST_F(PackTest, ResourceOfTwoPacksSurvivesUntilBothUnload)
{
    WritePack("one", {Entry(ESA, 14, "samples\\shared.ogg", "S"), Entry(ESA, 14, "samples\\own.ogg", "O")});
    WritePack("two", {Entry(ESA, 14, "samples\\shared.ogg", "S")});
    packs_.AddPack("one")->from_file = 1;
    packs_.AddPack("two")->from_file = 1;
    packs_.LoadPack(0, false);
    packs_.LoadPack(1, false);
    const ResourceHandle shared = Find(ESA, "samples\\shared.ogg");
    EXPECT_EQ(PacksOf(shared), (std::vector<int>{0, 1}));

    packs_.UnloadPack(0, false);
    EXPECT_TRUE(isResourceLoaded(shared));
    EXPECT_FALSE(isResourceLoaded(Find(ESA, "samples\\own.ogg")));
    packs_.UnloadPack(1, false);
    EXPECT_FALSE(isResourceLoaded(shared));
}

TEST_F(PackTest, CorePackResourcesNeverUnload)
{
    folder_.Write("game/DataPC/packs/core.erp",
                  pack_writer::BuildPack({Entry(ESA, 14, "samples\\click.ogg", "C")}));
    ASSERT_TRUE(packs_.ReadPackFile(PackPath("core").c_str(), CORE_PACK_ID));
    WritePack("menu", {Entry(ESA, 14, "samples\\click.ogg", "C")});
    packs_.AddPack("menu")->from_file = 1;
    packs_.LoadPack(0, false);
    const ResourceHandle click = Find(ESA, "samples\\click.ogg");
    EXPECT_EQ(PacksOf(click), (std::vector<int>{CORE_PACK_ID, 0}));
    packs_.UnloadPack(0, true);
    EXPECT_TRUE(isResourceLoaded(click));

    // Removing the build's packs keeps the core id, so no pack of a later build can come to hold it.
    packs_.RemoveAllPacks();
    EXPECT_EQ(PacksOf(click), std::vector<int>{CORE_PACK_ID});
    for (int i = 0; i < CORE_PACK_ID + 1; ++i)
        packs_.AddPack("next build")->loaded = 1;
    packs_.UnloadPack(CORE_PACK_ID - 1, true);
    EXPECT_TRUE(isResourceLoaded(click));
}

TEST_F(PackTest, RemovingAPackRenumbersResourcesEntitiesAndLaterPacks)
{
    for (const char* name : {"p0", "p1", "p2", "p3", "p4"})
        packs_.AddPack(name);
    const ResourceHandle res = addResource(ESA, "samples\\x.ogg", 0);
    for (int id : {4, 2, 3, 1, CORE_PACK_ID})
        addResourcePack(res, id);

    packs_.RemovePack(2);
    EXPECT_EQ(PacksOf(res), (std::vector<int>{3, 2, 1, CORE_PACK_ID}));
    ASSERT_EQ(packs_.GetPackCount(), 4u);
    EXPECT_EQ(packs_.GetPack(2)->name, "p3");
    EXPECT_EQ(packs_.GetPack(2)->index, 2u);
    EXPECT_EQ(packs_.GetPack(3)->name, "p4");
    EXPECT_EQ(packs_.GetPack(3)->index, 3u);
    EXPECT_EQ(packs_.FindPack("p4"), 3u);
    ASSERT_EQ(host_.removed.size(), 1u);
    EXPECT_EQ(host_.removed[0], (std::pair<uint32_t, std::string>(2, "p2")));

    packs_.RemovePack(9);
    EXPECT_EQ(packs_.GetPackCount(), 4u);
    packs_.RemoveAllPacks();
    EXPECT_EQ(packs_.GetPackCount(), 0u);
    EXPECT_EQ(host_.removed.size(), 5u);
}

TEST_F(PackTest, VariantFileIsTriedFirstThenThePlainOne)
{
    WritePack("en_Level1", {Entry(ESA, 14, "samples\\english.ogg", "E")});
    WritePack("level1", {Entry(ESA, 14, "samples\\plain.ogg", "P")});
    WritePack("level2", {Entry(ESA, 14, "samples\\plain2.ogg", "P")});
    WritePack("other", {Entry(ESA, 14, "samples\\other.ogg", "O")});
    packs_.SetPackVariant("LEVEL", "en_");
    for (const char* name : {"Level1", "level2", "other"})
        packs_.AddPack(name)->from_file = 1;

    packs_.LoadPack(0, false);
    EXPECT_NE(Find(ESA, "samples\\english.ogg"), 0);
    EXPECT_EQ(Find(ESA, "samples\\plain.ogg"), 0);
    packs_.LoadPack(1, false); // no "en_level2": the plain pack
    EXPECT_NE(Find(ESA, "samples\\plain2.ogg"), 0);
    packs_.LoadPack(2, false); // no match: the plain pack
    EXPECT_NE(Find(ESA, "samples\\other.ogg"), 0);
    EXPECT_EQ(Log().find("cannot be opened"), std::string::npos) << "a variant that is not there is no fault";
}

TEST_F(PackTest, PacksNotInFilesLoadFromTheirFolders)
{
    WriteData("samples/steps.ogg", "STEPS");
    WriteData("loose.bin", "LOOSE");
    WritePack("stored", {Entry(ESA, 14, "samples\\from_pack.ogg", "X")});
    packs_.AddPack("folders");
    Pack* stored = packs_.AddPack("stored");
    stored->from_file = 1;
    packs_.SetIgnorePackFiles(true);

    const ResourceHandle steps = addResource(ESA, "steps.ogg", 0);
    setResourcePackType(steps, 14);
    addResourcePack(steps, 0);
    const ResourceHandle loose = addResource(GEOMETRY, "loose.bin", 0);
    setResourcePackType(loose, 15);
    addResourcePack(loose, 0);
    const ResourceHandle missing = addResource(GEOMETRY, "models\\missing.emo", 0);
    setResourcePackType(missing, 12);
    addResourcePack(missing, 0);

    packs_.LoadPack(0, false);
    EXPECT_TRUE(isResourceLoaded(steps));
    EXPECT_EQ(RecordedLoads()["loose.bin"], std::vector<std::string>{std::string("LOOSE\0", 6)});
    EXPECT_EQ(RecordedLoads()["models\\missing.emo"], std::vector<std::string>{"<none>"});
    const std::string log = Log();
    // The files as they lie on this system.
    EXPECT_NE(log.find(">>Dir<< " + host_.base + "/DataPC/samples/steps.ogg\n"), std::string::npos) << log;
    EXPECT_NE(log.find(">>Dir<< " + host_.base + "/DataPC/loose.bin\n"), std::string::npos);
    EXPECT_EQ(host_.packs_changed, 1);

    // With the flag set the pack file is not read even though it exists.
    packs_.LoadPack(1, false);
    EXPECT_EQ(Find(ESA, "samples\\from_pack.ogg"), 0);
    EXPECT_EQ(stored->loaded, 1);
}

TEST_F(PackTest, MissingPackFileFallsBackToFolders)
{
    WriteData("models/m.emo", "MODEL");
    packs_.AddPack("gone")->from_file = 1;
    const ResourceHandle model = addResource(GEOMETRY, "m.emo", 0);
    setResourcePackType(model, 12);
    addResourcePack(model, 0);
    packs_.LoadPack(0, false);
    EXPECT_EQ(RecordedLoads()["m.emo"], std::vector<std::string>{std::string("MODEL\0", 6)});
}

// A pack that is declared but cannot give its resources, because its file is missing or its folders lack
// them, would show placeholders without a word at the log's usual level: each is named once, with the file
// as it lies on this system, and not again at the pack's later loads.
TEST_F(PackTest, APackThatCannotGiveItsResourcesIsNamedOnceAcrossItsLoads)
{
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    WriteData("models/here.emo", "HERE");
    Pack* gone = packs_.AddPack("gone");
    gone->from_file = 1;
    gone->declared = 1;
    packs_.AddPack("rooms")->declared = 1;
    Listed(GEOMETRY, "here.emo", 12, {1});
    Listed(GEOMETRY, "lost.emo", 12, {1});
    Listed(GEOMETRY, "also_lost.emo", 12, {1});
    // Played from the films folder, not from its resource.
    Listed(RESOURCE_EFI, "intro.ogv", 0, {1});
    for (int round = 0; round < 2; ++round)
    {
        for (uint32_t pack = 0; pack < 2; ++pack)
        {
            packs_.LoadPack(pack, false);
            packs_.UnloadPack(pack, false);
        }
    }
    const std::string log = Log();
    EXPECT_EQ(
        Count(log, "PackResources: '" + PackPath("gone") + "' cannot be opened: No such file or directory\n"),
        1u)
        << log;
    EXPECT_EQ(Count(log,
                    "PackResources: pack 'rooms' is read from its folders, which lack 2 of its resources "
                    "(the first: 'lost.emo')\n"),
              1u)
        << log;
    EXPECT_EQ(Count(log, "PackResources: "), 2u) << log;
}

// Resources whose packs the build does not declare come from nowhere the build says: after the build is read,
// each such pack is named once, with how many resources name it and the first of them. A pack that only
// resources or entities name is in the list undeclared; a binary build may name a pack id past the list.
TEST_F(PackTest, PacksThatResourcesNameButTheBuildDoesNotDeclareAreNamedOnce)
{
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    packs_.AddPack("declared")->declared = 1;
    packs_.AddPack("named only");
    Listed(GEOMETRY, "models\\fine.emo", 12, {0});
    Listed(GEOMETRY, "models\\first.emo", 12, {0, 1});
    Listed(GEOMETRY, "models\\second.emo", 12, {1});
    Listed(GEOMETRY, "models\\far.emo", 12, {7});
    Listed(GEOMETRY, "models\\core.emo", 12, {CORE_PACK_ID});
    packs_.NoteUndeclaredPacks();
    const std::string log = Log();
    EXPECT_EQ(log,
              "PackResources: pack 'named only' is not declared by the build, yet 2 resources name it (the "
              "first: 'models\\first.emo')\n"
              "PackResources: pack 7 is not declared by the build, yet 1 resource names it (the first: "
              "'models\\far.emo')\n");
}

TEST_F(PackTest, NamesThatLeaveTheDataFolderAreNotRead)
{
    folder_.Write("game/secret.emo", "SECRET");
    folder_.Write("game/DataPC/escape.erp", pack_writer::BuildPack({Entry(ESA, 14, "samples\\s.ogg", "S")}));
    packs_.AddPack("..\\escape")->from_file = 1;
    const ResourceHandle secret = addResource(GEOMETRY, "..\\secret.emo", 0);
    addResourcePack(secret, 0);
    packs_.LoadPack(0, false);
    EXPECT_EQ(Find(ESA, "samples\\s.ogg"), 0);
    EXPECT_EQ(RecordedLoads()["..\\secret.emo"], std::vector<std::string>{"<none>"});
    EXPECT_NE(Log().find("leaves the data folder"), std::string::npos);
}

// Opened for writing, the file would not open here (for any user but root) and the texts would be lost.
TEST_F(PackTest, FolderTextsAreParsedFromAReadOnlyFile)
{
    WriteData("texts/lines.ete", "HEADER AND RECORDS");
    const std::string path = host_.base + "/DataPC/texts/lines.ete";
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    packs_.AddPack("texts")->loaded = 1;
    const ResourceHandle texts = addResource(ETE, "lines.ete", 0);
    setResourceType(texts, ETE);
    setResourcePackType(texts, 17);
    addResourcePack(texts, 0);
    packs_.LoadResourceFromFolder(texts);
    ASSERT_EQ(host_.parses.size(), 1u);
    EXPECT_EQ(host_.parses[0].bytes, "HEADER AND RECORDS");
    EXPECT_EQ(host_.parses[0].pack_ids, std::vector<uint8_t>{0});
    EXPECT_TRUE(isResourceLoaded(texts));
}

TEST_F(PackTest, UnloadingTextsPrunesTheRegistryAndSamplesStop)
{
    WritePack("speech",
              {Entry(ETE, 17, "texts\\speech.ete", "T"), Entry(ESA, 14, "samples\\voice.ogg", "V")});
    packs_.AddPack("speech")->from_file = 1;
    packs_.AddPack("other")->loaded = 1;
    texts_.AddText(1)->AddPack(0);
    TextEntry* both = texts_.AddText(2);
    both->AddPack(0);
    both->AddPack(1);
    texts_.AddText(3);
    packs_.LoadPack(0, false);
    packs_.UnloadPack(0, false);
    EXPECT_EQ(texts_.FindText(1), nullptr);
    ASSERT_NE(texts_.FindText(2), nullptr);
    EXPECT_EQ(texts_.FindText(2)->GetPackCount(), 1u);
    EXPECT_EQ(texts_.FindText(3), nullptr);
    EXPECT_FALSE(isResourceLoaded(Find(ETE, "texts\\speech.ete")));
    // A sample without decoded data cannot be playing: nothing to stop.
    EXPECT_TRUE(host_.stopped.empty());
}
