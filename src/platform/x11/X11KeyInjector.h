#pragma once

#include "platform/x11/KeyChord.h"
#include "voice/KeyInjector.h"

typedef struct _XDisplay Display;

namespace platform::x11 {

class KeyboardMapping;

/** Sends key events into the server's input stream with XTest, as if typed on the keyboard. */
class XTestKeySink : public KeyEventSink
{
public:
    XTestKeySink(Display* display, const KeyboardMapping& mapping);

    /** A key the keyboard has no keycode for is left out. */
    void keyEvent(Qt::Key key, bool down) override;
    void flush() override;

private:
    Display* m_display;
    const KeyboardMapping& m_mapping;
};

/** Key chords for the focused program through XTest; nothing is sent without an X server or XTest. */
class X11KeyInjector : public voice::KeyInjector
{
public:
    bool pressKeys(const QList<Qt::Key>& keys) override;
};

} // namespace platform::x11
