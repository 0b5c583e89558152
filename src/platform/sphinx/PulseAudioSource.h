#pragma once

#include "platform/sphinx/AudioSource.h"

struct pa_simple;

namespace platform::sphinx {

/** The default PulseAudio source, recorded as 16-bit mono at the engine's rate in 100 ms fragments. */
class PulseAudioSource : public AudioSource
{
public:
    PulseAudioSource() = default;
    ~PulseAudioSource() override;
    PulseAudioSource(const PulseAudioSource&) = delete;
    PulseAudioSource& operator=(const PulseAudioSource&) = delete;

    bool open(std::int32_t sampleRate) override;
    bool read(std::span<std::int16_t> samples) override;

private:
    pa_simple* m_stream = nullptr;
    bool m_serverMissing = false; // said once per absence
};

} // namespace platform::sphinx
