/*
 * Wraps SQLite's default VFS in a second one that can act as a full disk. While FaultyDisk::full
 * is set, writes and new shared-memory regions fail the way they do without free space; the other
 * calls are forwarded to the real VFS unchanged. SQLite hands each callback our file handle, and
 * the real handle stored right behind it receives the forwarded call. FaultyDisk::install must run
 * before a database is opened under the VFS's name.
 */
#include "tests/engine/store/faulty_vfs.hpp"

#include <cerrno>
#include <cstring>

#include <sqlite3.h>

namespace store_test {

namespace {

// Null until install() runs, which also makes it the mark that installation has been done.
sqlite3_vfs* real_vfs = nullptr;
// SQLite keeps the pointer it is given at registration, so this object must live as long as the
// VFS is registered.
sqlite3_vfs faulty_vfs;

// Our file: the methods, then the real file's own handle right after.
struct FaultyFile {
    // Must stay the first member: SQLite only knows a sqlite3_file pointer, and of() casts it
    // straight back to FaultyFile.
    sqlite3_file base;
    int mapped_regions;  // shared-memory regions the real VFS has mapped
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultyFile* of(sqlite3_file* f) {
    return reinterpret_cast<FaultyFile*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
    return of(f)->real();
}

int x_close(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    // Tested before forwarding, so a refused write leaves the real file untouched. The flag is
    // read on every call, so a test can fill or free the disk while a database is open.
    if (FaultyDisk::full) {
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int x_lock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int x_unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int x_sector_size(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int x_device(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // A new region needs 32 KB of disk: on a full disk it cannot be made.
    if (FaultyDisk::full && region >= of(f)->mapped_regions) {
        // Regions below mapped_regions already have their space and stay available. With region 0
        // mapped the count is 1, so on a full disk region 0 still succeeds and region 1 is
        // refused.
        errno = ENOSPC;
        *out = nullptr;
        return SQLITE_IOERR_SHMSIZE;
    }
    const int rc = real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    // SQLite allows a successful call to return a null region when extend is zero and the region
    // does not exist yet; such a call must not raise the count.
    if (rc == SQLITE_OK && *out && region >= of(f)->mapped_regions)
        of(f)->mapped_regions = region + 1;
    return rc;
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int x_shm_unmap(sqlite3_file* f, int del) {
    // After unmapping, every region counts as new again, so a full disk refuses even region 0.
    of(f)->mapped_regions = 0;
    return real(f)->pMethods->xShmUnmap(real(f), del);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// The entries are positional and must follow the field order of sqlite3_io_methods. Version 3
// tells SQLite that the shared-memory and fetch methods are present, so the real file's methods
// must offer them as well.
const sqlite3_io_methods faulty_methods = {
    3,           x_close,   x_read,     x_write,          x_truncate,     x_sync,
    x_file_size, x_lock,    x_unlock,   x_check_reserved, x_file_control, x_sector_size,
    x_device,    x_shm_map, x_shm_lock, x_shm_barrier,    x_shm_unmap,    x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    FaultyFile* f = of(file);
    // SQLite calls xClose after an open only if pMethods is set, so it stays null until the real
    // open has succeeded.
    f->base.pMethods = nullptr;
    f->mapped_regions = 0;
    // Making a file on a full disk still works (it is empty); writing does not.
    const int rc = real_vfs->xOpen(real_vfs, name, f->real(), flags, out_flags);
    if (rc == SQLITE_OK) f->base.pMethods = &faulty_methods;
    return rc;
}
int x_delete(sqlite3_vfs*, const char* name, int sync) {
    return real_vfs->xDelete(real_vfs, name, sync);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real_vfs->xAccess(real_vfs, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real_vfs->xFullPathname(real_vfs, name, n, out);
}
int x_randomness(sqlite3_vfs*, int n, char* out) {
    return real_vfs->xRandomness(real_vfs, n, out);
}
int x_sleep(sqlite3_vfs*, int us) {
    return real_vfs->xSleep(real_vfs, us);
}
int x_current_time(sqlite3_vfs*, double* out) {
    return real_vfs->xCurrentTime(real_vfs, out);
}
int x_last_error(sqlite3_vfs*, int n, char* out) {
    return real_vfs->xGetLastError(real_vfs, n, out);
}
int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    return real_vfs->xCurrentTimeInt64(real_vfs, out);
}

}  // namespace

void FaultyDisk::install() {
    // Makes repeated calls harmless; a second pass would otherwise register the same VFS again.
    if (real_vfs) return;
    real_vfs = sqlite3_vfs_find(nullptr);
    // Slots not assigned below, such as the extension-loading hooks, stay null.
    std::memset(&faulty_vfs, 0, sizeof faulty_vfs);
    // Version 2 is the one that adds xCurrentTimeInt64; the system-call methods of version 3 are
    // not offered.
    faulty_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each file handle, so it must cover our header plus the
    // real handle that real() finds behind it.
    faulty_vfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + real_vfs->szOsFile;
    faulty_vfs.mxPathname = real_vfs->mxPathname;
    faulty_vfs.zName = name;
    faulty_vfs.xOpen = x_open;
    faulty_vfs.xDelete = x_delete;
    faulty_vfs.xAccess = x_access;
    faulty_vfs.xFullPathname = x_full_pathname;
    faulty_vfs.xRandomness = x_randomness;
    faulty_vfs.xSleep = x_sleep;
    faulty_vfs.xCurrentTime = x_current_time;
    faulty_vfs.xGetLastError = x_last_error;
    faulty_vfs.xCurrentTimeInt64 = x_current_time_int64;
    // The zero keeps the existing default VFS in place, so only databases opened with this VFS's
    // name see the simulated faults.
    sqlite3_vfs_register(&faulty_vfs, 0);
}

}  // namespace store_test
