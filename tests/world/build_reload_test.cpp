// Loading a build over a big one: the world is emptied and filled again to the same state, and the
// components of the old tree hear of their removal in the same order as when the tree is torn down one
// entity at a time.

#include "engine/world/entity.h"
#include "world/recording_kind.h"
#include "world/world_dump.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Nested entities with several kinds each, strings and arrays that the instances own, entity_id values that
// name other entities, attributes, and a script-defined kind with instances of its own.
std::string BigBuild(int groups)
{
    std::string text = "<Root>\n"
                       "  <Pack name=\"Scene\" use_pack=\"false\"/>\n"
                       "  <System name=\"Door\" event_update=\"true\">\n"
                       "    <Variable name=\"target\" type=\"entity_id\" value=\"G0\"/>\n"
                       "    <Variable name=\"names\" type=\"array_string\"/>\n"
                       "  </System>\n";
    for (int g = 0; g < groups; ++g)
    {
        const std::string n = std::to_string(g);
        const std::string next = std::to_string((g + 1) % groups);
        text += "  <Entity name=\"G" + n + "\" packs=\"Scene\" show=\"" + (g % 3 ? "true" : "false") +
                "\">\n" + "    <Component name=\"Node3D\" position=\"" + n + " 1 2\"/>\n" +
                "    <Component name=\"Light\" radius=\"" + n + "\"/>\n" +
                "    <Component name=\"Door\" target=\"G" + next + ".Leaf\"/>\n" +
                "    <Array name=\"names\" size=\"2\" m0=\"left " + n + "\" m1=\"right\"/>\n" +
                "    <Variable name=\"title\" type=\"string\" value=\"Group " + n + "\"/>\n" +
                "    <Entity name=\"Leaf\">\n" + "      <Component name=\"Node2D\" position=\"" + n +
                " 3\"/>\n" + "      <Component name=\"Label2D\" caption=\"Leaf " + n + "\"/>\n" +
                "      <Component name=\"Door\" target=\"G" + n + "\"/>\n" +
                "      <Variable name=\"friend\" type=\"entity_id\" value=\"G" + next + "\"/>\n" +
                "    </Entity>\n" + "  </Entity>\n";
    }
    return text + "</Root>\n";
}

class BuildReloadTest : public WorldFixture
{
  protected:
    bool Load(const std::string& name)
    {
        std::string path = folder_ / name;
        for (char& c : path)
        {
            c = c == '/' ? '\\' : c;
        }
        return world_->LoadBuild(path.c_str());
    }
};

TEST_F(BuildReloadTest, LoadingABigBuildAgainLeavesTheSameWorld)
{
    Write("Big.eb5", BigBuild(300));
    Write("Empty.eb5", "<Root><Entity name=\"Nothing\"/></Root>");
    ASSERT_TRUE(Load("Big.eb5"));
    const std::string first = DumpWorld(*world_, {});
    ASSERT_NE(first.find("G299.Leaf"), std::string::npos);
    ASSERT_TRUE(Load("Big.eb5"));
    EXPECT_EQ(DumpWorld(*world_, {}), first);
    // Over another build, and back.
    ASSERT_TRUE(Load("Empty.eb5"));
    EXPECT_EQ(world_->GetRoot()->GetChildCount(), 1u);
    ASSERT_NE(world_->FindComponentType("Node3D"), nullptr);
    EXPECT_EQ(world_->FindComponentType("Node3D")->GetInstanceCount(), 0u);
    EXPECT_EQ(world_->FindComponentType("Door"), nullptr);
    ASSERT_TRUE(Load("Big.eb5"));
    EXPECT_EQ(DumpWorld(*world_, {}), first);
}

TEST_F(BuildReloadTest, TheOldTreesComponentsHearOfTheirRemovalInTreeOrder)
{
    std::vector<std::string> trace;
    RecordingKind* probe = AddRecordingKind(*world_, "Probe", 0x0123, 40, trace);
    Write("Tree.eb5", R"(<Root>
  <Entity name="A"><Component name="Probe"/><Component name="Node3D"/>
    <Entity name="B"><Component name="Probe"/><Component name="Probe"/></Entity>
  </Entity>
  <Entity name="C"><Component name="Node3D"/><Component name="Probe"/></Entity>
</Root>)");
    Write("Empty.eb5", "<Root/>");
    ASSERT_TRUE(Load("Tree.eb5"));
    ASSERT_EQ(probe->GetInstanceCount(), 4u);
    // Inside a handler the record of each entity still being torn down finds its own instances' data.
    std::vector<std::string> owners;
    probe->on_message = [&](int, ComponentHandle handle, WorldEvent* event)
    {
        if (event != nullptr && event->kind == 2)
        {
            Entity* owner = probe->GetInstanceOwner(handle & 0xFFFF);
            owners.push_back(owner ? world_->BuildEntityPath(owner).CStr() : "-");
        }
    };
    trace.clear();
    ASSERT_TRUE(Load("Empty.eb5"));
    // The instance indexes are left out: how far the later instances have moved is storage, not order.
    std::vector<std::string> removals;
    for (const std::string& line : trace)
    {
        if (line.find(" event2 ") != std::string::npos)
        {
            const size_t event = line.find(" event2 ");
            removals.push_back(line.substr(0, line.find(' ', 6)) + line.substr(event));
        }
    }
    // Entity by entity from the root down: its unpresent notice, then the removal of each component.
    const std::vector<std::string> expected = {
        "Probe 0 event2 A",   "Probe 0 event2 A",   "Probe 0 event2 A.B", "Probe 0 event2 A.B",
        "Probe 0 event2 A.B", "Probe 0 event2 A.B", "Probe 0 event2 C",   "Probe 0 event2 C",
    };
    EXPECT_EQ(removals, expected);
    EXPECT_EQ(owners, std::vector<std::string>({"A", "A", "A.B", "A.B", "A.B", "A.B", "C", "C"}));
    EXPECT_EQ(probe->GetInstanceCount(), 0u);
}

} // namespace
