// The start's heap asked for in huge pages: the heap's new room is marked for
// them (where the system has any), and the heap still serves as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/heap_pages.hpp"

namespace {

struct Mapping {
    std::uintptr_t from = 0, to = 0;
    std::string flags;  // the VmFlags line
};

// This process's mappings from /proc/self/smaps.
std::vector<Mapping> mappings() {
    std::vector<Mapping> out;
    std::ifstream in("/proc/self/smaps");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("VmFlags:")) {
            if (!out.empty()) out.back().flags = line;
            continue;
        }
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        if (dash == std::string::npos || space == std::string::npos || dash > space) continue;
        if (line.find(':') < dash) continue;  // a "Size: ..." line
        Mapping m;
        m.from = std::stoull(line.substr(0, dash), nullptr, 16);
        m.to = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
        out.push_back(m);
    }
    return out;
}

bool huge_pages_offered() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return !modes.empty() && modes.find("[never]") == std::string::npos;
}

TEST(HeapPages, TheHeapsNewRoomIsMarkedAndStillServes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator has no heap break";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's allocator has no heap break";
#endif
#endif
    if (!huge_pages_offered()) GTEST_SKIP() << "this system offers no huge pages";
    constexpr std::size_t kRoom = std::size_t{32} << 20;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    app::reserve_heap_in_huge_pages(kRoom);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // The room less what was free at the heap's top already.
    EXPECT_GE(after - before, kRoom - (std::size_t{1} << 20));

    std::size_t marked = 0;
    for (const Mapping& m : mappings()) {
        if (m.from >= before && m.to <= after && m.flags.find(" hg") != std::string::npos)
            marked += m.to - m.from;
    }
    EXPECT_GE(marked, kRoom - (std::size_t{4} << 20)) << "2 MB pages at most at either end";

    // Some 20 MB in small blocks, as a start takes them, written and freed.
    std::vector<void*> blocks;
    for (int i = 0; i < 200000; ++i) {
        blocks.push_back(std::malloc(100));
        ASSERT_NE(blocks.back(), nullptr);
        static_cast<char*>(blocks.back())[99] = 1;
    }
    for (void* b : blocks)
        std::free(b);
}

}  // namespace
