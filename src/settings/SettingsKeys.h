#pragma once

#include "app/Text.h"

namespace settings {

/** The settings file beside the executable, and the one section that holds every value. */
inline constexpr char kSettingsFileName[] = "test.ini";
inline constexpr char kSection[] = "sys";

/** Keys of the section "sys". Values are the words the user picked, never numbers. */
inline constexpr char kLanguageKey[] = "sbfs";       ///< kWordChinese or kWordEnglish
inline constexpr char kScopeKey[] = "sbqy";          ///< kWordSystem or kWordProgramOnly
inline constexpr char kStartOnShowKey[] = "sxhzdkq"; ///< kWordTrue or kWordFalse
inline constexpr char kStartOnOpenKey[] = "sfzdyx";  ///< kWordYes or kWordNo
inline constexpr char kAutoPasteKey[] = "zdzt";      ///< kWordTrue or kWordFalse
/** The chat program's command line; read by the recognition window, never written by us. */
inline constexpr char kChatCommandKey[] = "ltcx";

/**
 * The stored words, as GBK bytes. Readers compare values with them byte for byte; any other
 * value, the empty one included, counts as the reader's default.
 */
inline constexpr char kWordChinese[] = "\xD6\xD0\xCE\xC4";                     // 中文
inline constexpr char kWordEnglish[] = "\xD3\xA2\xCE\xC4";                     // 英文
inline constexpr char kWordSystem[] = "\xCF\xB5\xCD\xB3";                      // 系统
inline constexpr char kWordProgramOnly[] = "\xB3\xCC\xD0\xF2\xB1\xBE\xC9\xED"; // 程序本身
inline constexpr char kWordYes[] = "\xCA\xC7\xB5\xC4";                         // 是的
inline constexpr char kWordNo[] = "\xB2\xBB\xBA\xC3";                          // 不好
inline constexpr char kWordTrue[] = "\xD5\xE6";                                // 真
inline constexpr char kWordFalse[] = "\xBC\xD9";                               // 假

/** A name or a word above as the GBK text that the settings file holds and readers compare. */
inline app::GbkText stored(const char* gbkBytes)
{
    return app::GbkText::fromBytes(gbkBytes);
}

} // namespace settings
