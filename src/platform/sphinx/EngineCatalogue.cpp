/*
 * Lists the installed speech engines and picks one. findEngines puts the packaged English model
 * from a fixed share folder first, then vets each subfolder of the models folder: it skips folders
 * others may write into, reads engine.ini up to a size limit and parses it with parseEngineIni.
 * chooseEngine then picks from that list by description, falling back to the default engine and
 * then to the first. installedEngines ties the search to the run directory.
 */
#include "platform/sphinx/EngineCatalogue.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

#include "app/Files.h"
#include "app/GbkCodec.h"
#include "app/Logging.h"
#include "app/TextOps.h"
#include "app/TrustedPlaces.h"
#include "platform/sphinx/ModelFiles.h"

namespace platform::sphinx {

namespace {

const std::filesystem::path kDebianModelRoot = "/usr/share/pocketsphinx/model/en-us";

// The whole text must be one number in `base`. Empty text, a leading sign or space, a suffix, or
// an overflow gives nothing. In base 16 "409" parses, but "0x409" stops at 'x' and is refused, so
// engine.ini writes the language without a prefix.
std::optional<std::int32_t> parseNumber(const std::string& text, int base)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

// Any other code gives empty text, which no engine from parseEngineIni matches in practice, so
// chooseEngine falls back to the default.
app::GbkText wantedDescription(std::int32_t language)
{
    switch (language) {
    case 0:
        return app::GbkText::fromBytes("Simplified Chinese Recognizer");
    case 1:
        return app::GbkText::fromBytes("English Recognizer");
    default:
        return {};
    }
}

std::optional<Engine> debianEnglishEngine(const std::filesystem::path& modelRoot)
{
    Engine engine;
    engine.description = app::GbkText::fromBytes("English Recognizer");
    engine.languageId = 0x409;
    engine.acousticModel = modelRoot / "en-us";
    engine.dictionary = modelRoot / "cmudict-en-us.dict";
    engine.languageModel = modelRoot / "en-us.lm.bin";
    engine.pinyinTable = "builtin-english";
    engine.letterToSoundVoice = "en-us"; // the US English model has the phones espeak-ng's en-us maps to
    engine.isDefault = true;
    engine.packaged = true;
    std::error_code ec;
    // One error_code serves all three checks; a check that fails or errors returns false, so an
    // absent or unreadable path yields nothing.
    if (!std::filesystem::is_directory(engine.acousticModel, ec) ||
        !std::filesystem::is_regular_file(engine.dictionary, ec) ||
        !std::filesystem::is_regular_file(engine.languageModel, ec))
        return std::nullopt;
    return engine;
}

std::optional<Engine> parseEngineIni(const std::string& iniText, const std::filesystem::path& folder)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(iniText);
    for (std::string raw; std::getline(lines, raw);) {
        const std::string_view line = app::trimmed(raw);
        // Blank lines, comments and section headers are skipped, so keys from every section land
        // in one map.
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
            continue;
        // Only the first '=' splits, so a value may itself contain '='; a line without one is
        // ignored.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key(app::trimmed(line.substr(0, eq)));
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        // Keys are lower-cased and both sides trimmed: " Language = 804 " gives key "language" and
        // value "804". A repeated key keeps its last value.
        values[key] = app::trimmed(line.substr(eq + 1));
    }
    // values[required] adds an empty entry for a missing key, so a key that is absent and a key
    // with an empty value are both refused.
    for (const char* required : {"description", "language", "acoustic", "dictionary", "languagemodel"})
        if (values[required].empty())
            return std::nullopt;

    Engine engine;
    engine.description = app::gbkFromUtf8(values["description"]);
    const auto language = parseNumber(values["language"], 16);
    if (!language)
        return std::nullopt;
    engine.languageId = *language;
    engine.acousticModel = folder / values["acoustic"];
    engine.dictionary = folder / values["dictionary"];
    engine.languageModel = folder / values["languagemodel"];
    // Out of the range 8000 to 48000 inclusive the engine is refused; with no samplerate key the
    // default 16000 stays.
    if (!values["samplerate"].empty()) {
        const auto rate = parseNumber(values["samplerate"], 10);
        if (!rate || *rate < 8000 || *rate > 48000)
            return std::nullopt;
        engine.sampleRate = *rate;
    }
    const std::string pinyin = values["pinyin"];
    // The built-in name is kept as it is; anything else is a table file relative to the model
    // folder.
    if (pinyin.empty() || pinyin == "builtin-english")
        engine.pinyinTable = pinyin;
    else
        engine.pinyinTable = (folder / pinyin).string();

    std::error_code ec;
    // The language model only has to exist, while the dictionary must be a regular file and the
    // acoustic model a folder.
    if (!std::filesystem::is_directory(engine.acousticModel, ec) ||
        !std::filesystem::is_regular_file(engine.dictionary, ec) ||
        !std::filesystem::exists(engine.languageModel, ec))
        return std::nullopt;
    if (!engine.pinyinTable.empty() && engine.pinyinTable != "builtin-english" &&
        !std::filesystem::is_regular_file(engine.pinyinTable, ec))
        return std::nullopt;
    return engine;
}

std::vector<Engine> findEngines(const std::filesystem::path& debianModelRoot,
                                const std::filesystem::path& modelsFolder)
{
    std::vector<Engine> engines;
    if (auto english = debianEnglishEngine(debianModelRoot))
        engines.push_back(std::move(*english));

    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    // A failed iteration ends the loop quietly; sorting the names makes the order independent of
    // the filesystem.
    for (std::filesystem::directory_iterator it(modelsFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec))
            folders.push_back(it->path());
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        // what others may write into, they can swap for a model of their own
        if (const std::string distrust = app::folderDistrust(folder); !distrust.empty()) {
            qCInfo(lcRecognizer).noquote() << "engine skipped:" << QString::fromStdString(distrust);
            continue;
        }
        const auto ini = folder / "engine.ini";
        if (!std::filesystem::is_regular_file(ini, ec))
            continue;
        const app::FileRead read = app::readRegularFile(ini, ModelLimits::kEngineIni);
        if (read.status != app::ReadStatus::Read) {
            qCInfo(lcRecognizer).noquote()
                << "engine" << QString::fromStdString(ini.string())
                << "skipped: not a regular file of at most" << ModelLimits::kEngineIni << "bytes";
            continue;
        }
        // An ini that does not parse is skipped without a log line.
        if (auto engine = parseEngineIni(read.content, folder))
            engines.push_back(std::move(*engine));
    }
    return engines;
}

std::vector<Engine> installedEngines()
{
    return findEngines(kDebianModelRoot, app::runDirectory() / "models");
}

std::optional<Engine> chooseEngine(const std::vector<Engine>& engines, const app::GbkText& wanted)
{
    std::optional<Engine> chosen;
    // Assigning on every match makes the last one win: a model folder whose description repeats
    // the packaged engine's replaces it, since folders come after the packaged engine.
    for (const auto& engine : engines)
        if (engine.description == wanted)
            chosen = engine;
    if (chosen)
        return chosen;
    // Among the engines shown, only debianEnglishEngine sets isDefault, so without a match the
    // packaged model is preferred when present.
    for (const auto& engine : engines)
        if (engine.isDefault)
            return engine;
    if (!engines.empty())
        return engines.front();
    return std::nullopt;
}

} // namespace platform::sphinx
