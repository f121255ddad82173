#pragma once
// The store on an SQLite file, and opening it from the data directory.
//
// Durability: the file is in WAL mode with synchronous=NORMAL, and every write
// is its own transaction, committed before the call returns. A committed
// transaction is in the WAL file (in the kernel's page cache at least) when the
// call returns, so a killed or crashed process never loses an acknowledged write
// and never leaves a broken file: the next open replays the WAL. A power cut may
// drop the last writes (never corrupting the file); fsync on every write would
// cost milliseconds per set, and the game writes freely (coins, volumes), so
// this is the trade we choose.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/store/store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Why a store file could not be opened for writing.
enum class StoreFileTrouble {
    None,
    CannotWrite,  // the file or its folder cannot be written now (full, read-only, no access)
    Damaged,      // not a store this game can use: not a database, damaged, another layout
    Newer,        // a store of a newer build of the game (a higher schema version)
};

class SqliteStore final : public Store {
public:
    // Opens (creating if needed) the store file PATH for reading and writing.
    // On failure returns null, sets ERROR and says in TROUBLE what kind of
    // failure it is. VFS names an SQLite VFS (tests); null for the default.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& path, std::string& error,
                                             StoreFileTrouble& trouble, const char* vfs = nullptr);
    // Opens an existing store file for reading only, creating no file: the
    // WAL index is kept in memory (exclusive locking), or, when no WAL file
    // is left, the file is read as it is. For a full disk or a folder that
    // cannot be written; every write then fails.
    static std::unique_ptr<SqliteStore> open_for_reading(const std::filesystem::path& path,
                                                         std::string& error,
                                                         const char* vfs = nullptr);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<StoreType> type_of(std::string_view key) const override;
    bool persistent() const override { return writable_; }
    bool writable() const { return writable_; }
    const std::filesystem::path& path() const { return path_; }
    // Why the last write or delete failed, in words for people ("the disk is
    // full"); empty after a success.
    const std::string& last_failure() const { return last_failure_; }

protected:
    bool write_value(std::string_view key, const StoreValue& value) override;
    std::optional<StoreValue> read_value(std::string_view key) const override;
    std::optional<StoreType> erase_value(std::string_view key, bool& ok) override;

private:
    SqliteStore() = default;
    bool prepare(std::string& error);
    // Logs one line for a failed read, naming the key and what failed.
    void report(std::string_view what, std::string_view key) const;

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    bool writable_ = true;
    std::string last_failure_;
    // Keys whose stored value was found broken, so each is logged once.
    mutable std::set<std::string, std::less<>> reported_;
};

// Words for people for why SQLite failed (RC) on DB: "the disk is full",
// "permission denied"... rather than "disk I/O error".
std::string store_failure_reason(sqlite3* db, int rc);

struct StoreOpenResult {
    // Never null: a SavingStore over the file, over a file opened for reading
    // only, or over nothing (memory only).
    std::unique_ptr<Store> store;
    // False when progress is not being saved from the start of this run.
    bool persistent = false;
    std::string error;                  // why it is not saved; empty when it is
    std::filesystem::path path;         // the store file
    std::filesystem::path moved_aside;  // where a broken file was kept; empty if none
    bool read_only = false;             // the stored progress is shown, but not saved yet
    bool newer = false;                 // the file is a newer build's, left as it is
    // What the player should be told about the stored progress, once: empty
    // when all is well.
    std::string notice;
};

inline constexpr const char* store_file_name = "progress.db";

// Opens DATA_DIR/progress.db, creating the directory (mode 0700) and the file
// (mode 0600) when missing.
// - A file that is not a usable store is renamed to
//   progress.db.corrupt-YYYYMMDD-HHMMSS (its WAL beside it), one log line says
//   so, and a fresh store starts.
// - A file of a newer build is left alone: the run keeps its values in memory.
// - A file that cannot be written now (full disk, read-only folder) is opened
//   for reading, so the progress shows; writes are kept in memory and saved
//   once the file can be written again.
// - A directory or file that cannot be made gives a store in memory that
//   tries again to make it at each write.
// Every case that does not save gives persistent = false, the reason in
// error and a notice for the player. VFS: see SqliteStore::open.
StoreOpenResult open_store(const std::filesystem::path& data_dir, const char* vfs = nullptr);

// $XDG_DATA_HOME/roadwing when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/roadwing (HOME from the environment, else the password
// database). Empty when no home directory can be found.
std::filesystem::path default_data_dir();
// The same rule on given values (empty string = unset).
std::filesystem::path data_dir_from(std::string_view xdg_data_home, std::string_view home);

}  // namespace engine
