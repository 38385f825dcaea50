/*
 * Gives each pack test a fresh render core, game folder and log, and tears them down afterwards.
 * SetUp registers RecordingResource as the maker of Geometry resources, so a load that the pack
 * manager causes runs the hook, notes its bytes and then goes on to the base class. Tests write
 * packs through the helpers before they load them.
 */
#include "pack_fixture.h"

#include "engine/host/base/engine_log.h"
#include "engine/render/api/render_core.h"
#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_manager.h"

namespace
{

class RecordingResource : public Resource
{
  public:
    RecordingResource(const char* name, int flags) : Resource(GEOMETRY, name, flags) {}
    static Resource* create(const char* name, int flags) { return new RecordingResource(name, flags); }

    bool load(const char* data, int size) override
    {
        if (OnGeometryLoad())
            OnGeometryLoad()();
        RecordedLoads()[name].push_back(data != nullptr ? std::string(data, static_cast<size_t>(size))
                                                        : "<none>");
        return Resource::load(data, size);
    }
};

} // namespace

std::map<std::string, std::vector<std::string>>& RecordedLoads()
{
    static std::map<std::string, std::vector<std::string>> loads;
    return loads;
}

std::function<void()>& OnGeometryLoad()
{
    static std::function<void()> hook;
    return hook;
}

// The host is passed twice because it serves both as the world services and as the sample stopper.
PackTest::PackTest() : packs_(&host_, &texts_, &host_) {}

void PackTest::SetUp()
{
    ASSERT_FALSE(folder_.Path().empty());
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    coreResourceManager()->registerType(GEOMETRY, "Geometry", nullptr, nullptr, RecordingResource::create);
    RecordedLoads().clear();
    OnGeometryLoad() = nullptr;
    host_.base = folder_ / "game";
    folder_.MakeFolder("game/DataPC/packs");
    SetLogFolder(folder_.Path().c_str());
    SetLogLevel(LOG_CHANNEL_ENGINE, 2);
}

void PackTest::TearDown()
{
    // The hook may refer to locals of the finished test body, so it is dropped first. Packs go
    // while the core still holds the resources whose pack ids they change.
    OnGeometryLoad() = nullptr;
    packs_.RemoveAllPacks();
    releaseRenderCore();
    ResetLogs();
    SetLogFolder(nullptr);
}

void PackTest::WritePack(const std::string& name, const std::vector<pack_writer::PackEntry>& entries)
{
    // A failure here returns from this helper alone; the calling test runs on.
    ASSERT_TRUE(pack_writer::WritePack(PackPath(name), entries));
}

void PackTest::WriteData(const std::string& relative, const std::string& bytes)
{
    folder_.Write("game/DataPC/" + relative, bytes);
}

std::string PackTest::PackPath(const std::string& name) const
{
    return host_.base + "/DataPC/packs/" + name + ".erp";
}

std::string PackTest::Log() const
{
    return TempFolder::Read(folder_ / "Engine.log");
}

pack_writer::PackEntry PackTest::Entry(uint8_t type, uint8_t pack_type, const std::string& name,
                                       const std::string& data)
{
    pack_writer::PackEntry entry;
    entry.type = type;
    entry.pack_type = pack_type;
    entry.name = name;
    entry.data = data;
    return entry;
}

std::vector<int> PackTest::PacksOf(ResourceHandle res) const
{
    std::vector<int> ids;
    for (int i = 0; i < getResourcePackCount(res); ++i)
    {
        ids.push_back(getResourcePack(res, i));
    }
    return ids;
}
