#pragma once

#include <QString>

#include "app/Text.h"

namespace app {

/**
 * The only ways between a GBK text and Qt's strings or UTF-8, used where a stored or compared text
 * meets the windows, a file name or a library that speaks UTF-8,
 * through the code page's tables (GbkTables.h): the platform converter's mapping, without loading
 * it. A character that GBK lacks becomes "?", half a surrogate pair included, except the invisible
 * ones (soft hyphen, zero-width space, ...), which are left out; an undecodable byte (a lone lead
 * byte at the end included) becomes U+FFFD rather than vanishing.
 */
QString toQString(const GbkText& gbk);
GbkText gbkFromQString(const QString& text);

/** GBK to UTF-8 bytes and back, with the same substitution rules. */
std::string toUtf8(const GbkText& gbk);
GbkText gbkFromUtf8(const std::string& utf8);

} // namespace app
