#pragma once

// The demo's surfaces (demo/content/surfaces.txt): one statement per surface makes its texture and the
// material that the models name.
//
//   surface NAME PATTERN SIZE  R G B  R2 G2 B2  [count N] [seed S] [shader NAME] [class NAME]
//
// The texture is "textures\demo\NAME.dds" (32-bit with its mipmap chain), the material
// "materials\demo\NAME.ema", drawn by "shaders\demo\SHADER.esh" ("lit" unless given) with the texture as its
// "albedoMap"; a class puts the material into the pipeline stages of that class (Translucent for the fire).

#include "tools/demo_content/output_folder.h"
#include "tools/demo_content/source_lines.h"

#include <string>
#include <vector>

namespace demo_content
{

std::string texture_name(const std::string& surface); // textures\demo\NAME.dds

// Every surface of the source written below the folder; false at the first failure, with its message.
bool make_surfaces(const std::vector<SourceLine>& lines, const OutputFolder& out);

} // namespace demo_content
