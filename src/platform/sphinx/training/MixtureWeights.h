#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Text.h"

namespace platform::sphinx::training {

/** Mixture weights of a tied-mixture model: probabilities ordered by senone, feature, codeword. */
struct MixtureWeights
{
    std::int32_t senones = 0;
    std::int32_t features = 0;
    std::int32_t codewords = 0;
    std::vector<float> weights; ///< senones × features × codewords, each (senone, feature) row sums to 1

    float at(std::int32_t senone, std::int32_t feature, std::int32_t codeword) const
    {
        return weights[(static_cast<std::size_t>(senone) * features + feature) * codewords + codeword];
    }
};

/**
 * Reads the decoder's compressed weights (sendump): a header of length-prefixed strings ended by a
 * zero length, naming feature_count and cluster_count; the codeword and senone counts; then one
 * byte q per (feature, codeword, senone) standing for 1.0001^(-1024·q). Rows are renormalised.
 * Nothing, with the reason in `error`, when the data is cut short, clustered or inconsistent.
 */
std::optional<MixtureWeights> readSendump(const app::ByteBlock& data, std::string* error = nullptr);

/** The weights as the training tools' mixture_weights file (s3 header, byte-order mark, floats). */
app::ByteBlock mixtureWeightsFile(const MixtureWeights& weights);

} // namespace platform::sphinx::training
