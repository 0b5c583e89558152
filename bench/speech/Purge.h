// What both sides of the purge benchmark share: the long text and the timing of a stop right after
// it was queued and 300 ms into it. Bench code only: nothing of the program.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace purgebench {

inline std::string longText()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "xing  hang  heng  ";
    return text;
}

/** Prints "NAME_stop_after_Nms median_ms" for N of 0 and 300. */
template <class Speak, class Stop> void measure(const char* name, Speak speak, Stop stop, int rounds)
{
    using Clock = std::chrono::steady_clock;
    for (int afterMs : {0, 300}) {
        std::vector<double> stops;
        for (int i = 0; i < rounds; ++i) {
            speak();
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            const auto start = Clock::now();
            stop();
            stops.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::sort(stops.begin(), stops.end());
        std::printf("%s_stop_after_%dms %.3f\n", name, afterMs, stops[stops.size() / 2]);
    }
}

} // namespace purgebench
