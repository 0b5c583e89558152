#include "skins/SkinSwitcher.h"

namespace skins {

void deploySkinEngine()
{
}

void applySkin(std::int32_t)
{
}

void unloadSkinEngine()
{
}

} // namespace skins
