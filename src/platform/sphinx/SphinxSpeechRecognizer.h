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
#include "platform/sphinx/ListeningSession.h"
#include "voice/SpeechRecognizer.h"

class QObject;

namespace platform::sphinx {

/** Shows the user training of the engine over the host and returns once it has been closed. */
using TrainingRunner = std::function<void(QObject* host, const Engine& engine)>;

/**
 * The speech recognizer over pocketsphinx. Idle until start() loads the chosen engine and a worker
 * begins to listen; phrases reach the GUI thread as a queued call on a hidden object that lives on
 * the host window, where they are fetched one at a time and handed to the recognized handler.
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
        /** Where what was learnt about the microphone is kept between starts; nowhere when empty. */
        std::filesystem::path meanFile;
        /** The training dialog, which lives above the platforms; train() refuses when empty. */
        TrainingRunner training;
    };

    SphinxSpeechRecognizer(QObject* hostWindow, Options options);
    explicit SphinxSpeechRecognizer(QObject* hostWindow);
    ~SphinxSpeechRecognizer() override;

    bool start(std::int32_t language, std::int32_t scope) override;
    bool setWordList(const app::TextArray& words) override;
    bool stop() override;
    bool train() override;
    bool isStarted() const override;
    bool listensWithStandIn() const override { return m_session && m_standIn; }

    /** The engine in use while started. */
    std::optional<Engine> currentEngine() const;
    /** True while a word list is given (it is in use once built). */
    bool hasWordList() const { return m_hasWordList; }
    /** Waits up to `timeout` for the word list given last to be in use. */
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
    void updateHearing();
    void endSession();

    Options m_options;
    struct NotifyTarget;
    QPointer<QObject> m_notifier;
    std::shared_ptr<NotifyTarget> m_target;
    QMetaObject::Connection m_focusConnection;
    std::int32_t m_scope = 0;
    std::optional<Engine> m_engine;
    bool m_hasWordList = false;
    bool m_standIn = false; ///< the engine's description is not the one asked for
    std::unique_ptr<ListeningSession> m_session;
    bool m_training = false; ///< the training dialog is open: nothing is heard or delivered
};

/**
 * The recognizer as the program uses it: what it learns about the microphone is kept in the user's
 * file between starts. Letter-to-sound comes from the phonemiser the program plugs in (a speech
 * synthesiser's), so this library depends on none; none when empty.
 */
std::unique_ptr<voice::SpeechRecognizer> createSpeechRecognizer(QObject* hostWindow, Phonemiser phonemiser,
                                                                TrainingRunner training);

} // namespace platform::sphinx
