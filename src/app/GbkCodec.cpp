/*
 * Converts between GBK bytes and Qt's UTF-16 strings through lookup tables. Decoding walks the
 * bytes, joining a lead byte and the byte after it into one character through a flat table.
 * Encoding walks the UTF-16 units: ASCII passes through, other characters go through a two-level
 * table, and characters without a mapping are substituted or left out. The UTF-8 functions go
 * through a QString on the way.
 */
#include "app/GbkCodec.h"

#include <algorithm>

#include "app/GbkTables.h"

namespace app {

namespace {

using namespace gbktables;

constexpr char16_t kReplacement = QChar::ReplacementCharacter;
constexpr char kSubstitute = '?';

bool isLeadByte(unsigned char byte)
{
    return byte >= kFirstLeadByte && byte <= kLastLeadByte;
}

// The character of a lead byte and the byte after it, or 0 when the lead byte cannot take it.
char16_t pairCharacter(unsigned char lead, unsigned char trail)
{
    if (trail < kFirstTrailByte || trail > kLastTrailByte)
        return 0;
    // The table has one row of kTrailCount entries per lead byte: lead kFirstLeadByte+2 with trail
    // kFirstTrailByte+5 reads entry 2*kTrailCount+5.
    return pairToUnicode[std::size_t(lead - kFirstLeadByte) * kTrailCount + (trail - kFirstTrailByte)];
}

bool isDroppedAbovePlane0(char32_t c)
{
    return std::any_of(std::begin(droppedAbovePlane0), std::end(droppedAbovePlane0),
                       [c](const CharacterRange& range) { return c >= range.first && c <= range.last; });
}

void appendCode(std::string& out, char16_t c)
{
    // The high byte picks a block and the low byte the entry in it. Code 0 means GBK has no such
    // character and gives "?"; kDropped means the character is left out.
    const std::uint16_t code = unicodeToGbk[blockOfHighByte[c >> 8]][c & 0xFF];
    if (code == kDropped)
        return;
    if (code == 0) {
        out += kSubstitute;
    } else if (code < 0x100) {
        out += char(code);
    } else {
        out += char(code >> 8);
        out += char(code & 0xFF);
    }
}

QString decode(const std::string& gbk)
{
    // Each byte or pair gives one UTF-16 unit, so the text never outgrows the input; the truncate
    // below trims what pairs left unused.
    QString text(qsizetype(gbk.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < gbk.size();) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        char16_t c = byte;
        std::size_t length = 1;
        if (byte == 0x80) {
            c = kByte80;
        } else if (byte == 0xFF) {
            c = kByteFF;
        } else if (isLeadByte(byte)) {
            // A lead byte at the end, or one that cannot take the byte after it, is undecodable on its
            // own; the byte after it is read again.
            const char16_t pair =
                i + 1 < gbk.size() ? pairCharacter(byte, static_cast<unsigned char>(gbk[i + 1])) : 0;
            c = pair != 0 ? pair : kReplacement;
            length = pair != 0 ? 2 : 1;
        }
        *out++ = QChar(c);
        // A failed pair advances by one, so the byte after the lead is decoded on its own in the
        // next round.
        i += length;
    }
    text.truncate(out - text.constData());
    return text;
}

std::string encode(const QString& text)
{
    std::string gbk;
    // Each UTF-16 unit gives at most two bytes.
    gbk.reserve(std::size_t(text.size()) * 2);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            gbk += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            // The code page has nothing beyond the Basic Multilingual Plane.
            if (!isDroppedAbovePlane0(QChar::surrogateToUcs4(c, text[i + 1].unicode())))
                gbk += kSubstitute;
            // Both halves of the pair are consumed, so a pair yields one "?" or nothing.
            ++i;
        } else if (QChar::isSurrogate(c)) {
            gbk += kSubstitute;
        } else {
            appendCode(gbk, c);
        }
    }
    return gbk;
}

} // namespace

QString toQString(const GbkText& gbk)
{
    return decode(gbk.bytes());
}

GbkText gbkFromQString(const QString& text)
{
    return GbkText::fromBytes(encode(text));
}

std::string toUtf8(const GbkText& gbk)
{
    return decode(gbk.bytes()).toStdString();
}

GbkText gbkFromUtf8(const std::string& utf8)
{
    return GbkText::fromBytes(encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
}

} // namespace app
