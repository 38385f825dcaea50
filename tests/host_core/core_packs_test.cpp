// The pack manager of the core object over a real World: the folders it reads from and the lookup table it
// hosts.

#include "engine/host/base/name_id.h"
#include "engine/host/services/core_render.h"
#include "host_core/core_fixture.h"
#include "tools/pack_writer/pack_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

class CorePacks : public CoreFixture
{
};

const char* const CODE = "void main() {}\n";

TEST_F(CorePacks, APackIsReadFromTheWorldsDataFolderAndItsFolderFallbackToo)
{
    RestartInScratchFolder("mkdir -p DataPC/packs DataPC/shaders");
    pack_writer::PackEntry entry;
    entry.type = RESOURCE_CODE;
    entry.pack_type = 15;
    entry.name = "shaders\\one.glsl";
    entry.data = CODE;
    ASSERT_TRUE(pack_writer::WritePack("DataPC/packs/Scene.erp", {entry}));
    Write("DataPC/shaders/two.glsl", CODE);

    Pack* file_pack = Core().AddPack("Scene");
    file_pack->from_file = 1;
    Pack* folder_pack = Core().AddPack("Loose");
    ResourceHandle loose = Core().RegisterResource("shaders\\two.glsl", RESOURCE_CODE, 15, false);
    addResourcePack(loose, static_cast<int>(folder_pack->index));

    Core().LoadPack(file_pack->index, false);
    Core().LoadPack(folder_pack->index, false);
    ResourceHandle packed = findResource(RESOURCE_CODE, "shaders\\one.glsl");
    ASSERT_NE(packed, 0);
    EXPECT_TRUE(isResourceLoaded(packed));
    EXPECT_TRUE(isResourceInPack(packed, 0));
    EXPECT_TRUE(isResourceLoaded(loose));
    // The lookup table found the registered one by its name id.
    EXPECT_EQ(Core().FindResourceById(HashName("shaders\\two.glsl"), 0), loose);

    Core().UnloadPack(folder_pack->index, false);
    EXPECT_FALSE(isResourceLoaded(loose));
    EXPECT_TRUE(isResourceLoaded(packed));
}

} // namespace
