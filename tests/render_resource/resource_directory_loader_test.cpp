/*
 * Runs the directory loader over a temporary folder tree and checks which files it opens, in which
 * order, and what bytes the resources receive. Two small resource types stand at the receiving
 * end: one records the data it accepts, the other refuses it. The engine log is captured as well,
 * because the loader writes one line for each path it tries, which makes skipped and repeated
 * attempts visible. The recorded loads and log lines are static, so SetUp empties them before each
 * test.
 */
#include "engine/render/api/render_api.h"
#include "engine/render/resource/resource_manager.h"
#include "platform/temp_folder.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Keeps the bytes each load was given, so the test sees what the loader read.
class RecordingResource : public Resource
{
  public:
    // This number shows up in the "of type 61" error text checked below.
    static constexpr int TYPE = 61;
    static std::map<std::string, std::string>& loads()
    {
        static std::map<std::string, std::string> seen;
        return seen;
    }
    RecordingResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new RecordingResource(name, flags); }
    // The base class decides first whether the data is accepted, so refused loads leave no entry.
    // Building the string with an explicit size keeps NUL bytes inside the data.
    bool load(const char* data, int size) override
    {
        if (!Resource::load(data, size))
            return false;
        loads()[name] = std::string(data, static_cast<size_t>(size));
        return true;
    }
};

// Refuses every file and goes back to its unloaded state, as a reader does with data it cannot parse.
class RefusingResource : public Resource
{
  public:
    static constexpr int TYPE = 62;
    RefusingResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new RefusingResource(name, flags); }
    bool load(const char* data, int size) override
    {
        // The base load accepts the data first, and unload then takes that back, so the resource
        // counts as not loaded although its file was read.
        if (Resource::load(data, size))
            unload();
        return false;
    }
};

std::vector<std::string>& engineLogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// The log hook takes a plain function, which cannot carry a fixture pointer, so the lines go to a
// static list. The level is put in front of the text.
void recordEngineLog(int level, const char* text)
{
    engineLogLines().push_back(std::to_string(level) + " " + text);
}

class DirectoryLoaderTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        // The base fixture comes first, since the type is registered with the manager in use.
        // TearDown runs the other way round and removes the log hook before the base cleans up.
        RenderCoreTest::SetUp();
        coreResourceManager()->registerType(RecordingResource::TYPE, "Recording", nullptr, nullptr,
                                            RecordingResource::create);
        RecordingResource::loads().clear();
        engineLogLines().clear();
        setRenderCoreEngineLog(recordEngineLog);
        root_.Write("Data/Shaders/Overlay.ESH", "abc");
        // The explicit length of 3 keeps the NUL and the "y"; a plain C string would end after
        // "x".
        root_.Write("Data/images/Logo.dds", std::string("x\0y", 3));
        root_.Write("Second/late.txt", "late");
    }

    void TearDown() override
    {
        setRenderCoreEngineLog(nullptr);
        RenderCoreTest::TearDown();
    }

    TempFolder root_;
};

} // namespace

TEST_F(DirectoryLoaderTest, LoadsFromTheFirstFolderThatHoldsTheFile)
{
    // The names use backslashes and differ in case from the files on disk, and still have to find
    // them.
    const ResourceHandle shader = addResource(RecordingResource::TYPE, "shaders\\overlay.esh", 0);
    const ResourceHandle image = addResource(RecordingResource::TYPE, "IMAGES\\LOGO.DDS", 0);
    const ResourceHandle late = addResource(RecordingResource::TYPE, "late.txt", 0);
    const std::string data = root_ / "Data";
    const std::string second = root_ / "Second";

    // Blanks in front and trailing separators and blanks behind each folder are trimmed.
    const std::string list = "  " + data + "\\/ |" + second + "/  ";
    EXPECT_TRUE(loadResourcesFromDirectories(list.c_str()));

    // The data handed over ends with one NUL byte, counted in the size.
    EXPECT_EQ(RecordingResource::loads()["shaders\\overlay.esh"], std::string("abc\0", 4));
    EXPECT_EQ(RecordingResource::loads()["IMAGES\\LOGO.DDS"], std::string("x\0y\0", 4));
    EXPECT_EQ(RecordingResource::loads()["late.txt"], "late" + std::string(1, '\0'));
    EXPECT_TRUE(isResourceLoaded(shader) && isResourceLoaded(image) && isResourceLoaded(late));

    // The first two files are found in Data, so Second is not tried for them. late.txt misses in
    // Data and is then found in Second, which gives four lines.
    const std::vector<std::string> expected = {
        "2 >>Related<< " + data + "//shaders\\overlay.esh",
        "2 >>Related<< " + data + "//IMAGES\\LOGO.DDS",
        "2 >>Related<< " + data + "//late.txt",
        "2 >>Related<< " + second + "//late.txt",
    };
    EXPECT_EQ(engineLogLines(), expected);
}

TEST_F(DirectoryLoaderTest, AMissingFileFailsOnceAndIsNotAskedForAgain)
{
    const ResourceHandle missing = addResource(RecordingResource::TYPE, "nowhere.bin", 0);
    const ResourceHandle found = addResource(RecordingResource::TYPE, "shaders\\Overlay.esh", 0);
    const std::string data = root_ / "Data";
    // Empties the message queue, so that the list read below holds only what the load adds.
    messages();

    EXPECT_FALSE(loadResourcesFromDirectories(data.c_str()));
    EXPECT_FALSE(isResourceLoaded(missing));
    EXPECT_TRUE(isResourceLoaded(found));
    const std::vector<std::string> queued = messages();
    EXPECT_NE(std::find(queued.begin(), queued.end(),
                        "Resource 'nowhere.bin' of type 61: No data loaded (file not found?)"),
              queued.end());

    engineLogLines().clear();
    // The missing file was marked as dealt with by the first call. Nothing is left to load, so
    // this call succeeds without trying a single path.
    EXPECT_TRUE(loadResourcesFromDirectories(data.c_str()));
    EXPECT_TRUE(engineLogLines().empty());
}

TEST_F(DirectoryLoaderTest, AResourceThatRefusesItsFileIsNotReadAgain)
{
    coreResourceManager()->registerType(RefusingResource::TYPE, "Refusing", nullptr, nullptr,
                                        RefusingResource::create);
    const ResourceHandle refusing = addResource(RefusingResource::TYPE, "shaders\\overlay.esh", 0);
    const ResourceHandle after = addResource(RecordingResource::TYPE, "late.txt", 0);
    const std::string list = (root_ / "Data") + "|" + (root_ / "Second");
    // One refusal makes the whole call return false, yet the resources after it are still loaded.
    EXPECT_FALSE(loadResourcesFromDirectories(list.c_str()));
    EXPECT_FALSE(isResourceLoaded(refusing));
    EXPECT_TRUE(isResourceLoaded(after));
    // One line for the refused file in Data, which is not tried again in Second, and two for
    // late.txt, tried in Data and then in Second.
    EXPECT_EQ(engineLogLines().size(), 3u);
}

TEST_F(DirectoryLoaderTest, AnEmptyListIsOneEmptyFolder)
{
    addResource(RecordingResource::TYPE, "nothing-here", 0);
    EXPECT_FALSE(loadResourcesFromDirectories(""));
    // An empty folder puts one slash before the name, where a named folder in the lists above
    // gives two.
    EXPECT_EQ(engineLogLines(), std::vector<std::string>{"2 >>Related<< /nothing-here"});
}

TEST_F(DirectoryLoaderTest, NamesThatLeaveTheFoldersAreNotRead)
{
    // Each name would reach the existing file Second/late.txt: from the Data folder up and across, or, with
    // the empty folder that the empty list is, by its root.
    const std::string rooted = root_ / "Second/late.txt";
    const std::string names[] = {"..\\Second\\late.txt", "images/../../Second/late.txt", rooted};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        engineLogLines().clear();
        const ResourceHandle outside = addResource(RecordingResource::TYPE, name.c_str(), 0);
        // Joined to the empty folder, the rooted name would lead to the real file. The two names
        // with ".." need Data as their starting point.
        const std::string list = name == rooted ? "" : root_ / "Data";
        EXPECT_FALSE(loadResourcesFromDirectories(list.c_str()));
        EXPECT_FALSE(isResourceLoaded(outside));
        // The only line is the refusal at level 0. No line for a tried path appears, so the name
        // is rejected before the loader looks for the file.
        EXPECT_EQ(engineLogLines(), std::vector<std::string>{"0 Resource name '" + name +
                                                             "' leaves the data folder: not read"});
    }
    EXPECT_TRUE(RecordingResource::loads().empty());
}
