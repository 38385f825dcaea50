// Regions built from their entities, containment, and the routes of find_path and find_nearest.

#include "engine/host/base/vec2.h"
#include "engine/script/machine/script_memory.h"
#include "engine/script/machine/script_printer.h"
#include "engine/script/regions/move_region.h"
#include "engine/world/entity.h"
#include "script_commands/commands_fixture.h"
#include "script_regions/route_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace
{

// The scene's move region is the square (0,0)-(4,4) with the hole Rock (1..3); the hole Log is not present.
// Points holds the waypoints, Chest a point object that is not present (so its variable counts).
const char* const BUILD = R"(<?xml version="1.0"?>
<Root>
  <Entity name="Scene">
    <Variable name="floor_level" type="float" value="0.25"/>
    <Entity name="Camera"><Component name="Node3D"/></Entity>
    <Entity name="MoveRegion">
      <Component name="Region3D"/>
      <Array name="points" size="4" m0="0 0 0" m1="4 0 0" m2="4 0 4" m3="0 0 4"/>
      <Entity name="Rock">
        <Component name="Region3D" positive="false"/>
        <Array name="points" size="4" m0="1 0 1" m1="3 0 1" m2="3 0 3" m3="1 0 3"/>
      </Entity>
      <Entity name="Log" present="false">
        <Component name="Region3D" positive="false"/>
        <Array name="points" size="4" m0="0.2 0 3.2" m1="3.8 0 3.2" m2="3.8 0 3.8" m3="0.2 0 3.8"/>
      </Entity>
    </Entity>
    <Entity name="Open">
      <Component name="Region3D"/>
      <Array name="points" size="4" m0="0 0 0" m1="4 0 0" m2="4 0 4" m3="0 0 4"/>
    </Entity>
    <Entity name="Bad">
      <Component name="Region3D"/>
      <Array name="points" size="4" m0="0 0 0" m1="4 0 0" m2="4 0 4" m3="0 0 4"/>
      <Entity name="Island">
        <Component name="Region3D" positive="true"/>
        <Array name="points" size="3" m0="1 0 1" m1="2 0 1" m2="2 0 2"/>
      </Entity>
    </Entity>
    <Entity name="Diamonds">
      <Component name="Region3D"/>
      <Array name="points" size="4" m0="0 0 0" m1="10 0 0" m2="10 0 10" m3="0 0 10"/>
      <Entity name="A"><Component name="Region3D" positive="false"/>
        <Array name="points" size="4" m0="3 0 5" m1="3.5 0 5.5" m2="3 0 6" m3="2.5 0 5.5"/></Entity>
      <Entity name="B"><Component name="Region3D" positive="false"/>
        <Array name="points" size="4" m0="5 0 5" m1="5.5 0 5.5" m2="5 0 6" m3="4.5 0 5.5"/></Entity>
      <Entity name="C"><Component name="Region3D" positive="false"/>
        <Array name="points" size="4" m0="7 0 5" m1="7.5 0 5.5" m2="7 0 6" m3="6.5 0 5.5"/></Entity>
    </Entity>
    <Entity name="Mat">
      <Component name="Region3D"/>
      <Array name="points" size="4" m0="2.5 0 0.2" m1="3.5 0 0.2" m2="3.5 0 0.8" m3="2.5 0 0.8"/>
    </Entity>
    <Entity name="Panel">
      <Component name="Region2D"/>
      <Array name="points" size="4" m0="0 0" m1="10 0" m2="10 10" m3="0 10"/>
    </Entity>
    <Entity name="Points">
      <Variable name="west" type="vector3" value="0.5 0 2"/>
      <Variable name="east" type="vector3" value="3.5 0 2"/>
      <Variable name="low" type="vector3" value="1 0 0.5"/>
      <Variable name="far" type="vector3" value="3 0 0.5"/>
      <Variable name="left" type="vector3" value="1 0 5"/>
      <Variable name="right" type="vector3" value="9 0 5"/>
    </Entity>
    <Entity name="Hero"><Component name="Node3D" position="0.5 0 0.5"/></Entity>
    <Entity name="Chest" present="false"><Component name="Node3D" position="0.5 0 3.5"/></Entity>
    <Entity name="Spot"><Component name="Node3D"/></Entity>
  </Entity>
</Root>
)";

// Each test starts with the build loaded and Scene shown in the primary viewport, which is what
// makes Scene.MoveRegion the region used when a script names none.
class RegionCommands : public CommandsFixture
{
  protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        if (IsSkipped())
            return;
        LoadXml(BUILD);
        ShowScene("Scene.Camera");
    }

    // The points find_path gives, from the script's own array (world units).
    std::vector<Vec2> FindPathRoute(const std::string& from, const std::string& to,
                                    const std::string& region = "")
    {
        // The route array lives in the script, so the points come back as printed text, in two
        // runs: the first learns the count, the second prints that many points. Both use the name
        // route, which works because each Run spawns a new process; a second find_path on it
        // within one script is refused.
        const std::string names = ".name route \"route\"\n.name from \"" + from + "\"\n.name to \"" + to +
                                  "\"\n.name region \"" + region +
                                  "\"\n.literal count_format \"count %d\"\n"
                                  ".literal point_format \"%.4f %.4f\"\n";
        const std::string call =
            "push_var16 route\npush_var16 from\npush_var16 to\n" +
            std::string(region.empty() ? "find_path 3\n" : "push_var16 region\nfind_path 4\n");
        ClearScriptLog();
        Run(names + call + "push_string count_format\nprint 2\nend\n");
        // Stays 0 when the process ended before its print. The second run then prints no points
        // and the route is empty.
        int count = 0;
        for (const std::string& line : ScriptLines())
            std::sscanf(line.c_str(), "count %d", &count);
        // Again, printing every point of the array.
        std::string prints;
        // Builds one load per coordinate, i being 0 for x and 1 for z, with i pushed before j. The
        // format is pushed only after the second load, so print 3 finds x, z and the format on the
        // stack. A count of 2 gives four loads and two printed lines.
        for (int j = 0; j < count; ++j)
            for (int i = 0; i < 2; ++i)
                prints += "push_int16 " + std::to_string(i) + "\npush_int16 " + std::to_string(j) +
                          "\npush_var_indexed 2 route\nload\n" +
                          (i == 1 ? "push_string point_format\nprint 3\n" : "");
        ClearScriptLog();
        // The pop drops the count that find_path leaves, which the first run printed. The log is
        // cleared before this run, so a caller's Logged sees only messages of the second search.
        Run(names + call + "pop\n" + prints + "end\n");
        std::vector<Vec2> route;
        for (const std::string& line : ScriptLines())
        {
            float x = 0;
            float z = 0;
            // Messages such as "NumCrossings:3" do not begin with a number and are passed over.
            if (std::sscanf(line.c_str(), "%f %f", &x, &z) == 2)
                route.emplace_back(x, z);
        }
        EXPECT_EQ(route.size(), static_cast<size_t>(count));
        return route;
    }

    // The path has to exist, since the found entity is used at once. The MoveRegions object ends
    // with this call while the shape goes on, holding a block of the machine's memory, so the
    // caller must let go of it before TearDown resets the machine.
    std::unique_ptr<RegionShape> Shape(const char* path)
    {
        MoveRegions regions(*world_, *host_, machine_->Printer(), machine_->Memory());
        return regions.BuildRegionShape(Find(path)->GetHandle());
    }
};

TEST_F(RegionCommands, ShapeOfTheMoveRegionKeepsItsPresentHoles)
{
    // Points are x, y, z, with y playing no part in the outline. The edges at the low coordinates
    // belong to the region and those at the high ones do not: (2, 0) is inside and (2, 4) outside,
    // (0, 2) inside and (4, 2) outside.
    const struct
    {
        const char* region;
        const char* point;
        const char* expected;
    } cases[] = {
        {"Scene.MoveRegion", "2 0 0", "1"},
        {"Scene.MoveRegion", "2 0 4", "0"},
        {"Scene.MoveRegion", "0 0 2", "1"},
        {"Scene.MoveRegion", "4 0 2", "0"},
        // Rock is a present hole.
        {"Scene.MoveRegion", "2 0 2", "0"},
        // Log is not present: its area stays walkable.
        {"Scene.MoveRegion", "2 0 3.5", "1"},
        // Rock alone, by its own polygon.
        {"Scene.MoveRegion.Rock", "2 0 2", "1"},
        // A region with a positive child has no shape.
        {"Scene.Bad", "3 0 3", "0"},
    };
    for (const auto& c : cases)
    {
        float x = 0;
        float y = 0;
        float z = 0;
        std::sscanf(c.point, "%f %f %f", &x, &y, &z);
        char code[256];
        // Five arguments: the region, three coordinates and a final 1, the flag that the
        // four-argument calls further down leave out.
        std::snprintf(code, sizeof(code),
                      "push_var16 r\npush_float %g\npush_float %g\npush_float %g\n"
                      "push_int8 1\nin_region3d 5",
                      x, y, z);
        EXPECT_EQ(Print(std::string(".name r \"") + c.region + "\"", code), c.expected)
            << c.region << " " << c.point;
    }
    // The scene's move region is tested on its shape even without the flag.
    EXPECT_EQ(Print(".name r \"Scene.MoveRegion\"",
                    "push_var16 r\npush_int8 2\npush_int8 0\npush_int8 2\nin_region3d 4"),
              "0");
    // Same outline and same point but no hole, so the 0 above can only come from Rock.
    EXPECT_EQ(
        Print(".name r \"Scene.Open\"", "push_var16 r\npush_int8 2\npush_int8 0\npush_int8 2\nin_region3d 4"),
        "1");

    const std::unique_ptr<RegionShape> shape = Shape("Scene.MoveRegion");
    ASSERT_NE(shape, nullptr);
    // Polygon 0 is the outline and polygon 1 is Rock; Log would have made it three. Coordinates
    // are held in thousandths, so Rock's corner (3, 3) reads 3000, 3000.
    ASSERT_EQ(shape->PolygonCount(), 2);
    EXPECT_EQ(shape->Polygon(1)[2], (RegionPoint{3000, 3000}));
}

TEST_F(RegionCommands, PositiveChildLeavesNoShape)
{
    // One positive child voids the whole shape, although the outline is the same square as Open's.
    // The message names the child, not the region.
    EXPECT_EQ(Shape("Scene.Bad"), nullptr);
    EXPECT_TRUE(Logged("Move region Scene.Bad.Island cannot contain positive regions"));
    ClearScriptLog();
    EXPECT_TRUE(FindPathRoute("Scene.Points.low", "Scene.Points.far", "Scene.Bad").empty());
}

// A shape lives in one block of the script memory while it is used, as its record (the outline's box, then
// each polygon's point count and points as x, z, 0), so the pool's dump and peak counter count it. A null
// shape given back is named at level 2.
TEST_F(RegionCommands, ShapeIsOneRecordInScriptMemory)
{
    ScriptMemory& memory = machine_->Memory();
    // Blocks may already be in use, so the counts below are compared with this one and not with
    // zero.
    const uint32_t busy = memory.BusyCount();
    // A separate printer fixed at level 2, because the message about a null shape is checked at
    // the end.
    ScriptPrinter detailed([] { return 2; });
    MoveRegions regions(*world_, *host_, detailed, memory);
    std::unique_ptr<RegionShape> shape = regions.BuildRegionShape(Find("Scene.MoveRegion")->GetHandle());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(memory.BusyCount(), busy + 1);
    EXPECT_GE(memory.Peak(), busy + 1);
    ClearScriptLog();
    // The dump writes one line beginning with "item " for each block in use, so the new shape must
    // add exactly one.
    memory.Dump(0, nullptr);
    size_t items = 0;
    for (const std::string& line : ScriptLines())
        items += line.rfind("item ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(items, static_cast<size_t>(busy + 1));

    const RegionShapeRecord* record = shape->Record();
    ASSERT_TRUE(memory.IsPoolBlock(record));
    EXPECT_EQ(record->polygonCount, 2);
    // The offset counts bytes from the start of the record, hence the char pointer below. The
    // points follow the header directly.
    EXPECT_EQ(record->pointsOffset, sizeof(RegionShapeRecord));
    EXPECT_EQ(std::vector<int32_t>({record->minX, record->maxX, record->minZ, record->maxZ}),
              std::vector<int32_t>({0, 4000, 0, 4000}));
    const int32_t* data =
        reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(record) + record->pointsOffset);
    // Each polygon takes 1 + 4 * 3 = 13 numbers: its point count, then x, z and 0 for each corner.
    // The hole follows the outline without a gap, 26 numbers in all.
    const std::vector<int32_t> polygons = {4, 0,    0,    0, 4000, 0,    0, 4000, 4000, 0, 0,    4000, 0,
                                           4, 1000, 1000, 0, 3000, 1000, 0, 3000, 3000, 0, 1000, 3000, 0};
    EXPECT_EQ(std::vector<int32_t>(data, data + polygons.size()), polygons);
    // Ownership moves into the call, and the block count falls back to where it started. The
    // record pointer must not be read after this.
    regions.FreeRegionShape(std::move(shape));
    EXPECT_EQ(memory.BusyCount(), busy);

    // A shape that is only copied (as the path search rescales one) leaves the pool alone.
    const std::unique_ptr<RegionShape> open = regions.BuildRegionShape(Find("Scene.Open")->GetHandle());
    // Goes from 1000 steps per unit to 10, so the corner at 4000 becomes 4000 * 10 / 1000 = 40.
    const RegionShape copy = open->Rescaled(1000, 10);
    EXPECT_FALSE(memory.IsPoolBlock(copy.Record()));
    EXPECT_EQ(copy.Polygon(0)[2], (RegionPoint{40, 40}));
    // The one extra block is that of the shape still held in open; the copy added none.
    EXPECT_EQ(memory.BusyCount(), busy + 1);

    ClearScriptLog();
    regions.FreeRegionShape(nullptr);
    // The argument is evaluated first, so the complaint about Island comes before the second
    // message about a null region.
    regions.FreeRegionShape(regions.BuildRegionShape(Find("Scene.Bad")->GetHandle()));
    EXPECT_EQ(ScriptLines(), std::vector<std::string>({"Attempt to free NULL region.",
                                                       "Move region Scene.Bad.Island cannot contain positive "
                                                       "regions",
                                                       "Attempt to free NULL region."}));
}

TEST_F(RegionCommands, ContainmentNeedsTheEntityAndItsRegion)
{
    EXPECT_EQ(Print(".name r \"Scene.Panel\"", "push_var16 r\npush_int8 5\npush_int8 5\nin_region2d"), "1");
    EXPECT_EQ(Print(".name r \"Scene.Panel\"", "push_var16 r\npush_int8 15\npush_int8 5\nin_region2d"), "0");
    // Three ways to fail: no such entity, a 3D region asked in 2D and a 2D region asked in 3D.
    // Each ends the process, unlike the failures of find_nearest, which give 0 and let the script
    // go on.
    const struct
    {
        const char* code;
        const char* message;
    } cases[] = {
        {"push_var16 nobody\npush_int8 1\npush_int8 1\nin_region2d", "Entity Scene.Nobody not found"},
        {"push_var16 open\npush_int8 1\npush_int8 1\nin_region2d",
         "Component Region2D not found in Scene.Open"},
        {"push_var16 panel\npush_int8 1\npush_int8 1\npush_int8 1\nin_region3d 4",
         "Component Region3D not found in Scene.Panel"},
    };
    for (const auto& c : cases)
    {
        ClearScriptLog();
        Run(std::string(
                ".name nobody \"Scene.Nobody\"\n.name open \"Scene.Open\"\n.name panel \"Scene.Panel\"\n") +
            c.code + "\npop\nend\n");
        EXPECT_TRUE(Logged(c.message)) << c.message;
        EXPECT_TRUE(EndedWithError("PARAMETER ERROR")) << c.code;
    }
}

TEST_F(RegionCommands, ConvexRegionGivesTheDestinationAlone)
{
    // The square has no holes, so the straight line from (1, 0.5) to (0.5, 2) stays inside. The
    // start is not part of a route, which leaves one point.
    const std::vector<Vec2> route = FindPathRoute("Scene.Points.low", "Scene.Points.west", "Scene.Open");
    ASSERT_EQ(route.size(), 1u);
    EXPECT_FLOAT_EQ(route[0].x, 0.5f);
    EXPECT_FLOAT_EQ(route[0].y, 2.0f);
}

TEST_F(RegionCommands, RouteGoesRoundTheHoleInsideTheRegion)
{
    // Without a region argument the source's move region is the scene's.
    const std::vector<Vec2> route = FindPathRoute("Scene.Points.west", "Scene.Points.east");
    // The straight line at z = 2 from x = 0.5 to 3.5 runs through Rock, so at least one point must
    // come before the destination.
    ASSERT_GE(route.size(), 2u);
    EXPECT_NEAR(route.back().x, 3.5f, 1e-4f);
    EXPECT_NEAR(route.back().y, 2.0f, 1e-4f);
    const std::unique_ptr<RegionShape> shape = Shape("Scene.MoveRegion");
    // The route leaves out its start, so the walk begins at the waypoint west, (0.5, 2), in the
    // thousandths the shape uses. Each checked leg then starts where the last one ended.
    double x = 500;
    double z = 2000;
    for (const Vec2& point : route)
    {
        EXPECT_TRUE(SegmentStaysInside(*shape, x, z, point.x * 1000.0, point.y * 1000.0, 3.0))
            << "to " << point.x << ", " << point.y;
        x = point.x * 1000.0;
        z = point.y * 1000.0;
    }
}

TEST_F(RegionCommands, OddCrossingsAreReportedAndGiveNoRoute)
{
    // The line at z = 5 only touches each diamond at one corner: (3, 5), (5, 5) and (7, 5). That
    // makes three crossings, whereas a line going through a hole enters and leaves it and so gives
    // an even number.
    EXPECT_TRUE(FindPathRoute("Scene.Points.left", "Scene.Points.right", "Scene.Diamonds").empty());
    EXPECT_TRUE(Logged("NumCrossings:3"));
    EXPECT_TRUE(Logged("Path not found: probably bad move region"));
}

TEST_F(RegionCommands, ExistingRouteVariableIsRefusedAndNothingLeaks)
{
    // Taken before the run, because the second find_path fails partway; whatever it and the ended
    // process held must be back in the pool afterwards.
    const uint32_t busy = machine_->Memory().BusyCount();
    ClearScriptLog();
    // Both searches are in one script, so the route variable of the first still exists when the
    // second starts. The print after it is not reached.
    Run(".name route \"route\"\n.name from \"Scene.Points.low\"\n.name to \"Scene.Points.west\"\n"
        ".name region \"Scene.Open\"\n.literal f \"count %d\"\n"
        "push_var16 route\npush_var16 from\npush_var16 to\npush_var16 region\nfind_path 4\npop\n"
        "push_var16 route\npush_var16 from\npush_var16 to\npush_var16 region\nfind_path 4\n"
        "push_string f\nprint 2\nend\n");
    EXPECT_TRUE(Logged("Variable for array route already exists"));
    EXPECT_TRUE(EndedWithError("VARIABLE ERROR"));
    EXPECT_EQ(machine_->Memory().BusyCount(), busy);
}

TEST_F(RegionCommands, FindPathNamesAWrongRegion)
{
    // Each call has one wrong argument among valid ones: a region that does not exist, a region of
    // the 2D kind, then a destination that does not exist. FindPathRoute clears the log itself, so
    // each message belongs to the call just before it.
    EXPECT_TRUE(FindPathRoute("Scene.Points.low", "Scene.Points.far", "Scene.Nobody").empty());
    EXPECT_TRUE(Logged("Region (Scene.Nobody) in find_path not found."));
    EXPECT_TRUE(FindPathRoute("Scene.Points.low", "Scene.Points.far", "Scene.Panel").empty());
    EXPECT_TRUE(Logged("Invalid type of region (Scene.Panel) in find_path."));
    EXPECT_TRUE(FindPathRoute("Scene.Points.low", "Scene.Nobody", "Scene.Open").empty());
    EXPECT_TRUE(Logged("Scene.Nobody is not a WayPoint."));
}

TEST_F(RegionCommands, NearestPointStandsBeforeTheObjectFacingIt)
{
    // Hero stands at (0.5, 0.5) and Chest at (0.5, 3.5). One unit back from Chest toward Hero is z
    // = 3.5 - 1.0 = 2.5. The height is the scene's floor_level, 0.25, since both objects lie at 0.
    EXPECT_EQ(Print(".name spot \"Scene.Spot\"\n.name hero \"Scene.Hero\"\n.name chest \"Scene.Chest\"",
                    "push_var16 spot\npush_var16 hero\npush_var16 chest\npush_float 1.0\nfind_nearest 4"),
              "1");
    ExpectVector("Scene.Spot.position", 0.5f, 0.25f, 2.5f);
    float rotation[3];
    Vector("Scene.Spot.rotation", rotation);
    // From z = 2.5 Chest lies in the direction of growing z, which is 270 degrees here.
    EXPECT_NEAR(rotation[1], 270.0f, 0.01f);
}

TEST_F(RegionCommands, NearestPointOfARegionFacesIntoIt)
{
    // A region as the object needs no radius, hence three arguments; a point object without one is
    // refused.
    EXPECT_EQ(Print(".name spot \"Scene.Spot\"\n.name hero \"Scene.Hero\"\n.name mat \"Scene.Mat\"",
                    "push_var16 spot\npush_var16 hero\npush_var16 mat\nfind_nearest 3"),
              "1");
    // Mat spans x 2.5 to 3.5 and z 0.2 to 0.8. Hero at (0.5, 0.5) is level with it, so the closest
    // point is straight across on the edge x = 2.5.
    ExpectVector("Scene.Spot.position", 2.5f, 0.25f, 0.5f);
    float rotation[3];
    Vector("Scene.Spot.rotation", rotation);
    // Looking into Mat from that edge means facing growing x, which is 0 degrees.
    EXPECT_NEAR(rotation[1], 0.0f, 0.01f);
}

TEST_F(RegionCommands, FindNearestFailuresLeaveTheDestination)
{
    // The arguments are the destination to be moved, the entity that comes, the object to stand at
    // and the radius. Each row spoils one of them and leaves the others valid, so the message
    // shows which check refused it.
    const struct
    {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"push_var16 spot\npush_var16 nobody\npush_var16 chest\npush_float 1.0\nfind_nearest 4",
         "Entity Scene.Nobody not found in find_nearest."},
        {"push_var16 nobody\npush_var16 hero\npush_var16 chest\npush_float 1.0\nfind_nearest 4",
         "Destination Scene.Nobody not found."},
        {"push_var16 open\npush_var16 hero\npush_var16 chest\npush_float 1.0\nfind_nearest 4",
         "Destination Scene.Open is not a 3D region."},
        {"push_var16 spot\npush_var16 hero\npush_var16 nobody\npush_float 1.0\nfind_nearest 4",
         "From object Scene.Nobody not found."},
        {"push_var16 spot\npush_var16 hero\npush_var16 chest\nfind_nearest 3",
         "Radius must be greater than zero."},
        {"push_var16 spot\npush_var16 hero\npush_var16 panel\npush_float 1.0\nfind_nearest 4",
         "From object Scene.Panel is not a 3D region nor 3D point."},
    };
    for (const auto& c : cases)
    {
        ClearScriptLog();
        const std::string names =
            ".name spot \"Scene.Spot\"\n.name hero \"Scene.Hero\"\n.name chest \"Scene.Chest\"\n"
            ".name nobody \"Scene.Nobody\"\n.name open \"Scene.Open\"\n.name panel \"Scene.Panel\"";
        // Print getting its "0" also shows that the process went on to its print after the
        // failure.
        EXPECT_EQ(Print(names, c.arguments), "0") << c.arguments;
        EXPECT_TRUE(Logged(c.message)) << c.message;
    }
    // Checked once after all rows: Spot has no position in the build, so it still stands at the
    // origin only if none of the failed calls wrote to it.
    ExpectVector("Scene.Spot.position", 0, 0, 0);
}

} // namespace
