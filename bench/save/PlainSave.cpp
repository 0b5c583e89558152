// The anchor of the save benchmark: the same transcript written with a plain open/write/fsync/close
// over the same kind of file. Nothing of the program is compiled in or linked.
#include "PlainWrite.h"
#include "Transcript.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::string bytes = savebench::transcript();
    auto write = [&](const std::filesystem::path& file) { return savebench::plainDurableWrite(file, bytes); };
    return savebench::timeSaves(rounds, write, write);
}
