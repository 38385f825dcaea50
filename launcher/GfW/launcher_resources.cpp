/*
 * Hands out the embedded game definition for one exact pair of type and name. The caller gets a
 * pointer to static bytes, and a miss leaves both outputs untouched.
 */
#include "launcher/GfW/launcher_resources.h"

#include "launcher/GfW/embedded_game_definition.h"

#include <cstring>

namespace Setup
{

bool FindLauncherResource(const char* type, const char* name, const unsigned char** bytes, size_t* size)
{
    if (type == nullptr || name == nullptr || std::strcmp(type, "DATA") != 0 ||
        std::strcmp(name, "__GDF_XML") != 0)
    {
        return false;
    }
    *bytes = kEmbeddedGameDefinition;
    *size = kEmbeddedGameDefinitionSize;
    return true;
}

} // namespace Setup
