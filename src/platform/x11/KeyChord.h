#pragma once

#include <QList>
#include <Qt>

namespace platform::x11 {

/** Where key events go: the XTest sender, or a recording fake in tests. */
class KeyEventSink
{
public:
    virtual ~KeyEventSink() = default;
    /** One key going down or up. */
    virtual void keyEvent(Qt::Key key, bool down) = 0;
    /** Hands everything sent so far to the server at once. */
    virtual void flush() = 0;
};

/**
 * Presses the keys together and releases them in the order they were pressed, not in reverse:
 * first down, second down, third down, first up, second up, third up, then one flush.
 */
void sendKeyChord(KeyEventSink& sink, const QList<Qt::Key>& keys);

} // namespace platform::x11
