#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "speech/SpeechEngine.h"

namespace platform::espeak {

/**
 * What espeak-ng's voice list is made from: its version, its data folder, and the name, size and
 * modification time of every entry under the data folder's voices and lang folders. Listing the
 * voices reads and parses each of those files; this only looks at their metadata, and changes when
 * one is added, removed, rewritten or touched.
 */
std::string voiceDataFingerprint(const std::filesystem::path& dataFolder, const std::string& version);

/**
 * The voices kept in `file` for that fingerprint; nothing when the file is missing, damaged or stale.
 * Without a fingerprint, the voices kept for whichever one: those listed when the list was last kept.
 */
std::optional<std::vector<speech::VoiceToken>> readVoiceList(const std::filesystem::path& file,
                                                             const std::optional<std::string>& fingerprint);

/**
 * Keeps the voices in `file` (its folder created when missing) for the next start with the same
 * fingerprint. False, and nothing written, when it cannot be written or a name could not be read
 * back as it is.
 */
bool writeVoiceList(const std::filesystem::path& file, const std::string& fingerprint,
                    const std::vector<speech::VoiceToken>& voices);

} // namespace platform::espeak
