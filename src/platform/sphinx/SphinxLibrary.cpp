#include "platform/sphinx/SphinxLibrary.h"

#include <dlfcn.h>
#include <optional>
#include <type_traits>

#include "app/Logging.h"

namespace platform::sphinx {

namespace {

// The run-time names of the libraries the package depends on (libpocketsphinx3, libsphinxbase3).
constexpr const char* kPocketsphinx = "libpocketsphinx.so.3";

std::optional<SphinxLibrary> load()
{
    void* handle = ::dlopen(kPocketsphinx, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCDebug(lcRecognizer) << "the recognizer's libraries cannot be loaded:" << ::dlerror();
        return std::nullopt;
    }
    SphinxLibrary library;
    bool complete = true;
    // dlsym on the handle searches pocketsphinx and then the libraries it brings, sphinxbase among them
    auto resolve = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
        if (!function) {
            qCDebug(lcRecognizer) << "the recognizer's libraries lack" << name;
            complete = false;
        }
    };
#define MARQETH_SPHINX_RESOLVE(name) resolve(library.name, #name);
    MARQETH_SPHINX_FUNCTIONS(MARQETH_SPHINX_RESOLVE)
#undef MARQETH_SPHINX_RESOLVE
    if (!complete)
        return std::nullopt;
    return library;
}

} // namespace

const SphinxLibrary* sphinxLibrary()
{
    static const std::optional<SphinxLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace platform::sphinx
