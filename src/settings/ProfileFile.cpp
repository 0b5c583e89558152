#include "settings/ProfileFile.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>

#include "app/Files.h"
#include "app/GbkCodec.h"
#include "app/Logging.h"
#include "app/TextOps.h"

namespace fs = std::filesystem;

namespace settings {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr std::size_t npos = std::string_view::npos;

enum class Encoding
{
    Gbk,
    Utf8
};

// Wider than app::isLineBlank: around names and values every control byte is a blank.
bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

/** The text as the desktop's C strings see it: up to its first zero byte. */
std::string_view asCString(const app::GbkText& text)
{
    return std::string_view(text.bytes().c_str());
}

// A GBK lead byte takes the next byte with it, whatever that byte is: trail bytes overlap ASCII
// letters, "[", "]" and "\\", which must not be read as characters of their own. UTF-8 needs no
// such care: every byte of a multi-byte sequence is 0x80 or above.
std::size_t characterLength(std::string_view text, std::size_t at, Encoding encoding)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    if (encoding == Encoding::Gbk && byte >= 0x81 && byte <= 0xFE && at + 1 < text.size())
        return 2;
    return 1;
}

std::size_t findCharacter(std::string_view text, char wanted, Encoding encoding)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(text, at, encoding);
        if (length == 1 && text[at] == wanted)
            return at;
        at += length;
    }
    return npos;
}

// A section name that ends with a lead byte would swallow the "]" written after it.
bool endsWithLoneLeadByte(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x81 && byte <= 0xFE && at + 1 == text.size())
            return true;
        at += characterLength(text, at, Encoding::Gbk);
    }
    return false;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool namesMatch(std::string_view a, std::string_view b, Encoding encoding)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t at = 0; at < a.size();) {
        const std::size_t length = characterLength(a, at, encoding);
        if (length == 2) {
            if (a.substr(at, 2) != b.substr(at, 2))
                return false;
        } else if (asciiLower(a[at]) != asciiLower(b[at])) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

struct Line
{
    enum Kind
    {
        Blank,
        Comment,
        Section,
        Entry,
        Other
    };

    std::size_t begin = 0;  // first byte
    std::size_t length = 0; // bytes before the line end
    std::size_t end = 0;    // first byte after the line end
    Kind kind = Blank;
    std::string_view name;     // section name or key, without surrounding blanks
    std::string_view value;    // the entry's value, without surrounding blanks
    std::size_t equals = npos; // offset of the entry's "=" from begin
};

std::vector<Line> parseLines(std::string_view body, Encoding encoding)
{
    std::vector<Line> lines;
    for (std::size_t begin = 0; begin < body.size();) {
        Line line;
        line.begin = begin;
        const std::size_t newline = body.find('\n', begin);
        line.end = newline == npos ? body.size() : newline + 1;
        line.length = (newline == npos ? body.size() : newline) - begin;
        if (newline != npos && line.length > 0 && body[newline - 1] == '\r')
            --line.length;

        const std::string_view raw = body.substr(begin, line.length);
        const std::string_view content = app::trimmed(raw, isBlank);
        if (content.empty()) {
            line.kind = Line::Blank;
        } else if (content.front() == ';') {
            line.kind = Line::Comment;
        } else if (content.front() == '[') {
            const std::size_t close = findCharacter(content.substr(1), ']', encoding);
            if (close == npos) {
                line.kind = Line::Other;
            } else {
                line.kind = Line::Section;
                line.name = app::trimmed(content.substr(1, close), isBlank);
            }
        } else {
            line.kind = Line::Entry;
            line.equals = raw.find('=');
            if (line.equals == npos) {
                line.name = content;
            } else {
                line.name = app::trimmed(raw.substr(0, line.equals), isBlank);
                line.value = app::trimmed(raw.substr(line.equals + 1), isBlank);
            }
        }
        lines.push_back(line);
        begin = line.end;
    }
    return lines;
}

/** Where a key stands, or where it would go. */
struct Position
{
    std::optional<std::size_t> entry;         // line of the key's first occurrence
    std::optional<std::size_t> section;       // header line of the first section of that name
    std::optional<std::size_t> lastOfSection; // last entry line of that first section
};

Position locate(const std::vector<Line>& lines, std::string_view section, std::string_view key,
                Encoding encoding)
{
    Position found;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        if (line.kind == Line::Section) {
            inSection = namesMatch(line.name, section, encoding);
            inFirstSection = inSection && !found.section;
            if (inFirstSection)
                found.section = index;
        } else if (line.kind == Line::Entry && inSection) {
            if (inFirstSection)
                found.lastOfSection = index;
            if (namesMatch(line.name, key, encoding)) {
                found.entry = index;
                return found;
            }
        }
    }
    return found;
}

enum class Mark
{
    None,
    Utf8,
    Utf16LittleEndian,
    Utf16BigEndian
};

/** The file's text: GBK as it stands, or UTF-8 for a file with any byte-order mark. */
struct Document
{
    Mark mark = Mark::None;
    std::string body; // without the byte-order mark; UTF-16 converted to UTF-8
    bool utf8() const { return mark != Mark::None; }
};

std::u16string utf16Units(std::string_view bytes, Mark mark)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] =
            mark == Mark::Utf16LittleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second);
    }
    return units;
}

std::string utf16Bytes(std::string_view utf8, Mark mark)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::string bytes;
    bytes.reserve(std::size_t(text.size()) * 2);
    for (const QChar unit : text) {
        const char low = char(unit.unicode() & 0xFF);
        const char high = char(unit.unicode() >> 8);
        bytes.push_back(mark == Mark::Utf16LittleEndian ? low : high);
        bytes.push_back(mark == Mark::Utf16LittleEndian ? high : low);
    }
    return bytes;
}

std::string_view markBytes(Mark mark)
{
    switch (mark) {
    case Mark::Utf8:
        return kUtf8Mark;
    case Mark::Utf16LittleEndian:
        return kUtf16LittleEndianMark;
    case Mark::Utf16BigEndian:
        return kUtf16BigEndianMark;
    case Mark::None:
        break;
    }
    return {};
}

Document readDocument(std::string_view content)
{
    for (const Mark mark : {Mark::Utf8, Mark::Utf16LittleEndian, Mark::Utf16BigEndian}) {
        const std::string_view bom = markBytes(mark);
        if (content.substr(0, bom.size()) != bom)
            continue;
        const std::string_view rest = content.substr(bom.size());
        if (mark == Mark::Utf8)
            return {mark, std::string(rest)};
        const std::u16string units = utf16Units(rest, mark);
        return {mark, QString::fromStdU16String(units).toStdString()};
    }
    return {Mark::None, std::string(content)};
}

/** The file's bytes for a body, in the document's own encoding and with its byte-order mark. */
std::string documentBytes(Mark mark, std::string_view body)
{
    std::string bytes(markBytes(mark));
    if (mark == Mark::Utf16LittleEndian || mark == Mark::Utf16BigEndian)
        bytes += utf16Bytes(body, mark);
    else
        bytes += body;
    return bytes;
}

std::string lineEndOf(std::string_view body)
{
    const std::size_t newline = body.find('\n');
    if (newline != npos && (newline == 0 || body[newline - 1] != '\r'))
        return "\n";
    return "\r\n";
}

/**
 * The file's content; an absent file (or a FIFO, device or socket, which are never opened) reads as
 * empty, a file that exists but cannot be read, or is too big to be a settings file, as nothing.
 */
std::optional<std::string> readExisting(const fs::path& file)
{
    app::FileRead read = app::readRegularFile(file, kMaxProfileFileBytes);
    switch (read.status) {
    case app::ReadStatus::Read:
        return std::move(read.content);
    case app::ReadStatus::Missing:
    case app::ReadStatus::NotRegular:
    case app::ReadStatus::Foreign:
        return std::string();
    case app::ReadStatus::Cut:
        qCInfo(lcFiles) << file.c_str() << "is larger than" << kMaxProfileFileBytes
                        << "bytes: not a settings file, left alone";
        errno = EFBIG;
        return std::nullopt;
    case app::ReadStatus::Unreadable:
        break;
    }
    return std::nullopt;
}

bool holdsLineBreakOrZero(const app::GbkText& text)
{
    return text.bytes().find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

/** GBK bytes, cut to the longest value a read returns. */
app::GbkText cut(std::string_view gbk)
{
    return app::GbkText::fromBytes(std::string(gbk.substr(0, kMaxProfileValueBytes)));
}

} // namespace

app::GbkText readProfileText(const fs::path& file, const app::GbkText& section, const app::GbkText& key,
                             const app::GbkText& defaultValue)
{
    const std::string_view path = app::trimmedLeft(std::string_view(file.native().c_str()), isBlank);
    const std::string_view sectionName = app::trimmed(asCString(section), isBlank);
    const std::string_view keyName = app::trimmed(asCString(key), isBlank);
    if (path.empty() || sectionName.empty() || keyName.empty())
        return {};
    app::GbkText fallback = cut(app::trimmedRight(asCString(defaultValue), isBlank)); // moved out on return

    const std::optional<std::string> content = readExisting(fs::path(path));
    if (!content)
        return fallback;
    const Document document = readDocument(*content);
    if (!document.utf8()) {
        const std::vector<Line> lines = parseLines(document.body, Encoding::Gbk);
        const Position position = locate(lines, sectionName, keyName, Encoding::Gbk);
        if (!position.entry)
            return fallback;
        return cut(asCString(app::GbkText::fromBytes(std::string(unquote(lines[*position.entry].value)))));
    }

    const std::string section8 = app::toUtf8(app::GbkText::fromBytes(std::string(sectionName)));
    const std::string key8 = app::toUtf8(app::GbkText::fromBytes(std::string(keyName)));
    const std::vector<Line> lines = parseLines(document.body, Encoding::Utf8);
    const Position position = locate(lines, section8, key8, Encoding::Utf8);
    if (!position.entry)
        return fallback;
    return cut(asCString(app::gbkFromUtf8(std::string(unquote(lines[*position.entry].value)))));
}

namespace {

bool acceptableEntry(const app::GbkText& gbkSection, const ProfileEntry& entry)
{
    const std::string_view section = gbkSection.bytes();
    const std::string_view key = entry.key.bytes();
    if (app::trimmed(section, isBlank).empty() || app::trimmed(key, isBlank).empty())
        return false;
    if (holdsLineBreakOrZero(gbkSection) || holdsLineBreakOrZero(entry.key) ||
        holdsLineBreakOrZero(entry.value))
        return false;
    // Names that would read back as another section, a comment or another key.
    const std::string_view keyName = app::trimmed(key, isBlank);
    return findCharacter(section, ']', Encoding::Gbk) == npos && key.find('=') == npos &&
           keyName.front() != '[' && keyName.front() != ';' && !endsWithLoneLeadByte(section);
}

/** The body with the key set to the value, as the desktop's profile functions would leave it. */
std::string withEntry(const std::string& body, Encoding encoding, const std::string& sectionText,
                      const std::string& keyText, const std::string& valueText)
{
    const std::vector<Line> lines = parseLines(body, encoding);
    const Position position =
        locate(lines, app::trimmed(sectionText, isBlank), app::trimmed(keyText, isBlank), encoding);
    const std::string lineEnd = lineEndOf(body);
    const std::string_view all = body;

    std::string updated;
    if (position.entry) {
        const Line& line = lines[*position.entry];
        const std::size_t valueStart =
            line.equals == npos ? line.begin + line.length : line.begin + line.equals + 1;
        const std::string_view head = all.substr(line.begin, valueStart - line.begin);
        updated.append(all.substr(0, line.begin));
        updated.append(line.equals == npos ? app::trimmedRight(head, isBlank) : head);
        if (line.equals == npos)
            updated.push_back('=');
        updated.append(valueText);
        updated.append(all.substr(line.begin + line.length));
    } else if (position.section) {
        const Line& anchor = lines[position.lastOfSection.value_or(*position.section)];
        const bool anchorEnded = anchor.end > anchor.begin + anchor.length;
        updated.append(all.substr(0, anchor.end));
        if (!anchorEnded)
            updated.append(lineEnd);
        updated.append(keyText).append("=").append(valueText);
        if (anchorEnded)
            updated.append(lineEnd);
        updated.append(all.substr(anchor.end));
    } else {
        updated.append(all);
        if (!all.empty() && all.back() != '\n')
            updated.append(lineEnd);
        if (!lines.empty() && lines.back().kind != Line::Blank)
            updated.append(lineEnd);
        updated.append("[").append(sectionText).append("]").append(lineEnd);
        updated.append(keyText).append("=").append(valueText).append(lineEnd);
    }
    return updated;
}

} // namespace

bool writeProfileText(const fs::path& file, const app::GbkText& section, const app::GbkText& key,
                      const app::GbkText& value)
{
    const ProfileEntry entry{key, value};
    return writeProfileTexts(file, section, std::span(&entry, 1));
}

bool writeProfileTexts(const fs::path& file, const app::GbkText& section,
                       std::span<const ProfileEntry> entries)
{
    if (file.empty() || entries.empty())
        return false;
    for (const ProfileEntry& entry : entries)
        if (!acceptableEntry(section, entry))
            return false;

    const std::optional<std::string> content = readExisting(file);
    if (!content)
        return false;
    const Document document = readDocument(*content);
    if (documentBytes(document.mark, document.body) != *content) {
        // bytes that do not survive a round trip (a lone surrogate, an odd length) would be lost
        qCInfo(lcFiles) << file.c_str() << "is not valid text in its own encoding; left alone";
        errno = EILSEQ;
        return false;
    }
    const Encoding encoding = document.utf8() ? Encoding::Utf8 : Encoding::Gbk;
    const auto inFileEncoding = [&](const app::GbkText& text) {
        return document.utf8() ? app::toUtf8(text) : text.bytes();
    };

    std::string body = document.body;
    for (const ProfileEntry& entry : entries)
        body = withEntry(body, encoding, inFileEncoding(section), inFileEncoding(entry.key),
                         inFileEncoding(entry.value));
    return app::writeFile(file, documentBytes(document.mark, body));
}

} // namespace settings
