// The INI reader and writer on any file content, section, key and value.
// Input (FuzzedDataProvider): section, key and value as random-length strings ("\" ends each), then
// the file's content; the last byte's low bit puts a UTF-8 byte-order mark before the content.
// Content that happens to start with a UTF-16 byte-order mark is read and written as UTF-16.
// - A read gives at most kMaxProfileValueBytes bytes, no line break and no zero byte; from a GBK
//   file it is a run of the file's own bytes.
// - A write that is refused leaves the file byte for byte as it was; so does every refusal the
//   writer documents (line breaks, zero bytes).
// - A write that succeeds reads back (for a value without surrounding blanks or quotes) and keeps
//   every other line of the file; it changes one line or adds lines, nothing else.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <QString>

#include "FuzzCheck.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "settings/ProfileFile.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

/** A private folder for the file under test, on tmpfs where there is one, removed at exit. */
struct ScratchFolder
{
    ScratchFolder()
    {
        std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/marqeth-fuzz-ini-XXXXXX"
                                                           : "/tmp/marqeth-fuzz-ini-XXXXXX";
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

const fs::path& scratchFile()
{
    static const ScratchFolder folder;
    static const fs::path file = folder.path / "test.ini";
    return file;
}

void store(const fs::path& file, const std::string& content)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
}

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/** Whether the GBK walk of the text ends inside a double-byte character. */
bool endsInLeadByte(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        at += (byte >= 0x81 && byte <= 0xFE) ? 2 : 1;
    }
    return at > text.size();
}

bool isValidGbk(const std::string& text)
{
    return !app::toQString(app::GbkText::fromBytes(text)).contains(QChar(QChar::ReplacementCharacter));
}

/** Lines split at LF, without the CRs at their ends: a write may end an unended last line, and
 *  a CR that stood there then stands before the new line end. */
std::vector<std::string_view> linesOf(std::string_view body)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t newline = body.find('\n', start);
        std::string_view line =
            body.substr(start, newline == std::string_view::npos ? newline : newline - start);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (newline == std::string_view::npos)
            return lines;
        start = newline + 1;
    }
}

/** The old lines stand in the new file in order, all but at most one of them unchanged. */
bool keepsOtherLines(std::string_view before, std::string_view after)
{
    const std::vector<std::string_view> old = linesOf(before);
    const std::vector<std::string_view> now = linesOf(after);
    if (now.size() == old.size()) {
        std::size_t changed = 0;
        for (std::size_t i = 0; i < old.size(); ++i)
            changed += old[i] != now[i] ? 1 : 0;
        return changed <= 1;
    }
    if (now.size() < old.size() || now.size() > old.size() + 4)
        return false;
    std::size_t next = 0;
    for (const std::string_view line : now)
        if (next < old.size() && line == old[next])
            ++next;
    return next == old.size();
}

// The section, key and value are fuzzed bytes, taken for GBK as the settings file's callers hold it.
std::string readBack(const fs::path& file, const std::string& section, const std::string& key)
{
    using app::GbkText;
    return settings::readProfileText(file, GbkText::fromBytes(section), GbkText::fromBytes(key)).bytes();
}

bool write(const fs::path& file, const std::string& section, const std::string& key, const std::string& value)
{
    using app::GbkText;
    return settings::writeProfileText(file, GbkText::fromBytes(section), GbkText::fromBytes(key),
                                      GbkText::fromBytes(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool marked = (input.ConsumeIntegral<std::uint8_t>() & 1) != 0;
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::string value = input.ConsumeRandomLengthString(settings::kMaxProfileValueBytes + 64);
    const std::string content =
        (marked ? std::string(kUtf8Mark) : std::string()) + input.ConsumeRemainingBytesAsString();
    const bool utf8 = std::string_view(content).substr(0, kUtf8Mark.size()) == kUtf8Mark;
    const std::string_view utf16Mark = std::string_view(content).substr(0, 2);
    const bool utf16 = !utf8 && (utf16Mark == "\xFF\xFE" || utf16Mark == "\xFE\xFF");
    const fs::path& file = scratchFile();
    store(file, content);

    const std::string read = readBack(file, section, key);
    fuzz::check(read.size() <= settings::kMaxProfileValueBytes, "a read is cut to the buffer");
    fuzz::check(read.find_first_of(std::string_view("\n\0", 2)) == std::string::npos,
                "a read holds no line feed and no zero byte");
    if (!utf8 && !utf16)
        fuzz::check(content.find(read) != std::string::npos, "a read from a GBK file is a run of its bytes");

    const bool written = write(file, section, key, value);
    const app::ByteBlock after = app::readFile(file);
    const bool breaks = [&] {
        for (const std::string* text : {&section, &key, &value})
            if (text->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
                return true;
        return false;
    }();
    if (breaks)
        fuzz::check(!written, "a line break or a zero byte is refused");
    if (!written) {
        fuzz::check(after == content, "a refused write leaves the file as it was");
        return 0;
    }

    // Its "]" would read back as the trail byte of the section's last character.
    fuzz::check(!endsInLeadByte(section), "a section ending inside a character is refused");
    const bool convertible =
        !(utf8 || utf16) || (isValidGbk(section) && isValidGbk(key) && isValidGbk(value));
    const bool plainValue = trim(value) == value &&
                            !(value.size() >= 2 && value.front() == '"' && value.back() == '"') &&
                            value.size() <= settings::kMaxProfileValueBytes;
    if (utf16) {
        fuzz::check(std::string_view(after).substr(0, 2) == utf16Mark && after.size() % 2 == 0,
                    "a UTF-16 file stays UTF-16 with its byte-order mark");
        if (plainValue && convertible)
            fuzz::check(readBack(file, section, key) == value, "a written value reads back");
        return 0;
    }
    fuzz::check(utf8 == (std::string_view(after).substr(0, kUtf8Mark.size()) == kUtf8Mark),
                "a write keeps the byte-order mark, or its absence");
    const std::size_t skip = utf8 ? kUtf8Mark.size() : 0;
    fuzz::check(keepsOtherLines(std::string_view(content).substr(skip), std::string_view(after).substr(skip)),
                "a write keeps every other line");

    if (plainValue && convertible)
        fuzz::check(readBack(file, section, key) == value, "a written value reads back");
    return 0;
}
