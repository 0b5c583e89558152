#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sphinx/EngineCatalogue.h"

namespace platform::sphinx {

/**
 * The largest file of each kind that is handed to pocketsphinx or read for it. Each is many times
 * what a real model of its kind holds; beyond them a file is a mistake or an attack, and reading it
 * would hold the memory and the time of a recognizer that cannot work anyway.
 */
struct ModelLimits
{
    static constexpr std::uintmax_t kAcousticFile = 256u << 20;  ///< mdef, means, variances, weights...
    static constexpr std::uintmax_t kDictionary = 64u << 20;     ///< Debian's English one is 3.3 MB
    static constexpr std::uintmax_t kLanguageModel = 512u << 20; ///< Debian's English one is 27 MB
    static constexpr std::uintmax_t kPinyinTable = 1u << 20;
    static constexpr std::uintmax_t kFeatureParams = 64u << 10;
    static constexpr std::uintmax_t kEngineIni = 64u << 10;
    static constexpr std::uintmax_t kTransform = 1u << 20; ///< a trained one is about 20 kB
    static constexpr std::uintmax_t kMeanFile = 64u << 10; ///< a line of about 150 bytes per engine
    /** The largest cepstral coefficient that is still a microphone's mean (speech gives tens). */
    static constexpr double kLargestMeanValue = 1e4;
};

/**
 * Why the file at `path` may not be given to a reader: it is missing, not a regular file (a FIFO
 * would hang the reader, a device or folder make no model), another user's or reached through
 * another user's link (app::TrustedPlaces), or larger than `limit`. Nothing when it may. A symbolic
 * link of a trusted owner counts as what it leads to.
 */
std::optional<std::string> modelFileProblem(const std::filesystem::path& path, std::uintmax_t limit);

/**
 * Why a feat.params text may not reach pocketsphinx: an option outside the range pocketsphinx
 * works in, a value that does not parse, or an option naming a file of its own; the filter band
 * must fit `sampleRate` unless the text gives a rate of its own. Nothing when fine.
 */
std::optional<std::string> featureParamsProblem(const std::string& text, std::int32_t sampleRate = 16000);

/**
 * Why an engine added by the user may not be loaded: each file pocketsphinx opens for it (the
 * acoustic model's files, the dictionary, the language model, the pinyin table) is checked with
 * modelFileProblem and its feat.params with featureParamsProblem. Nothing when it may be loaded;
 * whether pocketsphinx can make sense of the content only loading can tell (see EngineProbe).
 */
std::optional<std::string> engineFilesProblem(const Engine& engine);

/**
 * The length of each Gaussian stream of an acoustic model, from the header of its means file: what
 * a speaker transform must match. Nothing when the header cannot be read.
 */
std::optional<std::vector<std::int32_t>> modelStreams(const std::filesystem::path& acousticModel);

/**
 * Why an MLLR transform text does not fit a model with `streams`: its class and stream counts, the
 * length of each stream, and every value (finite, and as many as the dimensions say). Nothing when
 * it fits.
 */
std::optional<std::string> transformProblem(const std::string& text,
                                            const std::vector<std::int32_t>& streams);

/**
 * The engine's stored speaker transform when it can be given to pocketsphinx: a regular file within
 * ModelLimits::kTransform that fits the model. Otherwise nothing, with the reason on
 * marqeth.recognizer: the engine is then used without it.
 */
std::optional<std::filesystem::path> usableTransform(const Engine& engine);

} // namespace platform::sphinx
