#pragma once
// An SQLite VFS over the default one whose disk can be made full: while
// `full` is set, writes, growing a file and making a new shared-memory region
// fail as a full disk fails them (SQLITE_FULL, or an I/O error with errno
// ENOSPC). Everything else goes to the real files.
namespace store_test {

struct FaultyDisk {
    static inline const char* name = "roadwing-full-disk";
    // Registers the VFS (once; not as the default).
    static void install();
    static inline bool full = false;
};

}  // namespace store_test
