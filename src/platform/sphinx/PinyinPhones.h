#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform::sphinx {

/**
 * Phones of toneless pinyin syllables (lowercase, ü written u or v) in one engine's phone set.
 * The built-in English table approximates Mandarin with the phones of US English models.
 */
class PinyinPhoneTable
{
public:
    /** The approximation for English models (CMU phone set). */
    static PinyinPhoneTable english();
    /**
     * A table file: one syllable per line followed by its space-separated phones; "#" starts a
     * comment line. Nothing when the file cannot be read or holds no entry.
     */
    static std::optional<PinyinPhoneTable> fromFile(const std::filesystem::path& path);
    /** The table an engine names: "builtin-english", a file, or none for the empty name. */
    static std::optional<PinyinPhoneTable> forName(const std::string& name);

    /** The phones of a syllable, space-separated; nothing for a syllable the table cannot spell. */
    std::optional<std::string> phones(const std::string& syllable) const;
    /**
     * The phones a model hears for a syllable when Mandarin speech is decoded with them, where they
     * differ from phones(): nothing for a table file or a syllable heard as it is spelled.
     */
    std::optional<std::string> heardPhones(const std::string& syllable) const;

private:
    bool m_english = false;
    std::map<std::string, std::string> m_entries;
};

/** The English approximation of one syllable; nothing when it is not pinyin. */
std::optional<std::string> englishPhonesForPinyin(const std::string& syllable);
/**
 * The syllable as US English models hear Mandarin (measured on espeak-ng's Mandarin voice): x as S,
 * h as K, a final ao as AA OW, the vowel of zhi chi shi ri as UW; nothing when that is
 * englishPhonesForPinyin's spelling or no pinyin.
 */
std::optional<std::string> englishPhonesAsHeard(const std::string& syllable);

} // namespace platform::sphinx
