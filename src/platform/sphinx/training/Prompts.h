#pragma once

#include "app/Text.h"
#include "platform/sphinx/EngineCatalogue.h"

namespace platform::sphinx::training {

/**
 * The sentences a user reads to train an engine (GBK): Chinese sentences written in characters for a
 * Mandarin engine (language 0x804), English sentences otherwise. About twenty, covering the common
 * sounds of the language.
 */
app::TextArray trainingPrompts(const Engine& engine);

} // namespace platform::sphinx::training
