/*
 * Keeps one cepstral mean per recognizer engine in a text file, each line being the engine's name
 * followed by space-separated values. load returns an engine's mean only when every value parses
 * fully and is plausible. store rewrites the whole file, keeping other engines' lines and putting
 * this engine's line last. Both read through storedLines, which reads at most
 * ModelLimits::kMeanFile bytes.
 */
#include "platform/sphinx/CepstralMeanStore.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "app/Files.h"
#include "app/Logging.h"
#include "platform/sphinx/ModelFiles.h"

namespace platform::sphinx {

namespace {

constexpr std::size_t kMostValues = 64; // a cepstrum has 13 coefficients; more is not a mean of ours

// Blank lines are dropped, so a trailing newline or empty lines read the same.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            result.push_back(line);
    return result;
}

std::string firstField(const std::string& line)
{
    // The whole line when it has no space; a line holding only a name therefore yields an empty
    // mean, which load refuses.
    return line.substr(0, line.find(' '));
}

bool isPlausible(float value)
{
    return std::isfinite(value) && std::fabs(value) < ModelLimits::kLargestMeanValue;
}

/** The file's lines; nothing, with the reason logged, when it is no file of ours to read. */
std::optional<std::vector<std::string>> storedLines(const std::filesystem::path& file)
{
    const app::FileRead read = app::readRegularFile(file, ModelLimits::kMeanFile);
    if (read.status == app::ReadStatus::Cut) {
        qCInfo(lcRecognizer).noquote() << "stored cepstral means in" << QString::fromStdString(file.string())
                                       << "are larger than" << ModelLimits::kMeanFile << "bytes: not read";
        return std::nullopt;
    }
    if (read.status != app::ReadStatus::Read)
        return std::nullopt;
    return lines(read.content);
}

} // namespace

CepstralMeanStore::CepstralMeanStore(std::filesystem::path file)
    : m_file(std::move(file))
{
}

std::filesystem::path CepstralMeanStore::defaultFile()
{
    return app::runDirectory() / "recognizer-mean.txt";
}

std::optional<std::vector<float>> CepstralMeanStore::load(const std::string& engine) const
{
    const auto stored = storedLines(m_file);
    if (!stored)
        return std::nullopt;
    for (const auto& line : *stored) {
        if (firstField(line) != engine)
            continue;
        // The rest of the line keeps its leading space. The classic locale reads a decimal point
        // the same under any user locale.
        std::istringstream in(line.substr(engine.size()));
        in.imbue(std::locale::classic());
        std::vector<float> mean;
        std::string field;
        while (in >> field) {
            std::size_t used = 0;
            float value = 0;
            try {
                value = std::stof(field, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // A field counts only when stof used all of it; for example, "1.5x" uses 3 of its 4
            // characters. One bad field, or a value past kMostValues, rejects the whole mean
            // rather than returning part of it.
            if (used != field.size() || !isPlausible(value) || mean.size() == kMostValues) {
                qCInfo(lcRecognizer) << "stored cepstral mean of" << QString::fromStdString(engine)
                                     << "is no microphone's mean (" << QString::fromStdString(field)
                                     << "); the model's default is used";
                return std::nullopt;
            }
            mean.push_back(value);
        }
        if (mean.empty())
            return std::nullopt;
        return mean;
    }
    return std::nullopt;
}

bool CepstralMeanStore::store(const std::string& engine, const std::vector<float>& mean) const
{
    // A name with a space or newline would break the line format, so it is refused before anything
    // is read or written.
    if (engine.empty() || engine.find_first_of(" \n") != std::string::npos || mean.empty() ||
        mean.size() > kMostValues)
        return false;
    std::ostringstream line;
    line.imbue(std::locale::classic());
    // Nine significant digits let a float read back as the same value.
    line << engine << std::setprecision(9);
    for (const float value : mean) {
        if (!isPlausible(value))
            return false;
        line << ' ' << value;
    }
    // a file that cannot be read as ours (too large, not a regular file) is replaced by this line
    std::string text;
    // Other engines' lines keep their order; any earlier line for this engine is dropped, so each
    // engine has at most one.
    for (const auto& kept : storedLines(m_file).value_or(std::vector<std::string>{}))
        if (firstField(kept) != engine)
            text += kept + '\n';
    text += line.str() + '\n';
    const bool written = app::writeFile(m_file, app::ByteBlock(text.begin(), text.end()));
    if (!written)
        qCDebug(lcRecognizer) << "cannot store the cepstral mean in"
                              << QString::fromStdString(m_file.string());
    return written;
}

} // namespace platform::sphinx
