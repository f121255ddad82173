/*
 * Keeps typed values under byte-string keys in one SQLite table, kv. Both ways of opening, for
 * writing and for reading, run the same checks on the file before using it, then compile three
 * statements that later writes, reads and deletes share. Such a call binds its arguments, steps
 * the statement, takes what it needs from the result, then resets and clears it for the next call.
 * SQLite's result codes become words for people on the way out. The last functions work out the
 * data directory from the environment.
 */
#include "engine/store/sqlite_store.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <system_error>
#include <vector>

#include <sqlite3.h>

#include "engine/core/log.hpp"

namespace engine {

namespace {

// "RdWg": marks a database file as this game's store.
constexpr std::int32_t kApplicationId = 0x52645767;
// Kept in the file's user_version. check_store_file wants an exact match, so raising this number
// alone makes every version 1 file count as Damaged.
constexpr std::int32_t kSchemaVersion = 1;

// Keys are arbitrary bytes; a log line shows this many of them, escaped where
// they could break the line (UTF-8 stays readable).
constexpr std::size_t kShownKeyBytes = 80;

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
bool is_corruption(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs SQL that returns at most one row; gives its first column as text.
// Returns the SQLite result code (SQLITE_OK on success).
int query_one(sqlite3* db, const char* sql, std::string* first_column) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (first_column) {
            // The text belongs to the statement, so it is copied before the finalize below.
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            *first_column = t ? reinterpret_cast<const char*>(t) : "";
        }
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        // No row still counts as success; the empty string tells the caller there was none.
        if (first_column) first_column->clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Looks at the link itself, so a dangling symlink counts as existing. A failed lookup goes into ec
// instead of being thrown.
bool path_exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

}  // namespace

// Tries the result code first, then the system's errno, then SQLite's own text. For example 778
// (SQLITE_IOERR_WRITE) has primary code 10, SQLITE_IOERR, and with errno ENOSPC gives "the disk is
// full". DB may be null, which skips the errno.
std::string store_failure_reason(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL) return "the disk is full";
    if (primary == SQLITE_READONLY) return "the store file or its folder is read-only";
    const int err = db ? sqlite3_system_errno(db) : 0;
    // Only these codes come from a failed system call; with another code the errno could be left
    // over from an earlier failure.
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) {
        switch (err) {
            case ENOSPC:
                return "the disk is full";
            case EDQUOT:
                return "the disk quota is used up";
            case EROFS:
                return "the disk is read-only";
            case EACCES:
            case EPERM:
                return "the folder or file may not be written (permission denied)";
            default:
                break;
        }
        if (err != 0) return std::strerror(err);
    }
    return sqlite3_errstr(rc);
}

namespace {

// The checks every open makes before using a file: ours, our schema, intact.
// FRESH is set for an empty database. Returns SQLITE_OK, or a code with WHY.
int check_store_file(sqlite3* db, bool& fresh, StoreFileTrouble& trouble, std::string& why) {
    std::string app_id, version, tables;
    int rc = SQLITE_OK;
    // sqlite3_open_v2 does not read the file, so a file that is no database is first noticed by
    // these queries.
    if ((rc = query_one(db, "PRAGMA application_id", &app_id)) != SQLITE_OK ||
        (rc = query_one(db, "PRAGMA user_version", &version)) != SQLITE_OK ||
        (rc = query_one(db, "SELECT count(*) FROM sqlite_schema", &tables)) != SQLITE_OK) {
        why = "cannot read the store header";
        trouble = is_corruption(rc) ? StoreFileTrouble::Damaged : StoreFileTrouble::CannotWrite;
        return rc;
    }
    // All three must be zero. A database of another program may well have application id 0, but
    // its tables keep it from being taken as empty and written over.
    fresh = app_id == "0" && version == "0" && tables == "0";
    if (fresh) return SQLITE_OK;
    // The verdict for every mismatch below, unless a branch changes it; it becomes None only after
    // the last check.
    trouble = StoreFileTrouble::Damaged;
    if (app_id != std::to_string(kApplicationId)) {
        why = "a database of another program (application id " + app_id + ")";
        return SQLITE_NOTADB;
    }
    if (version != std::to_string(kSchemaVersion)) {
        // With version 1 here, a file saying 2 is Newer and one saying 0 stays Damaged.
        const bool newer = !version.empty() && std::strtoll(version.c_str(), nullptr, 10) >
                                                   static_cast<long long>(kSchemaVersion);
        if (newer) trouble = StoreFileTrouble::Newer;
        why = "a store of schema version " + version + ", this build reads " +
              std::to_string(kSchemaVersion);
        return SQLITE_NOTADB;
    }
    sqlite3_stmt* info = nullptr;
    // A missing kv table is no error here: it gives no rows, and the empty list then fails the
    // layout comparison. Ordering by cid makes that comparison depend on the declared column
    // order.
    rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1, &info,
                            nullptr);
    // Tells a damaged file from one that merely failed to be read, so that a passing I/O error
    // does not condemn a good store. Its texts must begin with "cannot", because open() picks its
    // wording by that prefix.
    auto cannot = [&](int code, const char* what) {
        why = what;
        trouble = is_corruption(code) ? StoreFileTrouble::Damaged : StoreFileTrouble::CannotWrite;
        return code;
    };
    if (rc != SQLITE_OK) return cannot(rc, "cannot read the store schema");
    std::vector<std::string> columns;
    while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(info, 0);
        columns.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    // The last step's code is already in rc, so the statement can go before rc is judged, on
    // success and failure alike.
    sqlite3_finalize(info);
    if (rc != SQLITE_DONE) return cannot(rc, "cannot read the store schema");
    if (columns != std::vector<std::string>{"key", "type", "value"}) {
        why = "a store with an unknown table layout";
        return SQLITE_NOTADB;
    }
    std::string check;
    // quick_check leaves out the comparison of indexes with their tables, which makes it faster
    // than integrity_check. query_one takes the first row: "ok", or the first problem found.
    if ((rc = query_one(db, "PRAGMA quick_check", &check)) != SQLITE_OK)
        return cannot(rc, "cannot check the store");
    if (check != "ok") {
        why = "damaged (" + printable(check, 200, false) + ")";
        return SQLITE_CORRUPT;
    }
    trouble = StoreFileTrouble::None;
    return SQLITE_OK;
}

}  // namespace

// Success is told by the returned pointer, not by ERROR, which may still hold the first way's
// message when the second one worked.
std::unique_ptr<SqliteStore> SqliteStore::open_for_reading(const std::filesystem::path& path,
                                                           std::string& error, const char* vfs) {
    error.clear();
    if (!path_exists(path)) {
        error = "no store file '" + path.string() + "'";
        return nullptr;
    }
    // First the file as it is, with the WAL index in memory, so a WAL left by
    // a killed run is read too and no shared-memory file is needed; then,
    // where no WAL is left (the folder cannot even open one), the main file
    // alone, which then holds everything.
    const std::string uri_path = "file:" + path.string();
    // An immutable open ignores the WAL, so with one present it would miss committed values; the
    // second way is then not offered.
    const bool has_wal = path_exists(path.string() + "-wal");
    struct Way {
        std::string uri;
        int flags;
        bool exclusive;
    };
    // Without SQLITE_OPEN_CREATE, a file that vanished after the check above is an error instead
    // of a new empty database.
    std::vector<Way> ways = {{uri_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, true}};
    if (!has_wal)
        ways.push_back(
            {uri_path + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false});
    for (const Way& way : ways) {
        // Each way gets its own object. SQLite can hand back a connection even when opening fails,
        // and the destructor closes it on every continue.
        std::unique_ptr<SqliteStore> store(new SqliteStore());
        store->path_ = path;
        store->writable_ = false;
        int rc = sqlite3_open_v2(way.uri.c_str(), &store->db_, way.flags, vfs);
        if (rc != SQLITE_OK) {
            error = "cannot open the store file '" + path.string() +
                    "' for reading: " + store_failure_reason(store->db_, rc);
            continue;
        }
        sqlite3_extended_result_codes(store->db_, 1);
        // Must come before check_store_file, whose queries are the first to read the database; by
        // then SQLite would have set up the WAL index in shared memory.
        if (way.exclusive &&
            (rc = query_one(store->db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr)) != SQLITE_OK) {
            error = "cannot read the store file '" + path.string() +
                    "': " + store_failure_reason(store->db_, rc);
            continue;
        }
        bool fresh = false;
        StoreFileTrouble trouble = StoreFileTrouble::None;
        std::string why;
        rc = check_store_file(store->db_, fresh, trouble, why);
        // An empty database has no kv table for prepare to compile against, so it is refused here,
        // while open() would create the table.
        if (rc != SQLITE_OK || fresh) {
            error = "cannot read the store file '" + path.string() +
                    "': " + (why.empty() ? store_failure_reason(store->db_, rc) : why);
            continue;
        }
        if (!store->prepare(error)) continue;
        return store;
    }
    return nullptr;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& path,
                                               std::string& error, StoreFileTrouble& trouble,
                                               const char* vfs) {
    // Covers the failures that come before the file's content has been looked at.
    trouble = StoreFileTrouble::CannotWrite;
    // Create the file ourselves so it is private from the first byte; SQLite
    // gives its WAL and shared-memory files the same mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the store file '" + path.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Tightens a file that already existed with wider rights, such as 0644. A failure here is
    // ignored, as the store can work without it.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    ::close(fd);

    // The descriptor is closed by now. Closing it once SQLite has the file open would drop the
    // POSIX locks this process holds on it.
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->path_ = path;
    int rc = sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE, vfs);
    if (rc != SQLITE_OK) {
        error = "cannot open the store file '" + path.string() +
                "': " + store_failure_reason(store->db_, rc);
        return nullptr;
    }
    sqlite3* db = store->db_;
    sqlite3_extended_result_codes(db, 1);
    // Waits up to two seconds for another connection's lock before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);

    // Builds the message while the connection is still open; the store, and the connection with
    // it, goes away when the caller returns the null.
    auto fail = [&](int code, const std::string& what) {
        trouble = is_corruption(code) ? StoreFileTrouble::Damaged : StoreFileTrouble::CannotWrite;
        error = what + " in '" + path.string() + "': " + store_failure_reason(db, code);
        return nullptr;
    };

    // Look before changing anything: a file that is not ours is kept as it is.
    bool fresh = false;
    std::string why;
    if ((rc = check_store_file(db, fresh, trouble, why)) != SQLITE_OK) {
        // A "cannot" text is a failed action and gets SQLite's reason added; the others describe
        // the file, as in "'...' is a store of schema version 2, ...".
        if (why.starts_with("cannot")) {
            error = why + " in '" + path.string() + "': " + store_failure_reason(db, rc);
        } else {
            error = "'" + path.string() + "' is " + why;
        }
        return nullptr;
    }
    // The check may have left None here, and prepare sets no trouble of its own. The value stays
    // on success too, so TROUBLE has meaning only with a null result.
    trouble = StoreFileTrouble::CannotWrite;

    std::string mode;
    // SQLite answers with the mode now in force, and a refusal of WAL can come as another mode's
    // name without an error, hence the comparison below.
    if ((rc = query_one(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
        return fail(rc, "cannot switch the store to WAL mode");
    if (mode != "wal") {
        // Some file systems cannot share memory between processes; the
        // rollback journal is just as safe against a killed process.
        log_line("store: '" + path.string() + "' runs in journal mode " + mode +
                 " (WAL unavailable)");
    }
    // Unlike WAL mode, this setting is not stored in the file, so every open has to make it again.
    if ((rc = query_one(db, "PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK)
        return fail(rc, "cannot set the store's sync mode");

    if (fresh) {
        // The table and both header numbers are committed together, so a run killed halfway leaves
        // a database that still counts as fresh. The value column has no declared type, which
        // keeps SQLite from converting what is bound to it. The CHECK range matches the StoreType
        // numbers that write_value stores.
        const std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE kv(key BLOB PRIMARY KEY NOT NULL,"
            " type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 2),"
            " value NOT NULL) WITHOUT ROWID;"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) +
            ";"
            "PRAGMA user_version=" +
            std::to_string(kSchemaVersion) +
            ";"
            "COMMIT;";
        rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_exec stops at the first failing statement and may leave the transaction
            // open.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, "cannot create the store");
        }
    } else {
        // Take and release the write lock once, so a store that can be read but
        // not written (read-only file or directory) is found now, not at the
        // first lost write.
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // Ends the transaction if COMMIT was what failed; if BEGIN failed there is none, and
            // the error from this call is ignored.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, "cannot write the store");
        }
    }

    // Has to follow the creation of the table, since SQLite resolves kv and its columns while
    // compiling.
    if (!store->prepare(error)) return nullptr;
    return store;
}

bool SqliteStore::prepare(std::string& error) {
    const char* upsert =
        "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3)"
        " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    const char* select = "SELECT type, value FROM kv WHERE key = ?1";
    // RETURNING yields the deleted row's type, or no row when the key was absent, so erase_value
    // needs no lookup first.
    const char* erase = "DELETE FROM kv WHERE key = ?1 RETURNING type";
    for (auto [sql, stmt] :
         {std::pair{upsert, &upsert_}, std::pair{select, &select_}, std::pair{erase, &erase_}}) {
        // The persistent flag tells SQLite that the statement will be kept and reused for long.
        // Those compiled before a failure are finalized by the destructor.
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) {
            error = "cannot prepare the store's statements for '" + path_.string() +
                    "': " + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

// Finalize and close both accept null, so a store that failed partway through opening can be
// destroyed too. The statements go before their connection.
SqliteStore::~SqliteStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(select_);
    sqlite3_finalize(erase_);
    sqlite3_close_v2(db_);
}

// sqlite3_errmsg describes the latest call on the connection, so this has to run before another
// call replaces the message.
void SqliteStore::report(std::string_view what, std::string_view key) const {
    log_line("store: " + std::string(what) + " key '" + printable(key, kShownKeyBytes, false) +
             "' in '" + path_.string() + "': " + sqlite3_errmsg(db_));
}

bool SqliteStore::write_value(std::string_view key, const StoreValue& value) {
    sqlite3_stmt* s = upsert_;
    // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, which holds because the
    // bindings are cleared before returning. A blob never equals a text in SQLite, so reads and
    // deletes must bind the key as a blob as well.
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(store_value_type(value)));
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(s, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        // Every float fits a double exactly, so the cast back in read_value restores the same
        // value.
        sqlite3_bind_double(s, 3, static_cast<double>(*f));
    } else {
        const auto& str = std::get<std::string>(value);
        // A non-null pointer keeps an empty string an empty blob, not NULL.
        sqlite3_bind_blob(s, 3, str.empty() ? "" : str.data(), static_cast<int>(str.size()),
                          SQLITE_STATIC);
    }
    // With no transaction open, this one step both writes the row and commits it.
    int rc = sqlite3_step(s);
    bool ok = rc == SQLITE_DONE;
    // The caller (SavingStore) says once that saving stopped, not per write.
    last_failure_ = ok ? "" : store_failure_reason(db_, rc);
    // A statement that has been stepped refuses new bindings until it is reset, so this happens
    // after failures too.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // The row is sound again, so if it is ever found broken later, that is logged anew.
    if (ok) reported_.erase(std::string(key));
    return ok;
}

// Although const, this steps the shared select_ statement and may add to reported_, so calls on
// one store must not overlap.
std::optional<StoreValue> SqliteStore::read_value(std::string_view key) const {
    sqlite3_stmt* s = select_;
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::optional<StoreValue> out;
    std::string bad;  // what is wrong with the stored row, if anything
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        int type = sqlite3_column_int(s, 0);
        // Asked before the value is fetched, because a conversion by a column function can make
        // the reported type meaningless.
        int col = sqlite3_column_type(s, 1);
        if (type == static_cast<int>(StoreType::Int)) {
            // Fetched as 64 bits so that 2147483648 is seen to be out of range; a 32-bit fetch
            // would cut it down silently.
            sqlite3_int64 v = sqlite3_column_int64(s, 1);
            if (col == SQLITE_INTEGER && v >= INT32_MIN && v <= INT32_MAX) {
                out = StoreValue{static_cast<std::int32_t>(v)};
            } else {
                bad = "not a 32-bit integer";
            }
        } else if (type == static_cast<int>(StoreType::Float)) {
            double d = sqlite3_column_double(s, 1);
            // A whole number is accepted too, so 1 reads as 1.0. A finite 1e39 is beyond FLT_MAX,
            // and casting it to float would be undefined; infinity has a float form and passes.
            if ((col == SQLITE_FLOAT || col == SQLITE_INTEGER) &&
                (std::isinf(d) || std::fabs(d) <= FLT_MAX)) {
                out = StoreValue{static_cast<float>(d)};
            } else {
                bad = "not a 32-bit float";
            }
        } else if (type == static_cast<int>(StoreType::String)) {
            if (col == SQLITE_BLOB || col == SQLITE_TEXT) {
                // SQLite returns null for an empty blob, hence the fallback below. The bytes are
                // copied into the string before the reset makes the pointer invalid.
                const void* p = sqlite3_column_blob(s, 1);
                int n = sqlite3_column_bytes(s, 1);
                out = StoreValue{
                    std::string(p ? static_cast<const char*>(p) : "", static_cast<std::size_t>(n))};
            } else {
                bad = "not a string";
            }
        } else {
            bad = "of unknown type " + std::to_string(type);
        }
    } else if (rc != SQLITE_DONE) {
        report("could not read", key);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (!bad.empty()) {
        // Once per key: a game reads some keys every frame.
        std::string k(key);
        // insert gives false for a key already in the set, so later reads of the same broken row
        // stay quiet.
        if (reported_.insert(k).second) {
            log_line("store: the value under key '" + printable(key, kShownKeyBytes, false) +
                     "' in '" + path_.string() + "' is " + bad + "; reading the default instead");
        }
    }
    // Empty for an absent key, a failed read and a broken row alike; the getters in Store turn
    // each into the caller's fallback.
    return out;
}

std::optional<StoreType> SqliteStore::type_of(std::string_view key) const {
    // Reads the whole value, not just its type column, so a broken row has no type here, just as
    // it has no value for the getters.
    auto v = read_value(key);
    if (!v) return std::nullopt;
    return store_value_type(*v);
}

std::optional<StoreType> SqliteStore::erase_value(std::string_view key, bool& ok) {
    sqlite3_stmt* s = erase_;
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::optional<StoreType> removed;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        int t = sqlite3_column_int(s, 0);
        // A number outside 0 to 2 has no StoreType; the row is still deleted, and the caller gets
        // success without a type.
        if (t >= 0 && t <= 2) removed = static_cast<StoreType>(t);
        rc = sqlite3_step(s);  // finishes the statement, committing the delete
    }
    // An absent key ends at the first step and counts as success, with no type returned.
    ok = rc == SQLITE_DONE;
    last_failure_ = ok ? "" : store_failure_reason(db_, rc);
    // The delete did not take effect, so the type read from the first step must not be reported as
    // removed.
    if (!ok) removed.reset();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (ok) reported_.erase(std::string(key));
    return removed;
}

// "/data" gives "/data/roadwing"; "data" with home "/home/me" gives
// "/home/me/.local/share/roadwing". With neither usable the path is empty, which callers must
// check for.
std::filesystem::path data_dir_from(std::string_view xdg_data_home, std::string_view home) {
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (!xdg_data_home.empty() && xdg_data_home.front() == '/') {
        return std::filesystem::path(xdg_data_home) / "roadwing";
    }
    if (!home.empty()) return std::filesystem::path(home) / ".local" / "share" / "roadwing";
    return {};
}

std::filesystem::path default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string home_dir = home ? home : "";
    // An empty HOME is treated like a missing one.
    if (home_dir.empty()) {
        struct passwd pw {};
        struct passwd* found = nullptr;
        std::vector<char> buf(16384);
        // A user without an entry gives 0 with found left null, so both are tested. pw_dir points
        // into buf and is copied while buf lives.
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
            found->pw_dir) {
            home_dir = found->pw_dir;
        }
    }
    return data_dir_from(xdg ? xdg : "", home_dir);
}

}  // namespace engine
