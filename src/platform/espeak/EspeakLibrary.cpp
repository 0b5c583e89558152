#include "platform/espeak/EspeakLibrary.h"

#include "app/Logging.h"

namespace platform::espeak {

// The run-time name of what the package depends on (libespeak-ng1)
constexpr const char* kEspeak = "libespeak-ng.so.1";

const EspeakLibrary* espeakLibrary()
{
    return systemLibraryTable<EspeakLibrary>(
        kEspeak,
        [](SystemLibrary& library, EspeakLibrary& table) {
            MARQETH_ESPEAK_FUNCTIONS(MARQETH_LIBRARY_RESOLVE)
        },
        [](const std::string& reason) {
            qCDebug(lcSpeech) << "espeak-ng cannot be loaded, nothing is read aloud:" << reason.c_str();
        });
}

} // namespace platform::espeak
