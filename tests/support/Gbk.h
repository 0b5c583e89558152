#pragma once

#include <string>

#include <QString>

namespace testsupport {

/**
 * The GBK bytes of a text written in the test in UTF-8 (or as a QString), as the program keeps its
 * texts. A character GBK lacks becomes "?".
 */
std::string gbk(const char* utf8);
std::string gbk(const std::string& utf8);
std::string gbk(const QString& text);

/** GBK bytes back as UTF-8, for messages and comparisons with UTF-8 literals. */
std::string utf8FromGbk(const std::string& gbkBytes);

} // namespace testsupport
