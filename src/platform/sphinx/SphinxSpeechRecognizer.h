#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMetaObject>
#include <QPointer>

#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/EngineLoading.h"
#include "platform/sphinx/ListeningSession.h"
#include "voice/SpeechRecognizer.h"

class QObject;

namespace platform::sphinx {

/** Shows the user training of the engine over the host and returns once it has been closed. */
using TrainingRunner = std::function<void(QObject* host, const Engine& engine)>;

/**
 * The speech recognizer over pocketsphinx. Idle until start() chooses an engine; it is then loaded
 * on a thread of its own (EngineLoading) and a worker begins to listen once it is. start() returns
 * true as soon as the loading has begun: the recognizer counts as started from then, and the
 * start-finished handler tells whether listening began, once the worker's first attempt to open the
 * microphone is over (so that speech after it is heard; a failed attempt is retried, as later ones are).
 * Phrases reach the GUI thread as a queued call on a hidden object that lives on the host window, where they
 * are fetched one at a time and handed to the recognized handler.
 */
class SphinxSpeechRecognizer : public voice::SpeechRecognizer
{
public:
    struct Options
    {
        std::function<std::vector<Engine>()> engines = installedEngines;
        AudioSourceFactory audio;                      ///< the default PulseAudio source when empty
        std::chrono::milliseconds retryInterval{3000}; ///< between attempts to reach the microphone
        PhraseDecoder::Readings readings; ///< readings of hanzi; the built-in GBK table when empty
        Phonemiser phonemiser;            ///< letter-to-sound for words no dictionary holds; none when empty
        PhraseDecoder::CostlyItem costly; ///< items that start a program: taken on stronger evidence
        /** Where what was learnt about the microphone is kept between starts; nowhere when empty. */
        std::filesystem::path meanFile;
        /** The training dialog, which lives above the platforms; train() refuses when empty. */
        TrainingRunner training;
        /** The program run with kEngineProbeFlag to try an engine the user added: this one. */
        std::filesystem::path probeProgram = "/proc/self/exe";
        /** How long that trial load may take before the engine counts as unusable. */
        std::chrono::milliseconds probeDeadline{30000};
    };

    SphinxSpeechRecognizer(QObject* hostWindow, Options options);
    explicit SphinxSpeechRecognizer(QObject* hostWindow);
    ~SphinxSpeechRecognizer() override;

    bool start(std::int32_t language, std::int32_t scope) override;
    bool setWordList(const app::GbkTexts& words) override;
    bool stop() override;
    bool train() override;
    bool isStarted() const override;
    bool listensWithStandIn() const override { return m_session && m_standIn; }
    bool isLoading() const override { return m_loading != nullptr || m_opening; }

    /**
     * Waits up to `timeout` for a loading start to finish, the first attempt to open the microphone
     * included, and handles its end at once (the queued notifications then find nothing to do). True
     * when nothing is loading any more.
     */
    bool waitUntilLoaded(std::chrono::milliseconds timeout);
    /** The engine in use while started: while loading, the first choice, which may yet fail. */
    std::optional<Engine> currentEngine() const;
    /** True while a word list is given (it is in use once built). */
    bool hasWordList() const { return m_hasWordList; }
    /** Waits up to `timeout` for the model to load and the word list given last to be in use. */
    bool waitForWordList(std::chrono::milliseconds timeout);
    /** The phrases of the word list in use. */
    std::size_t wordListSize() const { return m_session ? m_session->wordListSize() : 0; }
    /** How many phrases wait for the notification to deliver them. */
    std::size_t pendingPhrases() const { return m_session ? m_session->pendingPhrases() : 0; }
    /** Delivers the phrases queued so far, as the queued notification does. */
    void deliverPending();

protected:
    /** Runs the user training of the engine in use (the modal training dialog); true once it closed,
     * false when there is none to run. */
    virtual bool runTraining(const Engine& engine);

private:
    /** A call for another thread: runs `call` on the GUI thread, queued, while the host window lives. */
    std::function<void()> onGuiThread(std::function<void()> call) const;
    void updateHearing();
    void endSession();
    void loadingFinished(std::uint64_t serial);
    void firstOpenTried(std::uint64_t serial);
    void cancelLoading();

    Options m_options;
    struct NotifyTarget;
    QPointer<QObject> m_notifier;
    std::shared_ptr<NotifyTarget> m_target;
    QMetaObject::Connection m_focusConnection;
    std::int32_t m_scope = 0;
    std::optional<Engine> m_engine;
    bool m_hasWordList = false;
    app::GbkText m_wanted;  ///< the description the last start asked for
    bool m_standIn = false; ///< the engine's description is not the one asked for
    std::unique_ptr<ListeningSession> m_session;
    std::unique_ptr<EngineLoading> m_loading;
    std::uint64_t m_loadingSerial = 0; ///< tells the notification of a cancelled loading from the current one
    bool m_opening = false; ///< loaded, the worker's first attempt to open the microphone not yet over
    std::optional<app::GbkTexts> m_wordsWhileLoading;
    EngineLoading::Verdicts m_tried; ///< trial loads of this window's opening: not repeated
    bool m_training = false;         ///< the training dialog is open: nothing is heard or delivered
};

/**
 * The recognizer as the program uses it: what it learns about the microphone is kept in the user's
 * file between starts. Letter-to-sound comes from the phonemiser the program plugs in (a speech
 * synthesiser's), so this library depends on none; none when empty. `costly` names the items whose
 * recognition starts a program (none when empty).
 */
std::unique_ptr<voice::SpeechRecognizer> createSpeechRecognizer(QObject* hostWindow, Phonemiser phonemiser,
                                                                TrainingRunner training,
                                                                PhraseDecoder::CostlyItem costly);

} // namespace platform::sphinx
