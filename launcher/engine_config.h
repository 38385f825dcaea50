#pragma once

// "Engine.config" as the options dialog sees it: which entry of each choice and which check boxes are set.
//     <EngineConfig version="1.0">
//         <Graphics ResolutionX="-1" ResolutionY="-1" ShaderLevel="2" AntialiasingLevel="4" Fullscreen="true"
//                   VSync="false"/>
//     </EngineConfig>

#include "common/xml/xml_node.h"

namespace Setup
{

// The file's name, in the current folder.
extern const char kEngineConfigFile[];

struct ResolutionEntry
{
    const char* shown; // null for the autodetect entry, which shows its text of the application
    const char* width;
    const char* height;
};

const int kResolutionCount = 20;
extern const ResolutionEntry kResolutions[kResolutionCount];
const int kShaderLevelCount = 2;
extern const char* const kShaderLevels[kShaderLevelCount];
const int kAntialiasingCount = 5;
extern const char* const kAntialiasingLevels[kAntialiasingCount];

// An entry index of -1 means the choice has nothing selected; its attributes are then not written.
struct GraphicsChoice
{
    int resolution;
    int shader;
    int antialiasing;
    bool fullscreen;
    bool vsync;
};

bool operator==(const GraphicsChoice& a, const GraphicsChoice& b);

// The dialog's values before the file is read, and those that Reset puts back.
extern const GraphicsChoice kInitialGraphics;
extern const GraphicsChoice kResetGraphics;

// Sets each value that the file's Graphics element gives in a form the dialog knows; unknown or malformed
// values, and everything when there is no Graphics element, stay as they are.
void ApplyEngineConfig(const XmlNode& parsed, GraphicsChoice& choice);

// Reads kEngineConfigFile, when there is one, into the choice.
void LoadEngineConfig(GraphicsChoice& choice);

// The tree that OK writes.
XmlNode BuildEngineConfig(const GraphicsChoice& choice);

// Writes the choice to kEngineConfigFile; an XmlError code.
int SaveEngineConfig(const GraphicsChoice& choice);

} // namespace Setup
