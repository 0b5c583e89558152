#include "voice/PhraseActions.h"

#include "app/AppState.h"
#include "app/GbkCodec.h"
#include "app/HostServices.h"
#include "voice/KeyInjector.h"
#include "voice/RecognitionRules.h"

namespace voice {

void actOnPhrase(const app::GbkText& phrase, app::HostServices& host, KeyInjector& keys)
{
    const app::AppState& state = app::appState();
    if (isTriggerWord(phrase))
        host.runProgram(state.chatCommandLine, false);

    if (isTrueWord(state.autoPaste)) {
        // The keystroke goes out whatever the clipboard said: it then pastes what the clipboard holds.
        host.setClipboardText(app::toQString(phrase));
        keys.pressKeys({Qt::Key_Control, Qt::Key_V});
    }
}

} // namespace voice
