#include "engine/render/gl/gl_extensions.h"

#include <gtest/gtest.h>

namespace
{

struct ListedCase
{
    const char* list;
    const char* name;
    bool listed;
};

TEST(GlExtensionList, MatchesWholeNamesAndTails)
{
    const ListedCase cases[] = {
        // A name followed by a longer one that begins with it: both are found.
        {"GL_EXT_blit GL_EXT_blit_extra", "GL_EXT_blit", true},
        {"GL_EXT_blit GL_EXT_blit_extra", "GL_EXT_blit_extra", true},
        // The first occurrence is a prefix of a longer name; the search goes on to the real one.
        {"GL_EXT_blit_extra GL_EXT_blit", "GL_EXT_blit", true},
        // A proper prefix that is listed nowhere by itself is not found.
        {"GL_EXT_blit_extra", "GL_EXT_blit", false},
        {"GL_EXT_blit_extra GL_ARB_x", "GL_EXT_bl", false},
        // The last name, with no space after it.
        {"GL_A GL_B", "GL_B", true},
        // The character in front is not looked at: a name matches the tail of a longer one.
        {"GL_ARB_imaging GL_B", "ARB_imaging", true},
        {"", "GL_A", false},
        {"GL_A", "", false},
        {nullptr, "GL_A", false},
        {"GL_A", nullptr, false},
    };
    for (const ListedCase& c : cases)
        EXPECT_EQ(extensionListed(c.list, c.name), c.listed)
            << "list '" << (c.list ? c.list : "(null)") << "' name '" << (c.name ? c.name : "(null)") << "'";
}

struct VersionCase
{
    const char* text;
    int major;
    int minor;
};

TEST(GlVersionText, TakesTheLeadingNumbers)
{
    const VersionCase cases[] = {
        {"2.1.2 NVIDIA 173.14", 2, 1},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
        {"1.4", 1, 4},
        {"3.10.1", 3, 10},
        {"2", 2, 0},
        {"vendor", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const VersionCase& c : cases)
    {
        int major = -1;
        int minor = -1;
        parseVersionText(c.text, &major, &minor);
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "(null)");
        EXPECT_EQ(minor, c.minor) << (c.text ? c.text : "(null)");
    }
}

} // namespace
