#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::sphinx {

/**
 * What the recognizer learnt about the microphone, kept across runs: the live cepstral mean of each
 * engine, one line per engine ("<engine> <value> <value> ..."), in a text file of the run directory.
 * Without it every start would normalise the first utterance with the model's default mean.
 */
class CepstralMeanStore
{
public:
    explicit CepstralMeanStore(std::filesystem::path file);

    /**
     * The mean stored for the engine; nothing when there is none, its line does not parse or holds a
     * value no microphone gives (ModelLimits::kLargestMeanValue), or the file is larger than
     * ModelLimits::kMeanFile or not a regular file.
     */
    std::optional<std::vector<float>> load(const std::string& engine) const;
    /**
     * Replaces the engine's line (others stay), writing the file atomically. False on failure and for a
     * mean load() would refuse. A file load() cannot read is replaced by this line alone.
     */
    bool store(const std::string& engine, const std::vector<float>& mean) const;

    /** The file in the run directory. */
    static std::filesystem::path defaultFile();

private:
    std::filesystem::path m_file;
};

} // namespace platform::sphinx
