#pragma once
// The store a run uses: values go to the store file when they can, and are
// kept in memory when they cannot (a full disk, a folder made read-only), to
// be written as soon as a write succeeds again. Reads see the unsaved values
// first, then the file (which may be open for reading only), so the player's
// progress shows whatever happens to the disk.
//
// A write returns true only once it is committed to the file; a write that is
// kept in memory returns false. Saving stopping is logged once (not once per
// write) and gives one notice for the player; saving again gives another.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/store/sqlite_store.hpp"

namespace engine {

class SavingStore final : public Store {
public:
    // FILE may be null (nothing could be opened) or open for reading only.
    // With RETRY, each write (and retry()) tries to open DATA_DIR's store file
    // for writing while it is not; without it (a damaged or newer file that
    // must not be touched) the values stay in memory for the run. PROBLEM is
    // why saving is off at the start, for people; empty when it is on.
    SavingStore(std::filesystem::path data_dir, std::unique_ptr<SqliteStore> file, bool retry,
                std::string problem, const char* vfs = nullptr);

    std::optional<StoreType> type_of(std::string_view key) const override;
    // True while writes reach the store file.
    bool persistent() const override { return problem_.empty(); }
    // Why progress is not being saved now, for people ("the disk is full");
    // empty while it is.
    const std::string& problem() const { return problem_; }
    // Values (and deletes) kept in memory, waiting to be written.
    std::size_t unsaved() const { return unsaved_.size(); }
    // Tries to write what is waiting now. True when nothing is left waiting.
    bool retry();
    // The newest message for the player, once: empty when there is none.
    std::string take_notice();
    void add_notice(std::string text) { notice_ = std::move(text); }

protected:
    bool write_value(std::string_view key, const StoreValue& value) override;
    std::optional<StoreValue> read_value(std::string_view key) const override;
    std::optional<StoreType> erase_value(std::string_view key, bool& ok) override;

private:
    // Writes the waiting values in order; stops at the first failure.
    bool flush();
    // Opens the file for writing again (closing a reading-only one first);
    // false when it still cannot be.
    bool reopen();
    void saving_stopped(const std::string& why);

    std::filesystem::path data_dir_;
    std::unique_ptr<SqliteStore> file_;
    bool retry_;
    std::string problem_;
    const char* vfs_;
    // nullopt: a delete not yet written.
    std::map<std::string, std::optional<StoreValue>, std::less<>> unsaved_;
    std::string notice_;
};

}  // namespace engine
