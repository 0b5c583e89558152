#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/Text.h"

namespace speech {
class SpeechVoice;
}

namespace app {

/** Number of empty texts the word list holds before the recognition window first replaces it. */
constexpr std::size_t kInitialCommandWordCount = 6500;

/** The process-wide record that the windows' handlers share. GUI thread only. */
struct AppState
{
    std::shared_ptr<speech::SpeechVoice> speechVoice; ///< may be null before start-up; may be unavailable
    std::int32_t conversionCount = 0;
    std::int32_t recognitionActive = 0;
    GbkText languageCode;
    GbkText scopeCode;
    GbkTexts commandWords = GbkTexts(kInitialCommandWordCount);
    GbkText autoPaste;
    GbkText openingStamp;
    std::filesystem::path settingsPath; ///< native path: the run directory never round-trips through GBK
    GbkText autoStartOnShow;
    GbkText autoStartOnOpen;
    ByteBlock commandWordsFile;
    /** The chat program's command line for this opening of the recognition window. */
    GbkText chatCommandLine;
    /** The user was told that no Chinese engine is installed: once per run of the program. */
    bool standInEngineNoticeShown = false;

    /** Releases everything, in the shut-down order: the voice first, then the texts and the list. */
    void release();
};

/** The one record of the process. */
AppState& appState();

/** Puts the record back to its initial values; for tests. */
void resetAppStateForTesting();

} // namespace app
