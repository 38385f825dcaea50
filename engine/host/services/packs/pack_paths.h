#pragma once

// Where packs and loose resource files lie below the data folder.

#include "engine/host/base/engine_string.h"

// The folder of loose files of a PackType: 10 "images", 12 and 13 "models", 14 "samples", 17 by ResourceType
// (SceneGraph "particles", Material "materials", Pipeline "pipelines", Efo "fonts", Ete "texts"); "" for
// every other PackType and ResourceType (the files lie in the data folder itself).
const char* PackFolderName(int pack_type, int resource_type);

// "%s\%s\packs\%s.erp" of base folder, data folder and pack name.
EngineString PackFilePath(const EngineString& base, const EngineString& data, const char* pack);
