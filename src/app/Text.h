#pragma once

#include <string>
#include <vector>

namespace app {

/** Bytes in the system's code page (GBK). The empty text and an absent text are the same. */
using Text = std::string;

/** An owned run of bytes of any value; empty and absent are the same. */
using ByteBlock = std::string;

/** An ordered list of texts, walked from first to last. */
using TextArray = std::vector<Text>;

} // namespace app
