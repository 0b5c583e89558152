#include "settings/ProfileFile.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Files.h"
#include "app/GbkCodec.h"

namespace fs = std::filesystem;

namespace settings {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;

enum class Encoding
{
    Gbk,
    Utf8
};

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view trimLeft(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view trimRight(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view trim(std::string_view text)
{
    return trimRight(trimLeft(text));
}

/** The text as the desktop's C strings see it: up to its first zero byte. */
std::string_view asCString(const app::Text& text)
{
    return std::string_view(text.c_str());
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
        const std::string_view content = trim(raw);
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
                line.name = trim(content.substr(1, close));
            }
        } else {
            line.kind = Line::Entry;
            line.equals = raw.find('=');
            if (line.equals == npos) {
                line.name = content;
            } else {
                line.name = trim(raw.substr(0, line.equals));
                line.value = trim(raw.substr(line.equals + 1));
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

struct Document
{
    bool utf8 = false;
    std::string_view body; // the content without its byte-order mark
};

Document splitMark(std::string_view content)
{
    if (content.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        return {true, content.substr(kUtf8Mark.size())};
    return {false, content};
}

std::string lineEndOf(std::string_view body)
{
    const std::size_t newline = body.find('\n');
    if (newline != npos && (newline == 0 || body[newline - 1] != '\r'))
        return "\n";
    return "\r\n";
}

/** The file's content; an absent file reads as empty, a file that exists but cannot be read as nothing. */
std::optional<std::string> readExisting(const fs::path& file)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found)
        return std::string();
    if (error || status.type() != fs::file_type::regular)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return content;
}

bool holdsLineBreakOrZero(const app::Text& text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

app::Text cut(std::string_view text)
{
    return app::Text(text.substr(0, kMaxProfileValueBytes));
}

} // namespace

app::Text readProfileText(const fs::path& file, const app::Text& section, const app::Text& key,
                          const app::Text& defaultValue)
{
    const std::string_view path = trimLeft(std::string_view(file.native().c_str()));
    const std::string_view sectionName = trim(asCString(section));
    const std::string_view keyName = trim(asCString(key));
    if (path.empty() || sectionName.empty() || keyName.empty())
        return {};
    const app::Text fallback = cut(trimRight(asCString(defaultValue)));

    const app::ByteBlock content = app::readFile(fs::path(path));
    const Document document = splitMark(content);
    if (!document.utf8) {
        const std::vector<Line> lines = parseLines(document.body, Encoding::Gbk);
        const Position position = locate(lines, sectionName, keyName, Encoding::Gbk);
        if (!position.entry)
            return fallback;
        return cut(asCString(app::Text(unquote(lines[*position.entry].value))));
    }

    const std::string section8 = app::gbkToUtf8(app::Text(sectionName));
    const std::string key8 = app::gbkToUtf8(app::Text(keyName));
    const std::vector<Line> lines = parseLines(document.body, Encoding::Utf8);
    const Position position = locate(lines, section8, key8, Encoding::Utf8);
    if (!position.entry)
        return fallback;
    return cut(asCString(app::utf8ToGbk(std::string(unquote(lines[*position.entry].value)))));
}

bool writeProfileText(const fs::path& file, const app::Text& section, const app::Text& key,
                      const app::Text& value)
{
    if (file.empty() || trim(section).empty() || trim(key).empty())
        return false;
    if (holdsLineBreakOrZero(section) || holdsLineBreakOrZero(key) || holdsLineBreakOrZero(value))
        return false;
    // Names that would read back as another section, a comment or another key.
    const std::string_view keyName = trim(key);
    if (findCharacter(section, ']', Encoding::Gbk) != npos || key.find('=') != npos ||
        keyName.front() == '[' || keyName.front() == ';' || endsWithLoneLeadByte(section))
        return false;

    const std::optional<std::string> content = readExisting(file);
    if (!content)
        return false;
    const Document document = splitMark(*content);
    const Encoding encoding = document.utf8 ? Encoding::Utf8 : Encoding::Gbk;
    const std::string sectionText = document.utf8 ? app::gbkToUtf8(section) : section;
    const std::string keyText = document.utf8 ? app::gbkToUtf8(key) : key;
    const std::string valueText = document.utf8 ? app::gbkToUtf8(value) : value;

    const std::string_view body = document.body;
    const std::vector<Line> lines = parseLines(body, encoding);
    const Position position = locate(lines, trim(sectionText), trim(keyText), encoding);
    const std::string lineEnd = lineEndOf(body);

    std::string updated;
    if (position.entry) {
        const Line& line = lines[*position.entry];
        const std::size_t valueStart =
            line.equals == npos ? line.begin + line.length : line.begin + line.equals + 1;
        const std::string_view head = body.substr(line.begin, valueStart - line.begin);
        updated.append(body.substr(0, line.begin));
        updated.append(line.equals == npos ? trimRight(head) : head);
        if (line.equals == npos)
            updated.push_back('=');
        updated.append(valueText);
        updated.append(body.substr(line.begin + line.length));
    } else if (position.section) {
        const Line& anchor = lines[position.lastOfSection.value_or(*position.section)];
        const bool anchorEnded = anchor.end > anchor.begin + anchor.length;
        updated.append(body.substr(0, anchor.end));
        if (!anchorEnded)
            updated.append(lineEnd);
        updated.append(keyText).append("=").append(valueText);
        if (anchorEnded)
            updated.append(lineEnd);
        updated.append(body.substr(anchor.end));
    } else {
        updated.append(body);
        if (!body.empty() && body.back() != '\n')
            updated.append(lineEnd);
        if (!lines.empty() && lines.back().kind != Line::Blank)
            updated.append(lineEnd);
        updated.append("[").append(sectionText).append("]").append(lineEnd);
        updated.append(keyText).append("=").append(valueText).append(lineEnd);
    }

    return app::writeFile(file, {document.utf8 ? std::string(kUtf8Mark) : std::string(), updated});
}

} // namespace settings
