#pragma once

#include <QString>

#include "app/Text.h"

namespace app {

/**
 * Converts between the system's GBK texts and Qt's strings at the widget and file-name boundary,
 * through the code page's tables (GbkTables.h): the platform converter's mapping, without loading
 * it. A character that GBK lacks becomes "?", half a surrogate pair included, except the invisible
 * ones (soft hyphen, zero-width space, ...), which are left out; an undecodable byte (a lone lead
 * byte at the end included) becomes U+FFFD rather than vanishing.
 */
QString gbkToQString(const Text& gbk);
Text qStringToGbk(const QString& text);

/** GBK to UTF-8 bytes and back, with the same substitution rules. */
std::string gbkToUtf8(const Text& gbk);
Text utf8ToGbk(const std::string& utf8);

/** The same conversions for a GbkText: the only ways between it and Qt's strings or UTF-8. */
QString toQString(const GbkText& gbk);
GbkText gbkFromQString(const QString& text);
std::string toUtf8(const GbkText& gbk);
GbkText gbkFromUtf8(const std::string& utf8);

} // namespace app
