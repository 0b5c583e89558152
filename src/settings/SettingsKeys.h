#pragma once

#include <string_view>

namespace settings {

/** The settings file beside the executable, and the one section that holds every value. */
inline constexpr std::string_view kSettingsFileName = "test.ini";
inline constexpr std::string_view kSection = "sys";

/** Keys of the section "sys". Values are the words the user picked, never numbers. */
inline constexpr std::string_view kLanguageKey = "sbfs";       ///< kWordChinese or kWordEnglish
inline constexpr std::string_view kScopeKey = "sbqy";          ///< kWordSystem or kWordProgramOnly
inline constexpr std::string_view kStartOnShowKey = "sxhzdkq"; ///< kWordTrue or kWordFalse
inline constexpr std::string_view kStartOnOpenKey = "sfzdyx";  ///< kWordYes or kWordNo
inline constexpr std::string_view kAutoPasteKey = "zdzt";      ///< kWordTrue or kWordFalse
/** The chat program's command line; read by the recognition window, never written by us. */
inline constexpr std::string_view kChatCommandKey = "ltcx";

/**
 * The stored words, as GBK bytes. Readers compare values with them byte for byte; any other
 * value, the empty one included, counts as the reader's default.
 */
inline constexpr std::string_view kWordChinese = "\xD6\xD0\xCE\xC4";                     // 中文
inline constexpr std::string_view kWordEnglish = "\xD3\xA2\xCE\xC4";                     // 英文
inline constexpr std::string_view kWordSystem = "\xCF\xB5\xCD\xB3";                      // 系统
inline constexpr std::string_view kWordProgramOnly = "\xB3\xCC\xD0\xF2\xB1\xBE\xC9\xED"; // 程序本身
inline constexpr std::string_view kWordYes = "\xCA\xC7\xB5\xC4";                         // 是的
inline constexpr std::string_view kWordNo = "\xB2\xBB\xBA\xC3";                          // 不好
inline constexpr std::string_view kWordTrue = "\xD5\xE6";                                // 真
inline constexpr std::string_view kWordFalse = "\xBC\xD9";                               // 假

} // namespace settings
