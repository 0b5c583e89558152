#include "platform/x11/KeyChord.h"

#include <array>

namespace platform::x11 {

void sendKeyChord(KeyEventSink& sink, std::int32_t first, std::int32_t second, std::int32_t third)
{
    const std::array<std::int32_t, 3> keys{first, second, third};
    for (const bool down : {true, false}) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0 && keys[i] == 0)
                continue;
            sink.keyEvent(std::uint8_t(keys[i] & 0xFF), down);
        }
    }
    sink.flush();
}

} // namespace platform::x11
