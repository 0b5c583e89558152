#pragma once

#include <string_view>
#include <vector>

#include "pinyin/TextReadings.h"

/** How marqeth-pinyin --text writes what it read. */
struct TextOutputOptions
{
    pinyin::TextReadingOptions reading;
    pinyin::ToneStyle tones = pinyin::ToneStyle::Mark;
    /** One JSON array per line, an object per character, instead of a line of pinyin. */
    bool json = false;
};

/**
 * Converts what the file descriptor delivers, line by line, in memory bounded by a few megabytes
 * whatever the input (a line longer than 64 KiB is converted in pieces). A line that is not
 * well-formed UTF-8 gives a message on standard error and no output. 0 when every line converted, 1
 * when one did not or the output could not be written.
 */
int convertStream(int fd, const TextOutputOptions& options);

/** The same for texts given as arguments: each one is read as one or more lines. */
int convertArguments(const std::vector<std::string_view>& texts, const TextOutputOptions& options);
