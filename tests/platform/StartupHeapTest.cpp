#include "platform/libc/StartupHeap.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

namespace platform::libc {
namespace {

long pageFaultsOfThisThread()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// What a start allocates after the preparation: blocks the size of a CJK face's tables, which malloc
// would otherwise map afresh one by one, and many small ones, 3.2 MB in all.
TEST(StartupHeap, WhatTheStartAllocatesAfterwardsIsWrittenWithoutAFaultForEachPage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings its own allocator";
#endif
    std::vector<std::size_t> sizes{1700 << 10, 512 << 10, 224 << 10};
    sizes.resize(sizes.size() + 2000, 400);
    std::vector<void*> blocks;
    blocks.reserve(sizes.size());

    prepareStartupHeap();
    const long before = pageFaultsOfThisThread();
    for (const std::size_t size : sizes) {
        blocks.push_back(std::malloc(size));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, size);
    }
    const long faults = pageFaultsOfThisThread() - before;
    for (void* block : blocks)
        std::free(block);

    EXPECT_LT(faults, 32) << "writing what was allocated took " << faults
                          << " page faults; without the preparation it takes one for each of its 800 pages";
}

} // namespace
} // namespace platform::libc
