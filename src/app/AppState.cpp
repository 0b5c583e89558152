/*
 * One AppState lives in a function-local static, built on first call; the test reset assigns it a
 * default-built record.
 */
#include "app/AppState.h"

namespace app {

void AppState::release()
{
    speechVoice.reset();
    languageCode.clear();
    scopeCode.clear();
    // The list ends empty here; a reset instead restores its 6500 empty texts.
    commandWords.clear();
    autoPaste.clear();
    openingStamp.clear();
    settingsPath.clear();
    autoStartOnShow.clear();
    autoStartOnOpen.clear();
    commandWordsFile.clear();
    chatCommandLine.clear();
}

AppState& appState()
{
    static AppState state;
    return state;
}

void resetAppStateForTesting()
{
    appState() = AppState{};
}

} // namespace app
