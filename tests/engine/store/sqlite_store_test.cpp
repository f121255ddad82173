// The SQLite store on disk: reopening, file mode, broken files, unwritable
// places, broken stored values and the data directory rule.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/log.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/engine/store/file_modes.hpp"
#include "tests/engine/store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Store;
using store_test::read_file;
using store_test::TempDir;
using store_test::write_file;

// Runs SQL on the file through its own connection, behind the store's back. A failed ASSERT in
// here only returns from this helper; the calling test is marked as failed but goes on.
void exec_sql(const fs::path& db_path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied and the connection closed before the result is checked, so a failed
    // statement leaves neither memory nor an open handle behind.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// The names are sorted because directory_iterator gives them in no fixed order, and two listings
// are compared with ==. Only the top level is listed, not what lies in subfolders.
std::vector<fs::path> entries(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SqliteStore, ValuesSurviveReopen) {
    TempDir dir;
    {
        auto r = engine::open_store(dir.path());
        ASSERT_TRUE(r.persistent) << r.error;
        EXPECT_TRUE(r.error.empty());
        EXPECT_EQ(r.path, dir.path() / "progress.db");
        Store& s = *r.store;
        s.set_int("XPCoins", 4500);
        s.set_float("savedVolume", 0.25f);
        // The number is far above the 32-bit integer range, so it can only be kept as text.
        s.set_string("DAILY_BONUS_LAST_TIME_", "638400000000000000");
        s.set_string("Coming_From_GP", "Yes");
        // Set and removed in the same run: the removal has to reach the disk too, or the key would
        // be back after the reopen.
        s.remove("Coming_From_GP");
        s.set_int("unlockLevel0", 3);
        s.set_string("unlockLevel0", "replaced");  // last write wins, with its type
    }
    auto r = engine::open_store(dir.path());
    ASSERT_TRUE(r.persistent) << r.error;
    EXPECT_TRUE(r.moved_aside.empty());
    Store& s = *r.store;
    EXPECT_EQ(s.get_int("XPCoins", 0), 4500);
    EXPECT_EQ(s.get_float("savedVolume", 0.4f), 0.25f);
    EXPECT_EQ(s.get_string("DAILY_BONUS_LAST_TIME_", ""), "638400000000000000");
    EXPECT_FALSE(s.has("Coming_From_GP"));
    // The key was first the integer 3 and then a string. Reading it as an integer gives the
    // default 1, which shows that the old row was replaced and not kept beside the new one.
    EXPECT_EQ(s.get_int("unlockLevel0", 1), 1);
    EXPECT_EQ(s.get_string("unlockLevel0", ""), "replaced");
    EXPECT_EQ(s.get_int("Selected_level", 0), 0);
}

TEST(SqliteStore, CreatesMissingDirectoriesAndPrivateFiles) {
    TempDir dir;
    // None of these four levels exists yet, so the open has to create the whole chain. The mode is
    // checked on the last one.
    fs::path data = dir.path() / "home" / ".local" / "share" / "roadwing";
    auto r = engine::open_store(data);
    ASSERT_TRUE(r.persistent) << r.error;
    r.store->set_int("XPCoins", 1);  // makes SQLite create its WAL file
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The WAL is checked as well as the database, because fresh values sit in it until they are
    // folded into the main file.
    for (const char* name : {"progress.db", "progress.db-wal"}) {
        ASSERT_EQ(::stat((data / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST(SqliteStore, ExistingFileWithLooseModeIsMadePrivate) {
    TempDir dir;
    { engine::open_store(dir.path()).store->set_int("a", 1); }
    fs::path db = dir.path() / "progress.db";
    // The mode is loosened while no store is open, so only the next open can have put it back to
    // 0600.
    ASSERT_EQ(::chmod(db.c_str(), 0644), 0);
    auto r = engine::open_store(dir.path());
    ASSERT_TRUE(r.persistent);
    struct stat st {};
    ASSERT_EQ(::stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(r.store->get_int("a", 0), 1);
}

// Each case leaves a file that is not a usable store; opening keeps it aside,
// byte for byte, logs one line and gives a working empty store.
TEST(SqliteStore, BrokenFilesAreMovedAsideAndKept) {
    // make gets the path of progress.db in an empty folder and leaves the broken file there. An
    // ASSERT that fails inside it ends only that function, not the loop over the cases.
    struct Case {
        const char* name;
        std::function<void(const fs::path& db)> make;
    };
    const std::vector<Case> cases = {
        {"garbage", [](const fs::path& db) { write_file(db, std::string(5000, '\x5a')); }},
        {"text file", [](const fs::path& db) { write_file(db, "XPCoins=500\n"); }},
        {"truncated",
         [](const fs::path& db) {
             {
                 // The inner block closes the store before the file is read, which folds the WAL
                 // into it. Without that, progress.db could lack most of the rows.
                 auto r = engine::open_store(db.parent_path());
                 for (int i = 0; i < 2000; ++i) {
                     r.store->set_string("key" + std::to_string(i), std::string(100, 'v'));
                 }
             }
             std::string bytes = read_file(db);
             // 2000 values of 100 bytes come to at least 200,000 bytes, so a file under 40,000
             // would mean the rows never reached it and cutting it in half would prove little.
             ASSERT_GT(bytes.size(), 40000u);
             write_file(db, bytes.substr(0, bytes.size() / 2));
         }},
        {"header only",
         [](const fs::path& db) {
             // The explicit length 16 keeps the NUL that ends SQLite's magic string. With 20 more
             // bytes the file has 36, less than the 100-byte header SQLite needs.
             write_file(db, std::string("SQLite format 3\0", 16) + std::string(20, '\x01'));
         }},
        {"another program's database",
         [](const fs::path& db) { exec_sql(db, "CREATE TABLE scores(name TEXT, points INT);"); }},
        {"our id, wrong table",
         [](const fs::path& db) {
             // The id and version are the ones the store accepts, but kv has two columns where the
             // store's rows have three. Checking the header fields alone would let this file
             // through.
             exec_sql(db,
                      "CREATE TABLE kv(k TEXT, v TEXT); PRAGMA application_id=1382307687;"
                      "PRAGMA user_version=1;");
         }},
        // Header and schema intact, pages inside damaged: only the integrity
        // check at open finds it.
        {"damaged pages",
         [](const fs::path& db) {
             {
                 auto r = engine::open_store(db.parent_path());
                 for (int i = 0; i < 400; ++i) {
                     r.store->set_string("key" + std::to_string(i), std::string(200, 'v'));
                 }
             }
             std::string bytes = read_file(db);
             // The loop below overwrites offsets 8192 to 20479, which are pages 3 to 5 at 4096
             // bytes each. More than eight pages means they all exist and the file keeps its
             // length.
             ASSERT_GT(bytes.size(), 8u * 4096u);
             // Page 1 (header and schema) is left alone; the index pages of
             // pages 3 to 5 are overwritten.
             for (std::size_t i = 2 * 4096; i < 5 * 4096; ++i)
                 bytes[i] = static_cast<char>(0xA5);
             write_file(db, bytes);
         }},
    };
    // regex_match needs the whole name to fit, so a name with anything after the last six digits
    // would fail. That holds here because each case has its own folder and no names can clash.
    const std::regex aside_name(R"(progress\.db\.corrupt-\d{8}-\d{6})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path db = dir.path() / "progress.db";
        c.make(db);
        // Some cases open a real store first. Its side files are removed so that the main file
        // alone decides the outcome; remove does nothing when the file is absent.
        fs::remove(dir.path() / "progress.db-wal");
        fs::remove(dir.path() / "progress.db-shm");
        const std::string before = read_file(db);

        // Capturing starts only after the broken file is made, so lines logged while building it
        // do not count towards the single line expected.
        engine::LogCapture log;
        auto r = engine::open_store(dir.path());
        ASSERT_TRUE(r.persistent) << r.error;
        ASSERT_FALSE(r.moved_aside.empty());
        EXPECT_TRUE(std::regex_match(r.moved_aside.filename().string(), aside_name))
            << r.moved_aside;
        EXPECT_EQ(read_file(r.moved_aside), before);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(r.moved_aside.string())) << log.lines()[0];
        EXPECT_TRUE(log.contains("fresh store"));

        // The fresh store works and survives a reopen that finds nothing wrong.
        EXPECT_FALSE(r.store->has("XPCoins"));
        ASSERT_TRUE(r.store->set_int("XPCoins", 250));
        // The fresh store is closed first, so the next open judges the finished file and not one
        // still in use.
        r.store.reset();
        auto again = engine::open_store(dir.path());
        EXPECT_TRUE(again.moved_aside.empty());
        EXPECT_EQ(again.store->get_int("XPCoins", 0), 250);
    }
}

TEST(SqliteStore, GarbageBesideAGoodFileIsIgnored) {
    // A WAL or shared-memory file that does not belong to the store (stale,
    // overwritten) must not cost the committed values or the file.
    TempDir dir;
    { engine::open_store(dir.path()).store->set_int("XPCoins", 700); }
    // SQLite ignores a WAL whose header lacks the right magic number, and the first connection
    // rebuilds the shared-memory file. Neither file can therefore change what the database holds.
    write_file(dir.path() / "progress.db-wal", std::string(8192, '\x33'));
    write_file(dir.path() / "progress.db-shm", std::string(32768, '\x44'));
    auto r = engine::open_store(dir.path());
    ASSERT_TRUE(r.persistent) << r.error;
    EXPECT_TRUE(r.moved_aside.empty());
    EXPECT_EQ(r.store->get_int("XPCoins", 0), 700);
    // The write has to start a proper WAL over the garbage one; the reopen below proves that 701
    // really got through.
    EXPECT_TRUE(r.store->set_int("XPCoins", 701));
    r.store.reset();
    EXPECT_EQ(engine::open_store(dir.path()).store->get_int("XPCoins", 0), 701);
}

// The name of a file moved aside carries the time to the second, so two in quick succession would
// share it. The second rename would then silently replace the first player's file, which is why
// both contents are compared.
TEST(SqliteStore, SecondBrokenFileInTheSameSecondGetsItsOwnName) {
    TempDir dir;
    fs::path db = dir.path() / "progress.db";
    write_file(db, "first broken file");
    auto first = engine::open_store(dir.path());
    first.store.reset();
    fs::remove(dir.path() / "progress.db-wal");
    write_file(db, "second broken file");
    auto second = engine::open_store(dir.path());
    ASSERT_FALSE(second.moved_aside.empty());
    EXPECT_NE(first.moved_aside, second.moved_aside);
    EXPECT_EQ(read_file(first.moved_aside), "first broken file");
    EXPECT_EQ(read_file(second.moved_aside), "second broken file");
}

TEST(SqliteStore, UnwritablePlacesGiveAMemoryStoreAndAMessage) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& tmp)> make;  // returns the data dir
        // True for the case that rests on permission bits alone. The others fail because of what
        // kind of file is in the way, which stops root as well.
        bool needs_file_modes;
    };
    const std::vector<Case> cases = {
        {"parent is a file",
         [](const fs::path& tmp) {
             write_file(tmp / "file", "x");
             return tmp / "file" / "roadwing";
         },
         false},
        {"data dir is a file",
         [](const fs::path& tmp) {
             write_file(tmp / "roadwing", "x");
             return tmp / "roadwing";
         },
         false},
        {"store file is a directory",
         [](const fs::path& tmp) {
             // A directory named progress.db cannot be opened as a database. It must not be taken
             // for a damaged file and moved aside.
             fs::create_directories(tmp / "roadwing" / "progress.db");
             return tmp / "roadwing";
         },
         false},
        {"read-only directory",
         [](const fs::path& tmp) {
             // The folder has read and search permission but no write, and holds no store. There
             // is nothing to show, so the open can only fall back to memory.
             fs::create_directories(tmp / "ro");
             fs::permissions(tmp / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return tmp / "ro";
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root writes anywhere unless its override of file modes is dropped.
        store_test::FileModesApply modes;
        ASSERT_TRUE(!c.needs_file_modes || modes.active()) << "cannot drop CAP_DAC_OVERRIDE";
        TempDir tmp;
        fs::path data = c.make(tmp.path());
        // The listing is taken after make, so it includes what the case itself put there and any
        // difference comes from the store.
        auto before = entries(tmp.path());
        engine::LogCapture log;
        auto r = engine::open_store(data);
        ASSERT_NE(r.store, nullptr);
        EXPECT_FALSE(r.persistent);
        EXPECT_FALSE(r.store->persistent());
        EXPECT_NE(r.error.find(data.string()), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("progress will not be saved"), std::string::npos) << r.error;
        EXPECT_TRUE(r.moved_aside.empty());
        EXPECT_TRUE(log.contains("progress will not be saved"));
        EXPECT_EQ(entries(tmp.path()), before);  // nothing moved or deleted
        // Values are kept in memory for the rest of the run, and the write
        // says it was not saved.
        EXPECT_FALSE(r.store->set_int("XPCoins", 5));
        EXPECT_EQ(r.store->get_int("XPCoins", 0), 5);
        // Listed again after the write, since a refused write must not leave files behind either.
        EXPECT_EQ(entries(tmp.path()), before);
    }
}

TEST(SqliteStore, ReadOnlyStoreFileIsNotTreatedAsBroken) {
    TempDir dir;
    { engine::open_store(dir.path()).store->set_int("XPCoins", 3); }
    fs::path db = dir.path() / "progress.db";
    const std::string bytes = read_file(db);
    // Only the file is read-only; its folder stays writable, so moving it aside would succeed. A
    // store that took the refused write for damage would do just that.
    ASSERT_EQ(::chmod(db.c_str(), 0400), 0);
    store_test::FileModesApply modes;  // root too
    ASSERT_TRUE(modes.active()) << "cannot drop CAP_DAC_OVERRIDE";
    auto r = engine::open_store(dir.path());
    EXPECT_FALSE(r.persistent);
    EXPECT_TRUE(r.read_only);
    EXPECT_TRUE(r.moved_aside.empty());
    EXPECT_EQ(read_file(db), bytes);
    EXPECT_EQ(r.store->get_int("XPCoins", 0), 3);  // the progress shows
}

TEST(SqliteStore, BrokenStoredValuesReadAsDefaultWithOneLogLine) {
    TempDir dir;
    { engine::open_store(dir.path()).store->set_int("ok", 1); }
    // Rows a hand edit or another tool could leave: wrong column type, out of
    // range, unknown type code.
    exec_sql(dir.path() / "progress.db",
             "INSERT INTO kv VALUES(CAST('XPCoins' AS BLOB), 0, 'lots');"
             "INSERT INTO kv VALUES(CAST('big' AS BLOB), 0, 5000000000);"
             "INSERT INTO kv VALUES(CAST('vol' AS BLOB), 1, 1e300);"
             "INSERT INTO kv VALUES(CAST('name' AS BLOB), 2, 12);");
    // Codes 0, 1 and 2 are read below as int, float and string. 5000000000 is above the int limit
    // of 2147483647, 1e300 is above the float limit of about 3.4e38, and 'lots' and 12 do not
    // match the type their code names.
    auto r = engine::open_store(dir.path());
    ASSERT_TRUE(r.persistent) << r.error;
    Store& s = *r.store;
    engine::LogCapture log;
    EXPECT_EQ(s.get_int("XPCoins", 0), 0);
    EXPECT_EQ(s.get_int("XPCoins", 0), 0);  // read every frame: logged once
    EXPECT_EQ(s.get_int("big", -1), -1);
    EXPECT_EQ(s.get_float("vol", 0.4f), 0.4f);
    EXPECT_EQ(s.get_string("name", "d"), "d");
    EXPECT_EQ(s.get_int("ok", 0), 1);
    // Six reads give four lines: the second read of XPCoins is not logged again and 'ok' is sound.
    // Lines come in reading order, so index 2 is 'vol'.
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_NE(log.lines()[0].find("'XPCoins'"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("not a 32-bit integer"), std::string::npos);
    EXPECT_NE(log.lines()[2].find("'vol'"), std::string::npos);
    // A new write repairs the key.
    EXPECT_TRUE(s.set_int("XPCoins", 100));
    EXPECT_EQ(s.get_int("XPCoins", 0), 100);
}

// XDG_DATA_HOME counts only when it is an absolute path. An empty or relative value falls back to
// .local/share under the home folder, and with neither set the result is an empty path, which
// open_store answers with a memory store.
TEST(DataDir, XdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"/data", "/home/p", "/data/roadwing"},
        {"", "/home/p", "/home/p/.local/share/roadwing"},
        {"relative/dir", "/home/p", "/home/p/.local/share/roadwing"},  // invalid, ignored
        {"/data", "", "/data/roadwing"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::data_dir_from(c.xdg, c.home), fs::path(c.want))
            << "xdg=" << c.xdg << " home=" << c.home;
    }
}

TEST(DataDir, DefaultReadsTheEnvironment) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // The value is copied at once because setenv and unsetenv may invalidate the pointer getenv
    // returned. After that old_xdg only tells whether the variable was set at all.
    std::string saved = old_xdg ? old_xdg : "";
    ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(engine::default_data_dir(), fs::path("/somewhere/data/roadwing"));
    ::unsetenv("XDG_DATA_HOME");
    // The home folder differs between machines, so only the last two parts of the path are
    // checked.
    fs::path home_based = engine::default_data_dir();
    EXPECT_EQ(home_based.filename(), "roadwing");
    EXPECT_EQ(home_based.parent_path().filename(), "share");
    // If the variable was not set before, it stays unset, which is the state the test found.
    if (old_xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(OpenStore, EmptyDataDirGivesMemoryStoreWithMessage) {
    auto r = engine::open_store({});
    // Even with nowhere to save, a usable store comes back, so the caller can go on without a null
    // check.
    ASSERT_NE(r.store, nullptr);
    EXPECT_FALSE(r.persistent);
    EXPECT_NE(r.error.find("no data directory"), std::string::npos);
}

}  // namespace
