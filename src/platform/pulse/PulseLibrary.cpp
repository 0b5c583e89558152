/*
 * Resolves PulseAudio's two client libraries through systemLibraryTable, filling each table with
 * every function its list macro names. The two differ only in the library name, the function list,
 * and the logging category that receives the failure reason.
 */
#include "platform/pulse/PulseLibrary.h"

#include "app/Logging.h"

namespace platform::pulse {

// The run-time names of what the package depends on (libpulse0)
constexpr const char* kPulse = "libpulse.so.0";
constexpr const char* kPulseSimple = "libpulse-simple.so.0";

const PulseLibrary* pulseLibrary()
{
    return systemLibraryTable<PulseLibrary>(
        kPulse,
        [](SystemLibrary& library, PulseLibrary& table) { MARQETH_PULSE_FUNCTIONS(MARQETH_LIBRARY_RESOLVE) },
        [](const std::string& reason) {
            // Logged at debug level only; callers learn of the failure from the null table.
            qCDebug(lcSpeech) << "PulseAudio's client library cannot be loaded, nothing is played:"
                              << reason.c_str();
        });
}

const PulseSimpleLibrary* pulseSimpleLibrary()
{
    return systemLibraryTable<PulseSimpleLibrary>(
        kPulseSimple,
        [](SystemLibrary& library, PulseSimpleLibrary& table) {
            MARQETH_PULSE_SIMPLE_FUNCTIONS(MARQETH_LIBRARY_RESOLVE)
        },
        [](const std::string& reason) {
            qCDebug(lcRecognizer)
                << "PulseAudio's client library cannot be loaded, the microphone is not heard:"
                << reason.c_str();
        });
}

} // namespace platform::pulse
