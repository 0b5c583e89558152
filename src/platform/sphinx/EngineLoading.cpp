/*
 * Chooses and loads an engine on its own thread, started by the constructor. load() keeps choosing
 * with chooseEngine, vets the choice through mayLoad, which caches trial-load verdicts per
 * acoustic model folder, and builds a PhraseDecoder. An engine that fails is removed so the next
 * choice falls to the others, and the stored cepstral mean is applied once a decoder exists. run()
 * publishes the outcome under m_lock, sets m_done, wakes waitFinished and then calls `finished`.
 */
#include "platform/sphinx/EngineLoading.h"

#include "app/Logging.h"
#include "platform/sphinx/CepstralMeanStore.h"
#include "platform/sphinx/EngineProbe.h"
#include "platform/sphinx/ModelFiles.h"
#include "platform/sphinx/training/Adaptation.h"

namespace platform::sphinx {

namespace {

QString forLog(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

EngineLoading::EngineLoading(Plan plan, std::function<void()> finished)
    : m_plan(std::move(plan))
    , m_finished(std::move(finished))
{
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

EngineLoading::~EngineLoading()
{
    // Joining here means run() can no longer touch m_outcome or m_finished once the destructor
    // returns.
    m_thread.request_stop();
    m_thread.join();
}

void EngineLoading::cancel()
{
    m_thread.request_stop();
}

bool EngineLoading::waitFinished(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    // The predicate also covers a load that finished before the wait began.
    return m_changed.wait_for(lock, timeout, [this] { return m_done; });
}

EngineLoading::Outcome EngineLoading::takeOutcome()
{
    std::lock_guard lock(m_lock);
    // The decoder passes to the caller; a second call finds it null.
    return std::move(m_outcome);
}

void EngineLoading::run(std::stop_token stop)
{
    // Loading runs outside the lock, so waitFinished and takeOutcome are not held up for seconds.
    Outcome outcome = load(stop);
    {
        std::lock_guard lock(m_lock);
        // A cancelled load's decoder is dropped here on the loading thread, but m_done is still
        // set so that waiters wake.
        if (!stop.stop_requested())
            m_outcome = std::move(outcome);
        m_done = true;
    }
    m_changed.notify_all();
    // It is called outside the lock, so the callback may call takeOutcome without deadlocking on
    // the mutex.
    if (m_finished)
        m_finished();
}

bool EngineLoading::mayLoad(const Engine& engine, Verdicts& tried, std::stop_token stop) const
{
    if (engine.packaged)
        return true;
    const QString folder = forLog(engine.acousticModel.parent_path());
    if (const auto problem = engineFilesProblem(engine)) {
        qCInfo(lcRecognizer).noquote()
            << "engine in" << folder << "not used:" << QString::fromStdString(*problem);
        return false;
    }
    // The verdict is kept by acoustic model folder, so two engines sharing a folder share one
    // trial.
    if (const auto known = tried.find(engine.acousticModel); known != tried.end()) {
        if (!known->second)
            qCInfo(lcRecognizer).noquote()
                << "engine in" << folder << "not used: it failed its trial load before";
        return known->second;
    }
    const ProbeResult probe = probeEngine(engine, m_plan.probeProgram, m_plan.probeDeadline, stop);
    if (stop.stop_requested())
        return false; // a cancelled trial says nothing about the engine
    tried[engine.acousticModel] = probe.usable;
    if (!probe.usable)
        qCInfo(lcRecognizer).noquote()
            << "engine in" << folder << "not used for this opening:" << QString::fromStdString(probe.why);
    return probe.usable;
}

EngineLoading::Outcome EngineLoading::load(std::stop_token stop) const
{
    Outcome outcome;
    outcome.tried = m_plan.tried;
    std::vector<Engine> engines = m_plan.engines;
    // Each pass removes at least the chosen engine, which equals itself in both fields, so the
    // loop ends once the list is empty.
    while (const auto engine = chooseEngine(engines, m_plan.wanted)) {
        if (stop.stop_requested())
            return outcome;
        if (mayLoad(*engine, outcome.tried, stop)) {
            outcome.decoder =
                PhraseDecoder::create(*engine, m_plan.readings, m_plan.phonemiser, m_plan.costly);
            if (outcome.decoder) {
                outcome.engine = engine;
                break;
            }
            qCInfo(lcRecognizer).noquote()
                << "the model in" << forLog(engine->acousticModel) << "could not be loaded";
        }
        // what cannot be used counts as not installed: the choice falls to the others
        std::erase_if(engines, [&](const Engine& other) {
            // An engine with the same folder but another description stays in the list; it is then
            // judged from the cached verdict without a new trial.
            return other.acousticModel == engine->acousticModel && other.description == engine->description;
        });
    }
    if (!outcome.decoder) {
        qCInfo(lcRecognizer) << "no engine could be loaded: recognition does not start";
        return outcome;
    }
    if (!m_plan.meanFile.empty()) {
        // what the microphone sounded like last time: the first utterance is heard as well as later ones
        const auto mean = CepstralMeanStore(m_plan.meanFile).load(training::engineId(*outcome.engine));
        if (mean && !outcome.decoder->setCepstralMean(*mean))
            qCDebug(lcRecognizer) << "stored cepstral mean does not fit the model; its default is used";
    }
    return outcome;
}

} // namespace platform::sphinx
