#include "platform/libc/StartupHeap.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "app/Logging.h"

namespace platform::libc {

namespace {

// Less than what the main thread allocates until its first window has painted (between 6 and 8 MB
// in the measured starts), so that none of it is mapped for nothing: resident memory after the
// start stays what it was.
constexpr std::size_t kStartupHeapBytes = std::size_t(4) << 20;

} // namespace

void prepareStartupHeap()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (mallopt(M_MMAP_THRESHOLD, int(kStartupHeapBytes)) != 1 ||
        mallopt(M_TRIM_THRESHOLD, int(2 * kStartupHeapBytes)) != 1) {
        qCDebug(lcApp) << "malloc refused the start-up's thresholds; the heap is mapped as it is touched";
        return;
    }
    // Taken from the heap's top and given back at once: the top is then that much larger, and the
    // allocations after it are carved out of pages mapped here.
    const std::size_t pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
    void* const block = std::malloc(kStartupHeapBytes - 2 * pageSize);
    if (!block)
        return;
    // the whole pages inside the block
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + pageSize - 1) & ~(pageSize - 1);
    const std::size_t length = kStartupHeapBytes - 4 * pageSize;
    std::free(block);
    // Writable, as the allocator will write them; Linux 5.14 and later.
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the page boundary is found in integer arithmetic
    if (::madvise(reinterpret_cast<void*>(first), length, MADV_POPULATE_WRITE) != 0)
        qCDebug(lcApp) << "the start-up's heap could not be mapped in advance:" << std::strerror(errno);
#endif
}

} // namespace platform::libc
