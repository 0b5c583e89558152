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

    /** The mean stored for the engine; nothing when there is none or its line does not parse. */
    std::optional<std::vector<float>> load(const std::string& engine) const;
    /** Replaces the engine's line (others stay), writing the file atomically. False on failure. */
    bool store(const std::string& engine, const std::vector<float>& mean) const;

    /** The file in the run directory. */
    static std::filesystem::path defaultFile();

private:
    std::filesystem::path m_file;
};

} // namespace platform::sphinx
