#pragma once

// What the OpenGL driver offers: its version, six extension flags and glFeatureLevel, the highest complete
// group of entry points as major * 10 + minor (11, 12, 13, 14, 15 or 20). Written once when the renderer
// starts (loadGlEntryPoints), read everywhere: at level 20 the render core takes the shader path, below it
// the fixed-function path.

extern int glFeatureLevel;   // starts at 11; the renderer may lower 20 to 14
extern int glSupportedLevel; // glFeatureLevel as loadGlEntryPoints found it, before any lowering
extern int glMajorVersion;
extern int glMinorVersion;
extern bool hasFramebufferObject; // GL_EXT_framebuffer_object, with all its entry points
extern bool hasMultisampleBlit;   // GL_EXT_framebuffer_multisample and _blit, with their entry points
extern bool hasAnisotropicFilter; // GL_EXT_texture_filter_anisotropic
extern bool hasS3tcCompression;   // GL_EXT_texture_compression_s3tc
extern bool hasFloatTextures;     // GL_ARB_texture_float or GL_ATI_texture_float
extern bool hasNpotTextures;      // GL_ARB_texture_non_power_of_two

// Whether the space-separated list names the extension. An occurrence counts when the list ends or a space
// follows it; the character in front is not looked at, so a name also matches the tail of a longer one
// ("ARB_imaging" finds "GL_ARB_imaging").
bool extensionListed(const char* list, const char* name);
// extensionListed on the driver's GL_EXTENSIONS string.
bool hasGlExtension(const char* name);

// The leading numbers of a version text: "2.1.2 vendor words" gives 2 and 1; null or no digits give 0.
void parseVersionText(const char* text, int* major, int* minor);
// Fills glMajorVersion and glMinorVersion from GL_VERSION.
void parseGlVersion();

// Parses the version, fetches every entry point, sets the flags and both levels. True when glFeatureLevel is
// at least 14 (all of OpenGL 1.2 to 1.4). Needs a current context.
bool loadGlEntryPoints();
