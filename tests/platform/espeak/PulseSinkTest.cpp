#include "platform/espeak/PulseSink.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "TemporaryFolder.h"

namespace platform::espeak {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Without a sound server the sink must drop the text it cannot play, try again for the next text,
// and never hold its caller up.
TEST(PulseSinkTest, WithoutServerDropsTheTextAndTriesAgainForTheNext)
{
    // A folder of its own: the client may create it, and another suite may run at the same time.
    const testsupport::TemporaryFolder temporary("marqeth-no-pulse");
    const std::string folder = temporary.path().string();
    setenv("PULSE_SERVER", ("unix:" + folder + "/native").c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", folder.c_str(), 1);
    const std::vector<std::int16_t> samples(441, 1000);

    const auto start = Clock::now();
    {
        auto sink = createPulseSink(22050);
        ASSERT_TRUE(sink);
        EXPECT_TRUE(sink->submit(samples, 0));
        bool dropped = false;
        for (const auto deadline = Clock::now() + 5s; !dropped && Clock::now() < deadline;) {
            dropped = !sink->submit(samples, 0);
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(dropped) << "the text went on being taken with nothing to play it";
        EXPECT_TRUE(sink->submit(samples, 1)) << "a later text was refused";
        sink->finishText(1);

        const auto purgeStart = Clock::now();
        sink->purge(2);
        // Only waiting on the missing server takes this long; how fast a purge is, bench/speech says.
        EXPECT_LT(Clock::now() - purgeStart, 1s);
        EXPECT_FALSE(sink->submit(samples, 1)) << "a purged text was taken";
        EXPECT_TRUE(sink->submit(samples, 2));
    }
    EXPECT_LT(Clock::now() - start, 5s);
    unsetenv("PULSE_SERVER");
    unsetenv("PULSE_RUNTIME_PATH");
}

} // namespace
} // namespace platform::espeak
