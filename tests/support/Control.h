#pragma once

#include <QObject>
#include <QString>

namespace testsupport {

/**
 * The window's control of that object name and type. A missing one ends the test binary at once:
 * every step after it would only fail for the same reason.
 */
template <class T> T* control(const QObject* window, const char* name)
{
    auto* found = window->findChild<T*>(QString::fromUtf8(name));
    if (!found)
        qFatal("missing control %s", name);
    return found;
}

} // namespace testsupport
