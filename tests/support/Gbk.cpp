/*
 * Thin wrappers over the app's GBK codec that turn test literals between UTF-8, QString and GBK
 * byte strings. It also holds the printers that GoogleTest's PrintTo and QtTest's toString use to
 * show a GbkText in failure messages, as quoted UTF-8 followed by its hex bytes.
 */
#include "Gbk.h"

#include <QByteArray>
#include <QtTest/QTest>

#include "app/GbkCodec.h"

namespace testsupport {

std::string gbk(const char* utf8)
{
    return app::gbkFromUtf8(utf8).bytes();
}

std::string gbk(const std::string& utf8)
{
    return app::gbkFromUtf8(utf8).bytes();
}

std::string gbk(const QString& text)
{
    return app::gbkFromQString(text).bytes();
}

app::GbkText gbkText(const char* utf8)
{
    return app::gbkFromUtf8(utf8);
}

app::GbkText gbkText(const QString& text)
{
    return app::gbkFromQString(text);
}

app::GbkTexts gbkBytesList(const std::vector<std::string>& bytes)
{
    app::GbkTexts texts;
    // One GbkText per input string, in the same order.
    texts.reserve(bytes.size());
    for (const std::string& text : bytes)
        texts.push_back(app::GbkText::fromBytes(text));
    return texts;
}

std::vector<std::string> bytesOf(const app::GbkTexts& texts)
{
    std::vector<std::string> bytes;
    bytes.reserve(texts.size());
    for (const app::GbkText& text : texts)
        bytes.push_back(text.bytes());
    return bytes;
}

QString qStringFromGbk(const std::string& gbkBytes)
{
    return app::toQString(app::GbkText::fromBytes(gbkBytes));
}

std::string utf8FromGbk(const std::string& gbkBytes)
{
    return app::toUtf8(app::GbkText::fromBytes(gbkBytes));
}

std::string utf8FromGbk(const app::GbkText& text)
{
    return app::toUtf8(text);
}

} // namespace testsupport

namespace app {

namespace {

std::string shown(const GbkText& text)
{
    const QByteArray bytes = QByteArray::fromStdString(text.bytes());
    // For example, the bytes 41 42 are shown as "AB" (GBK 41 42), with the hex bytes separated by
    // spaces.
    return "\"" + toUtf8(text) + "\" (GBK " + bytes.toHex(' ').toStdString() + ")";
}

} // namespace

void PrintTo(const GbkText& text, std::ostream* out)
{
    *out << shown(text);
}

char* toString(const GbkText& text)
{
    // qstrdup allocates with new[]. QtTest takes the string and deletes it after printing the
    // failure.
    return qstrdup(shown(text).c_str());
}

} // namespace app
