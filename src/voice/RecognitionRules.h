#pragma once

#include "app/Text.h"

namespace voice {

/** "1" when the language setting is exactly "英文", "0" for anything else. */
app::GbkText languageCodeOf(const app::GbkText& languageSetting);

/** "1" when the scope setting is exactly "程序本身", "0" for anything else. */
app::GbkText scopeCodeOf(const app::GbkText& scopeSetting);

/** True for exactly "真": ticks the auto-start box, turns pasting on. */
bool isTrueWord(const app::GbkText& setting);

/** True for exactly "是的": recognition starts when the window opens. */
bool isYesWord(const app::GbkText& setting);

/** The auto-start setting's word for a ticked ("真") or unticked ("假") box. */
app::GbkText autoStartWord(bool ticked);

/** True when the phrase is, byte for byte and as a whole, one of "说1", "所以", "说", "书". */
bool isTriggerWord(const app::GbkText& phrase);

/** The command line the chat program is started with unless the settings name another. */
app::GbkText defaultChatCommandLine();

/** The configured chat command line, or the default one when the setting is missing or empty. */
app::GbkText chatCommandLineOf(const app::GbkText& chatSetting);

} // namespace voice
