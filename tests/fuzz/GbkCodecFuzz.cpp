// The GBK conversions on any bytes, read once as GBK and once as UTF-8.
// - Decoding gives valid UTF-8, at most one UTF-16 unit per byte, and the same text either way.
// - Bytes that decode without a replacement character are valid GBK and encode back to themselves.
// - Encoding always gives valid GBK, and after one round trip the GBK text is stable.
#include <cstdint>
#include <string>

#include <QString>

#include "FuzzCheck.h"
#include "app/GbkCodec.h"

namespace {

// The conversions of GBK texts, on the fuzzed bytes taken for GBK or for UTF-8.
QString decoded(const std::string& gbk)
{
    return app::toQString(app::GbkText::fromBytes(gbk));
}

std::string utf8Of(const std::string& gbk)
{
    return app::toUtf8(app::GbkText::fromBytes(gbk));
}

std::string encoded(const QString& text)
{
    return app::gbkFromQString(text).bytes();
}

std::string gbkOf(const std::string& utf8)
{
    return app::gbkFromUtf8(utf8).bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const QString text = decoded(bytes);
    const std::string utf8 = utf8Of(bytes);
    fuzz::check(std::size_t(text.size()) <= bytes.size(), "at most one character per byte");
    fuzz::check(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())) == text, "toUtf8 and toQString agree");
    fuzz::check(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdString() == utf8,
                "toUtf8 gives valid UTF-8");
    if (!text.contains(QChar(QChar::ReplacementCharacter)))
        fuzz::check(encoded(text) == bytes, "valid GBK survives a round trip");

    const std::string gbk = gbkOf(bytes);
    fuzz::check(!decoded(gbk).contains(QChar(QChar::ReplacementCharacter)), "encoding gives valid GBK");
    fuzz::check(gbkOf(utf8Of(gbk)) == gbk, "a GBK text is stable after one round trip");
    const QString asUtf8 = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    fuzz::check(gbk.size() <= 2 * std::size_t(asUtf8.size()), "at most two bytes per character");
    fuzz::check(encoded(asUtf8) == gbk, "gbkFromUtf8 and gbkFromQString agree");
    return 0;
}
