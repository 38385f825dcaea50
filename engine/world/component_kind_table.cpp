/*
 * Holds the fixed descriptions of the built-in component kinds and finds them by index, name or
 * code. Small helpers build the default values, arrays of rows list the variables of each kind,
 * and the table at the end ties each array to its kind's name, code, order and event flags. The
 * lookups return pointers into that constant table, or null when nothing matches, so a caller
 * neither frees nor changes a row. An index is also a position in the table, so rows cannot be
 * moved or removed freely.
 */
#include "engine/world/component_kind_table.h"

#include "engine/world/component_type.h"
#include "engine/world/playback_status.h"
#include "engine/world/variable_type.h"

#include <cstring>

namespace
{

// Short names keep each variable row on one line.
const uint32_t INTEGER = VARIABLE_INTEGER;
const uint32_t BOOLEAN = VARIABLE_BOOLEAN;
const uint32_t FLOAT = VARIABLE_FLOAT;
const uint32_t VECTOR2 = VARIABLE_VECTOR2;
const uint32_t VECTOR3 = VARIABLE_VECTOR3;
const uint32_t STRING = VARIABLE_STRING;
const uint32_t ENTITY_ID = VARIABLE_ENTITY_ID;
const uint32_t RESOURCE_ID = VARIABLE_RESOURCE_ID;

// A hinted type keeps the value type of its first argument: a COLOR default is given with Float
// and three parts, the enumerations below with Int.
const uint32_t COLOR = MakeTypeWord(VARIABLE_VECTOR3, HINT_COLOR);
const uint32_t BLEND = MakeTypeWord(VARIABLE_INTEGER, HINT_BLEND);
const uint32_t ORIGIN = MakeTypeWord(VARIABLE_INTEGER, HINT_ORIGIN);
const uint32_t DIRECTION = MakeTypeWord(VARIABLE_INTEGER, HINT_DIRECTION);
const uint32_t LIGHT_TYPE = MakeTypeWord(VARIABLE_INTEGER, HINT_LIGHT);
const uint32_t SOUND_TYPE = MakeTypeWord(VARIABLE_INTEGER, HINT_SOUND);
const uint32_t SOUND_GROUP = MakeTypeWord(VARIABLE_INTEGER, HINT_SOUND_GROUP);
const uint32_t ALIGN = MakeTypeWord(VARIABLE_INTEGER, HINT_ALIGN);
const uint32_t SHAPE = MakeTypeWord(VARIABLE_INTEGER, HINT_SHAPE);
const uint32_t FOG = MakeTypeWord(VARIABLE_INTEGER, HINT_FOG);
const uint32_t STATUS = MakeTypeWord(VARIABLE_INTEGER, HINT_STATUS);
const uint32_t VIEWPORT = MakeTypeWord(VARIABLE_INTEGER, HINT_VIEWPORT);

// The enumeration values the defaults name.
const int32_t LIGHT_DIRECTIONAL = 203;
// A default stores the bare number, so these must agree with the values used elsewhere for the
// same enumerations.
const int32_t SOUND_OMNI = 212;
const int32_t BLEND_NORMAL = 225;
const int32_t ORIGIN_TOP_LEFT = 230;
const int32_t DIRECTION_RIGHT = 241;
const int32_t ALIGN_LEFT = 245;
const int32_t SOUND_GROUP_ALPHA = 260;
const int32_t FOG_NONE = 265;
const int32_t SHAPE_BOX = 310;
const int32_t VIEWPORT_PRIMARY = 320;

// Each helper fills one member and leaves the others at zero or "". The helper has to suit the
// row's type: Int(1) on a FLOAT row would compile, but its floats would stay 0.
constexpr KindVariableDefault Int(int32_t value)
{
    return {value, {0, 0, 0, 0}, ""};
}

// A boolean default has no member of its own and is kept in the integer as 0 or 1.
constexpr KindVariableDefault Bool(bool value)
{
    return Int(value ? 1 : 0);
}

// Parts left out are 0, so Float(1) on a VECTOR3 row means 1, 0, 0. A uniform scale has to be
// spelled out as Float(1, 1, 1). The fourth part cannot be set here.
constexpr KindVariableDefault Float(float x, float y = 0, float z = 0)
{
    return {0, {x, y, z, 0}, ""};
}

constexpr KindVariableDefault Text(const char* text)
{
    return {0, {0, 0, 0, 0}, text};
}

// Also used for the entity id and array rows, which have no starting value to name.
constexpr KindVariableDefault Empty()
{
    return Text("");
}

// Each row is a name, a type and a default. The length of the array becomes the kind's variable
// count, so a new row needs no change elsewhere in this file.
const KindVariableRow ROOT[] = {
    {"main_volume", FLOAT, Float(1)},  {"volume_alpha", FLOAT, Float(1)}, {"volume_beta", FLOAT, Float(1)},
    {"volume_gamma", FLOAT, Float(1)}, {"volume_delta", FLOAT, Float(1)}, {"mouse_speed", FLOAT, Float(1)},
    {"shader_level", INTEGER, Int(2)}, {"shadow_level", INTEGER, Int(2)}, {"platform", STRING, Text("PC")},
};

// The status starts as stopped while the speed is already 1, so the speed alone does not tell
// whether something plays.
const KindVariableRow PLAYBACK[] = {
    {"status", STATUS, Int(STATUS_STOPPED)},
    {"speed", FLOAT, Float(1)},
    {"time", INTEGER, Int(0)},
    {"duration", INTEGER, Int(0)},
};

// Alpha belongs to the node in 2D, which is why BILLBOARD_2D and LABEL_2D have no such row.
const KindVariableRow NODE_2D[] = {
    {"position", VECTOR2, Float(0, 0)}, {"rotation", FLOAT, Float(0)},    {"scale", VECTOR2, Float(1, 1)},
    {"alpha", FLOAT, Float(1)},         {"layer_shift", INTEGER, Int(0)},
};

// Rotation takes three parts here against one in 2D. There is no alpha: BILLBOARD_3D, LABEL_3D and
// SPOT each list their own.
const KindVariableRow NODE_3D[] = {
    {"position", VECTOR3, Float(0, 0, 0)},
    {"rotation", VECTOR3, Float(0, 0, 0)},
    {"scale", VECTOR3, Float(1, 1, 1)},
};

// A perspective projection needs near above 0 and far beyond it, which the defaults 0.1 and 100
// meet. The "@" in front of a name keeps that variable out of the save games and node files that
// BuildWriter writes.
const KindVariableRow CAMERA[] = {
    {"angle", FLOAT, Float(45)},  {"aspect", FLOAT, Float(1)}, {"orbit", FLOAT, Float(0)},
    {"near", FLOAT, Float(0.1f)}, {"far", FLOAT, Float(100)},  {"@render_node", INTEGER, Int(0)},
};

// Shadows are off at first, but bias and power already hold usable values for when they are
// switched on.
const KindVariableRow LIGHT[] = {
    {"type", LIGHT_TYPE, Int(LIGHT_DIRECTIONAL)},
    {"radius", FLOAT, Float(5)},
    {"color", COLOR, Float(1, 1, 1)},
    {"power", FLOAT, Float(1)},
    {"angle", FLOAT, Float(120)},
    {"shadow_bias", FLOAT, Float(0.001f)},
    {"shadow_power", FLOAT, Float(0.4f)},
    {"cast_shadows", BOOLEAN, Bool(false)},
    {"@render_node", INTEGER, Int(0)},
};

// The sound service reads these instances at fixed offsets: the order must not change.
const KindVariableRow SOUND[] = {
    {"sample", RESOURCE_ID, Empty()},      {"type", SOUND_TYPE, Int(SOUND_OMNI)},
    {"radius", FLOAT, Float(5)},           {"volume", FLOAT, Float(1)},
    {"angle", FLOAT, Float(45)},           {"group", SOUND_GROUP, Int(SOUND_GROUP_ALPHA)},
    {"@is_playing", BOOLEAN, Bool(false)}, {"@channel", INTEGER, Int(0)},
    {"@render_resource", INTEGER, Int(0)},
};

// These rows repeat the names, types and defaults of the same rows in SOUND, without the sample
// and the "@" variables. A default changed in one array does not follow in the other.
const KindVariableRow SOUND_EMITTER[] = {
    {"type", SOUND_TYPE, Int(SOUND_OMNI)},
    {"radius", FLOAT, Float(5)},
    {"volume", FLOAT, Float(1)},
    {"angle", FLOAT, Float(45)},
    {"group", SOUND_GROUP, Int(SOUND_GROUP_ALPHA)},
};

const KindVariableRow BONE[] = {
    {"bone", STRING, Empty()},
    {"@render_node", INTEGER, Int(0)},
};

// The 2D form has layer_as_depth where BILLBOARD_3D has ignore_depth and depth_bias; the two
// labels differ in the same way.
const KindVariableRow BILLBOARD_2D[] = {
    {"image", RESOURCE_ID, Empty()},
    {"width", FLOAT, Float(100)},
    {"height", FLOAT, Float(100)},
    {"origin", ORIGIN, Int(ORIGIN_TOP_LEFT)},
    {"tone", COLOR, Float(1, 1, 1)},
    {"blend", BLEND, Int(BLEND_NORMAL)},
    {"frame", FLOAT, Float(0)},
    {"layer_as_depth", BOOLEAN, Bool(false)},
    {"@render_resource", INTEGER, Int(0)},
    {"@render_resource2", INTEGER, Int(0)},
};

const KindVariableRow BILLBOARD_3D[] = {
    {"image", RESOURCE_ID, Empty()},
    {"width", FLOAT, Float(100)},
    {"height", FLOAT, Float(100)},
    {"origin", ORIGIN, Int(ORIGIN_TOP_LEFT)},
    {"alpha", FLOAT, Float(1)},
    {"tone", COLOR, Float(1, 1, 1)},
    {"blend", BLEND, Int(BLEND_NORMAL)},
    {"frame", FLOAT, Float(0)},
    {"ignore_depth", BOOLEAN, Bool(false)},
    {"depth_bias", FLOAT, Float(0)},
    {"@render_resource", INTEGER, Int(0)},
    {"@render_resource2", INTEGER, Int(0)},
};

// The name "speed" also occurs in PLAYBACK. BuildWriter looks variables up by name on the entity,
// so with both kinds present the first one found supplies the value.
const KindVariableRow PARTICLE_EMITTER[] = {
    {"particle", RESOURCE_ID, Empty()},
    {"start", INTEGER, Int(0)},
    {"speed", FLOAT, Float(1)},
    {"@render_node", INTEGER, Int(0)},
    {"@render_resource", INTEGER, Int(0)},
};

// The points are an array variable, so BuildWriter stores them as an array record with a count,
// not as a single value.
const KindVariableRow REGION_2D[] = {
    {"positive", BOOLEAN, Bool(true)},
    {"points", VARIABLE_ARRAY_OF_VECTOR2, Empty()},
};

const KindVariableRow REGION_3D[] = {
    {"positive", BOOLEAN, Bool(true)},
    {"points", VARIABLE_ARRAY_OF_VECTOR3, Empty()},
};

// A new label has a caption and a font from the start, although its text resource is empty.
const KindVariableRow LABEL_2D[] = {
    {"text", RESOURCE_ID, Empty()},
    {"caption", STRING, Text("Some Text")},
    {"width", FLOAT, Float(50)},
    {"height", FLOAT, Float(25)},
    {"font", RESOURCE_ID, Text("Arial.efo")},
    {"font_size", FLOAT, Float(16)},
    {"space_width", FLOAT, Float(1)},
    {"line_width", FLOAT, Float(1024)},
    {"align", ALIGN, Int(ALIGN_LEFT)},
    {"origin", ORIGIN, Int(ORIGIN_TOP_LEFT)},
    {"direction", DIRECTION, Int(DIRECTION_RIGHT)},
    {"color", COLOR, Float(1, 1, 1)},
    {"blend", BLEND, Int(BLEND_NORMAL)},
    {"layer_as_depth", BOOLEAN, Bool(false)},
    {"@render_resource", INTEGER, Int(0)},
    {"@render_resource2", INTEGER, Int(0)},
};

// The rows of LABEL_2D with alpha, ignore_depth and depth_bias in place of layer_as_depth. A row
// meant for both labels has to be added twice.
const KindVariableRow LABEL_3D[] = {
    {"text", RESOURCE_ID, Empty()},
    {"caption", STRING, Text("Some Text")},
    {"width", FLOAT, Float(50)},
    {"height", FLOAT, Float(25)},
    {"font", RESOURCE_ID, Text("Arial.efo")},
    {"font_size", FLOAT, Float(16)},
    {"space_width", FLOAT, Float(1)},
    {"line_width", FLOAT, Float(1024)},
    {"align", ALIGN, Int(ALIGN_LEFT)},
    {"origin", ORIGIN, Int(ORIGIN_TOP_LEFT)},
    {"direction", DIRECTION, Int(DIRECTION_RIGHT)},
    {"color", COLOR, Float(1, 1, 1)},
    {"alpha", FLOAT, Float(1)},
    {"blend", BLEND, Int(BLEND_NORMAL)},
    {"ignore_depth", BOOLEAN, Bool(false)},
    {"depth_bias", FLOAT, Float(0)},
    {"@render_resource", INTEGER, Int(0)},
    {"@render_resource2", INTEGER, Int(0)},
};

// Only the red part of the fog colour's default is fixed; a grey of that level keeps the fog neutral.
const KindVariableRow ENVIRONMENT[] = {
    {"probe", RESOURCE_ID, Empty()},  {"ambient_light", COLOR, Float(0, 0, 0)},
    {"fog_type", FOG, Int(FOG_NONE)}, {"fog_color", COLOR, Float(0.1f, 0.1f, 0.1f)},
    {"fog_density", FLOAT, Float(2)}, {"@render_resource", INTEGER, Int(0)},
};

const KindVariableRow MODEL[] = {
    {"model", RESOURCE_ID, Empty()},
    {"cast_shadows", BOOLEAN, Bool(false)},
    {"@render_node", INTEGER, Int(0)},
    {"@render_resource", INTEGER, Int(0)},
};

const KindVariableRow MORPHER[] = {
    {"animation", RESOURCE_ID, Empty()},
};

// The frame is a float, so it can hold a position between two whole frames.
const KindVariableRow SKELETON_ANIMATION[] = {
    {"animation", RESOURCE_ID, Empty()},   {"frame", FLOAT, Float(0)},
    {"weight", FLOAT, Float(1)},           {"stage", INTEGER, Int(0)},
    {"start_bone", STRING, Empty()},       {"additive", BOOLEAN, Bool(false)},
    {"@render_resource", INTEGER, Int(0)},
};

// The two unit counts are FLOAT rows too, so their defaults go through Float and not Int.
const KindVariableRow GEOMETRY_GRID[] = {
    {"unit", FLOAT, Float(0.5f)},
    {"units_x", FLOAT, Float(16)},
    {"units_z", FLOAT, Float(16)},
};

const KindVariableRow GEOMETRY_SHAPE[] = {
    {"shape", SHAPE, Int(SHAPE_BOX)},
};

const KindVariableRow GEOMETRY_MESH[] = {
    {"mesh", RESOURCE_ID, Empty()},
};

// The defaults keep min_height, 0.1, below max_height, 2.
const KindVariableRow GEOMETRY_TERRAIN[] = {
    {"unit", FLOAT, Float(0.1f)},
    {"step", FLOAT, Float(2)},
    {"min_height", FLOAT, Float(0.1f)},
    {"max_height", FLOAT, Float(2)},
};

// With only an "@" variable, this kind adds no values to a save game or node file.
const KindVariableRow PROXY_GEOMETRY[] = {
    {"@render_node", INTEGER, Int(0)},
};

// The rows of BILLBOARD_3D without width, height, origin and ignore_depth.
const KindVariableRow SPOT[] = {
    {"image", RESOURCE_ID, Empty()},
    {"alpha", FLOAT, Float(1)},
    {"tone", COLOR, Float(1, 1, 1)},
    {"blend", BLEND, Int(BLEND_NORMAL)},
    {"frame", FLOAT, Float(0)},
    {"depth_bias", FLOAT, Float(0)},
    {"@render_resource", INTEGER, Int(0)},
    {"@render_resource2", INTEGER, Int(0)},
};

// The trailing "@" is how builds and saves name this variable; it must stay.
const KindVariableRow SPOT_GEOMETRY[] = {
    {"@render_node@", INTEGER, Int(0)},
};

// Carries its own status, volume and group, with the defaults that PLAYBACK and SOUND give them.
// Its font starts empty, unlike that of the labels.
const KindVariableRow FILM[] = {
    {"film", RESOURCE_ID, Empty()},
    {"sample", RESOURCE_ID, Empty()},
    {"subtitles", RESOURCE_ID, Empty()},
    {"font", RESOURCE_ID, Empty()},
    {"status", STATUS, Int(STATUS_STOPPED)},
    {"volume", FLOAT, Float(1)},
    {"group", SOUND_GROUP, Int(SOUND_GROUP_ALPHA)},
    {"allow_skip", BOOLEAN, Bool(true)},
    {"font_size", FLOAT, Float(16)},
    {"subs_offset", FLOAT, Float(0)},
    {"@render_resource", INTEGER, Int(0)},
};

const KindVariableRow TRACK_TO_CAMERA[] = {
    {"follow_camera", BOOLEAN, Bool(false)},
    {"face_camera", BOOLEAN, Bool(false)},
    {"constant_size", BOOLEAN, Bool(false)},
};

// The longer name is needed because VIEWPORT is already the type word used in the last row. Both
// resolutions start equal.
const KindVariableRow VIEWPORT_VARIABLES[] = {
    {"camera", ENTITY_ID, Empty()},
    {"actual_resolution", VECTOR2, Float(1024, 768)},
    {"target_resolution", VECTOR2, Float(1024, 768)},
    {"fit_vertically", BOOLEAN, Bool(false)},
    {"solitaire", BOOLEAN, Bool(false)},
    {"viewport", VIEWPORT, Int(VIEWPORT_PRIMARY)},
};

const KindVariableRow CURSOR_SCANNER[] = {
    {"only_top_one", BOOLEAN, Bool(true)},
    {"only_top_layer", BOOLEAN, Bool(false)},
    {"start_layer", INTEGER, Int(0)},
    {"end_layer", INTEGER, Int(100)},
};

// Both states start false, so they agree until one of them is set.
const KindVariableRow CURSOR_IN_OUT[] = {
    {"receiver_path", STRING, Empty()},
    {"@new_state", BOOLEAN, Bool(false)},
    {"@old_state", BOOLEAN, Bool(false)},
};

// The scanners take only the frame's key or mouse events; every other kind keeps a new kind's flags.
const uint8_t EVENTS = EVENT_FLAGS_NEW_KIND;
// EVENT_FLAG_KEY is a bit number and is shifted into a mask, whereas EVENTS above is a ready mask.
// The bit must be below 8 to fit the byte.
const uint8_t KEY_EVENTS_ONLY = 1 << EVENT_FLAG_KEY;
const uint8_t MOTION_EVENTS_ONLY = 1 << EVENT_FLAG_MOUSE;

// Taking the array by reference lets the compiler supply N, so the count cannot drift from the
// rows. Kinds made here get the usual EVENTS flags; one that needs others must be built
// differently.
template <size_t N>
constexpr ComponentKindRow Kind(uint32_t index, const char* name, uint16_t code, int32_t order, bool handler,
                                const KindVariableRow (&variables)[N])
{
    return {index, name, code, order, handler, EVENTS, variables, static_cast<uint32_t>(N)};
}

// C++ has no arrays of length zero, so a kind without variables cannot go through Kind. It gets a
// null pointer with a count of 0, and code that walks the variables must go by the count. The
// handler flag is fixed to true.
constexpr ComponentKindRow KindWithoutVariables(uint32_t index, const char* name, uint16_t code,
                                                int32_t order, uint8_t event_flags)
{
    return {index, name, code, order, true, event_flags, nullptr, 0};
}

} // namespace

// The first argument must equal the row's position, since GetComponentKindRow indexes by it. The
// low byte of each code repeats that index: Film is 27 and its code ends in 1B. The order is a
// separate number and may repeat. BUILT_IN_KIND_COUNT has to match the number of rows: too many do
// not compile, and too few leave rows without a name for FindComponentKindRow to compare.
const ComponentKindRow ComponentKindTable[BUILT_IN_KIND_COUNT] = {
    Kind(0, "Root", 0x0200, 0, true, ROOT),
    Kind(1, "Playback", 0x0001, 1, true, PLAYBACK),
    Kind(2, "Node2D", 0x0A02, 2, true, NODE_2D),
    Kind(3, "Node3D", 0x1203, 3, true, NODE_3D),
    Kind(4, "Camera", 0x1204, 4, true, CAMERA),
    Kind(5, "Light", 0x1205, 5, true, LIGHT),
    Kind(6, "Sound", 0x1206, 6, true, SOUND),
    Kind(7, "SoundEmitter", 0x1207, 7, false, SOUND_EMITTER),
    Kind(8, "Bone", 0x1208, 8, true, BONE),
    Kind(9, "Billboard2D", 0x0A09, 9, true, BILLBOARD_2D),
    Kind(10, "Billboard3D", 0x120A, 10, true, BILLBOARD_3D),
    Kind(11, "ParticleEmitter", 0x120B, 11, true, PARTICLE_EMITTER),
    Kind(12, "Region2D", 0x0A0C, 12, false, REGION_2D),
    Kind(13, "Region3D", 0x120D, 13, false, REGION_3D),
    Kind(14, "Label2D", 0x0A0E, 14, true, LABEL_2D),
    Kind(15, "Label3D", 0x120F, 15, true, LABEL_3D),
    Kind(16, "Environment", 0x0210, 16, true, ENVIRONMENT),
    Kind(17, "Model", 0x1211, 17, true, MODEL),
    Kind(18, "Morpher", 0x0212, 18, false, MORPHER),
    Kind(19, "SkeletonAnimation", 0x0213, 19, true, SKELETON_ANIMATION),
    Kind(20, "GeometryGrid", 0x1214, 20, false, GEOMETRY_GRID),
    Kind(21, "GeometryShape", 0x3215, 21, false, GEOMETRY_SHAPE),
    Kind(22, "GeometryMesh", 0x3216, 22, false, GEOMETRY_MESH),
    Kind(23, "GeometryTerrain", 0x3217, 23, false, GEOMETRY_TERRAIN),
    Kind(24, "ProxyGeometry", 0x1218, 24, true, PROXY_GEOMETRY),
    Kind(25, "Spot", 0x1219, 25, true, SPOT),
    Kind(26, "SpotGeometry", 0x121A, 26, true, SPOT_GEOMETRY),
    Kind(27, "Film", 0x0A1B, 27, true, FILM),
    // Order 1 like Playback: registered later, it runs right after it.
    Kind(28, "TrackToCamera", 0x121C, 1, true, TRACK_TO_CAMERA),
    Kind(29, "Viewport", 0x021D, 28, true, VIEWPORT_VARIABLES),
    Kind(30, "CursorScanner", 0x001E, 29, true, CURSOR_SCANNER),
    KindWithoutVariables(31, "CursorPresent", 0x001F, 30, EVENTS),
    Kind(32, "CursorInOut", 0x0020, 31, true, CURSOR_IN_OUT),
    KindWithoutVariables(33, "KeyScanner", 0x0021, 32, KEY_EVENTS_ONLY),
    KindWithoutVariables(34, "MotionScanner", 0x0022, 33, MOTION_EVENTS_ONLY),
};

// The index is unsigned, so the one comparison also turns away a negative number converted by the
// caller.
const ComponentKindRow* GetComponentKindRow(uint32_t index)
{
    return index < BUILT_IN_KIND_COUNT ? &ComponentKindTable[index] : nullptr;
}

const ComponentKindRow* FindComponentKindRow(const char* name)
{
    // strcmp must not be given null, so a missing name is answered here as not found.
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const ComponentKindRow& row : ComponentKindTable)
    {
        // The match is exact, including case: "Node2D" is found and "node2d" is not.
        if (std::strcmp(row.name, name) == 0)
        {
            return &row;
        }
    }
    return nullptr;
}

// Compares the whole 32-bit value, not just its low half: 0x0001 finds Playback, while 0x10001
// finds nothing. Code 0 finds nothing either, since Root has 0x0200.
const ComponentKindRow* FindComponentKindRowByCode(uint32_t code)
{
    for (const ComponentKindRow& row : ComponentKindTable)
    {
        if (row.code == code)
        {
            return &row;
        }
    }
    return nullptr;
}
