#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Text.h"

namespace platform::sphinx {

/** One installed acoustic model with what the decoder needs to run dictation on it. */
struct Engine
{
    app::GbkText description;            ///< compared byte for byte when an engine is chosen
    std::int32_t languageId = 0;         ///< e.g. 0x409 (US English), 0x804 (Chinese, PRC)
    std::filesystem::path acousticModel; ///< folder with mdef, means, feat.params...
    std::filesystem::path dictionary;
    std::filesystem::path languageModel;
    /** Where hanzi words get their phones: empty for none, "builtin-english", or a table file. */
    std::string pinyinTable;
    std::int32_t sampleRate = 16000;
    bool isDefault = false; ///< the engine used when no description matches
    /** The synthesiser voice whose letter-to-sound rules say words the dictionary lacks; empty for none. */
    std::string letterToSoundVoice;
    /** Debian's packaged model: loaded as it is, without the checks and the trial load of added ones. */
    bool packaged = false;
};

/** The description the recognizer wants for a language code (0 Chinese, 1 English); empty otherwise. */
app::GbkText wantedDescription(std::int32_t language);

/** The engine of Debian's pocketsphinx-en-us under its share folder; nothing when it is not installed. */
std::optional<Engine> debianEnglishEngine(const std::filesystem::path& modelRoot);

/**
 * Reads an engine.ini (UTF-8 "key=value" lines; "[section]", "#" and ";" lines ignored) of the model
 * folder `folder`: description, language (hexadecimal id), acoustic, dictionary, languagemodel
 * (paths relative to the folder), optional pinyin and samplerate. Nothing when a required key is
 * missing, a number does not parse, or a named file or folder does not exist.
 */
std::optional<Engine> parseEngineIni(const std::string& iniText, const std::filesystem::path& folder);

/**
 * Every engine: Debian's English model first (when installed), then one per folder under
 * `modelsFolder` (sorted by name) whose engine.ini is valid.
 */
std::vector<Engine> findEngines(const std::filesystem::path& debianModelRoot,
                                const std::filesystem::path& modelsFolder);

/** The installed engines: Debian's share folder and models/ in the run directory. */
std::vector<Engine> installedEngines();

/**
 * Walks all engines in order; the last whose description equals `wanted` wins. With no match the
 * default engine, else the first. Nothing only when `engines` is empty.
 */
std::optional<Engine> chooseEngine(const std::vector<Engine>& engines, const app::GbkText& wanted);

} // namespace platform::sphinx
