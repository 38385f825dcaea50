/*
 * Fetches the GL functions by name into the pointers of namespace gl and works out which feature
 * level they support. One macro list is expanded twice, into the pointers and into a table pairing
 * each group and name with a setter, so the two stay in step. loadGlEntryPoints parses the version
 * first, because the core groups are judged against it, then fetches group by group and derives
 * the level and flags. The pointers are global, so a second load overwrites them for every user.
 */
#include "engine/render/gl/gl_extensions.h"

#include "engine/render/gl/gl_entry_points.h"

#include <cstring>

namespace gl
{
#define VELMOTH_DEFINE_ENTRY_POINT(group, name) name##Proc name = nullptr;
VELMOTH_GL_ENTRY_POINTS(VELMOTH_DEFINE_ENTRY_POINT)
#undef VELMOTH_DEFINE_ENTRY_POINT
} // namespace gl

namespace
{

struct EntryPointSlot
{
    GlGroup group;
    const char* name;
    void (*assign)(GlProc proc);
};

// The setter casts the untyped address back to the pointer's own type; a lambda without captures
// converts to the plain function pointer in the slot.
#define VELMOTH_ENTRY_POINT_SLOT(group, name)                                                                \
    {group, "gl" #name, [](GlProc proc) { gl::name = reinterpret_cast<gl::name##Proc>(proc); }},
const EntryPointSlot kEntryPoints[] = {VELMOTH_GL_ENTRY_POINTS(VELMOTH_ENTRY_POINT_SLOT)};
#undef VELMOTH_ENTRY_POINT_SLOT

// The core groups in the order their levels build on each other.
struct CoreGroup
{
    GlGroup group;
    int level;
};
const CoreGroup kCoreGroups[] = {
    {GL_GROUP_12, 12}, {GL_GROUP_13, 13}, {GL_GROUP_14, 14}, {GL_GROUP_15, 15}, {GL_GROUP_20, 20},
};

// Fetches (or, when not wanted, clears) every entry point of a group; true when each one was found.
bool fetchGroup(GlGroup group, bool wanted, GlProcLookup lookup)
{
    // A miss does not end the loop: the rest of the group is still written, so no pointer keeps a
    // value from an earlier load.
    bool complete = true;
    for (const EntryPointSlot& slot : kEntryPoints)
    {
        if (slot.group != group)
            continue;
        const GlProc proc = wanted && lookup != nullptr ? lookup(slot.name) : nullptr;
        slot.assign(proc);
        if (proc == nullptr)
            complete = false;
    }
    return complete;
}

bool versionAtLeast(const GlFeatures& features, int level)
{
    // Version 2.1 becomes 21 and reaches level 20; 1.4 becomes 14 and misses level 15.
    return features.majorVersion * 10 + features.minorVersion >= level;
}

const char* glText(GLenum name)
{
    // glGetString returns null on an error; extensionListed and parseVersionText both accept that.
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

bool extensionListed(const char* list, const char* name)
{
    // An empty name would match with length 0, and the search below could then stand still
    // forever.
    if (list == nullptr || name == nullptr || name[0] == '\0')
        return false;
    const size_t length = std::strlen(name);
    // A rejected match does not end the search: for GL_EXT_texture, the hit inside
    // GL_EXT_texture3D is followed by a 3, so the loop goes on to a later exact entry.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name))
    {
        const char after = at[length];
        if (after == ' ' || after == '\0')
            return true;
    }
    return false;
}

bool hasGlExtension(const char* name)
{
    return extensionListed(glText(GL_EXTENSIONS), name);
}

void parseVersionText(const char* text, int* major, int* minor)
{
    int parsedMajor = 0;
    int parsedMinor = 0;
    if (text != nullptr)
    {
        const char* p = text;
        while (*p >= '0' && *p <= '9')
            parsedMajor = parsedMajor * 10 + (*p++ - '0');
        const char* dot = std::strchr(text, '.');
        if (dot != nullptr)
        {
            for (p = dot + 1; *p >= '0' && *p <= '9'; ++p)
                parsedMinor = parsedMinor * 10 + (*p - '0');
        }
    }
    *major = parsedMajor;
    *minor = parsedMinor;
}

bool loadGlEntryPoints(GlFeatures& features, GlProcLookup lookup)
{
    parseVersionText(glText(GL_VERSION), &features.majorVersion, &features.minorVersion);

    // A driver may hand out non-null stubs for names it does not implement, so a group also needs its version
    // (or its extension) to be offered before it counts.
    bool found[GL_GROUP_COUNT] = {};
    const bool imaging = hasGlExtension("ARB_imaging");
    found[GL_GROUP_12_IMAGING] = fetchGroup(GL_GROUP_12_IMAGING, imaging, lookup);
    // The fetch comes before the version test, so the pointers are filled even when the group will
    // not count.
    for (const CoreGroup& core : kCoreGroups)
        found[core.group] = fetchGroup(core.group, true, lookup) && versionAtLeast(features, core.level);
    // A driver that lists the imaging subset but lacks one of its functions loses group 12 as
    // well, which holds the level at 11.
    if (imaging && !found[GL_GROUP_12_IMAGING])
        found[GL_GROUP_12] = false;

    features.featureLevel = 11;
    // The climb stops at the first gap: with 12, 13 and 15 found but 14 missing, the level is 13
    // and the load returns false.
    for (const CoreGroup& core : kCoreGroups)
    {
        if (!found[core.group])
            break;
        features.featureLevel = core.level;
    }

    // An extension whose entry points are not all there counts as absent: its flag guards every call.
    features.hasFramebufferObject =
        fetchGroup(GL_GROUP_FRAMEBUFFER_OBJECT, hasGlExtension("GL_EXT_framebuffer_object"), lookup);

    features.hasAnisotropicFilter = hasGlExtension("GL_EXT_texture_filter_anisotropic");
    features.hasS3tcCompression = hasGlExtension("GL_EXT_texture_compression_s3tc");
    features.hasFloatTextures =
        hasGlExtension("GL_ARB_texture_float") || hasGlExtension("GL_ATI_texture_float");
    features.hasNpotTextures = hasGlExtension("GL_ARB_texture_non_power_of_two");

    features.hasMultisampleBlit = fetchGroup(GL_GROUP_MULTISAMPLE_BLIT,
                                             hasGlExtension("GL_EXT_framebuffer_multisample") &&
                                                 hasGlExtension("GL_EXT_framebuffer_blit"),
                                             lookup);

    features.supportedLevel = features.featureLevel;
    return features.featureLevel >= 14;
}
