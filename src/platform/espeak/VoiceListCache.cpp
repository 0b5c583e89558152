/*
 * Keeps espeak-ng's voice list in a text file tied to a fingerprint of the voice data, so that a
 * later start with the same fingerprint can reuse the list. The file holds a header line, a
 * fingerprint line, then one id, tab, description line per voice. readVoiceList accepts the file
 * only when the header matches, the fingerprint matches if one is given, and every line has that
 * shape.
 */
#include "platform/espeak/VoiceListCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "app/Files.h"

namespace fs = std::filesystem;

namespace platform::espeak {

namespace {

constexpr const char* kHeader = "marqeth espeak-ng voices 1";
constexpr std::size_t kLargestList = 1 << 20; // far above the 131 voices of today's data

// FNV-1a, 64 bits: the fingerprint only has to change with the metadata, not resist anyone.
void mix(std::uint64_t& hash, const std::string& bytes)
{
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    hash ^= 0xff; // ends the field, so that "ab"+"c" and "a"+"bc" differ
    hash *= 0x100000001b3ULL;
}

// One line per entry: its path relative to the data folder, its modification time in clock ticks,
// and for regular files its size. A value that cannot be read becomes 0 instead of failing the
// whole fingerprint.
std::string entryLine(const fs::directory_entry& entry, const fs::path& root)
{
    std::error_code error;
    std::string line = entry.path().lexically_relative(root).string();
    const auto modified = entry.last_write_time(error);
    line += ' ' + std::to_string(error ? 0 : modified.time_since_epoch().count());
    if (entry.is_regular_file(error)) {
        const auto size = entry.file_size(error);
        line += ' ' + std::to_string(error ? 0 : size);
    }
    return line;
}

// Tabs and newlines separate fields and lines in the file, so a name containing either would not
// read back as it was written.
bool storable(const std::string& name)
{
    return name.find_first_of("\t\n") == std::string::npos;
}

} // namespace

std::string voiceDataFingerprint(const fs::path& dataFolder, const std::string& version)
{
    std::vector<std::string> lines;
    // Each folder's own entry is hashed too, so a missing folder still adds a line (its time 0).
    // An iteration error ends only that folder's walk.
    for (const char* folder : {"voices", "lang"}) {
        const fs::path root = dataFolder / folder;
        std::error_code error;
        lines.push_back(entryLine(fs::directory_entry(root, error), dataFolder));
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error))
            lines.push_back(entryLine(*it, dataFolder));
    }
    // the folders' own order is the file system's, which may change without any file changing
    std::sort(lines.begin(), lines.end());
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::string& line : lines)
        mix(hash, line);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // Version and folder are kept in clear, so a different espeak-ng or data folder never matches,
    // even when the hashes are equal.
    return version + ' ' + dataFolder.string() + ' ' + std::to_string(lines.size()) + ' ' + hex;
}

std::optional<std::vector<speech::VoiceToken>> readVoiceList(const fs::path& file,
                                                             const std::optional<std::string>& fingerprint)
{
    const app::FileRead read = app::readRegularFile(file, kLargestList);
    if (read.status != app::ReadStatus::Read)
        return std::nullopt;
    const std::string& content = read.content;
    const std::string header = std::string(kHeader) + '\n';
    // The fingerprint runs from the header's end to the next newline. The header line is 27 bytes,
    // so the search starts at offset 27.
    const std::size_t fingerprintEnd = content.find('\n', header.size());
    // Requiring a final newline refuses a file cut short in mid-line instead of yielding a
    // truncated last voice.
    if (content.compare(0, header.size(), header) != 0 || fingerprintEnd == std::string::npos ||
        content.back() != '\n' ||
        (fingerprint && content.compare(header.size(), fingerprintEnd - header.size(), *fingerprint) != 0))
        return std::nullopt;
    std::vector<speech::VoiceToken> voices;
    for (std::size_t at = fingerprintEnd + 1; at < content.size();) {
        const std::size_t end = content.find('\n', at);
        const std::size_t tab = content.find('\t', at);
        // Each line needs exactly one tab, not at its start. An empty id is thus refused, while an
        // empty description is allowed and left unset.
        if (tab == std::string::npos || tab >= end || tab == at ||
            content.find('\t', tab + 1) < end) // a line is the id, one tab, the description
            return std::nullopt;
        speech::VoiceToken voice;
        voice.id = content.substr(at, tab - at);
        if (end > tab + 1)
            voice.description = content.substr(tab + 1, end - tab - 1);
        voices.push_back(std::move(voice));
        at = end + 1;
    }
    return voices;
}

bool writeVoiceList(const fs::path& file, const std::string& fingerprint,
                    const std::vector<speech::VoiceToken>& voices)
{
    std::string content = std::string(kHeader) + '\n' + fingerprint + '\n';
    for (const speech::VoiceToken& voice : voices) {
        const std::string description = voice.description.value_or(std::string());
        // Every voice is checked before anything is written, so one unstorable voice leaves the
        // file as it was. A present but empty description is refused because it would read back as
        // absent.
        if (voice.id.empty() || !storable(voice.id) || !storable(description) ||
            (voice.description && description.empty()) || !storable(fingerprint))
            return false;
        content += voice.id + '\t' + description + '\n';
    }
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    return !error && app::writeFile(file, content);
}

} // namespace platform::espeak
