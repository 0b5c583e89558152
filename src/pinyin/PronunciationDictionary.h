#pragma once

#include "app/Text.h"

namespace pinyin {

/**
 * The readings of the first character of a GBK text, in stored order: 0 to 3 lowercase toneless
 * syllables, ü written u. Empty when the text does not begin with a GB2312 hanzi that has one.
 */
app::GbkTexts allReadings(const app::GbkText& text);

} // namespace pinyin
