// The GBK conversions on any bytes, read once as GBK and once as UTF-8.
// - Decoding gives valid UTF-8, at most one UTF-16 unit per byte, and the same text either way.
// - Bytes that decode without a replacement character are valid GBK and encode back to themselves.
// - Encoding always gives valid GBK, and after one round trip the GBK text is stable.
#include <cstdint>
#include <string>

#include <QString>

#include "FuzzCheck.h"
#include "app/GbkCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const QString decoded = app::gbkToQString(bytes);
    const std::string utf8 = app::gbkToUtf8(bytes);
    fuzz::check(std::size_t(decoded.size()) <= bytes.size(), "at most one character per byte");
    fuzz::check(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())) == decoded,
                "gbkToUtf8 and gbkToQString agree");
    fuzz::check(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdString() == utf8,
                "gbkToUtf8 gives valid UTF-8");
    if (!decoded.contains(QChar(QChar::ReplacementCharacter)))
        fuzz::check(app::qStringToGbk(decoded) == bytes, "valid GBK survives a round trip");

    const std::string gbk = app::utf8ToGbk(bytes);
    fuzz::check(!app::gbkToQString(gbk).contains(QChar(QChar::ReplacementCharacter)),
                "encoding gives valid GBK");
    fuzz::check(app::utf8ToGbk(app::gbkToUtf8(gbk)) == gbk, "a GBK text is stable after one round trip");
    const QString asUtf8 = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    fuzz::check(gbk.size() <= 2 * std::size_t(asUtf8.size()), "at most two bytes per character");
    fuzz::check(app::qStringToGbk(asUtf8) == gbk, "utf8ToGbk and qStringToGbk agree");
    return 0;
}
