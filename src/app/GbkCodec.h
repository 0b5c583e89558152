#pragma once

#include <QString>

#include "app/Text.h"

namespace app {

/**
 * Converts between the system's GBK texts and Qt's strings at the widget and file-name boundary.
 * A character that GBK lacks becomes "?"; an undecodable byte (a lone lead byte at the end
 * included) becomes U+FFFD rather than vanishing.
 */
QString gbkToQString(const Text& gbk);
Text qStringToGbk(const QString& text);

/** GBK to UTF-8 bytes and back, with the same substitution rules. */
std::string gbkToUtf8(const Text& gbk);
Text utf8ToGbk(const std::string& utf8);

} // namespace app
