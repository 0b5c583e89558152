#pragma once

#include <memory>

#include "speech/AudioSink.h"

namespace platform::espeak {

/**
 * An audio sink that plays through a PulseAudio stream from a thread of its own. It connects when
 * the first samples arrive, never spawns a server, and when no server can be reached it drops the
 * text silently and tries again with the next one. Memory stays bounded by a short buffer. Null when
 * PulseAudio's client library cannot be loaded.
 */
std::unique_ptr<speech::AudioSink> createPulseSink(int sampleRate);

} // namespace platform::espeak
