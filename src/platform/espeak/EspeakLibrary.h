#pragma once

#include <espeak-ng/espeak_ng.h>

#include "platform/SystemLibrary.h"

namespace platform::espeak {

// Every espeak-ng function the speech engine and letter-to-sound call.
#define MARQETH_ESPEAK_FUNCTIONS(F)                                                                          \
    F(espeak_ng_InitializePath)                                                                              \
    F(espeak_ng_Initialize)                                                                                  \
    F(espeak_ng_InitializeOutput)                                                                            \
    F(espeak_ng_GetStatusCodeMessage)                                                                        \
    F(espeak_ng_ClearErrorContext)                                                                           \
    F(espeak_ng_GetSampleRate)                                                                               \
    F(espeak_ng_SetVoiceByName)                                                                              \
    F(espeak_ng_SetParameter)                                                                                \
    F(espeak_ng_Synthesize)                                                                                  \
    F(espeak_SetSynthCallback)                                                                               \
    F(espeak_ListVoices)                                                                                     \
    F(espeak_Info)                                                                                           \
    F(espeak_TextToPhonemes)

/** espeak-ng's functions, each as a pointer of the function's own type. */
struct EspeakLibrary
{
    MARQETH_ESPEAK_FUNCTIONS(MARQETH_LIBRARY_FUNCTION)
};

/**
 * Loads espeak-ng on the first call, which the speech engine makes on a thread of its own: the
 * library brings its audio output with ALSA and PulseAudio's client and codec libraries, which
 * the program's start then does not wait for. Null when it cannot be loaded or lacks a function;
 * the reason goes to marqeth.speech. Thread-safe; the library stays loaded.
 */
const EspeakLibrary* espeakLibrary();

} // namespace platform::espeak
