#pragma once

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>

#include "platform/sphinx/EngineCatalogue.h"

namespace platform::sphinx {

/** The command-line flag that makes the program a trial loader of one engine (runEngineProbe). */
inline constexpr const char* kEngineProbeFlag = "--probe-engine";

/** What a trial load found: usable, or why not (for marqeth.recognizer). */
struct ProbeResult
{
    bool usable = false;
    std::string why;
};

/**
 * Loads the engine in a child process, `program` run with kEngineProbeFlag, which decodes a second
 * of noise with it, and reports whether that ended well. pocketsphinx ends the process on many a
 * broken model and may crash on others; this way only the child goes. A child that exits with a
 * failure, is killed by a signal or outlives `deadline` (it is then killed) makes the engine
 * unusable; so does a stop requested through `stop`, which kills the child at once.
 */
ProbeResult probeEngine(const Engine& engine, const std::filesystem::path& program,
                        std::chrono::milliseconds deadline, std::stop_token stop = {});

/**
 * The child's side: argv[1] is kEngineProbeFlag, then the acoustic model folder, the dictionary,
 * the language model and the sample rate. Loads a dictation decoder (without a speaker transform)
 * and decodes a second of noise; 0 when that worked, 2 when the decoder refused the model, and
 * whatever pocketsphinx makes of a model it cannot survive. Core dumps and memory are limited first.
 */
int runEngineProbe(int argc, char** argv);

} // namespace platform::sphinx
