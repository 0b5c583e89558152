#include "platform/sphinx/SphinxSpeechRecognizer.h"

#include <mutex>

#include <QGuiApplication>
#include <QObject>

#include "app/GbkCodec.h"
#include "app/Logging.h"
#include "platform/sphinx/CepstralMeanStore.h"
#include "platform/sphinx/PulseAudioSource.h"
#include "platform/sphinx/SessionRetirement.h"
#include "platform/sphinx/training/Adaptation.h"

namespace platform::sphinx {

// The worker posts to the hidden object only while it exists; its destruction clears the target
// under the same lock, so no notification is posted to an object being deleted.
struct SphinxSpeechRecognizer::NotifyTarget
{
    std::mutex lock;
    QObject* object = nullptr;
};

SphinxSpeechRecognizer::SphinxSpeechRecognizer(QObject* hostWindow)
    : SphinxSpeechRecognizer(hostWindow, Options{})
{
}

SphinxSpeechRecognizer::SphinxSpeechRecognizer(QObject* hostWindow, Options options)
    : m_options(std::move(options))
{
    if (!m_options.audio)
        m_options.audio = [] { return std::make_unique<PulseAudioSource>(); };
    // the hidden receiver dies with the host window; without one the recognizer refuses to work
    auto* notifier = new QObject(hostWindow);
    notifier->setObjectName(QStringLiteral("notifyWindow"));
    m_notifier = notifier;
    m_target = std::make_shared<NotifyTarget>();
    m_target->object = notifier;
    QObject::connect(notifier, &QObject::destroyed, [this, target = m_target] {
        {
            std::lock_guard lock(target->lock);
            target->object = nullptr;
        }
        // the host window went first: nobody is left to hear
        endSession();
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_focusConnection = QObject::connect(app, &QGuiApplication::applicationStateChanged, notifier,
                                             [this](Qt::ApplicationState) { updateHearing(); });
}

SphinxSpeechRecognizer::~SphinxSpeechRecognizer()
{
    QObject::disconnect(m_focusConnection);
    endSession();
    delete m_notifier.data(); // notifications still queued go with it
}

bool SphinxSpeechRecognizer::start(std::int32_t language, std::int32_t scope)
{
    if (!m_notifier || (language != 0 && language != 1) || (scope != 0 && scope != 1) || m_session)
        return false;
    const app::Text wanted = wantedDescription(language);
    auto engine = chooseEngine(m_options.engines(), wanted);
    if (!engine) {
        qCDebug(lcRecognizer) << "no speech engine is installed: recognition does not start";
        return false;
    }
    qCDebug(lcRecognizer).noquote() << "engine" << app::gbkToQString(engine->description) << "from"
                                    << QString::fromStdString(engine->acousticModel.string())
                                    << (engine->description == wanted
                                            ? QString()
                                            : "in place of " + app::gbkToQString(wanted));
    auto decoder = PhraseDecoder::create(*engine, m_options.readings, m_options.phonemiser);
    if (!decoder) {
        qCDebug(lcRecognizer) << "the engine's model could not be loaded: recognition does not start";
        return false;
    }
    if (!m_options.meanFile.empty()) {
        // what the microphone sounded like last time: the first utterance is heard as well as later ones
        const auto mean = CepstralMeanStore(m_options.meanFile).load(training::engineId(*engine));
        if (mean && !decoder->setCepstralMean(*mean))
            qCDebug(lcRecognizer) << "stored cepstral mean does not fit the model; its default is used";
    }

    auto notify = [this, target = m_target] {
        std::lock_guard lock(target->lock);
        if (target->object)
            QMetaObject::invokeMethod(
                target->object, [this] { deliverPending(); }, Qt::QueuedConnection);
    };
    m_scope = scope;
    m_standIn = engine->description != wanted;
    m_engine = std::move(engine);
    m_hasWordList = false;
    m_session = std::make_unique<ListeningSession>(std::move(decoder), m_options.audio, std::move(notify),
                                                   m_options.retryInterval);
    updateHearing();
    return true;
}

bool SphinxSpeechRecognizer::setWordList(const app::TextArray& words)
{
    if (!m_notifier || !m_session)
        return false;
    // built on the session's builder thread; a short list is in use before this returns
    m_session->loadWordList(words);
    m_hasWordList = true;
    waitForWordList(std::chrono::milliseconds(150));
    return true;
}

bool SphinxSpeechRecognizer::waitForWordList(std::chrono::milliseconds timeout)
{
    return m_session && m_session->waitForWordList(timeout);
}

bool SphinxSpeechRecognizer::stop()
{
    if (!m_notifier || !m_session)
        return false;
    endSession();
    m_engine.reset();
    m_hasWordList = false;
    return true;
}

bool SphinxSpeechRecognizer::train()
{
    if (!m_notifier || !m_session || !m_engine || m_training)
        return false;
    // the prompts the user reads must not reach the transcript: nothing is heard while the dialog is open
    QPointer<QObject> alive = m_notifier;
    m_training = true;
    updateHearing();
    const bool shown = runTraining(Engine(*m_engine));
    if (!alive)
        return shown; // the host window, and this recognizer with it, went away meanwhile
    m_training = false;
    updateHearing();
    // phrases heard before the dialog opened arrive now
    QMetaObject::invokeMethod(
        m_notifier.data(), [this] { deliverPending(); }, Qt::QueuedConnection);
    return shown;
}

bool SphinxSpeechRecognizer::runTraining(const Engine& engine)
{
    if (!m_options.training)
        return false;
    m_options.training(m_notifier->parent(), engine);
    return true;
}

bool SphinxSpeechRecognizer::isStarted() const
{
    return m_session != nullptr;
}

std::optional<Engine> SphinxSpeechRecognizer::currentEngine() const
{
    return m_engine;
}

void SphinxSpeechRecognizer::deliverPending()
{
    // the session is looked up again after every handler: one that stops ends the delivery
    while (m_session && !m_training) {
        auto phrase = m_session->takePhrase();
        if (!phrase)
            break;
        raiseRecognized(*phrase);
    }
}

void SphinxSpeechRecognizer::endSession()
{
    if (!m_session)
        return;
    SessionRetirement::Afterwards storeMean;
    if (m_engine && !m_options.meanFile.empty())
        storeMean = [file = m_options.meanFile,
                     engine = training::engineId(*m_engine)](const std::vector<float>& mean) {
            if (!mean.empty())
                CepstralMeanStore(file).store(engine, mean);
        };
    // the worker may be in a search pass that cannot be interrupted: it ends without us waiting
    SessionRetirement::instance().retire(std::move(m_session), std::move(storeMean));
}

void SphinxSpeechRecognizer::updateHearing()
{
    if (!m_session)
        return;
    bool focused = false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        focused = QGuiApplication::applicationState() == Qt::ApplicationActive;
    m_session->setHearing(!m_training && (m_scope == 0 || focused));
}

std::unique_ptr<voice::SpeechRecognizer> createSpeechRecognizer(QObject* hostWindow, Phonemiser phonemiser,
                                                                TrainingRunner training)
{
    SphinxSpeechRecognizer::Options options;
    options.phonemiser = std::move(phonemiser);
    options.training = std::move(training);
    options.meanFile = CepstralMeanStore::defaultFile();
    return std::make_unique<SphinxSpeechRecognizer>(hostWindow, options);
}

} // namespace platform::sphinx
