#pragma once

// The access check that runs first thing in main: whether the operating system's game access control lets the
// current user run the game. Where the system has no such control, the launcher runs.

#include "launcher/GfW/GDFParse.h"

namespace Setup
{

// Whether the definition embedded in the module of that file name is a version-2 one, that is, names a
// primary play task (GameDefinitionFile/GameDefinition/ExtendedProperties/GameTasks/Play/Primary, anywhere in
// the document). kResultOk with the flag 1 for version 2, kResultFalse with the flag 0 otherwise, a negative
// result when the definition cannot be read; kResultInvalidArgument for a null argument.
HResult IsV2GDF(const char* strGDFBinPath, int32_t* pfV2GDF);

// The version test on a loaded document: kResultOk when the primary play task is there, else kResultFalse.
HResult FindPrimaryPlayTask(const XmlNode& root);

// True when the launcher may run. A refusal, a failed answer, services that do not start or a definition that
// cannot be read refuse; an access control that is not there allows.
bool CheckParentalAccess();

} // namespace Setup
