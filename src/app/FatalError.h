#pragma once

#include <QString>

namespace app {

/**
 * Ends the process at once with a message box: the platform's fatal error path. The message also
 * goes to standard error, so it is seen where no display is.
 */
[[noreturn]] void fatalError(const QString& message);

} // namespace app
