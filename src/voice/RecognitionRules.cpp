/*
 * Maps raw setting words from the profile to the codes and flags the recognition window uses, and
 * recognises trigger phrases. Each check compares byte for byte with the stored form of a settings
 * word. Anything that does not match exactly, an empty setting included, takes the default branch:
 * code "0", false, or the default chat command line.
 */
#include "voice/RecognitionRules.h"

#include <algorithm>
#include <array>

#include "app/GbkCodec.h"
#include "settings/SettingsKeys.h"

namespace voice {

app::GbkText languageCodeOf(const app::GbkText& languageSetting)
{
    return app::GbkText::fromBytes(languageSetting == settings::stored(settings::kWordEnglish) ? "1" : "0");
}

app::GbkText scopeCodeOf(const app::GbkText& scopeSetting)
{
    return app::GbkText::fromBytes(scopeSetting == settings::stored(settings::kWordProgramOnly) ? "1" : "0");
}

bool isTrueWord(const app::GbkText& setting)
{
    return setting == settings::stored(settings::kWordTrue);
}

bool isYesWord(const app::GbkText& setting)
{
    return setting == settings::stored(settings::kWordYes);
}

app::GbkText autoStartWord(bool ticked)
{
    return settings::stored(ticked ? settings::kWordTrue : settings::kWordFalse);
}

bool isTriggerWord(const app::GbkText& phrase)
{
    // Built on the first call and converted from UTF-8, so the comparison is between GBK bytes on
    // both sides.
    static const std::array<app::GbkText, 4> triggers{app::gbkFromUtf8("说1"), app::gbkFromUtf8("所以"),
                                                      app::gbkFromUtf8("说"), app::gbkFromUtf8("书")};
    return std::find(triggers.begin(), triggers.end(), phrase) != triggers.end();
}

app::GbkText defaultChatCommandLine()
{
    return app::gbkFromUtf8("D:\\聊天工具\\赛博QQ\\CyboQQ-v2.4\\CyboQQ\\CyboQQ.exe");
}

app::GbkText chatCommandLineOf(const app::GbkText& chatSetting)
{
    return chatSetting.empty() ? defaultChatCommandLine() : chatSetting;
}

} // namespace voice
