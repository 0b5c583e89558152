#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "app/Text.h"
#include "platform/sphinx/EngineCatalogue.h"

namespace platform::sphinx::training {

/** One prompt as the user read it: the prompt text (GBK) and the samples at the engine's rate. */
struct Recording
{
    app::GbkText prompt;
    std::vector<std::int16_t> samples;
};

/** Where the adaptation tools live; Debian's sphinxtrain and sphinxbase by default. */
struct Tools
{
    std::filesystem::path featureExtractor = "/usr/bin/sphinx_fe";
    std::filesystem::path baumWelch = "/usr/lib/sphinxtrain/bw";
    std::filesystem::path mllrSolve = "/usr/lib/sphinxtrain/mllr_solve";
    std::filesystem::path mdefConvert = "/usr/bin/pocketsphinx_mdef_convert";
};

/** How an adaptation ended: success, or a message for the user (Chinese, UTF-16). */
struct AdaptationResult
{
    bool ok = false;
    bool cancelled = false;
    QString message;
};

/** Reports a step done: `done` of `total`, and what runs now. Called on the adapting thread. */
using ProgressHandler = std::function<void(int done, int total, const QString& what)>;

/** A short stable name for the engine's folder: its acoustic model's folder name and a hash of its path. */
std::string engineId(const Engine& engine);
/** models/adaptation/<engine id> in the run directory. */
std::filesystem::path adaptationFolder(const Engine& engine);
/** The engine's stored speaker transform, when there is one. */
std::optional<std::filesystem::path> storedTransform(const Engine& engine);
/** Removes the engine's stored transform; true when none is left. */
bool resetAdaptation(const Engine& engine);

/** The dictionary words of a prompt: ASCII words lowered, each Chinese character a word of its own. */
app::GbkTexts promptWords(const app::GbkText& prompt);

/** The samples' loudness, root mean square over full scale (0..1). */
double rmsLevel(const std::vector<std::int16_t>& samples);
/** True when a recording holds too little signal to be speech. */
bool isSilent(const std::vector<std::int16_t>& samples);

/**
 * Adapts an engine's acoustic model to one speaker with MLLR: writes the recordings and their
 * transcripts to a temporary folder, extracts features, collects Baum-Welch counts against the
 * engine's model and solves the transform, each tool a child process. A tied-mixture model that
 * ships only compressed weights gets its mixture_weights rebuilt once into the engine's folder.
 * On success the transform replaces the stored one atomically; on any failure or cancellation the
 * stored state is left as it was.
 */
class Adapter
{
public:
    explicit Adapter(Tools tools = {});

    /** Runs the whole adaptation; `cancel` is looked at between steps and while a tool runs. */
    AdaptationResult run(const Engine& engine, const std::vector<Recording>& recordings,
                         const ProgressHandler& progress, const std::atomic<bool>& cancel) const;

    /** The number of steps run() reports. */
    static constexpr int kSteps = 5;

private:
    Tools m_tools;
};

} // namespace platform::sphinx::training
