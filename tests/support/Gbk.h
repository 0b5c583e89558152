#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <QString>

#include "app/Text.h"

namespace testsupport {

/**
 * The GBK bytes of a text written in the test in UTF-8 (or as a QString), as files hold them.
 * A character GBK lacks becomes "?".
 */
std::string gbk(const char* utf8);
std::string gbk(const std::string& utf8);
std::string gbk(const QString& text);

/** The same as a GBK text, as the program keeps its texts. */
app::GbkText gbkText(const char* utf8);
app::GbkText gbkText(const QString& text);

/** Bytes written in the test that are GBK already (ASCII, or escapes of GBK pairs). */
inline app::GbkText gbkBytes(std::string bytes)
{
    return app::GbkText::fromBytes(std::move(bytes));
}

/** Texts written in the test as their GBK bytes. */
app::GbkTexts gbkBytesList(const std::vector<std::string>& bytes);

/** The texts' GBK bytes, for comparisons with lists written in the test. */
std::vector<std::string> bytesOf(const app::GbkTexts& texts);

/** GBK bytes decoded, for comparisons with what a window shows. */
QString qStringFromGbk(const std::string& gbkBytes);

/** GBK bytes or a GBK text back as UTF-8, for messages and comparisons with UTF-8 literals. */
std::string utf8FromGbk(const std::string& gbkBytes);
std::string utf8FromGbk(const app::GbkText& text);

} // namespace testsupport

namespace app {

/** How GoogleTest and QtTest show a GBK text in a failure: as UTF-8, then its bytes. */
void PrintTo(const GbkText& text, std::ostream* out);
char* toString(const GbkText& text);

} // namespace app
