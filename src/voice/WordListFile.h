#pragma once

#include <cstddef>
#include <filesystem>

#include "app/Text.h"

namespace voice {

/** The most of db.txt that is read; the rest of a longer file is never read at all. */
constexpr std::size_t kMaxWordListBytes = std::size_t{1024} * 1024;
/** The most phrases handed to the recognizer; a grammar of more takes too long to build to be of use. */
constexpr std::size_t kMaxWordListPhrases = 10000;

/** The word list file's bytes as read, and the phrases taken from them. */
struct LoadedWordList
{
    app::ByteBlock fileBytes;
    app::GbkTexts phrases;
};

/**
 * Reads the word list from its file (readWordList splits it). Only a regular file is read, so a
 * FIFO in its place cannot block; anything else gives no phrases. Of a file longer than
 * kMaxWordListBytes only the lines that end within that many bytes are taken, and of more than
 * kMaxWordListPhrases phrases only the first ones: each cut is reported on lcFiles.
 */
LoadedWordList loadWordList(const std::filesystem::path& file);

} // namespace voice
