#include "engine/world/enum_names.h"

#include "engine/world/playback_status.h"

#include <cctype>
#include <cstring>

const EnumName EnumNames[ENUM_NAME_COUNT] = {
    {"LIGHT_SPOT", 200},
    {"LIGHT_AMBIENT", 201},
    {"LIGHT_OMNI", 202},
    {"LIGHT_DIRECTIONAL", 203},
    {"MIX_AVERAGE", 208},
    {"MIX_CUMULATIVE", 209},
    {"SOUND_SPOT", 210},
    {"SOUND_AMBIENT", 211},
    {"SOUND_OMNI", 212},
    {"SOUND_DIRECTIONAL", 213},
    {"SOUND_GROUP_ALPHA", 260},
    {"SOUND_GROUP_BETA", 261},
    {"SOUND_GROUP_GAMMA", 262},
    {"SOUND_GROUP_DELTA", 263},
    {"DECAY_NONE", 250},
    {"DECAY_LINEAR", 251},
    {"DECAY_EXPONENTIAL", 252},
    {"BLEND_NORMAL", 225},
    {"BLEND_ADD", 226},
    {"BLEND_SUBTRACT", 227},
    {"BLEND_MODULATE", 228},
    {"FOG_NONE", 265},
    {"FOG_LINEAR", 266},
    {"FOG_EXPONENTIAL", 267},
    {"FOG_EXPONENTIAL2", 268},
    {"STATUS_PLAY", STATUS_PLAY},
    {"STATUS_PLAY_LOOP", STATUS_PLAY_LOOP},
    {"STATUS_PLAYING", STATUS_PLAYING},
    {"STATUS_PLAYING_LOOP", STATUS_PLAYING_LOOP},
    // Not in number order: scripts and builds compare against these exact values.
    {"STATUS_STOPPED", STATUS_STOPPED},
    {"STATUS_PAUSED", STATUS_PAUSED},
    {"STATUS_FINISHED", STATUS_FINISHED},
    {"ORIGIN_TOP_LEFT", 230},
    {"ORIGIN_TOP_CENTER", 231},
    {"ORIGIN_TOP_RIGHT", 232},
    {"ORIGIN_CENTER_LEFT", 233},
    {"ORIGIN_CENTER", 234},
    {"ORIGIN_CENTER_RIGHT", 235},
    {"ORIGIN_BOTTOM_LEFT", 236},
    {"ORIGIN_BOTTOM_CENTER", 237},
    {"ORIGIN_BOTTOM_RIGHT", 238},
    {"ALIGN_LEFT", 245},
    {"ALIGN_RIGHT", 247},
    {"ALIGN_CENTER", 246},
    {"DIRECTION_LEFT", 240},
    {"DIRECTION_RIGHT", 241},
    {"DIRECTION_UP", 242},
    {"DIRECTION_DOWN", 243},
    {"SHAPE_BOX", 310},
    {"SHAPE_SPHERE", 311},
    {"SHAPE_CYLINDER", 312},
    {"SHAPE_CAPSULE", 313},
    {"SHAPE_DONUT", 314},
    {"SHAPE_CONE", 315},
    {"VIEWPORT_PRIMARY", 320},
    {"VIEWPORT_SECONDARY", 321},
    {"VIEWPORT_TEXTURE_ALPHA", 322},
    {"VIEWPORT_TEXTURE_BETA", 323},
    {"VIEWPORT_TEXTURE_GAMMA", 324},
    {"VIEWPORT_TEXTURE_DELTA", 325},
};

bool LookupEnumValue(EngineString& name, int32_t& value)
{
    for (char* c = name.Data(); c != nullptr && *c != '\0'; ++c)
    {
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    for (const EnumName& entry : EnumNames)
    {
        if (name == entry.name)
        {
            value = entry.value;
            return true;
        }
    }
    return false;
}

namespace
{

// Room for the longest name of the table and its NUL, and more.
const size_t PADDED_NAME = 32;

// The names zero-padded to PADDED_NAME bytes, reached by their first byte, each byte's in table order: the
// text of every enumeration-typed value of a build is looked up here, and after one byte has ruled out all
// but a handful, each of those is one compare of fixed size.
struct FirstByteIndex
{
    uint8_t start[257];
    uint8_t entries[ENUM_NAME_COUNT];
    char padded[ENUM_NAME_COUNT][PADDED_NAME];
};

FirstByteIndex MakeFirstByteIndex()
{
    FirstByteIndex index{};
    uint32_t at = 0;
    for (uint32_t byte = 0; byte < 256; ++byte)
    {
        index.start[byte] = static_cast<uint8_t>(at);
        for (uint32_t i = 0; i < ENUM_NAME_COUNT; ++i)
        {
            if (static_cast<uint8_t>(EnumNames[i].name[0]) == byte)
            {
                index.entries[at++] = static_cast<uint8_t>(i);
            }
        }
    }
    index.start[256] = static_cast<uint8_t>(at);
    for (uint32_t i = 0; i < ENUM_NAME_COUNT; ++i)
    {
        std::strncpy(index.padded[i], EnumNames[i].name, PADDED_NAME - 1);
    }
    return index;
}

} // namespace

bool LookupEnumText(const char* text, int32_t& value)
{
    // Upper-cased into a buffer that holds the longest name of the table: a longer text names nothing.
    char upper[PADDED_NAME] = {};
    size_t length = 0;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
    {
        if (length + 1 >= sizeof upper)
        {
            return false;
        }
        // The C locale's toupper, which the engine never leaves, inline: every light of a build comes here.
        const bool lower = static_cast<unsigned char>(*c - 'a') <= 'z' - 'a';
        upper[length++] = static_cast<char>(lower ? *c - ('a' - 'A') : *c);
    }
    static const FirstByteIndex index = MakeFirstByteIndex();
    const uint8_t first = static_cast<uint8_t>(upper[0]);
    for (uint32_t at = index.start[first]; at < index.start[first + 1]; ++at)
    {
        const uint8_t entry = index.entries[at];
        if (std::memcmp(upper, index.padded[entry], PADDED_NAME) == 0)
        {
            value = EnumNames[entry].value;
            return true;
        }
    }
    return false;
}
