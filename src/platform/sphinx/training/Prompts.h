#pragma once

#include "app/Text.h"
#include "platform/sphinx/EngineCatalogue.h"

namespace platform::sphinx::training {

/**
 * The sentences a user reads to train an engine, in GBK as the words that the engine's pronunciations
 * are looked up for: Chinese sentences written in characters for a
 * Mandarin engine (language 0x804), English sentences otherwise. About twenty, covering the common
 * sounds of the language.
 */
app::GbkTexts trainingPrompts(const Engine& engine);

} // namespace platform::sphinx::training
