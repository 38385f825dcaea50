#pragma once

// A render core without its renderer, a game folder with its "DataPC" below a fresh temporary folder, the
// pack manager over a host that records what the manager asks of the world, and the engine log at level 2 in
// that folder. Geometry resources are replaced by one that records the bytes each load is handed.

#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/texts/text_registry.h"
#include "platform/temp_folder.h"
#include "tests/support/neutral_world_services.h"
#include "tools/pack_writer/pack_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RecordingHost : public NeutralWorldServices, public SampleStopper
{
  public:
    struct Parse
    {
        std::string bytes;
        ResourceHandle texts;
        std::vector<uint8_t> pack_ids;
    };

    EngineString GetBaseFolder() const override { return base.c_str(); }
    void PacksChanged() override { ++packs_changed; }
    void RemoveEntityPacks(uint32_t index, const char* name) override { removed.emplace_back(index, name); }
    void ParseTexts(const char* data, size_t size, ResourceHandle texts,
                    const std::vector<uint8_t>& pack_ids) override
    {
        // The reader may rely on the NUL after the data.
        EXPECT_EQ(data[size], '\0');
        parses.push_back({std::string(data, size), texts, pack_ids});
        if (on_parse)
            on_parse();
    }
    void StopSample(ResourceHandle sample) override { stopped.push_back(sample); }

    std::string base;
    int packs_changed = 0;
    std::vector<std::pair<uint32_t, std::string>> removed;
    std::vector<Parse> parses;
    std::vector<ResourceHandle> stopped;
    // Run after each texts table is recorded: lets a test change the pack file in the middle of a read.
    std::function<void()> on_parse;
};

// What each load of a Geometry resource was handed, by resource name, in order.
std::map<std::string, std::vector<std::string>>& RecordedLoads();
// Run at the start of each load of a Geometry resource, before its bytes are recorded: lets a test change the
// pack file while a loader holds the bytes it was handed. Cleared for each test.
std::function<void()>& OnGeometryLoad();

class PackTest : public ::testing::Test
{
  protected:
    PackTest();
    void SetUp() override;
    void TearDown() override;

    // Writes a pack below "DataPC\packs" (name without ".erp").
    void WritePack(const std::string& name, const std::vector<pack_writer::PackEntry>& entries);
    // Writes a loose file below "DataPC".
    void WriteData(const std::string& relative, const std::string& bytes);
    std::string PackPath(const std::string& name) const;
    // The engine log so far.
    std::string Log() const;

    static pack_writer::PackEntry Entry(uint8_t type, uint8_t pack_type, const std::string& name,
                                        const std::string& data);
    static ResourceHandle Find(int type, const char* name)
    {
        return findResourceByHash(type, HashName(name));
    }
    std::vector<int> PacksOf(ResourceHandle res) const;

    TempFolder folder_;
    RecordingHost host_;
    TextRegistry texts_;
    PackManager packs_;
};

const int GEOMETRY = 2;
