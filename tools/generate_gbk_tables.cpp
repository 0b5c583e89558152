// Writes src/app/GbkTables.h and src/app/GbkTables.cpp: the GBK code page as two lookup tables, read
// off the platform's own GBK converter (Qt over ICU), so that converting needs neither ICU's
// converter nor its data at run time and gives the same bytes and characters as before.
//
// It probes every single byte, every lead byte with every second byte, every Unicode code point and
// the surrogate cases, and stops with a message, writing nothing, when the converter does something
// the tables cannot say (the decoding and encoding rules in GbkCodec.cpp). Build and run by hand:
//
//   g++ -std=c++20 -O2 -fPIC $(pkg-config --cflags Qt6Core) tools/generate_gbk_tables.cpp \
//       $(pkg-config --libs Qt6Core) -o /tmp/generate_gbk_tables
//   /tmp/generate_gbk_tables src/app
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFE;
constexpr unsigned kTrailCount = kLastTrail - kFirstTrail + 1;
// The converter leaves out the default-ignorable characters (soft hyphen, zero-width space, ...)
// that the code page lacks instead of writing "?" for them.
constexpr std::uint16_t kDropped = 0xFFFF;

[[noreturn]] void stop(const std::string& why)
{
    std::fprintf(stderr, "generate_gbk_tables: %s; nothing written\n", why.c_str());
    std::exit(1);
}

std::string hex(unsigned value, int digits = 4)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

std::string units(const QString& text)
{
    std::string out;
    for (QChar c : text)
        out += hex(c.unicode()) + " ";
    return out;
}

class Converter
{
public:
    QString decode(std::initializer_list<unsigned> bytes)
    {
        QByteArray data;
        for (unsigned b : bytes)
            data.append(char(b));
        decoder_.resetState();
        return decoder_.decode(data);
    }

    QByteArray encode(const QString& text)
    {
        encoder_.resetState();
        return encoder_.encode(text);
    }

    bool valid() const { return decoder_.isValid() && encoder_.isValid(); }

private:
    QStringDecoder decoder_{"GBK", QStringConverter::Flag::Stateless};
    QStringEncoder encoder_{"GBK", QStringConverter::Flag::Stateless};
};

struct Tables
{
    char16_t byte80 = 0;
    char16_t byteFF = 0;
    std::vector<char16_t> pairs = std::vector<char16_t>((kLastLead - kFirstLead + 1) * kTrailCount, 0);
    std::array<std::uint16_t, 0x10000> unicodeToGbk{};
    std::vector<std::pair<char32_t, char32_t>> droppedAbove;
    std::size_t codes = 0;
};

QString decodedAlone(Converter& converter, unsigned byte, const Tables& tables)
{
    if (byte < 0x80)
        return QString(QChar(char16_t(byte)));
    if (byte == 0x80)
        return QString(QChar(tables.byte80));
    if (byte == 0xFF)
        return QString(QChar(tables.byteFF));
    return converter.decode({byte});
}

void readDecoding(Converter& converter, Tables& tables)
{
    for (unsigned b = 0; b < 0x80; ++b)
        if (converter.decode({b}) != QString(QChar(char16_t(b))))
            stop("byte " + hex(b, 2) + " does not decode to itself");
    for (unsigned b : {0x80u, 0xFFu}) {
        const QString out = converter.decode({b, 0x30});
        if (out.size() != 2 || out[1] != u'0')
            stop("byte " + hex(b, 2) + " does not decode to one character: " + units(out));
        (b == 0x80 ? tables.byte80 : tables.byteFF) = out[0].unicode();
    }
    // The '0' after each pair shows how many bytes the converter took: a pair it takes whole is
    // followed by '0'; a lead byte it rejects alone leaves the second byte to be read again.
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const QString out = converter.decode({lead, trail, 0x30});
            const bool inRange = trail >= kFirstTrail && trail <= kLastTrail;
            QString leadAlone = QString(QChar(QChar::ReplacementCharacter));
            if (trail >= kFirstLead && trail <= kLastLead)
                leadAlone += converter.decode({trail, 0x30});
            else
                leadAlone += decodedAlone(converter, trail, tables) + u'0';
            if (out == leadAlone)
                continue; // 0 in the table
            if (inRange && out.size() == 2 && out[1] == u'0' && out[0].unicode() != 0 &&
                !out[0].isSurrogate()) {
                tables.pairs[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)] = out[0].unicode();
                if (out[0] != QChar(QChar::ReplacementCharacter))
                    ++tables.codes;
                continue;
            }
            stop("bytes " + hex(lead, 2) + " " + hex(trail, 2) + " decode to " + units(out));
        }
    }
}

void readEncoding(Converter& converter, Tables& tables)
{
    const QByteArray substitute = converter.encode(QString::fromUcs4(U"\U00010000", 1));
    if (substitute != "?")
        stop("a character outside the code page becomes \"" + substitute.toStdString() + "\", not \"?\"");
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QByteArray bytes = converter.encode(QString(QChar(char16_t(u))));
        if (u < 0x80) {
            if (bytes != QByteArray(1, char(u)))
                stop("character " + hex(u) + " does not encode to itself");
            continue;
        }
        if (bytes == substitute)
            continue;
        if (bytes.isEmpty()) {
            tables.unicodeToGbk[u] = kDropped;
            continue;
        }
        const auto first = static_cast<unsigned char>(bytes[0]);
        if (bytes.size() == 1 && first >= 0x80)
            tables.unicodeToGbk[u] = first;
        else if (bytes.size() == 2 && first >= kFirstLead && first <= kLastLead)
            tables.unicodeToGbk[u] = std::uint16_t(first << 8 | static_cast<unsigned char>(bytes[1]));
        else
            stop("character " + hex(u) + " encodes to " + std::to_string(bytes.size()) + " bytes");
    }
    for (char32_t u = 0x10000; u <= 0x10FFFF; ++u) {
        const QByteArray bytes = converter.encode(QString::fromUcs4(&u, 1));
        if (bytes.isEmpty()) {
            if (!tables.droppedAbove.empty() && tables.droppedAbove.back().second + 1 == u)
                tables.droppedAbove.back().second = u;
            else
                tables.droppedAbove.push_back({u, u});
        } else if (bytes != substitute) {
            stop("character " + hex(u, 6) + " is in the code page");
        }
    }
    // Each surrogate without its other half is one character outside the code page. (A high half at
    // the very end is the exception: the converter drops it, waiting for a low half that never
    // comes. GbkCodec writes "?" for it too, as it writes U+FFFD for a lead byte at the end.)
    const struct
    {
        const char16_t* text;
        const char* bytes;
    } surrogates[] = {{u"\xDC00", "?"},          {u"a\xD800z", "a?z"},          {u"a\xDC00z", "a?z"},
                      {u"\xDC00\xD800z", "??z"}, {u"\xD800\xD800\xDC00", "??"}, {u"\xD800\x00AD", "?"}};
    for (const auto& c : surrogates)
        if (converter.encode(QString::fromUtf16(c.text)) != c.bytes)
            stop("surrogates " + units(QString::fromUtf16(c.text)) + "encode to \"" +
                 converter.encode(QString::fromUtf16(c.text)).toStdString() + "\"");
}

std::string row(const std::uint16_t* values, std::size_t count)
{
    std::string line = "   ";
    for (std::size_t i = 0; i < count; ++i)
        line += values[i] == 0 ? " 0," : " " + hex(values[i]) + ",";
    return line + "\n";
}

void write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush())
        stop("cannot write " + path);
}

void writeTables(const std::string& folder, const Tables& tables)
{
    // Encoding: one block of 256 entries for each high byte of the character that has any, the
    // blocks without an entry sharing block 0.
    std::vector<std::array<std::uint16_t, 256>> blocks(1);
    std::array<int, 256> blockOf{};
    std::map<std::array<std::uint16_t, 256>, int> known{{blocks[0], 0}};
    for (unsigned high = 0; high < 256; ++high) {
        std::array<std::uint16_t, 256> block{};
        for (unsigned low = 0; low < 256; ++low)
            block[low] = tables.unicodeToGbk[high << 8 | low];
        auto [it, added] = known.emplace(block, int(blocks.size()));
        if (added)
            blocks.push_back(block);
        blockOf[high] = it->second;
    }
    if (blocks.size() > 256)
        stop("too many encoding blocks");

    std::ostringstream header;
    header << R"(// Generated by tools/generate_gbk_tables.cpp from the platform's GBK converter; edit the
// generator, not this file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace app::gbktables {

/** Bytes 0x81 to 0xFE begin a two-byte code; 0x40 to 0xFE may follow them. */
inline constexpr unsigned char kFirstLeadByte = 0x81;
inline constexpr unsigned char kLastLeadByte = 0xFE;
inline constexpr unsigned char kFirstTrailByte = 0x40;
inline constexpr unsigned char kLastTrailByte = 0xFE;
inline constexpr std::size_t kTrailCount = kLastTrailByte - kFirstTrailByte + 1;

/** The two single bytes above ASCII that are not lead bytes. */
inline constexpr char16_t kByte80 = )"
           << hex(tables.byte80) << R"(;
inline constexpr char16_t kByteFF = )"
           << hex(tables.byteFF) << R"(;

/**
 * The character of each lead byte and following byte, row by row from lead byte 0x81. U+FFFD for a
 * pair that is well formed but has no character; 0 where the lead byte cannot take that byte: the
 * lead byte alone is then undecodable and the byte after it is read on its own.
 */
extern const char16_t pairToUnicode[)"
           << tables.pairs.size() << R"(];

/**
 * The code of each character of the Basic Multilingual Plane above ASCII: 0 where the code page
 * lacks it ("?"), kDropped for the invisible characters it lacks (soft hyphen, zero-width space,
 * ...), which are left out, a single byte below 0x100, otherwise lead byte and second byte.
 * Character c is unicodeToGbk[blockOfHighByte[c >> 8]][c & 0xFF].
 */
inline constexpr std::uint16_t kDropped = )"
           << hex(kDropped) << R"(;
extern const std::uint8_t blockOfHighByte[256];
extern const std::uint16_t unicodeToGbk[)"
           << blocks.size() << R"(][256];

/** Above the Basic Multilingual Plane the code page has no character; these ranges are left out. */
struct CharacterRange
{
    char32_t first;
    char32_t last;
};
inline constexpr CharacterRange droppedAbovePlane0[] = {
)";
    for (const auto& [first, last] : tables.droppedAbove)
        header << "    {" << hex(first, 5) << ", " << hex(last, 5) << "},\n";
    header << R"(};

} // namespace app::gbktables
)";

    std::ostringstream source;
    source << R"(// Generated by tools/generate_gbk_tables.cpp from the platform's GBK converter; edit the
// generator, not this file. )"
           << tables.codes << R"( two-byte codes.
#include "app/GbkTables.h"

namespace app::gbktables {

// clang-format off
const char16_t pairToUnicode[] = {
)";
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        source << "    // " << hex(lead, 2) << "\n";
        const char16_t* leadRow = &tables.pairs[(lead - kFirstLead) * kTrailCount];
        for (unsigned start = 0; start < kTrailCount; start += 16) {
            std::uint16_t values[16];
            const unsigned count = std::min(16u, kTrailCount - start);
            for (unsigned i = 0; i < count; ++i)
                values[i] = leadRow[start + i];
            source << row(values, count);
        }
    }
    source << "};\n\nconst std::uint8_t blockOfHighByte[] = {\n";
    for (unsigned start = 0; start < 256; start += 16) {
        source << "   ";
        for (unsigned i = 0; i < 16; ++i)
            source << " " << blockOf[start + i] << ",";
        source << "\n";
    }
    source << "};\n\nconst std::uint16_t unicodeToGbk[][256] = {\n";
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        int high = 0;
        while (blockOf[high] != int(b))
            ++high;
        source << "    { // " << (b == 0 ? std::string("none") : "U+" + hex(high, 2).substr(2) + "xx")
               << "\n";
        for (unsigned start = 0; start < 256; start += 16)
            source << "    " << row(&blocks[b][start], 16);
        source << "    },\n";
    }
    source << "};\n// clang-format on\n\n} // namespace app::gbktables\n";

    write(folder + "/GbkTables.h", header.str());
    write(folder + "/GbkTables.cpp", source.str());
    std::printf("%zu two-byte codes, %zu encoding blocks\n", tables.codes, blocks.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        stop("usage: generate_gbk_tables OUTPUT_FOLDER");
    Converter converter;
    if (!converter.valid())
        stop("this Qt has no GBK converter (it is built without ICU)");
    Tables tables;
    readDecoding(converter, tables);
    readEncoding(converter, tables);
    writeTables(argv[1], tables);
    return 0;
}
