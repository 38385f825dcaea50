#pragma once

// What the OpenGL driver offers: its version, six extension flags and the feature level, the highest complete
// group of entry points as major * 10 + minor (11, 12, 13, 14, 15 or 20). The render device fills its
// GlFeatures when it starts (loadGlEntryPoints) and every reader takes them from the device: at level 20 the
// render core takes the shader path, below it the fixed-function path.

#include "engine/render/gl/gl_proc_lookup.h"

struct GlFeatures
{
    int featureLevel = 11;   // the renderer may lower 20 to 14
    int supportedLevel = 11; // featureLevel as loadGlEntryPoints found it, before any lowering
    int majorVersion = 0;
    int minorVersion = 0;
    bool hasFramebufferObject = false; // GL_EXT_framebuffer_object, with all its entry points
    bool hasMultisampleBlit = false;   // GL_EXT_framebuffer_multisample and _blit, with their entry points
    bool hasAnisotropicFilter = false; // GL_EXT_texture_filter_anisotropic
    bool hasS3tcCompression = false;   // GL_EXT_texture_compression_s3tc
    bool hasFloatTextures = false;     // GL_ARB_texture_float or GL_ATI_texture_float
    bool hasNpotTextures = false;      // GL_ARB_texture_non_power_of_two

    // From level 20 on: buffer objects, programs, framebuffers and queries.
    bool shaderPath() const { return featureLevel >= 20; }
    // Framebuffer objects need the shader path and the extension's entry points.
    bool surfacePath() const { return shaderPath() && hasFramebufferObject; }
};

// Whether the space-separated list names the extension. An occurrence counts when the list ends or a space
// follows it; the character in front is not looked at, so a name also matches the tail of a longer one
// ("ARB_imaging" finds "GL_ARB_imaging").
bool extensionListed(const char* list, const char* name);
// extensionListed on the driver's GL_EXTENSIONS string.
bool hasGlExtension(const char* name);

// The leading numbers of a version text: "2.1.2 vendor words" gives 2 and 1; null or no digits give 0.
void parseVersionText(const char* text, int* major, int* minor);

// Parses the version, fetches every entry point through lookup, sets the flags and both levels. True when
// the feature level is at least 14 (all of OpenGL 1.2 to 1.4). Needs a current context.
bool loadGlEntryPoints(GlFeatures& features, GlProcLookup lookup);
