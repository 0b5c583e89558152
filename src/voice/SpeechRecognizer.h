#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/Text.h"

class QWidget;

namespace voice {

/** Languages and scopes that start() takes. */
constexpr std::int32_t kLanguageChinese = 0;
constexpr std::int32_t kLanguageEnglish = 1;
constexpr std::int32_t kScopeSystem = 0;  ///< hears whether or not the program has the focus
constexpr std::int32_t kScopeProgram = 1; ///< hears only while a window of the program has the focus

/**
 * Turns the microphone into phrases: dictation always, plus a word list whose phrases win when
 * spoken. Idle -> started (start) -> started with word list (setWordList) -> idle (stop).
 * Every operation reports failure only through its result.
 */
class SpeechRecognizer
{
public:
    /** A phrase as the word list holds it, or dictated text in the same code page. */
    using RecognizedHandler = std::function<void(const app::GbkText& phrase)>;
    /** Told, once per start that is loading, whether listening began (false: idle again). */
    using StartFinishedHandler = std::function<void(bool listening)>;

    virtual ~SpeechRecognizer() = default;

    /** Starts listening with dictation. False for codes other than 0/1, when already started, or on failure.
     */
    virtual bool start(std::int32_t language, std::int32_t scope) = 0;
    /** Loads the word list beside dictation (the list is forgotten by stop). False while idle or on failure.
     */
    virtual bool setWordList(const app::GbkTexts& words) = 0;
    /** Stops a running recognition. False while idle. */
    virtual bool stop() = 0;
    /** Opens the training dialog while started. False while idle. */
    virtual bool train() = 0;
    /** True between a successful start and stop. */
    virtual bool isStarted() const = 0;
    /**
     * True while started with an engine of another language than the one start() asked for, because
     * none of that language is installed.
     */
    virtual bool listensWithStandIn() const { return false; }
    /**
     * True while a start that returned true is still loading its model, away from the GUI thread: it
     * counts as started (stop cancels it without waiting, a word list given meanwhile is used once
     * loaded), and the start-finished handler says how it ended. A recognizer that loads within
     * start() never is.
     */
    virtual bool isLoading() const { return false; }

    /** The handler of the recognized event: called synchronously on the GUI thread, once per phrase, in
     * order. */
    void setRecognizedHandler(RecognizedHandler handler) { m_recognized = std::move(handler); }
    /** The handler told on the GUI thread when a loading start has finished; not told after a stop. */
    void setStartFinishedHandler(StartFinishedHandler handler) { m_startFinished = std::move(handler); }

protected:
    void raiseRecognized(const app::GbkText& phrase)
    {
        if (m_recognized)
            m_recognized(phrase);
    }
    void raiseStartFinished(bool listening)
    {
        if (m_startFinished)
            m_startFinished(listening);
    }

private:
    RecognizedHandler m_recognized;
    StartFinishedHandler m_startFinished;
};

/** The real recognizer, living on the host window (the recognition window). */
std::unique_ptr<SpeechRecognizer> createSpeechRecognizer(QWidget* hostWindow);

} // namespace voice
