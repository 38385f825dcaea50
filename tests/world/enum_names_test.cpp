/*
 * Checks the engine's table of enum names, and the two look-ups that turn a name into its value,
 * against a separate list of sixty pairs. One test compares the two tables entry by entry, order
 * included. The next feeds each listed name in three spellings to both look-ups, and the last
 * feeds them texts that are no names and checks that the caller's value survives. A name added,
 * moved or renumbered in the engine's table fails here until the list matches again.
 */
#include "engine/world/enum_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

struct NameValue
{
    const char* name;
    int32_t value;
};

// The 60 names in their comparison order, written from the families' description.
const NameValue EXPECTED[] = {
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
    {"STATUS_PLAY", 301},
    {"STATUS_PLAY_LOOP", 302},
    {"STATUS_PLAYING", 303},
    {"STATUS_PLAYING_LOOP", 304},
    {"STATUS_STOPPED", 306},
    {"STATUS_PAUSED", 305},
    {"STATUS_FINISHED", 307},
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

// Works on a copy, so the literals in EXPECTED stay as they are.
std::string Lower(const char* text)
{
    std::string lower(text);
    for (char& c : lower)
    {
        // A plain char may be signed, and tolower is undefined for negative values other than EOF,
        // hence the cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

TEST(EnumNames, TableHoldsTheSixtyNamesInComparisonOrder)
{
    // Ends the test on a count mismatch, since the loop indexes both tables up to ENUM_NAME_COUNT
    // and would run past the end of a shorter list.
    ASSERT_EQ(sizeof EXPECTED / sizeof EXPECTED[0], ENUM_NAME_COUNT);
    for (uint32_t i = 0; i < ENUM_NAME_COUNT; ++i)
    {
        EXPECT_STREQ(EnumNames[i].name, EXPECTED[i].name) << "entry " << i;
        EXPECT_EQ(EnumNames[i].value, EXPECTED[i].value) << EXPECTED[i].name;
    }
}

TEST(EnumNames, EveryNameInAnyCaseGivesItsValueAndIsUpperCasedInPlace)
{
    for (const NameValue& entry : EXPECTED)
    {
        const std::string lower = Lower(entry.name);
        std::string mixed = lower;
        // Gives a spelling such as Light_spot, beside LIGHT_SPOT and light_spot.
        mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        for (const std::string& spelling : {std::string(entry.name), lower, mixed})
        {
            // Built anew for each spelling, because LookupEnumValue upper-cases its argument in
            // place.
            EngineString name(spelling.c_str());
            // No entry has the value -1, so a look-up that returns true without writing still
            // fails the comparison.
            int32_t value = -1;
            EXPECT_TRUE(LookupEnumValue(name, value)) << spelling;
            EXPECT_EQ(value, entry.value) << spelling;
            EXPECT_STREQ(name.CStr(), entry.name) << "the caller sees the upper-cased name";
            int32_t from_text = -1;
            EXPECT_TRUE(LookupEnumText(spelling.c_str(), from_text)) << spelling;
            EXPECT_EQ(from_text, entry.value) << spelling;
        }
    }
}

TEST(EnumNames, AnythingElseIsNoNameAndLeavesTheValueAlone)
{
    const char* const others[] = {
        "",        " LIGHT_OMNI",      "LIGHT_OMNI ",         "202",
        "LIGHT",   "LIGHT_OMNI_",      "LIGHT-OMNI",          "ALIGN",
        "STATUS_", "VIEWPORT_TEXTURE", "SOUND_GROUP_EPSILON", "@202",
        // Bytes next to the letters and past ASCII are no letters to upper-case.
        "LIGHT`OMNI", "LIGHT{OMNI", "\xC9LIGHT_OMNI", "LIGHT_OMN\xC9",
    };
    for (const char* text : others)
    {
        EngineString name(text);
        // Both look-ups share this variable, so a write by either one shows; 12345 is no value in
        // the list.
        int32_t value = 12345;
        EXPECT_FALSE(LookupEnumValue(name, value)) << "'" << text << "'";
        EXPECT_EQ(value, 12345) << "'" << text << "'";
        EXPECT_FALSE(LookupEnumText(text, value)) << "'" << text << "'";
        EXPECT_EQ(value, 12345) << "'" << text << "'";
    }
    // A string made from a null pointer must act like the other non-names: the look-up returns
    // false and the 7 stays.
    EngineString from_null(static_cast<const char*>(nullptr));
    int32_t value = 7;
    EXPECT_FALSE(LookupEnumValue(from_null, value));
    EXPECT_EQ(value, 7);
}

} // namespace
