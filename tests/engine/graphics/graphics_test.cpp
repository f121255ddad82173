/*
 * These tests check primitive name parsing, material loading, the quality table and the lookup of
 * cameras and render settings through the engine's public calls, with no rendering. The material
 * tests feed JSON text or a file to a library and read entries back by name, or read the error
 * string after a refusal. The camera and component tests build objects in a fresh engine whose
 * registry already holds the graphics components, then change flags and ask the lookup again.
 * ASSERT guards most pointers and optionals before they are dereferenced, while EXPECT lets the
 * remaining checks run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"
#include "engine/graphics/quality.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Camera;
using engine::MaterialLibrary;

// The cast from int relies on the enum values running from 0 to kPrimitiveCount - 1 without gaps.
TEST(Primitive, NamesRoundTripAndUnknownNamesAreRefused) {
    for (int i = 0; i < engine::kPrimitiveCount; ++i) {
        const auto p = static_cast<engine::Primitive>(i);
        const auto parsed = engine::parse_primitive(engine::primitive_name(p));
        ASSERT_TRUE(parsed.has_value()) << engine::primitive_name(p);
        EXPECT_EQ(*parsed, p);
    }
    // Matching is exact: a trailing space, as in "box ", is not trimmed away, and an empty string
    // gives no value instead of a default.
    for (const char* bad : {"", "Box", "cube", "box ", "spheres"})
        EXPECT_FALSE(engine::parse_primitive(bad).has_value()) << bad;
}

TEST(MaterialLibrary, LoadsColoursFlagsTexturesAndSkies) {
    MaterialLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.load_text(R"({"materials": {
        "asphalt": {"color": [0.2, 0.2, 0.25]},
        "water": {"color": [0.1, 0.3, 0.5, 0.6], "transparent": true},
        "glow": {"color": [0, 1, 0], "emissive": [0, 2, 0]},
        "bricks": {"texture": "bricks.png", "tiling": [4, 2]},
        "sky_day": {"sky": {"top": [0, 0, 1], "horizon": [1, 1, 1], "bottom": [0.3, 0.3, 0.3]}}
    }})",
                              "test.json", error))
        << error;
    // A sky counts as an ordinary material entry, so the five keys give a size of 5.
    ASSERT_EQ(lib.size(), 5u);
    const auto* water = lib.find("water");
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->transparent);
    EXPECT_FLOAT_EQ(water->color.a, 0.6f);
    EXPECT_FLOAT_EQ(lib.find("asphalt")->color.a, 1.0f);  // alpha defaults to opaque
    // Emissive may go above 1: the 2 in the text must arrive unclamped.
    EXPECT_FLOAT_EQ(lib.find("glow")->emissive.g, 2.0f);
    EXPECT_EQ(lib.find("bricks")->texture, "bricks.png");
    EXPECT_FLOAT_EQ(lib.find("bricks")->tiling.x, 4.0f);
    ASSERT_TRUE(lib.find("sky_day")->sky.has_value());
    EXPECT_FLOAT_EQ(lib.find("sky_day")->sky->top.b, 1.0f);
    EXPECT_FALSE(lib.find("asphalt")->sky.has_value());
    EXPECT_EQ(lib.find("nothing"), nullptr);
}

TEST(MaterialLibrary, BadEntriesNameSourceMaterialAndFieldAndAddNothing) {
    // The fragment is only a part of the expected message, so the wording around it may change
    // without breaking the case.
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Array entries are counted from zero: in [1, "x", 1] the text is entry 1. The last number in
    // [1, 1, 1, 2] is refused as alpha, although 2 would lie within the 0..16 range that colour
    // channels are held to.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"([1, 2])", "\"materials\" object"},
        {R"({"materials": {"a": 3}})", "material \"a\" must be an object"},
        {R"({"materials": {"a": {"color": [1, 1]}}})", "field \"color\""},
        {R"({"materials": {"a": {"color": [1, "x", 1]}}})", "entry 1 is not a number"},
        {R"({"materials": {"a": {"color": [1, -1, 1]}}})", "outside 0..16"},
        {R"({"materials": {"a": {"color": [1, 1, 1, 2]}}})", "alpha"},
        {R"({"materials": {"a": {"colour": [1, 1, 1]}}})",
         "field \"colour\" is not a material field"},
        {R"({"materials": {"a": {"texture": "../etc/passwd"}}})", "inside the textures folder"},
        {R"({"materials": {"a": {"texture": "/abs.png"}}})", "inside the textures folder"},
        {R"({"materials": {"a": {"tiling": [0, 1]}}})", "two positive numbers"},
        {R"({"materials": {"a": {"transparent": 1}}})", "true or false"},
        {R"({"materials": {"a": {"sky": {"top": [1, 1, 1], "horizon": [1, 1, 1]}}}})",
         "\"sky.bottom\" is missing"},
        {R"({"materials": {"a": {"sky": {"top": [1, 1, 1], "horizon": [1, 1, 1],
             "bottom": [1, 1, 1], "middle": [1, 1, 1]}}}})",
         "\"sky.middle\" is not a sky field"},
    };
    for (const Case& c : cases) {
        MaterialLibrary lib;
        // One material is loaded beforehand so that the final size of 1 catches both a partly
        // added text and a library emptied by the failure.
        engine::Material keep;
        keep.name = "keep";
        lib.add(keep);
        std::string error;
        EXPECT_FALSE(lib.load_text(c.text, "bad.json", error)) << c.text;
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos)
            << "wanted '" << c.fragment << "' in: " << error;
        EXPECT_EQ(lib.size(), 1u) << c.text;  // nothing from the broken text
    }
}

TEST(MaterialLibrary, ShippedMaterialsFileLoadsWithTheNamedMaterials) {
    MaterialLibrary lib;
    std::string error;
    // Starting from the source directory macro makes the test independent of the working
    // directory.
    const std::filesystem::path file =
        std::filesystem::path(ROADWING_SOURCE_DIR) / "assets" / "materials.json";
    ASSERT_TRUE(lib.load_file(file, error)) << error;
    for (const char* name : {"asphalt", "grass", "water", "sky_day", "sky_dusk"})
        EXPECT_NE(lib.find(name), nullptr) << name;
    EXPECT_TRUE(lib.find("water")->transparent);
    EXPECT_TRUE(lib.find("sky_day")->sky.has_value());
    EXPECT_TRUE(lib.find("sky_dusk")->sky.has_value());

    MaterialLibrary missing;
    EXPECT_FALSE(missing.load_file("/nonexistent/materials.json", error));
    EXPECT_NE(error.find("/nonexistent/materials.json"), std::string::npos);
}

// Neighbouring levels are compared with <=, so two levels may share a value but none may drop.
// Shadows are cast to int so that going from on to off counts as a drop.
TEST(QualityLevels, TableRisesWithLevelAndClampsOutOfRangeLevels) {
    for (int i = 1; i < engine::kQualityLevelCount; ++i) {
        const auto& lo = engine::quality_settings(i - 1);
        const auto& hi = engine::quality_settings(i);
        EXPECT_LE(lo.render_scale, hi.render_scale) << i;
        EXPECT_LE(lo.msaa_samples, hi.msaa_samples) << i;
        EXPECT_LE(lo.draw_distance, hi.draw_distance) << i;
        EXPECT_LE(static_cast<int>(lo.shadows), static_cast<int>(hi.shadows)) << i;
    }
    // Comparing addresses proves that clamping returns the very same table entry, not an equal
    // copy. The literal 5 is the top level and must change if levels are added.
    EXPECT_EQ(&engine::quality_settings(-3), &engine::quality_settings(0));
    EXPECT_EQ(&engine::quality_settings(99), &engine::quality_settings(5));
    EXPECT_FALSE(engine::quality_settings(0).shadows);
    EXPECT_TRUE(engine::quality_settings(5).shadows);
}

struct GraphicsScene : testing_support::EngineFixture {
    GraphicsScene() { engine::register_graphics_components(eng.registry()); }
};

// The component references are kept while more objects are created, so this test needs components
// to stay at their addresses.
TEST(ActiveCamera, HighestDepthAmongEnabledCamerasOnActiveObjects) {
    GraphicsScene s;
    EXPECT_EQ(engine::find_active_camera(s.eng), nullptr);
    auto& a = s.eng.create_object("A").add_component<Camera>();
    auto& b_obj = s.eng.create_object("B");
    auto& b = b_obj.add_component<Camera>();
    a.depth = 0;
    b.depth = 5;
    EXPECT_EQ(engine::find_active_camera(s.eng), &b);
    b.set_enabled(false);
    EXPECT_EQ(engine::find_active_camera(s.eng), &a);
    // The component is enabled again before its object is switched off, so each of the two
    // switches is shown to exclude the camera by itself.
    b.set_enabled(true);
    b_obj.set_active(false);
    EXPECT_EQ(engine::find_active_camera(s.eng), &a);
    b_obj.set_active(true);
    // With B active again at depth 5, raising A to 9 must win at once, so the lookup has to follow
    // depth changes made after creation.
    a.depth = 9;
    EXPECT_EQ(engine::find_active_camera(s.eng), &a);
    // A HUD camera above them does not take over the world view.
    auto& hud = s.eng.create_object("HudCamera").add_component<Camera>();
    hud.depth = 50;
    // Depth 50 would beat 9, so only the draw_world flag keeps this camera out.
    hud.draw_world = false;
    EXPECT_EQ(engine::find_active_camera(s.eng), &a);
}

TEST(GraphicsComponents, RegisteredUnderTheirSceneFileNames) {
    GraphicsScene s;
    for (const char* name : {"Camera", "MeshRenderer", "Light", "RenderSettings"}) {
        const auto* type = s.eng.registry().find(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_NE(type->make(), nullptr);
    }
    auto& o = s.eng.create_object("Road");
    auto& mr = o.add_component<engine::MeshRenderer>();
    EXPECT_EQ(mr.type_name(), "MeshRenderer");
    // The shape is plain text that can be reassigned at will; primitive() follows its current
    // value and gives no value for an unknown name.
    mr.shape = "cylinder";
    EXPECT_EQ(mr.primitive(), engine::Primitive::Cylinder);
    mr.shape = "pyramid";
    EXPECT_FALSE(mr.primitive().has_value());
    auto& settings = s.eng.create_object("Env").add_component<engine::RenderSettings>();
    EXPECT_EQ(engine::find_render_settings(s.eng), &settings);
    // This is the only settings component in the scene, so disabling it leaves nothing to find and
    // the result is null.
    settings.set_enabled(false);
    EXPECT_EQ(engine::find_render_settings(s.eng), nullptr);
}

}  // namespace
