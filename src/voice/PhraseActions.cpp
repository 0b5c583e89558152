#include "voice/PhraseActions.h"

#include "app/AppState.h"
#include "app/HostServices.h"
#include "voice/KeyInjector.h"
#include "voice/RecognitionRules.h"

namespace voice {

void actOnPhrase(const app::Text& phrase)
{
    const app::AppState& state = app::appState();
    if (isTriggerWord(phrase))
        app::hostServices().runProgram(state.chatCommandLine, false);

    if (isTrueWord(state.autoPaste)) {
        // The keystroke goes out whatever the clipboard said: it then pastes what the clipboard holds.
        app::hostServices().setClipboardText(phrase);
        keyInjector().pressKeys({Qt::Key_Control, Qt::Key_V});
    }
}

} // namespace voice
