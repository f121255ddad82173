/*
 * Keeps progress usable while the store file cannot be written, by holding changes in memory until
 * a write succeeds. A write or erase goes into unsaved_ first; flush() then passes the entries to
 * the SQLite file and drops each once the file has taken it. Reads look in unsaved_ before the
 * file, so callers see their latest change, saved or not. The first failure sets problem_ and a
 * notice for take_notice(), and the next complete flush clears the problem. open_store() picks the
 * starting state: saving, waiting to save, or memory only.
 */
#include "engine/store/saving_store.hpp"

#include <ctime>
#include <system_error>
#include <utility>

#include "engine/core/log.hpp"

namespace engine {

namespace {

// Names made within the same second are equal, so open_store() adds a number when one is taken.
std::string timestamp_now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool exists_at(const std::filesystem::path& p) {
    std::error_code ec;
    // Looks at the entry itself and not at a link's target, so a dangling link still counts as a
    // taken name. A failed lookup counts as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

std::string not_saved_notice(const std::string& why) {
    return "Progress cannot be saved right now: " + why +
           ". What you earn is kept and will be saved as soon as it can be.";
}

// The data directory made (0700 when new) and its store file opened for
// writing; null with ERROR and TROUBLE set when it cannot be.
std::unique_ptr<SqliteStore> open_in(const std::filesystem::path& data_dir, std::string& error,
                                     StoreFileTrouble& trouble, const char* vfs) {
    // Set first because the early returns below happen before SqliteStore::open() is reached.
    trouble = StoreFileTrouble::CannotWrite;
    std::error_code ec;
    const bool created = std::filesystem::create_directories(data_dir, ec);
    if (ec) {
        error = "cannot create the data directory '" + data_dir.string() + "': " + ec.message();
        return nullptr;
    }
    if (created) {
        std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    if (!std::filesystem::is_directory(data_dir, ec)) {
        error = "the data directory '" + data_dir.string() + "' is not a directory";
        return nullptr;
    }
    return SqliteStore::open(data_dir / store_file_name, error, trouble, vfs);
}

}  // namespace

// A retry needs a directory, because reopen() builds the file path from it. A `problem` that is
// not empty means saving has already stopped: later failures stay silent and the first complete
// flush announces the recovery.
SavingStore::SavingStore(std::filesystem::path data_dir, std::unique_ptr<SqliteStore> file,
                         bool retry, std::string problem, const char* vfs)
    : data_dir_(std::move(data_dir)),
      file_(std::move(file)),
      retry_(retry && !data_dir_.empty()),
      problem_(std::move(problem)),
      vfs_(vfs) {}

std::optional<StoreType> SavingStore::type_of(std::string_view key) const {
    auto v = read_value(key);
    if (!v) return std::nullopt;
    return store_value_type(*v);
}

std::optional<StoreValue> SavingStore::read_value(std::string_view key) const {
    // An entry holding nullopt is a pending erase, so the key reads as missing even while the file
    // still has it.
    if (auto it = unsaved_.find(key); it != unsaved_.end()) return it->second;
    if (!file_) return std::nullopt;
    return file_->get(key);
}

bool SavingStore::write_value(std::string_view key, const StoreValue& value) {
    unsaved_.insert_or_assign(std::string(key), value);
    flush();
    // False means not in the file yet: the value stays in unsaved_ and is still read back. The key
    // is tested instead of the result of flush(), which can fail on another key after this one was
    // saved.
    return !unsaved_.contains(key);
}

std::optional<StoreType> SavingStore::erase_value(std::string_view key, bool& ok) {
    // Must come before the insert, which hides the old value. If the erase cannot be saved, `ok`
    // is false and no type is returned, yet the key already reads as missing.
    const auto before = type_of(key);
    unsaved_.insert_or_assign(std::string(key), std::nullopt);
    flush();
    ok = !unsaved_.contains(key);
    return ok ? before : std::nullopt;
}

bool SavingStore::retry() {
    return flush();
}

bool SavingStore::flush() {
    if (unsaved_.empty()) return true;
    // A file that is open only for reading also goes through reopen(), so each flush with changes
    // waiting is a new attempt to get a writer.
    if ((!file_ || !file_->writable()) && !reopen()) return false;
    // Stops at the first failure, keeping that entry and the rest. With three waiting and the
    // second refused, one is saved and two remain for the next flush.
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        const bool ok =
            it->second ? file_->set_value(it->first, *it->second) : file_->remove(it->first);
        if (!ok) {
            saving_stopped(file_->last_failure());
            return false;
        }
        it = unsaved_.erase(it);
    }
    if (!problem_.empty()) {
        problem_.clear();
        log_line("store: progress is being saved again in '" + file_->path().string() + "'");
        notice_ = "Progress is being saved again.";
    }
    return true;
}

bool SavingStore::reopen() {
    if (!retry_) return false;
    // A file open for reading may hold the lock the writer needs.
    file_.reset();
    std::string error;
    StoreFileTrouble trouble = StoreFileTrouble::None;
    file_ = open_in(data_dir_, error, trouble, vfs_);
    if (file_) return true;
    // Lets stored values be read while changes wait in memory. If this gives null as well, only
    // the values in unsaved_ can be read.
    file_ = SqliteStore::open_for_reading(data_dir_ / store_file_name, error, vfs_);
    saving_stopped(problem_.empty() ? "the store file cannot be opened for writing" : problem_);
    return false;
}

void SavingStore::saving_stopped(const std::string& why) {
    // problem_ is also the flag that saving has stopped, so repeated failures give one notice
    // until flush() clears it. An empty reason is replaced below, as it would read as no trouble.
    if (!problem_.empty()) return;  // said already
    problem_ = why.empty() ? "the store cannot be written" : why;
    log_line("store: progress cannot be saved now (" + problem_ + "); " +
             "values are kept in memory and saved when writing works again");
    notice_ = not_saved_notice(problem_);
}

std::string SavingStore::take_notice() {
    // Empties the notice as it is handed over, so each is given out once.
    return std::exchange(notice_, std::string());
}

StoreOpenResult open_store(const std::filesystem::path& data_dir, const char* vfs) {
    StoreOpenResult result;
    // Not saving from the start: one log line and one notice say why.
    auto not_saving = [&](std::unique_ptr<SqliteStore> file, bool retry, std::string why,
                          std::string notice) {
        result.persistent = false;
        result.read_only = file != nullptr;
        result.error = why + "; progress will not be saved";
        result.notice = std::move(notice);
        log_line("store: " + result.error);
        auto store = std::make_unique<SavingStore>(data_dir, std::move(file), retry, why, vfs);
        result.store = std::move(store);
        return std::move(result);
    };
    if (data_dir.empty()) {
        return not_saving(nullptr, false, "no data directory is known (set HOME or XDG_DATA_HOME)",
                          "Progress cannot be saved: no folder for it is known.");
    }
    result.path = data_dir / store_file_name;
    std::string error;
    StoreFileTrouble trouble = StoreFileTrouble::None;
    auto file = open_in(data_dir, error, trouble, vfs);
    if (!file && trouble == StoreFileTrouble::Newer) {
        result.newer = true;
        // With no file and no retry the newer store is neither read nor written; changes live in
        // memory for this run.
        return not_saving(nullptr, false, error + "; it is left for that build",
                          "This progress was saved by a newer version of the game. It is left "
                          "as it is, and nothing will be saved while you play this version.");
    }
    if (!file && trouble == StoreFileTrouble::Damaged) {
        // Keep the broken file under a new name, its WAL beside it so the pair
        // can still be examined; the shared-memory index is only a cache.
        std::error_code ec;
        std::string base = result.path.string() + ".corrupt-" + timestamp_now();
        std::filesystem::path aside = base;
        // The name and its WAL name must both be free, because a rename can replace an existing
        // file. The names tried are the base, then base-2, base-3 and so on.
        for (int n = 2; exists_at(aside) || exists_at(aside.string() + "-wal"); ++n) {
            aside = base + "-" + std::to_string(n);
        }
        std::filesystem::rename(result.path, aside, ec);
        if (ec) {
            return not_saving(nullptr, false,
                              error + ", and it cannot be moved aside: " + ec.message(),
                              "The saved progress is damaged and cannot be replaced; nothing "
                              "will be saved this time.");
        }
        std::filesystem::path wal = result.path.string() + "-wal";
        // SQLite would take a WAL left under the old name as part of the fresh file.
        if (exists_at(wal)) std::filesystem::rename(wal, aside.string() + "-wal", ec);
        std::filesystem::remove(result.path.string() + "-shm", ec);
        result.moved_aside = aside;
        log_line("store: " + error + "; kept it as '" + aside.string() +
                 "' and started a fresh store");
        result.notice = "The saved progress was damaged and could not be read. It is kept as '" +
                        aside.filename().string() + "', and a fresh start was made.";
        // If this fails too, the branch below takes over and joins both notices.
        file = SqliteStore::open(result.path, error, trouble, vfs);
    }
    if (!file) {
        // Cannot write now: show what is stored, and save once it can be.
        std::string why = error;
        auto reading = SqliteStore::open_for_reading(result.path, error, vfs);
        // Keeps only the text after the last ": " for the player, so "cannot create the data
        // directory 'x': Permission denied" becomes "Permission denied". Without that separator
        // the whole text is used.
        const std::string reason =
            why.substr(why.rfind(": ") == std::string::npos ? 0 : why.rfind(": ") + 2);
        std::string notice = not_saved_notice(reason);
        if (!result.notice.empty()) notice = result.notice + " " + notice;
        return not_saving(std::move(reading), true, why, notice);
    }
    result.store = std::make_unique<SavingStore>(data_dir, std::move(file), true, "", vfs);
    result.persistent = true;
    return result;
}

}  // namespace engine
