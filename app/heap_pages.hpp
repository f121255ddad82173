#pragma once
// The heap of a start in huge pages where the system offers them.
//
// A start of the gameplay scene touches some 17 MB of fresh heap in small
// blocks (the scene file's parse, then the objects built from it); in 4 KB
// pages that is over four thousand page faults, a quarter of the start. Asked
// for in advance, the kernel backs the heap with 2 MB pages where it can: a
// few faults instead, and about 1 MB more resident for the partly used last
// page. Where the system gives no huge pages (or another allocator runs, as
// under the address sanitizer) nothing changes.
#include <cstddef>

namespace app {

// Grows the heap by BYTES of address space at once (nothing of it touched)
// and marks it for huge pages. Call once, early, before the large allocations.
void reserve_heap_in_huge_pages(std::size_t bytes);

}  // namespace app
