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
constexpr std::int32_t kSchemaVersion = 1;

// Keys are arbitrary bytes; a log line shows this many of them, escaped where
// they could break the line (UTF-8 stays readable).
constexpr std::size_t kShownKeyBytes = 80;

bool is_corruption(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs SQL that returns at most one row; gives its first column as text.
// Returns the SQLite result code (SQLITE_OK on success).
int query_one(sqlite3* db, const char* sql, std::string* first_column) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (first_column) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            *first_column = t ? reinterpret_cast<const char*>(t) : "";
        }
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        if (first_column)
            first_column->clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string timestamp_now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool path_exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& path,
                                               std::string& error, bool& corrupt) {
    corrupt = false;
    // Create the file ourselves so it is private from the first byte; SQLite
    // gives its WAL and shared-memory files the same mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the store file '" + path.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0600)
        ::fchmod(fd, 0600);
    ::close(fd);

    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->path_ = path;
    int rc = sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open the store file '" + path.string() +
                "': " + (store->db_ ? sqlite3_errmsg(store->db_) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3* db = store->db_;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

    auto fail = [&](int code, const std::string& what) {
        corrupt = is_corruption(code);
        error = what + " in '" + path.string() + "': " + sqlite3_errstr(code);
        return nullptr;
    };
    auto bad_schema = [&](const std::string& why) {
        corrupt = true;
        error = "'" + path.string() + "' is " + why;
        return nullptr;
    };

    // Look before changing anything: a file that is not ours is kept as it is.
    std::string app_id, version, tables;
    if ((rc = query_one(db, "PRAGMA application_id", &app_id)) != SQLITE_OK)
        return fail(rc, "cannot read the store header");
    if ((rc = query_one(db, "PRAGMA user_version", &version)) != SQLITE_OK)
        return fail(rc, "cannot read the store header");
    if ((rc = query_one(db, "SELECT count(*) FROM sqlite_schema", &tables)) != SQLITE_OK)
        return fail(rc, "cannot read the store schema");

    const bool fresh = app_id == "0" && version == "0" && tables == "0";
    if (!fresh) {
        if (app_id != std::to_string(kApplicationId))
            return bad_schema("a database of another program (application id " + app_id + ")");
        if (version != std::to_string(kSchemaVersion))
            return bad_schema("a store of schema version " + version + ", this build reads " +
                              std::to_string(kSchemaVersion));
        // The table must have exactly our columns.
        sqlite3_stmt* info = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1,
                                &info, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc, "cannot read the store schema");
        std::vector<std::string> columns;
        while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(info, 0);
            columns.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        sqlite3_finalize(info);
        if (rc != SQLITE_DONE)
            return fail(rc, "cannot read the store schema");
        if (columns != std::vector<std::string>{"key", "type", "value"})
            return bad_schema("a store with an unknown table layout");
        std::string check;
        if ((rc = query_one(db, "PRAGMA quick_check", &check)) != SQLITE_OK)
            return fail(rc, "cannot check the store");
        if (check != "ok")
            return bad_schema("damaged (" + check + ")");
    }

    std::string mode;
    if ((rc = query_one(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
        return fail(rc, "cannot switch the store to WAL mode");
    if (mode != "wal") {
        // Some file systems cannot share memory between processes; the
        // rollback journal is just as safe against a killed process.
        log_line("store: '" + path.string() + "' runs in journal mode " + mode +
                 " (WAL unavailable)");
    }
    if ((rc = query_one(db, "PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK)
        return fail(rc, "cannot set the store's sync mode");

    if (fresh) {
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
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, "cannot create the store");
        }
    } else {
        // Take and release the write lock once, so a store that can be read but
        // not written (read-only file or directory) is found now, not at the
        // first lost write.
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, "cannot write the store");
        }
    }

    if (!store->prepare(error))
        return nullptr;
    return store;
}

bool SqliteStore::prepare(std::string& error) {
    const char* upsert =
        "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3)"
        " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    const char* select = "SELECT type, value FROM kv WHERE key = ?1";
    const char* erase = "DELETE FROM kv WHERE key = ?1 RETURNING type";
    for (auto [sql, stmt] :
         {std::pair{upsert, &upsert_}, std::pair{select, &select_}, std::pair{erase, &erase_}}) {
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) {
            error = "cannot prepare the store's statements for '" + path_.string() +
                    "': " + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

SqliteStore::~SqliteStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(select_);
    sqlite3_finalize(erase_);
    sqlite3_close_v2(db_);
}

void SqliteStore::report(std::string_view what, std::string_view key) const {
    log_line("store: " + std::string(what) + " key '" + printable(key, kShownKeyBytes, false) +
             "' in '" + path_.string() + "': " + sqlite3_errmsg(db_));
}

bool SqliteStore::write_value(std::string_view key, const StoreValue& value) {
    sqlite3_stmt* s = upsert_;
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(store_value_type(value)));
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(s, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(s, 3, static_cast<double>(*f));
    } else {
        const auto& str = std::get<std::string>(value);
        // A non-null pointer keeps an empty string an empty blob, not NULL.
        sqlite3_bind_blob(s, 3, str.empty() ? "" : str.data(), static_cast<int>(str.size()),
                          SQLITE_STATIC);
    }
    int rc = sqlite3_step(s);
    bool ok = rc == SQLITE_DONE;
    if (!ok)
        report("could not save", key);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (ok)
        reported_.erase(std::string(key));
    return ok;
}

std::optional<StoreValue> SqliteStore::read_value(std::string_view key) const {
    sqlite3_stmt* s = select_;
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::optional<StoreValue> out;
    std::string bad;  // what is wrong with the stored row, if anything
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        int type = sqlite3_column_int(s, 0);
        int col = sqlite3_column_type(s, 1);
        if (type == static_cast<int>(StoreType::Int)) {
            sqlite3_int64 v = sqlite3_column_int64(s, 1);
            if (col == SQLITE_INTEGER && v >= INT32_MIN && v <= INT32_MAX) {
                out = StoreValue{static_cast<std::int32_t>(v)};
            } else {
                bad = "not a 32-bit integer";
            }
        } else if (type == static_cast<int>(StoreType::Float)) {
            double d = sqlite3_column_double(s, 1);
            if ((col == SQLITE_FLOAT || col == SQLITE_INTEGER) &&
                (std::isinf(d) || std::fabs(d) <= FLT_MAX)) {
                out = StoreValue{static_cast<float>(d)};
            } else {
                bad = "not a 32-bit float";
            }
        } else if (type == static_cast<int>(StoreType::String)) {
            if (col == SQLITE_BLOB || col == SQLITE_TEXT) {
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
        if (reported_.insert(k).second) {
            log_line("store: the value under key '" + printable(key, kShownKeyBytes, false) +
                     "' in '" + path_.string() + "' is " + bad + "; reading the default instead");
        }
    }
    return out;
}

std::optional<StoreType> SqliteStore::type_of(std::string_view key) const {
    auto v = read_value(key);
    if (!v)
        return std::nullopt;
    return store_value_type(*v);
}

std::optional<StoreType> SqliteStore::erase_value(std::string_view key, bool& ok) {
    sqlite3_stmt* s = erase_;
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::optional<StoreType> removed;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        int t = sqlite3_column_int(s, 0);
        if (t >= 0 && t <= 2)
            removed = static_cast<StoreType>(t);
        rc = sqlite3_step(s);  // finishes the statement, committing the delete
    }
    ok = rc == SQLITE_DONE;
    if (!ok) {
        report("could not delete", key);
        removed.reset();
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (ok)
        reported_.erase(std::string(key));
    return removed;
}

StoreOpenResult open_store(const std::filesystem::path& data_dir) {
    StoreOpenResult result;
    auto in_memory = [&](std::string why) {
        result.store = std::make_unique<MemoryStore>();
        result.persistent = false;
        result.error = std::move(why) + "; progress will not be saved";
        log_line("store: " + result.error);
        return std::move(result);
    };
    if (data_dir.empty())
        return in_memory("no data directory is known (set HOME or XDG_DATA_HOME)");

    std::error_code ec;
    bool created = std::filesystem::create_directories(data_dir, ec);
    if (ec) {
        return in_memory("cannot create the data directory '" + data_dir.string() +
                         "': " + ec.message());
    }
    if (created) {
        std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    if (!std::filesystem::is_directory(data_dir, ec)) {
        return in_memory("the data directory '" + data_dir.string() + "' is not a directory");
    }

    result.path = data_dir / store_file_name;
    std::string error;
    bool corrupt = false;
    auto store = SqliteStore::open(result.path, error, corrupt);
    if (!store && corrupt) {
        store.reset();
        // Keep the broken file under a new name, its WAL beside it so the pair
        // can still be examined; the shared-memory index is only a cache.
        std::string base = result.path.string() + ".corrupt-" + timestamp_now();
        std::filesystem::path aside = base;
        for (int n = 2; path_exists(aside) || path_exists(aside.string() + "-wal"); ++n) {
            aside = base + "-" + std::to_string(n);
        }
        std::filesystem::rename(result.path, aside, ec);
        if (ec) {
            return in_memory(error + ", and it cannot be moved aside: " + ec.message());
        }
        std::filesystem::path wal = result.path.string() + "-wal";
        if (path_exists(wal))
            std::filesystem::rename(wal, aside.string() + "-wal", ec);
        std::filesystem::remove(result.path.string() + "-shm", ec);
        result.moved_aside = aside;
        log_line("store: " + error + "; kept it as '" + aside.string() +
                 "' and started a fresh store");
        store = SqliteStore::open(result.path, error, corrupt);
    }
    if (!store)
        return in_memory(error);
    result.store = std::move(store);
    result.persistent = true;
    return result;
}

std::filesystem::path data_dir_from(std::string_view xdg_data_home, std::string_view home) {
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (!xdg_data_home.empty() && xdg_data_home.front() == '/') {
        return std::filesystem::path(xdg_data_home) / "roadwing";
    }
    if (!home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "roadwing";
    return {};
}

std::filesystem::path default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string home_dir = home ? home : "";
    if (home_dir.empty()) {
        struct passwd pw {};
        struct passwd* found = nullptr;
        std::vector<char> buf(16384);
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
            found->pw_dir) {
            home_dir = found->pw_dir;
        }
    }
    return data_dir_from(xdg ? xdg : "", home_dir);
}

}  // namespace engine
