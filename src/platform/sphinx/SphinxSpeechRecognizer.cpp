#include "platform/sphinx/SphinxSpeechRecognizer.h"

#include <algorithm>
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

std::function<void()> SphinxSpeechRecognizer::onGuiThread(std::function<void()> call) const
{
    return [target = m_target, call = std::move(call)] {
        std::lock_guard lock(target->lock);
        if (target->object)
            QMetaObject::invokeMethod(target->object, call, Qt::QueuedConnection);
    };
}

bool SphinxSpeechRecognizer::start(std::int32_t language, std::int32_t scope)
{
    if (!m_notifier || (language != 0 && language != 1) || (scope != 0 && scope != 1) || m_session ||
        m_loading)
        return false;
    const app::GbkText wanted = wantedDescription(language);
    std::vector<Engine> engines = m_options.engines();
    auto engine = chooseEngine(engines, wanted);
    if (!engine) {
        qCDebug(lcRecognizer) << "no speech engine is installed: recognition does not start";
        return false;
    }
    qCDebug(lcRecognizer).noquote() << "engine" << app::toQString(engine->description) << "from"
                                    << QString::fromStdString(engine->acousticModel.string())
                                    << (engine->description == wanted
                                            ? QString()
                                            : "in place of " + app::toQString(wanted));
    EngineLoading::Plan plan{std::move(engines),
                             wanted,
                             m_tried,
                             m_options.readings,
                             m_options.phonemiser,
                             m_options.costly,
                             m_options.meanFile,
                             m_options.probeProgram,
                             m_options.probeDeadline};
    const std::uint64_t serial = ++m_loadingSerial;
    auto finished = onGuiThread([this, serial] { loadingFinished(serial); });
    m_scope = scope;
    m_wanted = wanted;
    m_engine = std::move(engine);
    m_hasWordList = false;
    m_wordsWhileLoading.reset();
    m_loading = std::make_unique<EngineLoading>(std::move(plan), std::move(finished));
    return true;
}

void SphinxSpeechRecognizer::loadingFinished(std::uint64_t serial)
{
    if (serial != m_loadingSerial || !m_loading)
        return; // a loading that was cancelled, or one handled by waitUntilLoaded already
    auto outcome = m_loading->takeOutcome();
    m_loading.reset(); // finished: nothing left to wait for
    m_tried = std::move(outcome.tried);
    auto decoder = std::move(outcome.decoder);
    auto words = std::move(m_wordsWhileLoading);
    m_wordsWhileLoading.reset();
    if (!decoder) {
        m_engine.reset();
        m_hasWordList = false;
        raiseStartFinished(false);
        return;
    }
    m_engine = std::move(outcome.engine);
    m_standIn = m_engine->description != m_wanted;
    auto notify = onGuiThread([this] { deliverPending(); });
    // The start is over once the microphone is open (or the first attempt failed and retries
    // began): the caption must not promise listening while speech would still be lost.
    auto opened = onGuiThread([this, serial] { firstOpenTried(serial); });
    m_opening = true;
    m_session = std::make_unique<ListeningSession>(std::move(decoder), m_options.audio, std::move(notify),
                                                   m_options.retryInterval, std::move(opened));
    if (words)
        m_session->loadWordList(std::move(*words));
    updateHearing();
}

void SphinxSpeechRecognizer::firstOpenTried(std::uint64_t serial)
{
    if (serial != m_loadingSerial || !m_opening)
        return; // a session stopped meanwhile, or one handled by waitUntilLoaded already
    m_opening = false;
    raiseStartFinished(true);
}

bool SphinxSpeechRecognizer::waitUntilLoaded(std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    if (m_loading) {
        if (!m_loading->waitFinished(timeout))
            return false;
        loadingFinished(m_loadingSerial);
    }
    if (!m_opening)
        return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (!m_session->waitForFirstOpen(std::max(left, std::chrono::milliseconds(0))))
        return false;
    firstOpenTried(m_loadingSerial);
    return true;
}

void SphinxSpeechRecognizer::cancelLoading()
{
    if (!m_loading)
        return;
    m_loading->cancel();
    // a model being read by pocketsphinx cannot be interrupted: it ends on the retiring thread
    SessionRetirement::instance().retire(
        [loading = std::shared_ptr<EngineLoading>(std::move(m_loading))]() mutable { loading.reset(); });
    m_wordsWhileLoading.reset();
}

bool SphinxSpeechRecognizer::setWordList(const app::GbkTexts& words)
{
    if (!m_notifier || (!m_session && !m_loading))
        return false;
    if (m_loading) {
        m_wordsWhileLoading = words;
        m_hasWordList = true;
        return true;
    }
    // built on the session's builder thread; a short list is in use before this returns
    m_session->loadWordList(words);
    m_hasWordList = true;
    waitForWordList(std::chrono::milliseconds(150));
    return true;
}

bool SphinxSpeechRecognizer::waitForWordList(std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    if (!waitUntilLoaded(timeout))
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return m_session && m_session->waitForWordList(std::max(left, std::chrono::milliseconds(0)));
}

bool SphinxSpeechRecognizer::stop()
{
    if (!m_notifier || (!m_session && !m_loading))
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
    return m_session || m_loading;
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
    cancelLoading();
    m_opening = false;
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
                                                                TrainingRunner training,
                                                                PhraseDecoder::CostlyItem costly)
{
    SphinxSpeechRecognizer::Options options;
    options.costly = std::move(costly);
    options.phonemiser = std::move(phonemiser);
    options.training = std::move(training);
    options.meanFile = CepstralMeanStore::defaultFile();
    return std::make_unique<SphinxSpeechRecognizer>(hostWindow, options);
}

} // namespace platform::sphinx
