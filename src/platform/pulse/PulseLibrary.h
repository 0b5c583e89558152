#pragma once

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include "platform/SystemLibrary.h"

namespace platform::pulse {

// Every PulseAudio client function the speech output and the microphone call.
#define MARQETH_PULSE_FUNCTIONS(F)                                                                           \
    F(pa_threaded_mainloop_new)                                                                              \
    F(pa_threaded_mainloop_free)                                                                             \
    F(pa_threaded_mainloop_start)                                                                            \
    F(pa_threaded_mainloop_stop)                                                                             \
    F(pa_threaded_mainloop_lock)                                                                             \
    F(pa_threaded_mainloop_unlock)                                                                           \
    F(pa_threaded_mainloop_wait)                                                                             \
    F(pa_threaded_mainloop_signal)                                                                           \
    F(pa_threaded_mainloop_get_api)                                                                          \
    F(pa_context_new)                                                                                        \
    F(pa_context_unref)                                                                                      \
    F(pa_context_connect)                                                                                    \
    F(pa_context_disconnect)                                                                                 \
    F(pa_context_get_state)                                                                                  \
    F(pa_context_set_state_callback)                                                                         \
    F(pa_context_errno)                                                                                      \
    F(pa_stream_new)                                                                                         \
    F(pa_stream_unref)                                                                                       \
    F(pa_stream_connect_playback)                                                                            \
    F(pa_stream_disconnect)                                                                                  \
    F(pa_stream_get_state)                                                                                   \
    F(pa_stream_set_state_callback)                                                                          \
    F(pa_stream_set_write_callback)                                                                          \
    F(pa_stream_writable_size)                                                                               \
    F(pa_stream_write)                                                                                       \
    F(pa_stream_trigger)                                                                                     \
    F(pa_stream_flush)                                                                                       \
    F(pa_operation_unref)                                                                                    \
    F(pa_usec_to_bytes)                                                                                      \
    F(pa_strerror)

#define MARQETH_PULSE_SIMPLE_FUNCTIONS(F)                                                                    \
    F(pa_simple_new)                                                                                         \
    F(pa_simple_read)                                                                                        \
    F(pa_simple_free)

/** PulseAudio's client library (libpulse). */
struct PulseLibrary
{
    MARQETH_PULSE_FUNCTIONS(MARQETH_LIBRARY_FUNCTION)
};

/** Its blocking interface (libpulse-simple). */
struct PulseSimpleLibrary
{
    MARQETH_PULSE_SIMPLE_FUNCTIONS(MARQETH_LIBRARY_FUNCTION)
};

/**
 * Each library is loaded on the first call, by the first sound played or heard, not when the
 * program starts: libpulse brings a dozen codec libraries with it. Null when it cannot be loaded or
 * lacks a function; the reason goes once to marqeth.speech (libpulse, which speech plays through)
 * or marqeth.recognizer (libpulse-simple, which the microphone is read through). Thread-safe; the
 * libraries stay loaded.
 */
const PulseLibrary* pulseLibrary();
const PulseSimpleLibrary* pulseSimpleLibrary();

} // namespace platform::pulse
