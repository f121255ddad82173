#include "app/heap_pages.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace app {

void reserve_heap_in_huge_pages(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    // The C library then grows its heap by BYTES more than a request needs
    // (and trims it back no further than that).
    if (bytes > (1u << 30) || mallopt(M_TOP_PAD, static_cast<int>(bytes)) != 1) return;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Blocks under the threshold past which the C library maps memory
    // instead, until one does not fit in the heap's free top and the heap
    // grows; bounded, for an allocator that never moves the break.
    constexpr int kProbes = 8;
    void* probes[kProbes] = {};
    std::uintptr_t after = before;
    for (int i = 0; i < kProbes && after == before; ++i) {
        probes[i] = std::malloc(64 * 1024);
        after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    }
    for (void* p : probes)
        std::free(p);
    const std::uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = after & ~(kHugePage - 1);
    if (after > before && to > from) {
        // Advice only: refused (no huge pages here), it changes nothing.
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#else
    (void)bytes;
#endif
}

}  // namespace app
