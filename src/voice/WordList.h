#pragma once

#include "app/Text.h"

namespace voice {

/**
 * The recognition word list from the bytes of its file: the text up to the first zero byte, read
 * as UTF-8 when it is well-formed UTF-8 holding more than ASCII (after a byte-order mark or
 * without one) and as GBK otherwise, split into lines that end at CR LF or at a lone LF, so a file saved by
 * an editor of this platform reads the same as one saved on Windows. An empty line gives an empty entry, a
 * line end after the last line adds none, a lone CR stays inside its phrase. Missing, unreadable and empty
 * files (the empty block) give no entries. The phrases are GBK either way: a character GBK lacks becomes "?".
 */
app::GbkTexts readWordList(const app::ByteBlock& fileBytes);

} // namespace voice
