#pragma once

#include <cstdint>

namespace platform::sphinx {

/**
 * The first Mandarin reading of a GBK hanzi (code = lead byte << 8 | trail byte): lowercase
 * toneless pinyin, u-umlaut written v. Null for a code that is not a hanzi with a reading.
 */
const char* firstHanziReading(std::uint16_t gbkCode);

} // namespace platform::sphinx
