/*
 * Runs FcInit on a new thread that is returned to the caller for joining; a failure is only
 * logged, at debug level.
 */
#include "platform/fontconfig/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include "app/Logging.h"

namespace platform::fontconfig {

std::jthread loadFontConfiguration()
{
    return std::jthread([] {
        if (!FcInit())
            qCDebug(lcApp)
                << "fontconfig could not read its configuration: Qt tries again for the first font";
    });
}

} // namespace platform::fontconfig
