#pragma once

#include "app/Text.h"

namespace app {
class HostServices;
}

namespace voice {

class KeyInjector;

/**
 * What a recognised phrase does once it stands in the transcript, in this order: a trigger word
 * starts the chat program (app::appState().chatCommandLine, no shell, not waited for; a failed
 * start is silent); then, when app::appState().autoPaste is exactly "真", the phrase goes to the
 * clipboard and Ctrl+V is sent to the focused program, also when the clipboard could not be set.
 */
void actOnPhrase(const app::GbkText& phrase, app::HostServices& host, KeyInjector& keys);

} // namespace voice
