#pragma once
// The script console: one command a line, run between frames. Headless runs read
// a script file; the windowed game opens the same console with the back-quote key.
//
// Lines: a line whose first non-blank character is '#' is a comment. Words are
// split on blanks; "double quotes" keep blanks inside one word. For commands
// whose last argument is free text (log, expect text), the rest of the line is
// that argument.
//
// Targets (NAME) are resolved among active objects of the loaded scenes, in
// scene order: a path "Canvas/objective_dailoug" or a unique object name;
// "@Type", the first active object carrying a component of that registered
// type; "#tag", the first active object with that tag; "Type.field", the object
// referenced by that field of the first active component of that type.
//
// Fields: "expect field TARGET COMPONENT.FIELD OP VALUE" reads a reflected
// field of the named component on the target (OP =, < or >). Numbers compare as
// numbers (= on a decimal field within 1e-4 of VALUE's size), booleans as
// true/false with =, text with =. A missing component or field, or a value of a
// kind that cannot be compared, is a bad line.
//
// Results: a failed expectation stops the run with status 1; an unknown
// command, a bad argument or an unresolved target with status 2; each message
// names the script line.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"

namespace engine {

// Thrown by command handlers. status 1: an expectation failed; 2: bad line.
struct ConsoleError : std::runtime_error {
    ConsoleError(int s, const std::string& m) : std::runtime_error(m), status(s) {}
    int status;
};

struct ConsoleResult {
    int status = 0;  // 0 ok, 1 expectation failed, 2 bad line
    std::string message;
    bool quit = false;
};

class Console {
public:
    using Args = std::vector<std::string>;
    using Handler = std::function<void(const Args& args)>;
    // Runs `frames` frames of the game (the owner's loop: physics, render...).
    using FrameRunner = std::function<void(int frames)>;

    Console(Engine& engine, Input& input, FrameRunner run_frames, double frame_time);

    // `rest_is_text`: the last of `min_args` arguments takes the rest of the line.
    // Expectations are named with two words: add("expect store", ...).
    void add(std::string name, std::string usage, int min_args, int max_args, Handler handler,
             bool rest_is_text = false);

    ConsoleResult execute(std::string_view line);
    // Runs every line of a script; stops at the first failure. `label` names the
    // file in messages ("demo.rw:12: ...").
    ConsoleResult run_script(std::string_view text, const std::string& label);
    ConsoleResult run_file(const std::string& path);

    // Target resolution (throws ConsoleError status 2 when nothing matches).
    GameObject& resolve(std::string_view target, bool include_inactive = false) const;
    GameObject* try_resolve(std::string_view target, bool include_inactive, std::string& why) const;

    // Argument parsing helpers for handlers (throw ConsoleError status 2).
    static float parse_float(const std::string& s, const char* what);
    static int parse_int(const std::string& s, const char* what);

    // The names `key` and `axis` accept; an empty set accepts any name. The
    // owner fills them from its bindings, so that a misspelt name ("key
    // Escape" for "key back") stops the script instead of pressing a key
    // nothing reads.
    std::set<std::string> key_names;
    std::set<std::string> axis_names;

    // How `wait SECONDS` measures its seconds. Off: frames of the frame time
    // (a fixed step, as headless runs have). On: frames until the engine's
    // unscaled time has moved on by SECONDS, for a window, whose frames take
    // as long as they take to draw.
    bool waits_by_clock = false;

    // Hooks the app sets: velocity reset after a teleport, what a quit does.
    std::function<void(GameObject& vehicle_root)> after_teleport;
    std::function<void()> on_quit;

    // The longest wait a line may ask for: a day.
    static constexpr float max_wait_seconds = 86400.0f;
    // Words of a line quoted back in a message are cut to this many bytes.
    static constexpr std::size_t max_quoted_bytes = 60;

    std::string help() const;
    double frame_time() const { return frame_time_; }

private:
    struct Command {
        std::string usage;
        int min_args;
        int max_args;
        Handler handler;
        bool rest_is_text;
    };
    void add_builtin_commands();
    void expect_active(const std::string& target, bool want_active) const;
    // expect field TARGET COMPONENT.FIELD OP VALUE (see add_builtin_commands).
    void expect_field(const Args& args) const;
    // Throws status 2 when `names` is not empty and lacks `name`.
    static void check_name(const std::set<std::string>& names, const std::string& name,
                           const char* what);
    static std::vector<std::string> split(std::string_view line, const Command* cmd,
                                          std::string& error);

    Engine& engine_;
    Input& input_;
    FrameRunner run_frames_;
    double frame_time_;
    std::map<std::string, Command> commands_;
    bool quit_ = false;
};

}  // namespace engine
