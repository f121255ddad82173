// Fields to JSON and back, and the errors a broken file gets.
#include <gtest/gtest.h>

#include "engine/core/serialize.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using nlohmann::json;
using testing_support::EngineFixture;

// Writes components to JSON through their fields() lists, reads them back and checks the messages
// for bad data. Chapter holds one field of each kind under test, with Level as a plain struct
// nested in a list. SerializeTest supplies the two functions that turn object references into JSON
// and back. One fields() method serves both directions, so a name listed there is the key that is
// written and the key that is accepted.
enum class Mode { Ride = 0, Park = 1 };

struct Level {
    std::string mainObjective;
    engine::Vec3 PlayerPos{0};
    std::vector<int> stops;
    // Not virtual and no Component behind it: having a fields() method is enough for a struct to
    // be nested or held in a vector.
    void fields(engine::Fields& f) {
        f("mainObjective", mainObjective);
        f("PlayerPos", PlayerPos);
        f("stops", stops);
    }
};

struct Chapter : engine::Component {
    int minimapHeight = 0;
    float speed = 1;
    bool isParking = false;
    Mode mode = Mode::Ride;
    engine::Quat turn = engine::identity_rotation();
    engine::ClipName call;
    engine::Ref<engine::GameObject> target;
    std::vector<Level> levels;
    // A vector<bool> packs its values and gives no bool& to an element, so it needs a test apart
    // from other lists.
    std::vector<bool> flags;
    void fields(engine::Fields& f) override {
        f("minimapHeight", minimapHeight);
        f("speed", speed);
        f("isParking", isParking);
        f("mode", mode);
        f("turn", turn);
        f("call", call);
        f("target", target);
        f("levels", levels);
        f("flags", flags);
    }
};

struct SerializeTest : ::testing::Test {
    EngineFixture f;
    engine::GameObject* a = nullptr;
    engine::GameObject* b = nullptr;
    // An object is written as its path, and an empty reference as JSON null.
    engine::RefWriter write = [](engine::GameObject* o) -> json {
        return o ? json(o->path()) : json();
    };
    // Undoes write for an object that is there: the path is looked up with find, which passes over
    // inactive objects, so a target must be active to be read. A value that is not a string finds
    // nothing and gives an error.
    engine::RefReader read = [this](const json& j, engine::GameObject*& out, std::string& err) {
        out = j.is_string() ? f.eng.find(j.get<std::string>()) : nullptr;
        // dump() keeps the JSON quotes, which is why the expected message has "nowhere" in both
        // kinds of quote.
        if (!out) err = "no object '" + j.dump() + "'";
        return out != nullptr;
    };
    void SetUp() override {
        a = &f.eng.create_object("a");
        b = &f.eng.create_object("b");
    }
};

TEST_F(SerializeTest, RoundTripsEveryKindOfField) {
    auto& c = a->add_component<Chapter>();
    c.minimapHeight = 120;
    c.speed = 2.5f;
    c.isParking = true;
    c.mode = Mode::Park;
    c.turn = engine::euler(0, 90, 0);
    c.call.name = "level_call_3";
    c.target = b;
    // The two levels differ in the length of stops, two entries and none, so an empty list is
    // covered too.
    c.levels = {{"Pick up the passenger by the stadium", {1, 2, 3}, {4, 5}},
                {"Park", {0, 0, 9}, {}}};
    c.flags = {true, false, true};
    json data = engine::write_fields(c, write);

    // Read into a second component that still has its defaults; the values set above differ from
    // those, so a field that was skipped shows.
    auto& d = b->add_component<Chapter>();
    std::string error;
    ASSERT_TRUE(engine::read_fields(d, data, read, error)) << error;
    EXPECT_EQ(d.minimapHeight, 120);
    EXPECT_FLOAT_EQ(d.speed, 2.5f);
    EXPECT_TRUE(d.isParking);
    EXPECT_EQ(d.mode, Mode::Park);
    // Compared as an angle because a turn is stored as three numbers and rebuilt from them, which
    // can shift the quaternion's last digits.
    EXPECT_LT(engine::angle_between(d.turn, c.turn), 1e-3f);
    EXPECT_EQ(d.call.name, "level_call_3");
    EXPECT_EQ(d.target.get(), b);
    // Asserted, since the lines below index into the list.
    ASSERT_EQ(d.levels.size(), 2u);
    EXPECT_EQ(d.levels[0].mainObjective, "Pick up the passenger by the stadium");
    EXPECT_EQ(d.levels[0].PlayerPos, engine::Vec3(1, 2, 3));
    EXPECT_EQ(d.levels[0].stops, (std::vector<int>{4, 5}));
    EXPECT_EQ(d.flags, (std::vector<bool>{true, false, true}));
    // Writing the copy again must give the same JSON, which also covers what the checks above
    // leave out, such as the second level.
    EXPECT_EQ(engine::write_fields(d, write), data);
}

TEST_F(SerializeTest, AbsentFieldsKeepTheirValues) {
    auto& c = a->add_component<Chapter>();
    c.speed = 7;
    std::string error;
    // Just one key is given: it is set, and the speed of 7 stays rather than going back to its
    // default of 1.
    ASSERT_TRUE(engine::read_fields(c, json{{"minimapHeight", 3}}, read, error)) << error;
    EXPECT_EQ(c.minimapHeight, 3);
    EXPECT_FLOAT_EQ(c.speed, 7);
}

TEST_F(SerializeTest, ErrorsNameTheField) {
    struct Case {
        json data;
        std::string message;
    };
    // A braced list whose entries are all pairs starting with a string becomes a JSON object,
    // other lists an array. The messages give the full way to the fault, counting from 0: in {1,
    // "two"} the second entry is stops[1]. Of the large numbers, 4294967296 is 2 to the power 32
    // and would wrap to 0 in a 32-bit int, and -1e39 lies past a float's lowest value of about
    // -3.4e38.
    const Case cases[] = {
        {{{"speed", "fast"}}, "speed: expected a number"},
        {{{"minimapHeight", 1.5}}, "minimapHeight: expected a whole number"},
        {{{"isParking", 1}}, "isParking: expected true or false"},
        {{{"spede", 1}}, "spede: no such field"},
        {{{"target", "nowhere"}}, "target: no object '\"nowhere\"'"},
        {{{"turn", {1, 2}}}, "turn: expected an array of 3 numbers"},
        {{{"levels", {{{"PlayerPos", {1, 2, "x"}}}}}},
         "levels[0].PlayerPos: expected an array of 3 numbers"},
        {{{"levels", {json::object(), {{"typo", 1}}}}}, "levels[1].typo: no such field"},
        {{{"levels", {{{"stops", {1, "two"}}}}}}, "levels[0].stops[1]: expected a whole number"},
        {{{"levels", 5}}, "levels: expected an array"},
        // An unknown key beside keys that were read, one of them read twice (turn).
        {{{"speed", 1}, {"turn", {0, 0, 0}}, {"spede", 1}}, "spede: no such field"},
        // Names after an element's own array has ended.
        {{{"levels", {{{"stops", {1}}, {"typo", 1}}}}}, "levels[0].typo: no such field"},
        {{{"levels", {json::object(), {{"stops", {1}}, {"PlayerPos", {1, "x", 2}}}}}},
         "levels[1].PlayerPos: expected an array of 3 numbers"},
        {{{"flags", {true, 3}}}, "flags[1]: expected true or false"},
        {{{"call", 5}}, "call: expected the name of a clip"},
        // Numbers beyond the field's type are refused, not wrapped or made infinite.
        {{{"minimapHeight", 4294967296LL}},
         "minimapHeight: expected a whole number from -2147483648 to 2147483647"},
        {{{"minimapHeight", 1e300}},
         "minimapHeight: expected a whole number from -2147483648 to 2147483647"},
        {{{"minimapHeight", 18446744073709551615ULL}},
         "minimapHeight: expected a whole number from -2147483648 to 2147483647"},
        {{{"speed", 1e300}}, "speed: the number is beyond a float's range"},
        {{{"turn", {1, 2, -1e39}}}, "turn: expected an array of 3 numbers within a float's range"},
    };
    for (const Case& c : cases) {
        // A fresh component for each case, so values read before an error do not carry over into
        // the next.
        auto& comp = a->add_component<Chapter>();
        std::string error;
        EXPECT_FALSE(engine::read_fields(comp, c.data, read, error)) << c.data.dump();
        EXPECT_EQ(error, c.message) << c.data.dump();
    }
}

TEST_F(SerializeTest, AReferenceToAnObjectWithoutTheComponentIsAnError) {
    struct Holder : engine::Component {
        engine::Ref<Chapter> chapter;
        // The file names an object, but the field holds one of its components, so reading has a
        // second way to fail: the object is found and has no Chapter.
        void fields(engine::Fields& f) override { f("chapter", chapter); }
    };
    auto& h = a->add_component<Holder>();
    std::string error;
    EXPECT_FALSE(engine::read_fields(h, json{{"chapter", "b"}}, read, error));
    EXPECT_NE(error.find("'b' has no"), std::string::npos) << error;
    b->add_component<Chapter>();
    // The same data is accepted once "b" has a Chapter, so the refusal came from the missing
    // component and not from the name.
    EXPECT_TRUE(engine::read_fields(h, json{{"chapter", "b"}}, read, error)) << error;
    EXPECT_EQ(&h.chapter->game_object(), b);
}

}  // namespace
