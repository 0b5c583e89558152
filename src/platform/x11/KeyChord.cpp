#include "platform/x11/KeyChord.h"

namespace platform::x11 {

void sendKeyChord(KeyEventSink& sink, const QList<Qt::Key>& keys)
{
    for (const bool down : {true, false})
        for (const Qt::Key key : keys)
            sink.keyEvent(key, down);
    sink.flush();
}

} // namespace platform::x11
