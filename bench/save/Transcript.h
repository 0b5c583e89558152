// What both sides of the save benchmark share: the transcript's bytes, the fresh folder and the
// rounds, each replacing a file of its own. Bench code only: nothing of the program.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace savebench {

/** A transcript as the recognition window writes it: phrases separated by spaces, GBK bytes, 1 MiB. */
inline std::string transcript()
{
    const std::string phrase = " \xb5\xda\xd2\xbb\xbe\xe4 open file"; // " 第一句 open file"
    std::string bytes;
    while (bytes.size() < (1u << 20))
        bytes += phrase;
    bytes.resize(1u << 20);
    return bytes;
}

/**
 * Times `save` replacing a file that a plain write has just made, `rounds` times after two rounds
 * that warm the page cache and are not printed; one time in ms a line. 1 when anything fails.
 */
inline int timeSaves(int rounds, const std::function<bool(const std::filesystem::path&)>& prepare,
                     const std::function<bool(const std::filesystem::path&)>& save)
{
    char pattern[] = "/tmp/marqeth-bench-save-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const std::filesystem::path folder = pattern;
    int status = 0;
    for (int i = 0; i < rounds + 2 && status == 0; ++i) {
        const std::filesystem::path file = folder / ("file-" + std::to_string(i) + ".txt");
        if (!prepare(file)) {
            status = 1;
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool saved = save(file);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!saved)
            status = 1;
        else if (i >= 2)
            std::printf("%.4f\n", ms);
    }
    if (status)
        std::fprintf(stderr, "could not write into %s\n", folder.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

} // namespace savebench
