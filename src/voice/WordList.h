#pragma once

#include "app/Text.h"

namespace voice {

/**
 * The recognition word list from the bytes of its file: the text up to the first zero byte, split
 * at CR LF. An empty line gives an empty entry, a line end after the last line adds none, a lone LF
 * stays inside its phrase. Missing, unreadable and empty files (the empty block) give no entries.
 */
app::TextArray readWordList(const app::ByteBlock& fileBytes);

} // namespace voice
