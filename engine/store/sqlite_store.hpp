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

class SqliteStore final : public Store {
public:
    // Opens (creating if needed) the store file PATH. On failure returns null
    // and sets ERROR; CORRUPT is set true when the file exists but is not a
    // store this game can use (not a database, damaged, or another schema), as
    // opposed to a file or directory that cannot be opened or written.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& path, std::string& error,
                                             bool& corrupt);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<StoreType> type_of(std::string_view key) const override;
    bool persistent() const override { return true; }
    const std::filesystem::path& path() const { return path_; }

protected:
    bool write_value(std::string_view key, const StoreValue& value) override;
    std::optional<StoreValue> read_value(std::string_view key) const override;
    std::optional<StoreType> erase_value(std::string_view key, bool& ok) override;

private:
    SqliteStore() = default;
    bool prepare(std::string& error);
    // Logs one line for a failed statement, naming the key and what failed.
    void report(std::string_view what, std::string_view key) const;

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    // Keys whose stored value was found broken, so each is logged once.
    mutable std::set<std::string, std::less<>> reported_;
};

struct StoreOpenResult {
    std::unique_ptr<Store> store;  // never null
    // False when the store is in memory: progress will not be saved this run.
    bool persistent = false;
    std::string error;                  // why the store is not persistent; empty when it is
    std::filesystem::path path;         // the store file
    std::filesystem::path moved_aside;  // where a broken file was kept; empty if none
};

inline constexpr const char* store_file_name = "progress.db";

// Opens DATA_DIR/progress.db, creating the directory (mode 0700) and the file
// (mode 0600) when missing. A file that is not a usable store is renamed to
// progress.db.corrupt-YYYYMMDD-HHMMSS (its WAL beside it), one log line says
// so, and a fresh store starts. A directory or file that cannot be created or
// written gives an in-memory store, persistent = false and the reason in error.
StoreOpenResult open_store(const std::filesystem::path& data_dir);

// $XDG_DATA_HOME/roadwing when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/roadwing (HOME from the environment, else the password
// database). Empty when no home directory can be found.
std::filesystem::path default_data_dir();
// The same rule on given values (empty string = unset).
std::filesystem::path data_dir_from(std::string_view xdg_data_home, std::string_view home);

}  // namespace engine
