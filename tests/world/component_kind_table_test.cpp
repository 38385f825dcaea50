/*
 * Checks the built-in component kind table against a hand-written copy of its contents, then
 * checks the lookups and the two orders that depend on it. The main test walks the table and the
 * expected list in step by position, and turns a stored default into text with DefaultText so that
 * numbers, booleans, texts and arrays can all be compared as strings. The remaining tests use the
 * table directly: by index, name and code, sorted by update order, and packed into instance
 * offsets. They share no mutable state, so they can run in any order.
 */
#include "engine/world/component_kind_table.h"
#include "world/build_test_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// One declared variable as a kind is expected to list it. The pointers refer to string literals,
// so nothing here owns or frees memory.
struct ExpectedVariable
{
    const char* name;
    // The low five bits select the value type and the whole word is compared, so the bits above
    // them count too: 0x0501 and 0x0B01 both hold type 1, an integer, yet are not interchangeable
    // here.
    uint32_t type_word;
    // The default as text: "%g" numbers separated by blanks, true/false, a quoted text, "none" for an
    // entity_id without entity, "empty" for an array without elements.
    const char* default_text;
};

// One expected table row. The main test pairs it with the table row at the same position, so its
// place in the list matters as much as its contents.
struct ExpectedKind
{
    uint32_t index;
    const char* name;
    // The low byte repeats the row's position: 0x1219 ends in 0x19, which is 25, the position of
    // Spot.
    uint16_t code;
    // Equal to the position up to 27. TrackToCamera at 28 takes 1, the same as Playback, so the
    // kinds after it lie one lower than their position: Viewport is at 29 with order 28.
    int32_t order;
    bool has_handler;
    uint8_t event_flags;
    // In declaration order, since names, types and defaults are compared position by position.
    // Left empty for a kind that declares no variables.
    std::vector<ExpectedVariable> variables;
};

// Renders a row's default the way the expectations below write it, by the row's own value type.
std::string DefaultText(const KindVariableRow& row)
{
    const KindVariableDefault& value = row.default_value;
    // Drops the bits above the type before the choice below: 0x0105 gives 5, three floats, and
    // 0x0014 gives 20, which is above 16 and so handled as an array.
    const uint32_t type = row.type_word & 31;
    // True for a text that is there but has no characters. A null pointer gives false, so a row
    // that leaves the pointer null where an empty text is expected ends in one of the failure
    // texts below.
    const bool no_text = value.text != nullptr && value.text[0] == '\0';
    switch (type)
    {
    case 1:
        return std::to_string(value.integer);
    case 2:
        // An integer other than 0 or 1 becomes a text that no expectation contains, so the
        // comparison fails with a readable reason instead of passing as true.
        return value.integer == 1 ? "true" : value.integer == 0 ? "false" : "bad boolean";
    case 3:
    case 4:
    case 5:
    case 6:
        // Types 3 to 6 hold one to four floats, hence the type less 2: 0x0004 is type 4 and prints
        // two numbers, as in "1024 768". Printing with %g rounds to six significant digits, so a
        // float stored for 0.1 still reads as "0.1".
        return FloatsText(value.floats, static_cast<int>(type) - 2);
    case 8:
    case 10:
        // The quotes keep an empty text, written as two quote marks, apart from a null pointer,
        // which is reported as "null text".
        return value.text ? "\"" + std::string(value.text) + "\"" : "null text";
    case 9:
        // Both parts must hold: a zero integer and a present but empty text.
        return value.integer == 0 && no_text ? "none" : "bad entity_id";
    default:
        // Reached by the array types and by type numbers without a case above, such as 0 or 7. An
        // array counts as empty if its default text is present and has no characters.
        return type > 16 && no_text ? "empty" : "unexpected type";
    }
}

// The three low bits. The last two kinds, KeyScanner and MotionScanner, have one bit each outside
// this mask, 0x08 and 0x10.
const uint8_t ALL = 7;

// Written from the kinds' description, not from the table's source.
const std::vector<ExpectedKind>& ExpectedKinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries must stand in table order: a new built-in kind needs its entry at the
    // position of its table row, otherwise the kinds from there on are compared with the wrong
    // neighbour.
    static const std::vector<ExpectedKind> kinds = {
        {0,
         "Root",
         0x0200,
         0,
         true,
         ALL,
         {{"main_volume", 0x0003, "1"},
          {"volume_alpha", 0x0003, "1"},
          {"volume_beta", 0x0003, "1"},
          {"volume_gamma", 0x0003, "1"},
          {"volume_delta", 0x0003, "1"},
          {"mouse_speed", 0x0003, "1"},
          {"shader_level", 0x0001, "2"},
          {"shadow_level", 0x0001, "2"},
          {"platform", 0x0008, "\"PC\""}}},
        {1,
         "Playback",
         0x0001,
         1,
         true,
         ALL,
         {{"status", 0x0B01, "306"},
          {"speed", 0x0003, "1"},
          {"time", 0x0001, "0"},
          {"duration", 0x0001, "0"}}},
        {2,
         "Node2D",
         0x0A02,
         2,
         true,
         ALL,
         {{"position", 0x0004, "0 0"},
          {"rotation", 0x0003, "0"},
          {"scale", 0x0004, "1 1"},
          {"alpha", 0x0003, "1"},
          {"layer_shift", 0x0001, "0"}}},
        {3,
         "Node3D",
         0x1203,
         3,
         true,
         ALL,
         {{"position", 0x0005, "0 0 0"}, {"rotation", 0x0005, "0 0 0"}, {"scale", 0x0005, "1 1 1"}}},
        {4,
         "Camera",
         0x1204,
         4,
         true,
         ALL,
         {{"angle", 0x0003, "45"},
          {"aspect", 0x0003, "1"},
          {"orbit", 0x0003, "0"},
          {"near", 0x0003, "0.1"},
          {"far", 0x0003, "100"},
          {"@render_node", 0x0001, "0"}}},
        {5,
         "Light",
         0x1205,
         5,
         true,
         ALL,
         {{"type", 0x0501, "203"},
          {"radius", 0x0003, "5"},
          {"color", 0x0105, "1 1 1"},
          {"power", 0x0003, "1"},
          {"angle", 0x0003, "120"},
          {"shadow_bias", 0x0003, "0.001"},
          {"shadow_power", 0x0003, "0.4"},
          {"cast_shadows", 0x0002, "false"},
          {"@render_node", 0x0001, "0"}}},
        {6,
         "Sound",
         0x1206,
         6,
         true,
         ALL,
         {{"sample", 0x000A, "\"\""},
          {"type", 0x0601, "212"},
          {"radius", 0x0003, "5"},
          {"volume", 0x0003, "1"},
          {"angle", 0x0003, "45"},
          {"group", 0x0701, "260"},
          {"@is_playing", 0x0002, "false"},
          {"@channel", 0x0001, "0"},
          {"@render_resource", 0x0001, "0"}}},
        {7,
         "SoundEmitter",
         0x1207,
         7,
         false,
         ALL,
         {{"type", 0x0601, "212"},
          {"radius", 0x0003, "5"},
          {"volume", 0x0003, "1"},
          {"angle", 0x0003, "45"},
          {"group", 0x0701, "260"}}},
        {8, "Bone", 0x1208, 8, true, ALL, {{"bone", 0x0008, "\"\""}, {"@render_node", 0x0001, "0"}}},
        {9,
         "Billboard2D",
         0x0A09,
         9,
         true,
         ALL,
         {{"image", 0x000A, "\"\""},
          {"width", 0x0003, "100"},
          {"height", 0x0003, "100"},
          {"origin", 0x0301, "230"},
          {"tone", 0x0105, "1 1 1"},
          {"blend", 0x0201, "225"},
          {"frame", 0x0003, "0"},
          {"layer_as_depth", 0x0002, "false"},
          {"@render_resource", 0x0001, "0"},
          {"@render_resource2", 0x0001, "0"}}},
        {10,
         "Billboard3D",
         0x120A,
         10,
         true,
         ALL,
         {{"image", 0x000A, "\"\""},
          {"width", 0x0003, "100"},
          {"height", 0x0003, "100"},
          {"origin", 0x0301, "230"},
          {"alpha", 0x0003, "1"},
          {"tone", 0x0105, "1 1 1"},
          {"blend", 0x0201, "225"},
          {"frame", 0x0003, "0"},
          {"ignore_depth", 0x0002, "false"},
          {"depth_bias", 0x0003, "0"},
          {"@render_resource", 0x0001, "0"},
          {"@render_resource2", 0x0001, "0"}}},
        {11,
         "ParticleEmitter",
         0x120B,
         11,
         true,
         ALL,
         {{"particle", 0x000A, "\"\""},
          {"start", 0x0001, "0"},
          {"speed", 0x0003, "1"},
          {"@render_node", 0x0001, "0"},
          {"@render_resource", 0x0001, "0"}}},
        {12, "Region2D", 0x0A0C, 12, false, ALL, {{"positive", 0x0002, "true"}, {"points", 0x0014, "empty"}}},
        {13, "Region3D", 0x120D, 13, false, ALL, {{"positive", 0x0002, "true"}, {"points", 0x0015, "empty"}}},
        {14,
         "Label2D",
         0x0A0E,
         14,
         true,
         ALL,
         {{"text", 0x000A, "\"\""},
          {"caption", 0x0008, "\"Some Text\""},
          {"width", 0x0003, "50"},
          {"height", 0x0003, "25"},
          {"font", 0x000A, "\"Arial.efo\""},
          {"font_size", 0x0003, "16"},
          {"space_width", 0x0003, "1"},
          {"line_width", 0x0003, "1024"},
          {"align", 0x0801, "245"},
          {"origin", 0x0301, "230"},
          {"direction", 0x0401, "241"},
          {"color", 0x0105, "1 1 1"},
          {"blend", 0x0201, "225"},
          {"layer_as_depth", 0x0002, "false"},
          {"@render_resource", 0x0001, "0"},
          {"@render_resource2", 0x0001, "0"}}},
        {15,
         "Label3D",
         0x120F,
         15,
         true,
         ALL,
         {{"text", 0x000A, "\"\""},
          {"caption", 0x0008, "\"Some Text\""},
          {"width", 0x0003, "50"},
          {"height", 0x0003, "25"},
          {"font", 0x000A, "\"Arial.efo\""},
          {"font_size", 0x0003, "16"},
          {"space_width", 0x0003, "1"},
          {"line_width", 0x0003, "1024"},
          {"align", 0x0801, "245"},
          {"origin", 0x0301, "230"},
          {"direction", 0x0401, "241"},
          {"color", 0x0105, "1 1 1"},
          {"alpha", 0x0003, "1"},
          {"blend", 0x0201, "225"},
          {"ignore_depth", 0x0002, "false"},
          {"depth_bias", 0x0003, "0"},
          {"@render_resource", 0x0001, "0"},
          {"@render_resource2", 0x0001, "0"}}},
        // Only the fog colour's red default is given; green and blue are this engine's choice (the same
        // grey).
        {16,
         "Environment",
         0x0210,
         16,
         true,
         ALL,
         {{"probe", 0x000A, "\"\""},
          {"ambient_light", 0x0105, "0 0 0"},
          {"fog_type", 0x0A01, "265"},
          {"fog_color", 0x0105, "0.1 0.1 0.1"},
          {"fog_density", 0x0003, "2"},
          {"@render_resource", 0x0001, "0"}}},
        {17,
         "Model",
         0x1211,
         17,
         true,
         ALL,
         {{"model", 0x000A, "\"\""},
          {"cast_shadows", 0x0002, "false"},
          {"@render_node", 0x0001, "0"},
          {"@render_resource", 0x0001, "0"}}},
        {18, "Morpher", 0x0212, 18, false, ALL, {{"animation", 0x000A, "\"\""}}},
        {19,
         "SkeletonAnimation",
         0x0213,
         19,
         true,
         ALL,
         {{"animation", 0x000A, "\"\""},
          {"frame", 0x0003, "0"},
          {"weight", 0x0003, "1"},
          {"stage", 0x0001, "0"},
          {"start_bone", 0x0008, "\"\""},
          {"additive", 0x0002, "false"},
          {"@render_resource", 0x0001, "0"}}},
        {20,
         "GeometryGrid",
         0x1214,
         20,
         false,
         ALL,
         {{"unit", 0x0003, "0.5"}, {"units_x", 0x0003, "16"}, {"units_z", 0x0003, "16"}}},
        {21, "GeometryShape", 0x3215, 21, false, ALL, {{"shape", 0x0901, "310"}}},
        {22, "GeometryMesh", 0x3216, 22, false, ALL, {{"mesh", 0x000A, "\"\""}}},
        {23,
         "GeometryTerrain",
         0x3217,
         23,
         false,
         ALL,
         {{"unit", 0x0003, "0.1"},
          {"step", 0x0003, "2"},
          {"min_height", 0x0003, "0.1"},
          {"max_height", 0x0003, "2"}}},
        {24, "ProxyGeometry", 0x1218, 24, true, ALL, {{"@render_node", 0x0001, "0"}}},
        {25,
         "Spot",
         0x1219,
         25,
         true,
         ALL,
         {{"image", 0x000A, "\"\""},
          {"alpha", 0x0003, "1"},
          {"tone", 0x0105, "1 1 1"},
          {"blend", 0x0201, "225"},
          {"frame", 0x0003, "0"},
          {"depth_bias", 0x0003, "0"},
          {"@render_resource", 0x0001, "0"},
          {"@render_resource2", 0x0001, "0"}}},
        {26, "SpotGeometry", 0x121A, 26, true, ALL, {{"@render_node@", 0x0001, "0"}}},
        {27,
         "Film",
         0x0A1B,
         27,
         true,
         ALL,
         {{"film", 0x000A, "\"\""},
          {"sample", 0x000A, "\"\""},
          {"subtitles", 0x000A, "\"\""},
          {"font", 0x000A, "\"\""},
          {"status", 0x0B01, "306"},
          {"volume", 0x0003, "1"},
          {"group", 0x0701, "260"},
          {"allow_skip", 0x0002, "true"},
          {"font_size", 0x0003, "16"},
          {"subs_offset", 0x0003, "0"},
          {"@render_resource", 0x0001, "0"}}},
        {28,
         "TrackToCamera",
         0x121C,
         1,
         true,
         ALL,
         {{"follow_camera", 0x0002, "false"},
          {"face_camera", 0x0002, "false"},
          {"constant_size", 0x0002, "false"}}},
        {29,
         "Viewport",
         0x021D,
         28,
         true,
         ALL,
         {{"camera", 0x0009, "none"},
          {"actual_resolution", 0x0004, "1024 768"},
          {"target_resolution", 0x0004, "1024 768"},
          {"fit_vertically", 0x0002, "false"},
          {"solitaire", 0x0002, "false"},
          {"viewport", 0x0E01, "320"}}},
        {30,
         "CursorScanner",
         0x001E,
         29,
         true,
         ALL,
         {{"only_top_one", 0x0002, "true"},
          {"only_top_layer", 0x0002, "false"},
          {"start_layer", 0x0001, "0"},
          {"end_layer", 0x0001, "100"}}},
        {31, "CursorPresent", 0x001F, 30, true, ALL, {}},
        {32,
         "CursorInOut",
         0x0020,
         31,
         true,
         ALL,
         {{"receiver_path", 0x0008, "\"\""},
          {"@new_state", 0x0002, "false"},
          {"@old_state", 0x0002, "false"}}},
        {33, "KeyScanner", 0x0021, 32, true, 0x08, {}},
        {34, "MotionScanner", 0x0022, 33, true, 0x10, {}},
    };
    return kinds;
}

// Compares the table with the expected list field by field. EXPECT checks let the loop go on, so
// one run reports several differing fields, while the two ASSERT checks on sizes end the test
// because the indexing after them relies on equal lengths.
TEST(ComponentKindTable, HoldsEveryBuiltInKindWithItsVariablesAndDefaults)
{
    const std::vector<ExpectedKind>& expected = ExpectedKinds();
    // Must come before the loop, which runs to the table's count and indexes the expected list
    // with the same number.
    ASSERT_EQ(expected.size(), BUILT_IN_KIND_COUNT);
    for (uint32_t i = 0; i < BUILT_IN_KIND_COUNT; ++i)
    {
        const ComponentKindRow& row = ComponentKindTable[i];
        const ExpectedKind& kind = expected[i];
        // Adds the kind's name to failures in this pass; the inner trace adds the variable's name,
        // so a mismatch tells both.
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(row.index, i);
        EXPECT_EQ(row.code & 0xFFu, i) << "the index is the code's low byte";
        EXPECT_STREQ(row.name, kind.name);
        EXPECT_EQ(row.code, kind.code);
        EXPECT_EQ(row.update_order, kind.order);
        EXPECT_EQ(row.has_handler, kind.has_handler);
        EXPECT_EQ(row.event_flags, kind.event_flags);
        // Protects the inner loop, which indexes the expected variables up to the row's count. A
        // difference ends the whole test, so later kinds stay unchecked until it is resolved.
        ASSERT_EQ(row.variable_count, kind.variables.size());
        // The variable pointer must be null exactly when the count is zero, as for CursorPresent,
        // KeyScanner and MotionScanner.
        EXPECT_EQ(row.variables == nullptr, row.variable_count == 0);
        for (uint32_t v = 0; v < row.variable_count; ++v)
        {
            const KindVariableRow& variable = row.variables[v];
            const ExpectedVariable& want = kind.variables[v];
            SCOPED_TRACE(want.name);
            EXPECT_STREQ(variable.name, want.name);
            EXPECT_EQ(variable.type_word, want.type_word);
            EXPECT_EQ(DefaultText(variable), want.default_text);
        }
    }
}

// Compares addresses, so a lookup has to return the table's own row and not an equal copy. A
// search without a match gives null.
TEST(ComponentKindTable, LookupsFindRowsByIndexExactNameAndCode)
{
    EXPECT_EQ(GetComponentKindRow(6), &ComponentKindTable[6]);
    EXPECT_EQ(GetComponentKindRow(34), &ComponentKindTable[34]);
    // The last row is 34, so 35 is the first index past the end.
    EXPECT_EQ(GetComponentKindRow(35), nullptr);

    EXPECT_EQ(FindComponentKindRow("SoundEmitter"), &ComponentKindTable[7]);
    EXPECT_EQ(FindComponentKindRow("MotionScanner"), &ComponentKindTable[34]);
    EXPECT_EQ(FindComponentKindRow("soundemitter"), nullptr) << "kind names are case-sensitive";
    EXPECT_EQ(FindComponentKindRow("Sound "), nullptr);
    EXPECT_EQ(FindComponentKindRow(""), nullptr);
    // A null name is accepted as input and finds nothing, just like the empty one.
    EXPECT_EQ(FindComponentKindRow(nullptr), nullptr);

    EXPECT_EQ(FindComponentKindRowByCode(0x021D), &ComponentKindTable[29]);
    EXPECT_EQ(FindComponentKindRowByCode(0x0200), &ComponentKindTable[0]);
    // 0x001D shares the low byte 0x1D, which is 29, with Viewport's 0x021D, so a lookup that went
    // by the index part alone would wrongly return that row.
    EXPECT_EQ(FindComponentKindRowByCode(0x001D), nullptr) << "the whole code must match, not its low byte";
    EXPECT_EQ(FindComponentKindRowByCode(0xC023), nullptr) << "script-defined kinds have no row";
    EXPECT_EQ(FindComponentKindRowByCode(0x0123), nullptr);
}

// Kinds of equal order keep their registration order, so the frame starts Root, Playback, TrackToCamera.
TEST(ComponentKindTable, UpdateOrderPutsTrackToCameraRightAfterPlayback)
{
    // Pointers are sorted instead of rows, which leaves the table in index order.
    std::vector<const ComponentKindRow*> rows;
    for (const ComponentKindRow& row : ComponentKindTable)
    {
        rows.push_back(&row);
    }
    // The sort has to be stable: Playback at index 1 and TrackToCamera at index 28 both have order
    // 1, and an unstable sort could put them either way round.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ComponentKindRow* a, const ComponentKindRow* b)
                     { return a->update_order < b->update_order; });
    const char* const first[] = {"Root", "Playback", "TrackToCamera", "Node2D", "Node3D", "Camera"};
    for (size_t i = 0; i < sizeof first / sizeof first[0]; ++i)
    {
        EXPECT_STREQ(rows[i]->name, first[i]) << "position " << i;
    }
    // MotionScanner has the highest order, 33, with no other kind sharing it.
    EXPECT_STREQ(rows.back()->name, "MotionScanner");
}

// The sound service reads Sound and SoundEmitter instances at fixed offsets; packed by the value areas of
// their types (value and initial copy), the declared variables must land exactly there.
TEST(ComponentKindTable, SoundVariablesLandAtTheOffsetsTheSoundServiceReads)
{
    // Bytes per variable, indexed by type number, with the value and its initial copy counted
    // together: an integer takes 8, a boolean 2, three floats 24. The list ends at type 10, so a
    // kind with array variables, such as Region2D with type 20, can't be added to the cases
    // without extending it.
    const uint32_t value_area[] = {0, 8, 2, 8, 16, 24, 32, 2, 8, 16, 8};
    struct Case
    {
        uint32_t kind;
        // The expected start of each variable, in declaration order. Inserting, removing or
        // reordering variables of these kinds, or changing a type to one of another size, shifts
        // the offsets behind it.
        std::vector<uint32_t> offsets;
        // Where the last variable ends, counted from the start of the instance and including the
        // owner word.
        uint32_t stride;
    };
    const Case cases[] = {
        {6, {4, 12, 20, 28, 36, 44, 52, 54, 62}, 70},
        {7, {4, 12, 20, 28, 36}, 44},
    };
    for (const Case& c : cases)
    {
        const ComponentKindRow& row = ComponentKindTable[c.kind];
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.variable_count, c.offsets.size());
        uint32_t offset = 4; // after the owner word
        for (uint32_t v = 0; v < row.variable_count; ++v)
        {
            EXPECT_EQ(offset, c.offsets[v]) << row.variables[v].name;
            // There is no alignment padding. In Sound, the boolean @is_playing starts at 52 and
            // takes 2 bytes, so @channel follows at 54 and @render_resource at 62, which ends at
            // 70.
            offset += value_area[row.variables[v].type_word & 31];
        }
        // Also catches a wrong size of the last variable, which no later offset would show.
        // SoundEmitter has five variables of 8 bytes after the 4 of the owner word, which makes
        // 44.
        EXPECT_EQ(offset, c.stride);
    }
}

} // namespace
