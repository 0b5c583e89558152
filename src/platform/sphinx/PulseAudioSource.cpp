/*
 * Records 16-bit mono audio from the default PulseAudio source through the simple API. open
 * returns at once while a stream exists. read fills a span and, on failure, drops the stream so
 * that the next open reconnects. m_serverMissing makes each loss and return of the server logged
 * once.
 */
#include "platform/sphinx/PulseAudioSource.h"

#include "app/Logging.h"
#include "platform/pulse/PulseLibrary.h"

namespace platform::sphinx {

using pulse::pulseLibrary;
using pulse::pulseSimpleLibrary;

// A stream exists only once both libraries are loaded.
PulseAudioSource::~PulseAudioSource()
{
    if (m_stream)
        pulseSimpleLibrary()->pa_simple_free(m_stream);
}

bool PulseAudioSource::open(std::int32_t sampleRate)
{
    if (m_stream)
        return true;
    if (!pulseLibrary() || !pulseSimpleLibrary())
        return false;
    pa_sample_spec sampleSpec{};
    sampleSpec.format = PA_SAMPLE_S16LE;
    sampleSpec.rate = static_cast<std::uint32_t>(sampleRate);
    sampleSpec.channels = 1;
    // For 16000 Hz the fragment is 16000 / 10 * 2 = 3200 bytes, or 1600 samples. A maxlength of -1
    // leaves the buffer's upper bound to the server.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // a fragment of 100 ms: the decoder sees speech end within a tenth of a second
    attributes.fragsize = static_cast<std::uint32_t>(sampleRate / 10 * 2);
    int error = 0;
    m_stream =
        pulseSimpleLibrary()->pa_simple_new(nullptr, "Marqeth", PA_STREAM_RECORD, nullptr,
                                            "speech recognition", &sampleSpec, nullptr, &attributes, &error);
    if (!m_stream && !m_serverMissing)
        qCDebug(lcRecognizer) << "no sound server, the microphone is not heard until one answers:"
                              << pulseLibrary()->pa_strerror(error);
    else if (m_stream && m_serverMissing)
        qCDebug(lcRecognizer) << "the sound server is back: the microphone is heard again";
    // Set after the messages, so each message is written only when the server goes from reachable
    // to unreachable or back.
    m_serverMissing = !m_stream;
    return m_stream != nullptr;
}

bool PulseAudioSource::read(std::span<std::int16_t> samples)
{
    if (!m_stream)
        return false;
    int error = 0;
    const pulse::PulseSimpleLibrary& simple = *pulseSimpleLibrary();
    if (simple.pa_simple_read(m_stream, samples.data(), samples.size_bytes(), &error) < 0) {
        // Nulling m_stream makes the next open build a new stream instead of reporting success for
        // a dead one.
        simple.pa_simple_free(m_stream);
        m_stream = nullptr;
        return false;
    }
    return true;
}

} // namespace platform::sphinx
