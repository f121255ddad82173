// Semantics every store shares: the in-memory store and the SQLite store run
// the same cases.
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/store/sqlite_store.hpp"
#include "engine/store/store.hpp"
#include "tests/engine/store/temp_dir.hpp"

namespace {

using engine::Store;
using engine::StoreChange;

// Each maker gives the fixture a new empty store through make(), so the same cases can run on
// every type listed in Makers.
struct MemoryMaker {
    std::unique_ptr<Store> make() { return std::make_unique<engine::MemoryStore>(); }
};

// The folder belongs to the maker and has to outlive the stores opened in it. Calling make() again
// opens the same files.
struct SqliteMaker {
    store_test::TempDir dir;
    std::unique_ptr<Store> make() {
        auto r = engine::open_store(dir.path());
        // open_store can fall back to a store that does not save. Without this check the cases
        // could pass on that one and say nothing about SQLite.
        EXPECT_TRUE(r.persistent) << r.error;
        return std::move(r.store);
    }
};

// The order of the two members matters: store is built by calling maker.make(), and members are
// destroyed in reverse, so the database is closed before the maker's folder goes.
template <class Maker>
class StoreSemantics : public ::testing::Test {
protected:
    Maker maker;
    std::unique_ptr<Store> store = maker.make();
};

using Makers = ::testing::Types<MemoryMaker, SqliteMaker>;
TYPED_TEST_SUITE(StoreSemantics, Makers);

TYPED_TEST(StoreSemantics, AbsentKeysReadTheDefaultPassed) {
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    Store& s = *this->store;
    EXPECT_FALSE(s.has("XPCoins"));
    EXPECT_EQ(s.get_int("XPCoins", 0), 0);
    EXPECT_EQ(s.get_int("XPCoins", 7), 7);
    EXPECT_EQ(s.get_float("savedVolume", 0.4f), 0.4f);
    EXPECT_EQ(s.get_string("Coming_From_GP", ""), "");
    EXPECT_EQ(s.get_string("Coming_From_GP", "No"), "No");
}

TYPED_TEST(StoreSemantics, EachTypeReadsBackExactly) {
    Store& s = *this->store;
    const std::vector<std::int32_t> ints = {0, 1, -1, 500, INT32_MAX, INT32_MIN};
    // The list holds the edges of float: both zeros, the largest value, the smallest normal and
    // subnormal ones, and infinity, which is accepted while NaN is not.
    const std::vector<float> floats = {
        0.0f,         -0.0f,   0.4f,
        1.0f / 3.0f,  FLT_MAX, FLT_MIN,
        FLT_TRUE_MIN, -1e-20f, std::numeric_limits<float>::infinity()};
    // The explicit length keeps the NUL inside "a\0b". The empty string has to read back as a
    // stored value and not as an absent key, which would give "default".
    const std::vector<std::string> strings = {"", "Yes", std::string("a\0b", 3),
                                              "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93",
                                              std::string(10000, 'x')};
    for (auto v : ints) {
        ASSERT_TRUE(s.set_int("i", v));
        EXPECT_EQ(s.get_int("i", 42), v);
    }
    for (auto v : floats) {
        ASSERT_TRUE(s.set_float("f", v));
        float got = s.get_float("f", 42.0f);
        EXPECT_EQ(got, v);
        // -0.0f == 0.0f is true, so the comparison above cannot notice a lost sign.
        EXPECT_EQ(std::signbit(got), std::signbit(v)) << v;
    }
    for (const auto& v : strings) {
        ASSERT_TRUE(s.set_string("s", v));
        EXPECT_EQ(s.get_string("s", "default"), v);
    }
}

// Nothing is converted between types: the integer 5 does not read as 5.0 or "5", and the string
// "5" is not parsed as a number.
TYPED_TEST(StoreSemantics, ReadingWithAnotherTypeGivesTheDefault) {
    Store& s = *this->store;
    s.set_int("k_int", 5);
    s.set_float("k_float", 2.5f);
    s.set_string("k_str", "5");
    EXPECT_EQ(s.get_float("k_int", -1.0f), -1.0f);
    EXPECT_EQ(s.get_string("k_int", "d"), "d");
    EXPECT_EQ(s.get_int("k_float", -1), -1);
    EXPECT_EQ(s.get_string("k_float", "d"), "d");
    EXPECT_EQ(s.get_int("k_str", -1), -1);
    EXPECT_EQ(s.get_float("k_str", -1.0f), -1.0f);
    // The stored value is untouched by the mismatched reads.
    EXPECT_EQ(s.get_int("k_int", 0), 5);
    // Writing another type replaces the value and its type.
    s.set_string("k_int", "now a string");
    EXPECT_EQ(s.get_int("k_int", -1), -1);
    EXPECT_EQ(s.get_string("k_int", ""), "now a string");
    EXPECT_EQ(s.type_of("k_int"), engine::StoreType::String);
}

TYPED_TEST(StoreSemantics, RemoveAndHas) {
    Store& s = *this->store;
    s.set_string("Coming_From_GP", "Yes");
    s.set_int("ChartBoastPart", 1);
    EXPECT_TRUE(s.has("Coming_From_GP"));
    EXPECT_TRUE(s.remove("Coming_From_GP"));
    EXPECT_FALSE(s.has("Coming_From_GP"));
    EXPECT_EQ(s.get_string("Coming_From_GP", "absent"), "absent");
    EXPECT_TRUE(s.remove("Coming_From_GP"));  // removing an absent key is fine
    EXPECT_TRUE(s.has("ChartBoastPart"));     // other keys untouched
    EXPECT_EQ(s.get_int("ChartBoastPart", 0), 1);
}

TYPED_TEST(StoreSemantics, KeysAreDataNeverSql) {
    Store& s = *this->store;
    // Besides SQL text, these are keys that a careless lookup would confuse: two that differ only
    // after a NUL, one made of wildcard characters, one that is not valid UTF-8, and two that
    // differ by a final underscore.
    const std::vector<std::string> keys = {
        "",
        "'; DROP TABLE kv; --",
        "\" OR 1=1 --",
        "key with spaces",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        "%_*?",
        "\xff\xfe not utf-8",
        "DAILY_BONUS_LAST_TIME_",
        "DAILY_BONUS_LAST_TIME",
    };
    // All keys are written before the first is read. If two were treated as the same, the later
    // would overwrite the earlier, and its value, index plus 100, would give it away.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(s.set_int(keys[i], static_cast<std::int32_t>(i) + 100));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(s.get_int(keys[i], -1), static_cast<std::int32_t>(i) + 100) << i;
    }
    EXPECT_FALSE(s.has("nul"));  // no truncation at the NUL byte
    s.remove("'; DROP TABLE kv; --");
    EXPECT_FALSE(s.has("'; DROP TABLE kv; --"));
    // This key has index 8, hence 108. Deleting the key with SQL in it must leave the table and
    // the other rows alone.
    EXPECT_EQ(s.get_int("DAILY_BONUS_LAST_TIME_", -1), 108);
}

TYPED_TEST(StoreSemantics, NanIsRefusedAndLogged) {
    Store& s = *this->store;
    s.set_float("savedVolume", 0.5f);
    engine::LogCapture log;
    EXPECT_FALSE(s.set_float("savedVolume", std::nanf("")));
    EXPECT_TRUE(log.contains("savedVolume"));
    // The refused write leaves the earlier 0.5 in place; a result of 0.0 would mean the key had
    // been dropped.
    EXPECT_EQ(s.get_float("savedVolume", 0.0f), 0.5f);
}

TYPED_TEST(StoreSemantics, ListenerSeesEachCommittedChange) {
    Store& s = *this->store;
    std::vector<StoreChange> seen;
    // The listener holds seen by reference, while the store belongs to the fixture and outlives
    // it. Nothing may be written to the store after this test body ends.
    s.set_listener([&](const StoreChange& c) { seen.push_back(c); });
    s.set_int("XPCoins", 550);
    s.set_float("savedVolume", 0.4f);
    s.set_string("Coming_From_GP", "Yes");
    s.remove("Coming_From_GP");
    s.remove("never_set");
    s.set_float("bad", std::nanf(""));  // refused: no change to report
    s.get_int("XPCoins", 0);            // reads are not changes

    struct Want {
        const char* op;
        const char* key;
        const char* type;
        const char* value;
    };
    // Seven calls give five changes. A delete reports the type the value had, or an empty type
    // when the key was absent, and its value text is empty.
    const std::vector<Want> want = {
        {"set", "XPCoins", "int", "550"},
        {"set", "savedVolume", "float", "0.4"},
        {"set", "Coming_From_GP", "string", "Yes"},
        {"delete", "Coming_From_GP", "string", ""},
        {"delete", "never_set", "", ""},
    };
    // Stops the test when the counts differ, since the loop below indexes both lists.
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].op, want[i].op) << i;
        EXPECT_EQ(seen[i].key, want[i].key) << i;
        EXPECT_EQ(seen[i].type, want[i].type) << i;
        EXPECT_EQ(seen[i].value, want[i].value) << i;
    }
}

TYPED_TEST(StoreSemantics, EventLogRecordsStoreEvents) {
    Store& s = *this->store;
    engine::Time time;
    engine::EventLog events(time);
    events.set_recording(true);
    // From here on the store reports to events, a local object, so it must not be written to once
    // this test returns.
    engine::record_store_events(s, events);
    s.set_int("ConsentAccepted", 1);
    s.set_float("savedVolume", 0.4f);
    s.set_string("Coming_From_GP", "Yes");
    s.remove("Coming_From_GP");

    auto recs = events.of_kind("store");
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0]["op"], "set");
    EXPECT_EQ(recs[0]["key"], "ConsentAccepted");
    EXPECT_EQ(recs[0]["type"], "int");
    EXPECT_EQ(recs[0]["value"], 1);
    EXPECT_EQ(recs[1]["type"], "float");
    // The text shows that the float is recorded in its shortest form: 0.4f widened to double would
    // print as 0.4000000059604645.
    EXPECT_EQ(recs[1]["value"].dump(), "0.4");
    EXPECT_EQ(recs[2]["value"], "Yes");
    EXPECT_EQ(recs[3]["op"], "delete");
    // A deleted key has a null value in the log, which sets it apart from a string that was set to
    // empty.
    EXPECT_TRUE(recs[3]["value"].is_null());
}

TEST(StoreValueText, ShortestTextThatReadsBack) {
    struct Case {
        engine::StoreValue value;
        const char* text;
    };
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int
    // before the minus is applied. 1e-45 stands for the smallest subnormal float, about 1.4e-45:
    // one digit is enough to read the same float back.
    const std::vector<Case> cases = {
        {std::int32_t{-2147483647 - 1}, "-2147483648"},
        {std::int32_t{0}, "0"},
        {0.4f, "0.4"},
        {1.0f, "1"},
        {-0.0f, "-0"},
        {1e-45f, "1e-45"},
        {std::string("text"), "text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::store_value_text(c.value), c.text);
}

}  // namespace
