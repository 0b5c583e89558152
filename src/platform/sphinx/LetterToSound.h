#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace platform::sphinx {

/**
 * Letter-to-sound rules of a speech synthesiser: the phoneme mnemonics of a UTF-8 text in the
 * language of `voice`, separated by spaces, stress marks allowed before a phoneme (espeak-ng's
 * ASCII alphabet). Nothing when the rules are unavailable, or when `stop` was requested while
 * waiting for the synthesiser.
 */
using Phonemiser = std::function<std::optional<std::string>(const std::string& utf8, const std::string& voice,
                                                            std::stop_token stop)>;

/**
 * espeak-ng's US English phoneme mnemonics (space-separated, stress marks allowed) in the phones of
 * the US English acoustic model (CMU set). Pauses and stress carry no phone. Nothing when a
 * phoneme has no counterpart or nothing is left.
 */
std::optional<std::string> englishPhonesForEspeak(const std::string& mnemonics);

} // namespace platform::sphinx
