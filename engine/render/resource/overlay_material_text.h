#pragma once

// The text of a Material that draws one texture with the overlay shader (or the film shader): the inline
// materials of overlays, films and bitmap fonts.

#include <string>

// <Material><Shader source=.../><Sampler name="albedoMap" map=textureName/></Material>; the writer escapes
// the values, so no texture name can change the document's structure.
std::string overlayMaterialText(const char* textureName, bool movie, bool formatted);
