#pragma once

#include <QList>
#include <Qt>

namespace voice {

/** Sends key chords to whichever program has the keyboard focus. */
class KeyInjector
{
public:
    virtual ~KeyInjector() = default;

    /**
     * Presses the keys together, then releases them in the order they were pressed (not in
     * reverse): first down, second down, third down, first up, second up, third up. A key the
     * keyboard has no key for is left out. False when nothing could be sent: no X server, or one
     * without the XTEST extension.
     */
    virtual bool pressKeys(const QList<Qt::Key>& keys) = 0;
};

/** The platform's injector; defined by the platform library the program links. */
KeyInjector& keyInjector();

} // namespace voice
