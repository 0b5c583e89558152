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
    void keyEvent(std::uint8_t virtualKey, bool down) override;
    void flush() override;

private:
    Display* m_display;
    const KeyboardMapping& m_mapping;
};

/** Key chords for the focused program through XTest; nothing is sent without an X server or XTest. */
class X11KeyInjector : public voice::KeyInjector
{
public:
    void pressKeys(std::int32_t first, std::int32_t second = 0, std::int32_t third = 0) override;
};

} // namespace platform::x11
