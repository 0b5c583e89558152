// Saving a 1 MiB transcript with app::writeFile (temporary file flushed to disk, then renamed over the
// old one; the folder is flushed in the background), each round replacing a file of its own, so that
// none is a save in a burst, which writeFile flushes only after the rename. bench_save_plain writes
// the same bytes with a plain open/write/fsync/close: both reach the disk, so the difference is what
// the atomic replacement costs. Prints one time in ms a round; bench/save/run.sh pairs the two.
#include "PlainWrite.h"
#include "Transcript.h"
#include "app/Files.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::string bytes = savebench::transcript();
    return savebench::timeSaves(
        rounds, [&](const std::filesystem::path& file) { return savebench::plainDurableWrite(file, bytes); },
        [&](const std::filesystem::path& file) { return app::writeFile(file, bytes); });
}
