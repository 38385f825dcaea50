#pragma once

// The launcher's game definition, launcher/GfW/game_definition.xml, as bytes generated at build time.

#include <cstddef>

namespace Setup
{

extern const unsigned char kEmbeddedGameDefinition[];
extern const size_t kEmbeddedGameDefinitionSize;

} // namespace Setup
