// The store on a disk that fills, a folder that cannot be written and a file
// of a newer build: the progress shows, nothing is reported saved that was
// not, the player is told once, and what was kept is written once it can be.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/log.hpp"
#include "engine/store/saving_store.hpp"
#include "tests/engine/store/faulty_vfs.hpp"
#include "tests/engine/store/file_modes.hpp"
#include "tests/engine/store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using store_test::FaultyDisk;
using store_test::read_file;
using store_test::TempDir;

// The cast to a reference throws std::bad_cast when open_store gave another kind of store, so a
// test stops here instead of going on with the wrong object. The result points into r.store and
// must not be used after r.store.reset().
engine::SavingStore& saving(const engine::StoreOpenResult& r) {
    return dynamic_cast<engine::SavingStore&>(*r.store);
}

// FaultyDisk::full is one static flag for the whole process, so it is cleared both before and
// after each test. A failed ASSERT while the disk is full leaves the test body early, and TearDown
// still makes room for the next test.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        FaultyDisk::install();
        FaultyDisk::full = false;
    }
    void TearDown() override { FaultyDisk::full = false; }
    TempDir dir;
};

// Values go through three states here: saved, kept in memory while the disk is full, then written
// by retry(). A final open through the default VFS checks the files themselves.
TEST_F(FullDisk, DuringPlayValuesAreKeptSaidOnceAndSavedWhenThereIsRoom) {
    auto r = engine::open_store(dir.path(), FaultyDisk::name);
    ASSERT_TRUE(r.persistent) << r.error;
    auto& s = saving(r);
    ASSERT_TRUE(s.set_int("XPCoins", 100));
    EXPECT_EQ(s.take_notice(), "");

    FaultyDisk::full = true;
    engine::LogCapture log;
    // The level's coins and unlock: neither is saved, both are seen.
    EXPECT_FALSE(s.set_int("XPCoins", 600));
    EXPECT_FALSE(s.set_int("Level2Unlocked", 1));
    // The removal of a key that was never stored still counts as a change waiting to be written,
    // which is why unsaved() is 3 below and not 2.
    EXPECT_FALSE(s.remove("OldKey"));
    EXPECT_EQ(s.get_int("XPCoins", 0), 600);
    EXPECT_EQ(s.get_int("Level2Unlocked", 0), 1);
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(s.problem(), "the disk is full");
    EXPECT_EQ(s.unsaved(), 3u);
    EXPECT_EQ(log.lines().size(), 1u) << "one line when saving stops, not one per write";
    // Taking the notice also clears it: the same call a few lines down returns an empty string
    // although the disk is still full.
    const std::string notice = s.take_notice();
    EXPECT_NE(notice.find("cannot be saved right now: the disk is full"), std::string::npos)
        << notice;
    EXPECT_EQ(s.take_notice(), "");  // once
    // A retry that fails must keep the waiting values, since the next one, with room on the disk,
    // has to write all three changes.
    EXPECT_FALSE(s.retry());

    FaultyDisk::full = false;
    EXPECT_TRUE(s.retry());
    EXPECT_EQ(s.unsaved(), 0u);
    EXPECT_TRUE(s.persistent());
    EXPECT_NE(s.take_notice().find("saved again"), std::string::npos);
    // The store is closed first, so the next open reads what reached the files and not what this
    // store holds in memory.
    r.store.reset();
    auto again = engine::open_store(dir.path());
    EXPECT_EQ(again.store->get_int("XPCoins", 0), 600);
    EXPECT_EQ(again.store->get_int("Level2Unlocked", 0), 1);
}

// Here the disk is full before the store opens, so the stored 500 has to come from a store that
// can only read.
TEST_F(FullDisk, AtStartTheStoredProgressShowsAndIsSavedOnceThereIsRoom) {
    { ASSERT_TRUE(engine::open_store(dir.path()).store->set_int("XPCoins", 500)); }
    // With no -shm file left, the open below has to make a new shared-memory region, which the
    // full disk refuses. A leftover file would make this a different case.
    ASSERT_FALSE(fs::exists(dir.path() / "progress.db-shm"));  // a clean close leaves none
    FaultyDisk::full = true;
    auto r = engine::open_store(dir.path(), FaultyDisk::name);
    EXPECT_FALSE(r.persistent);
    EXPECT_TRUE(r.read_only) << r.error;
    EXPECT_TRUE(r.moved_aside.empty());
    EXPECT_NE(r.notice.find("the disk is full"), std::string::npos) << r.notice;
    auto& s = saving(r);
    EXPECT_EQ(s.get_int("XPCoins", 0), 500);
    EXPECT_FALSE(s.set_int("XPCoins", 1000));
    EXPECT_EQ(s.get_int("XPCoins", 0), 1000);

    FaultyDisk::full = false;
    EXPECT_TRUE(s.set_int("Level2Unlocked", 1));  // the next write takes the kept one along
    // No retry() was called: the write of Level2Unlocked alone must have carried the kept 1000 to
    // disk, which the reopened store shows.
    r.store.reset();
    auto again = engine::open_store(dir.path());
    EXPECT_EQ(again.store->get_int("XPCoins", 0), 1000);
    EXPECT_EQ(again.store->get_int("Level2Unlocked", 0), 1);
}

// A data folder that cannot be written (made once with sudo, say): with the
// store closed cleanly, and with a WAL left by a killed run.
TEST(UnwritableFolder, TheProgressShowsAndIsSavedOnceTheFolderIsWritable) {
    for (const bool wal_left : {false, true}) {
        SCOPED_TRACE(wal_left ? "WAL left" : "closed cleanly");
        TempDir dir;
        // The store sits one level down so that the whole folder can be swapped for the copy and
        // made read-only, while its parent stays writable.
        const fs::path data = dir.path() / "data";
        { ASSERT_TRUE(engine::open_store(data).store->set_int("XPCoins", 500)); }
        sqlite3* writer = nullptr;
        if (wal_left) {
            // Another connection's commit stays in the WAL while it is open:
            // copying the files then is what a kill leaves.
            ASSERT_EQ(sqlite3_open((data / "progress.db").c_str(), &writer), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(writer,
                                   "PRAGMA journal_mode=WAL; INSERT INTO kv VALUES("
                                   "CAST('Late' AS BLOB), 0, 7);",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            const fs::path copy = dir.path() / "copy";
            fs::create_directories(copy);
            fs::copy_file(data / "progress.db", copy / "progress.db");
            // Only the database and its WAL are copied, not the -shm index. The store then has to
            // find 'Late' in the WAL without being able to create that index in the folder.
            fs::copy_file(data / "progress.db-wal", copy / "progress.db-wal");
            // Closing the last connection folds the WAL into the database and deletes it, so the
            // copy has to be taken before this line. The originals are then thrown away.
            sqlite3_close(writer);
            fs::remove_all(data);
            fs::rename(copy, data);
        }
        const std::string bytes = read_file(data / "progress.db");
        ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
        // This is declared after dir, so it is destroyed first and the capability is back before
        // the temporary folder goes.
        store_test::FileModesApply modes;
        ASSERT_TRUE(modes.active()) << "cannot drop CAP_DAC_OVERRIDE";

        auto r = engine::open_store(data);
        EXPECT_FALSE(r.persistent);
        EXPECT_TRUE(r.read_only) << r.error;
        EXPECT_TRUE(r.moved_aside.empty());
        EXPECT_NE(r.notice.find("cannot be saved"), std::string::npos) << r.notice;
        auto& s = saving(r);
        EXPECT_EQ(s.get_int("XPCoins", 0), 500);
        if (wal_left) {
            EXPECT_EQ(s.get_int("Late", 0), 7);
        }
        EXPECT_FALSE(s.set_int("XPCoins", 800));
        EXPECT_EQ(s.get_int("XPCoins", 0), 800);
        // Nothing of the file is lost (a WAL left may be folded into it).
        if (!wal_left) {
            // Comparing inside EXPECT_TRUE keeps the binary contents of the database out of the
            // failure message.
            EXPECT_TRUE(read_file(data / "progress.db") == bytes);
        }

        ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
        // The same open store has to turn from reading only to writing once the mode changes; the
        // 800 kept since the refused write goes to disk here.
        EXPECT_TRUE(s.retry());
        r.store.reset();
        auto again = engine::open_store(data);
        ASSERT_TRUE(again.persistent) << again.error;
        EXPECT_EQ(again.store->get_int("XPCoins", 0), 800);
        if (wal_left) {
            EXPECT_EQ(again.store->get_int("Late", 0), 7);
        }
    }
}

TEST(NewerStore, IsLeftForTheNewerBuildAndNothingIsSaved) {
    TempDir dir;
    { ASSERT_TRUE(engine::open_store(dir.path()).store->set_int("XPCoins", 9)); }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "progress.db").c_str(), &db), SQLITE_OK);
        // user_version is the field of the database header that holds the store's schema version.
        // Setting it to 2 is enough to make the file look newer, with its table and rows
        // unchanged.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=2;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string bytes = read_file(dir.path() / "progress.db");
    auto r = engine::open_store(dir.path());
    EXPECT_FALSE(r.persistent);
    EXPECT_TRUE(r.newer);
    EXPECT_TRUE(r.moved_aside.empty());
    EXPECT_NE(r.error.find("schema version 2"), std::string::npos) << r.error;
    EXPECT_NE(r.notice.find("newer version"), std::string::npos) << r.notice;
    EXPECT_FALSE(r.store->set_int("XPCoins", 10));  // kept for the run, not written
    EXPECT_EQ(r.store->get_int("XPCoins", 0), 10);
    // Closing comes before the comparison so that anything written at close would show up in the
    // bytes as well.
    r.store.reset();
    EXPECT_EQ(read_file(dir.path() / "progress.db"), bytes);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path()))
        ++files;
    // The one file is progress.db itself, so a leftover -wal or -shm would fail this too, not just
    // a file moved aside.
    EXPECT_EQ(files, 1) << "nothing moved aside or added";
}

TEST(DamagedStore, ThePlayerIsToldOnce) {
    TempDir dir;
    store_test::write_file(dir.path() / "progress.db", "XPCoins=500\n");
    auto r = engine::open_store(dir.path());
    // The open counts as persistent although the file was broken: a new store has taken its place,
    // and the notice names the file where the old contents went.
    ASSERT_TRUE(r.persistent) << r.error;
    ASSERT_FALSE(r.moved_aside.empty());
    EXPECT_NE(r.notice.find(r.moved_aside.filename().string()), std::string::npos) << r.notice;
    EXPECT_NE(r.notice.find("fresh start"), std::string::npos) << r.notice;
}

}  // namespace
