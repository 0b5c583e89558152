// Saving a 1 MiB transcript: app::writeFile (temporary file flushed to disk, then renamed over the
// old one; the folder is flushed in the background) beside a plain open/write/fsync/close of the same
// bytes into the same folder: both reach the disk, so the difference is what the atomic replacement
// costs. Each round replaces a file of its own, so that none is a save in a burst, which writeFile
// flushes only after the rename. Prints one "ours anchor" line in milliseconds per round, an
// interleaved pair: bench/save/run.sh makes the table's row from them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

bool plainDurableWrite(const std::filesystem::path& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += std::size_t(n);
    }
    const bool flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    char pattern[] = "/tmp/marqeth-bench-save-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const std::filesystem::path folder = pattern;

    // A transcript as the recognition window writes it: phrases separated by spaces, GBK bytes.
    const std::string phrase = " \xb5\xda\xd2\xbb\xbe\xe4 open file"; // " 第一句 open file"
    std::string bytes;
    while (bytes.size() < (1u << 20))
        bytes += phrase;
    bytes.resize(1u << 20);

    for (int i = 0; i < runs + 2; ++i) { // the first two of each warm the page cache and are dropped
        const std::filesystem::path oursFile = folder / ("ours-" + std::to_string(i) + ".txt");
        if (!plainDurableWrite(oursFile, bytes))
            return 1;
        auto start = Clock::now();
        const bool savedOurs = app::writeFile(oursFile, bytes);
        const double oursMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        start = Clock::now();
        const bool savedPlain = plainDurableWrite(folder / "plain.txt", bytes);
        const double plainMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!savedOurs || !savedPlain) {
            std::fprintf(stderr, "could not write into %s\n", folder.c_str());
            return 1;
        }
        if (i >= 2)
            std::printf("%.4f %.4f\n", oursMs, plainMs);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
