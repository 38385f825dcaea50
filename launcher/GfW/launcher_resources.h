#pragma once

// The resources compiled into the launcher (bytes generated at build time), found by type and name.

#include <cstddef>

namespace Setup
{

bool FindLauncherResource(const char* type, const char* name, const unsigned char** bytes, size_t* size);

} // namespace Setup
