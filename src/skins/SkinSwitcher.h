#pragma once

#include <cstdint>

namespace skins {

/** Writes the skin engine library into the run directory unless something of that name is there. */
void deploySkinEngine();

/**
 * Deploys the engine, then hands it skin N (1..33; any other number hands over no skin). The
 * first call loads the engine; when it cannot be loaded the program ends with a fatal error.
 */
void applySkin(std::int32_t skinNumber);

/** Unloads the engine at shut-down, if it was loaded. */
void unloadSkinEngine();

} // namespace skins
