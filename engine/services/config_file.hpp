#pragma once
// Reading the services' small JSON config files strictly: every field named,
// typed and range-checked, unknown fields refused (a typo is an error, not a
// silent default). Errors read "<file>: <field path> <what is wrong>".
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Reads a whole text file; false with "<file>: cannot read (<reason>)".
bool read_config_text(const std::filesystem::path& path, std::string& text, std::string& error);

// One JSON object of a config file. Readers record the first error only, so a
// caller can read every field and test `ok()` once at the end.
class ConfigObject {
public:
    // `source` names the file in messages; `prefix` is this object's field path.
    ConfigObject(const nlohmann::json& object, std::string source, std::string prefix,
                 std::string* error);

    // Parses `text` as a JSON object; on failure `error` names the file and line.
    static std::optional<nlohmann::json> parse(std::string_view text, std::string_view source,
                                               std::string& error);

    void number(std::string_view key, double min, double max, double& out);
    void integer(std::string_view key, long long min, long long max, int& out);
    void boolean(std::string_view key, bool& out);
    void string(std::string_view key, std::string& out);
    void integer_list(std::string_view key, long long min, long long max, std::vector<int>& out);
    // A nested object; its readers share this object's error.
    ConfigObject object(std::string_view key);
    // Fails on any field that no reader asked for.
    void refuse_unknown();

    bool ok() const { return error_->empty(); }
    // Records a failure of a value that passed the type check (format rules).
    void fail(std::string_view key, std::string_view what);

private:
    const nlohmann::json* find(std::string_view key, const char* expected);
    std::string path(std::string_view key) const;

    const nlohmann::json& object_;
    std::string source_;
    std::string prefix_;
    std::string* error_;
    std::set<std::string, std::less<>> seen_;
};

}  // namespace engine
