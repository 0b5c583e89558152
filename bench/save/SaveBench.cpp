// Saving a 1 MiB transcript: app::writeFile (temporary file flushed to disk, then renamed over the
// old one; the folder is flushed in the background) beside a plain open/write/fsync/close of the same
// bytes into the same folder: both reach the disk, so the difference is what the atomic replacement
// costs. Each round replaces a file of its own, so that none is a save in a burst, which writeFile
// flushes only after the rename. Prints
// "ROW<TAB>name<TAB>ours<TAB>anchor<TAB>runs" with the medians in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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

    std::vector<double> ours, plain;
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
        if (i >= 2) {
            ours.push_back(oursMs);
            plain.push_back(plainMs);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf("ROW\tsave a 1 MiB transcript, ms (atomic vs plain write with fsync)\t%.3f\t%.3f\t%d\n",
                median(ours), median(plain), runs);
    return 0;
}
