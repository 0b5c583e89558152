#include "voice/RecognitionRules.h"

#include <algorithm>
#include <array>

#include "app/GbkCodec.h"
#include "settings/SettingsKeys.h"

namespace voice {

app::Text languageCodeOf(const app::Text& languageSetting)
{
    return languageSetting == settings::kWordEnglish ? "1" : "0";
}

app::Text scopeCodeOf(const app::Text& scopeSetting)
{
    return scopeSetting == settings::kWordProgramOnly ? "1" : "0";
}

bool isTrueWord(const app::Text& setting)
{
    return setting == settings::kWordTrue;
}

bool isYesWord(const app::Text& setting)
{
    return setting == settings::kWordYes;
}

app::Text autoStartWord(bool ticked)
{
    return app::Text(ticked ? settings::kWordTrue : settings::kWordFalse);
}

bool isTriggerWord(const app::Text& phrase)
{
    static const std::array<app::Text, 4> triggers{app::utf8ToGbk("说1"), app::utf8ToGbk("所以"),
                                                   app::utf8ToGbk("说"), app::utf8ToGbk("书")};
    return std::find(triggers.begin(), triggers.end(), phrase) != triggers.end();
}

app::Text defaultChatCommandLine()
{
    return app::utf8ToGbk("D:\\聊天工具\\赛博QQ\\CyboQQ-v2.4\\CyboQQ\\CyboQQ.exe");
}

app::Text chatCommandLineOf(const app::Text& chatSetting)
{
    return chatSetting.empty() ? defaultChatCommandLine() : chatSetting;
}

} // namespace voice
