#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/PhraseDecoder.h"

namespace platform::sphinx {

/**
 * Loads an engine away from the GUI thread, which a model of tens of megabytes would hold for
 * seconds. The engine is chosen as chooseEngine does; one the user added is first checked
 * (engineFilesProblem) and tried in a child process (probeEngine), Debian's packaged one is loaded
 * as it is. An engine that fails is left out as if it were not installed, and the choice is made
 * again among the others. Then both decoders are made and the microphone's stored mean is applied.
 * `finished` is called on the loading thread at the end; takeOutcome() then gives the result (the
 * reasons for what was left out are on marqeth.recognizer). Destroying it cancels and waits for the
 * thread: hand it to SessionRetirement to let it end unwaited for.
 */
class EngineLoading
{
public:
    /** What trial loads found so far, by acoustic model folder: usable or not. */
    using Verdicts = std::map<std::filesystem::path, bool>;

    struct Plan
    {
        std::vector<Engine> engines;
        app::GbkText wanted; ///< the description the choice looks for
        Verdicts tried;      ///< engines not to try again
        PhraseDecoder::Readings readings;
        Phonemiser phonemiser;
        PhraseDecoder::CostlyItem costly;   ///< items that start a program
        std::filesystem::path meanFile;     ///< none when empty
        std::filesystem::path probeProgram; ///< run with kEngineProbeFlag for a trial load
        std::chrono::milliseconds probeDeadline{30000};
    };

    EngineLoading(Plan plan, std::function<void()> finished);
    ~EngineLoading();
    EngineLoading(const EngineLoading&) = delete;
    EngineLoading& operator=(const EngineLoading&) = delete;

    /** Makes the loading give up as soon as it can: a trial load is killed at once. Returns at once. */
    void cancel();
    /** Waits up to `timeout` for the loading to finish; true when it has. */
    bool waitFinished(std::chrono::milliseconds timeout);
    struct Outcome
    {
        std::unique_ptr<PhraseDecoder> decoder; ///< null when no engine could be loaded
        std::optional<Engine> engine;           ///< the engine it was loaded from
        Verdicts tried;                         ///< the plan's verdicts with this loading's own
    };
    /** The outcome once finished (empty before, after a cancellation, and after the first call). */
    Outcome takeOutcome();

private:
    void run(std::stop_token stop);
    Outcome load(std::stop_token stop) const;
    bool mayLoad(const Engine& engine, Verdicts& tried, std::stop_token stop) const;

    const Plan m_plan;
    const std::function<void()> m_finished;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    Outcome m_outcome;
    std::jthread m_thread;
};

} // namespace platform::sphinx
