#include "platform/sphinx/SphinxLibrary.h"

#include "app/Logging.h"

namespace platform::sphinx {

// The run-time names of the libraries the package depends on (libpocketsphinx3, libsphinxbase3).
constexpr const char* kPocketsphinx = "libpocketsphinx.so.3";

const SphinxLibrary* sphinxLibrary()
{
    // dlsym on pocketsphinx's handle also searches the libraries it brings, sphinxbase among them
    return systemLibraryTable<SphinxLibrary>(
        kPocketsphinx,
        [](SystemLibrary& library, SphinxLibrary& table) {
            MARQETH_SPHINX_FUNCTIONS(MARQETH_LIBRARY_RESOLVE)
        },
        [](const std::string& reason) {
            qCDebug(lcRecognizer) << "the recognizer's libraries cannot be loaded:" << reason.c_str();
        });
}

} // namespace platform::sphinx
