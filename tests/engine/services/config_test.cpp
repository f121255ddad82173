/*
 * Checks how the ad and analytics settings are read from JSON, and which web and e-mail addresses
 * the ad settings accept. Most broken ad inputs are made from one good text by a single
 * replacement, so a failure can be traced to that edit. Parsers take the text and a name to put in
 * front of errors, while loaders take a path and use it as that name. On failure both parsers must
 * return false, describe the problem in `error` and leave the caller's config as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/ad_config.hpp"
#include "engine/services/analytics_service.hpp"

namespace {

// The path comes from the build as a macro, so the shipped files are found whatever directory the
// test runs in.
std::string source_dir() {
    return ROADWING_SOURCE_DIR;
}

const char* kGoodAds = R"({
  "offline": false,
  "init_seconds": 0.25,
  "interstitial": {"fill": 0.5, "load_seconds": 2, "auto_load": false, "close_after_seconds": 3},
  "rewarded": {"fill": 0.25, "load_seconds": 4, "auto_load": true, "watch_seconds": 6},
  "banner": {"fill": 0.75, "load_seconds": 1, "refresh_seconds": 0, "rectangle_placements": [1, 6]},
  "rate_us_url": "https://example.org/rate",
  "more_apps_url": "http://example.org/more?x=1",
  "support_address": "someone.else+ads@example.org"
})";

// kGoodAds with the text `from` replaced by `to`.
std::string ads_with(const std::string& from, const std::string& to) {
    std::string s = kGoodAds;
    // Finds the first occurrence only. `"fill": 0.5` therefore has to be the interstitial's, as
    // the expected messages assume; reordering the sections or repeating a value could move an
    // edit elsewhere.
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // `replace` throws when given `npos`, so a fragment that isn't found is reported by the
    // expectation above and the text comes back unchanged.
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// `close_after_seconds` and `watch_seconds` sit inside the interstitial and rewarded objects in
// the JSON but directly on the config here. A banner refresh of 0 is a legal value, unlike a watch
// time of 0, which is refused further down.
TEST(AdConfig, ReadsEveryField) {
    engine::AdConfig c;
    std::string error;
    ASSERT_TRUE(engine::parse_ad_config(kGoodAds, "ads.json", c, error)) << error;
    EXPECT_FALSE(c.offline);
    EXPECT_DOUBLE_EQ(c.init_seconds, 0.25);
    EXPECT_DOUBLE_EQ(c.interstitial.fill, 0.5);
    EXPECT_DOUBLE_EQ(c.interstitial.load_seconds, 2.0);
    EXPECT_FALSE(c.interstitial.auto_load);
    EXPECT_DOUBLE_EQ(c.close_after_seconds, 3.0);
    EXPECT_DOUBLE_EQ(c.rewarded.fill, 0.25);
    EXPECT_DOUBLE_EQ(c.rewarded.load_seconds, 4.0);
    EXPECT_TRUE(c.rewarded.auto_load);
    EXPECT_DOUBLE_EQ(c.watch_seconds, 6.0);
    EXPECT_DOUBLE_EQ(c.banner.fill, 0.75);
    EXPECT_DOUBLE_EQ(c.banner_refresh_seconds, 0.0);
    EXPECT_EQ(c.rectangle_placements, (std::vector<int>{1, 6}));
    EXPECT_EQ(c.rate_us_url, "https://example.org/rate");
    EXPECT_EQ(c.more_apps_url, "http://example.org/more?x=1");
    EXPECT_EQ(c.support_address, "someone.else+ads@example.org");
}

TEST(AdConfig, ShippedFileLoads) {
    engine::AdConfig c;
    std::string error;
    ASSERT_TRUE(engine::load_ad_config(source_dir() + "/assets/config/ads.json", c, error))
        << error;
    EXPECT_TRUE(engine::is_web_url(c.rate_us_url));
    EXPECT_TRUE(engine::is_plain_email(c.support_address));
    // These two pin the values in the shipped file, so changing either time in ads.json means
    // changing it here as well.
    EXPECT_DOUBLE_EQ(c.close_after_seconds, 2.0);
    EXPECT_DOUBLE_EQ(c.watch_seconds, 5.0);
}

TEST(AdConfig, BrokenFilesNameTheFileAndField) {
    struct Case {
        std::string text;
        std::string message;  // expected within "ads.json: ..."
    };
    // Some rows also fix the order of checks. Turning `"banner": {` into `"banner": 3, "x": {`
    // keeps the JSON valid but creates two problems, and the wrong type of `banner` must be
    // reported before the unknown field `x`. The 90 nested arrays stay under the limit of 100, so
    // they parse and fail on the type of `offline`, while 100000 opening brackets must stop at the
    // depth limit. Array positions in messages count from 0, so `"six"` is at [1].
    const Case cases[] = {
        {"{ \"offline\": false,\n  \"init_seconds\": }", "ads.json: line 2: not valid JSON"},
        {"[1, 2]", "ads.json: the top level must be a JSON object"},
        {ads_with("\"fill\": 0.5", "\"fill\": 1.5"),
         "ads.json: interstitial.fill must be from 0 to 1"},
        {ads_with("\"fill\": 0.5", "\"fill\": \"high\""),
         "ads.json: interstitial.fill must be a number"},
        {ads_with("\"fill\": 0.5", "\"fil\": 0.5"), "ads.json: interstitial.fill is missing"},
        {ads_with("\"auto_load\": true,", "\"auto_load\": true, \"colour\": 1,"),
         "ads.json: rewarded.colour is not a known field"},
        {ads_with("\"watch_seconds\": 6", "\"watch_seconds\": 0"),
         "ads.json: rewarded.watch_seconds must be above 0"},
        {ads_with("[1, 6]", "[1, \"six\"]"),
         "ads.json: banner.rectangle_placements[1] must be an integer"},
        {ads_with("\"offline\": false", "\"offline\": 0"),
         "ads.json: offline must be true or false"},
        {ads_with("\"banner\": {", "\"banner\": 3, \"x\": {"),
         "ads.json: banner must be an object"},
        {ads_with("https://example.org/rate", "javascript:alert(1)"),
         "ads.json: rate_us_url must be an http or https address"},
        {ads_with("http://example.org/more?x=1", "file:///etc/passwd"),
         "ads.json: more_apps_url must be an http or https address"},
        {ads_with("someone.else+ads@example.org", "a@b.org?subject=x&cc=evil@c.org"),
         "ads.json: support_address must be a plain e-mail address"},
        {ads_with("\"offline\": false,", ""), "ads.json: offline is missing"},
        // Input the JSON library itself refuses beyond syntax: a number out of
        // range, nesting that would exhaust the stack of whatever prints it.
        {ads_with("\"init_seconds\": 0.25", "\"init_seconds\": 1e999"), "ads.json: not valid JSON"},
        {ads_with("\"offline\": false", "\"offline\": " + std::string(100000, '[')),
         "ads.json: line 2: nested deeper than 100 arrays and objects"},
        // A wrong value is quoted cut, never printed whole.
        {ads_with("\"offline\": false",
                  "\"offline\": " + std::string(90, '[') + std::string(90, ']')),
         "ads.json: offline must be true or false, not an array of 1"},
        {ads_with("\"offline\": false", "\"offline\": \"" + std::string(5000, 'x') + "\""),
         "ads.json: offline must be true or false, not \"xxxxxxxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine::AdConfig out;
        // A marker that no input contains. If the parser wrote fields as it went, a text failing
        // late could have overwritten it.
        out.rate_us_url = "untouched";
        std::string error;
        EXPECT_FALSE(engine::parse_ad_config(c.text, "ads.json", out, error));
        // Only the start of the error is compared, so a row can leave out the detail that follows,
        // such as the quoted value. `substr` also copes with an error shorter than the expected
        // message.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
        // Keeps messages short even for the rows with 5000 letters or 100000 brackets, whose
        // values would otherwise fill the log.
        EXPECT_LT(error.size(), 200u);
        EXPECT_EQ(out.rate_us_url, "untouched");  // nothing half-applied
    }
}

TEST(AdConfig, MissingFileIsNamed) {
    engine::AdConfig c;
    std::string error;
    EXPECT_FALSE(engine::load_ad_config("/nonexistent/dir/ads.json", c, error));
    // The position isn't fixed here; the path only has to appear somewhere in the message.
    EXPECT_NE(error.find("/nonexistent/dir/ads.json"), std::string::npos) << error;
}

TEST(AdConfig, BrokenFileOnDiskIsNamedWithItsPath) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("roadwing-ads-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the loader opens it. The edit gives the rewarded load time -4,
    // below the allowed range of 0 to 600.
    std::ofstream(path) << ads_with("\"load_seconds\": 4", "\"load_seconds\": -4");
    engine::AdConfig c;
    std::string error;
    EXPECT_FALSE(engine::load_ad_config(path, c, error));
    // `rfind` with position 0 can match only at the start, so this asks whether the error begins
    // with the full path followed by the field.
    EXPECT_EQ(error.rfind(path.string() + ": rewarded.load_seconds must be from 0 to 600", 0), 0u)
        << error;
    std::filesystem::remove(path);
}

// Every text goes through both checks, so a web address must also fail as an e-mail address and
// the other way round.
TEST(AdConfig, AddressRules) {
    struct Case {
        const char* text;
        bool url, email;
    };
    // The e-mail rows show how narrow the rule is: dots, a hyphen and a plus tag pass, but a
    // domain without a dot, a domain starting with one, a second @ or anything appended after &
    // does not.
    const Case cases[] = {
        {"https://a.example/x?y=1", true, false},
        {"http://a.example", true, false},
        {"https://", false, false},
        {"https:///path", false, false},
        {"ftp://a.example", false, false},
        {"https://a.example/with space", false, false},
        {"https://a.example/\"quote", false, false},
        {"name@example.org", false, true},
        {"first.last-1+tag@mail.example.org", false, true},
        {"@example.org", false, false},
        {"name@localhost", false, false},
        {"name@@example.org", false, false},
        {"na me@example.org", false, false},
        {"name@example.org&body=x", false, false},
        {"name@.example.org", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::is_web_url(c.text), c.url);
        EXPECT_EQ(engine::is_plain_email(c.text), c.email);
    }
}

TEST(AnalyticsConfig, ReadsFieldsAndRefusesBrokenOnes) {
    engine::AnalyticsConfig c;
    std::string error;
    ASSERT_TRUE(engine::parse_analytics_config(R"({"dependency_status": 3, "check_delay_ms": 40})",
                                               "analytics.json", c, error))
        << error;
    EXPECT_EQ(c.dependency_status, 3);
    EXPECT_EQ(c.check_delay_ms, 40);

    struct Case {
        const char* text;
        const char* message;
    };
    // The two oversized numbers end differently. -1e999 is beyond what a double can hold and is
    // refused as invalid JSON, before any range check, while the 23-digit status gets the same
    // message as 0.5, that it must be an integer.
    const Case cases[] = {
        {R"({"dependency_status": 0})", "analytics.json: check_delay_ms is missing"},
        {R"({"dependency_status": 0.5, "check_delay_ms": 1})",
         "analytics.json: dependency_status must be an integer"},
        {R"({"dependency_status": 0, "check_delay_ms": -1})",
         "analytics.json: check_delay_ms must be from 0 to 600000"},
        {R"({"dependency_status": 0, "check_delay_ms": 1, "extra": 1})",
         "analytics.json: extra is not a known field"},
        {"{", "analytics.json: line 1: not valid JSON"},
        {R"({"dependency_status": 0, "check_delay_ms": -1e999})", "analytics.json: not valid JSON"},
        {R"({"dependency_status": 99999999999999999999999, "check_delay_ms": 1})",
         "analytics.json: dependency_status must be an integer"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        engine::AnalyticsConfig out;
        // A legal delay that appears in none of the cases, so finding it unchanged afterwards
        // proves that the failed parse wrote nothing to it.
        out.check_delay_ms = 12345;
        // `error` is shared by all the cases and still holds the previous message, so the
        // comparison below also requires each failure to replace the old text instead of adding to
        // it.
        EXPECT_FALSE(engine::parse_analytics_config(k.text, "analytics.json", out, error));
        EXPECT_EQ(error.substr(0, std::string(k.message).size()), k.message) << error;
        EXPECT_EQ(out.check_delay_ms, 12345);
    }
}

TEST(AnalyticsConfig, ShippedFileLoads) {
    engine::AnalyticsConfig c;
    std::string error;
    ASSERT_TRUE(
        engine::load_analytics_config(source_dir() + "/assets/config/analytics.json", c, error))
        << error;
    // Zero is the status that the gate tests in the analytics service treat as ready; with another
    // value shipped, events gated that way would be dropped.
    EXPECT_EQ(c.dependency_status, 0);
}

}  // namespace
