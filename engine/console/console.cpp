/*
 * Turns lines of text into calls on the engine. execute() trims a line, looks its name up in the
 * command table, splits the rest into arguments as that entry asks and runs the handler, which
 * reports failure by throwing a ConsoleError that becomes a status and a message. Scripts take the
 * same path line by line and end at the first non-zero status or at a quit. Commands that need
 * time to pass call the frame runner, so the game advances from inside the running command.
 */
#include "engine/console/console.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <variant>

#include "engine/core/field_access.hpp"
#include "engine/core/log.hpp"
#include "engine/core/serialize.hpp"

namespace engine {

namespace {

// The carriage return counts as a blank because run_script() cuts lines at the newline only;
// without this, a file with CRLF endings would leave it on the last word. The result is a view
// into the caller's text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits off words; a "quoted word" may hold blanks.
bool next_word(std::string_view& s, std::string& out, std::string& error) {
    // False means either the end of the line or a missing closing quote, and only the second sets
    // error, so callers tell them apart by that string. On success s has moved past the word.
    s = trim(s);
    out.clear();
    if (s.empty()) return false;
    if (s.front() == '"') {
        const auto end = s.find('"', 1);
        if (end == std::string_view::npos) {
            error = "unterminated quote";
            return false;
        }
        // The word ends at the closing quote even when no blank follows: "a b"c gives a b and then
        // c. An empty pair of quotes gives an empty word that still counts as an argument.
        out = std::string(s.substr(1, end - 1));
        s.remove_prefix(end + 1);
        return true;
    }
    // A quote that is not the first character is ordinary text here, so a"b c" splits into a"b and
    // c".
    std::size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '\t')
        ++n;
    out = std::string(s.substr(0, n));
    s.remove_prefix(n);
    return true;
}

// Walks active objects (or all) of the loaded scenes in order.
void walk_objects(const Engine& engine, bool include_inactive,
                  const std::function<bool(GameObject&)>& fn) {
    // Visits a parent before its children. True means carry on and false ends the whole walk: a
    // false from fn unwinds through every level and skips the remaining scenes.
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        // Returning true skips this object with its children but still lets its siblings be
        // visited. Objects marked for destruction are passed over in the same way, even when
        // inactive ones are wanted.
        if (!include_inactive && !o.active_in_hierarchy()) return true;
        if (o.destroy_requested()) return true;
        if (!fn(o)) return false;
        for (std::size_t i = 0; i < o.children().size(); ++i) {
            if (!walk(*o.children()[i])) return false;
        }
        return true;
    };
    for (Scene* s : engine.loaded_scenes()) {
        for (std::size_t i = 0; i < s->roots().size(); ++i) {
            if (!walk(*s->roots()[i])) return;
        }
    }
}

}  // namespace

// frame_time is the divisor when wait turns seconds into frames, so it must be above zero.
Console::Console(Engine& engine, Input& input, FrameRunner run_frames, double frame_time)
    : engine_(engine), input_(input), run_frames_(std::move(run_frames)), frame_time_(frame_time) {
    add_builtin_commands();
}

void Console::add(std::string name, std::string usage, int min_args, int max_args, Handler handler,
                  bool rest_is_text) {
    // Adding a name that is already in the table replaces the earlier command, built-in ones
    // included.
    commands_[std::move(name)] = {std::move(usage), min_args, max_args, std::move(handler),
                                  rest_is_text};
}

std::string Console::help() const {
    std::string out;
    for (auto& [name, c] : commands_)
        out += "  " + c.usage + "\n";
    return out;
}

float Console::parse_float(const std::string& s, const char* what) {
    float v = 0;
    const char* end = s.data() + s.size();
    // from_chars ignores the locale, so the decimal sign is a point everywhere, and it takes no
    // leading blank or plus sign. The test on p turns down 1.5x, and isfinite() turns down inf and
    // nan, which from_chars would accept.
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v)) {
        throw ConsoleError(2, std::string(what) + " must be a number, not '" +
                                  printable(s, max_quoted_bytes, true) + "'");
    }
    return v;
}

void Console::check_name(const std::set<std::string>& names, const std::string& name,
                         const char* what) {
    if (names.empty() || names.count(name)) return;
    std::string known;
    for (const std::string& n : names)
        known += (known.empty() ? "" : ", ") + n;
    throw ConsoleError(2,
                       std::string("unknown ") + what + " '" + name + "' (known: " + known + ")");
}

int Console::parse_int(const std::string& s, const char* what) {
    int v = 0;
    const char* end = s.data() + s.size();
    // 12.5 is turned down because parsing stops at the point, short of the end. A number too large
    // for an int gives an error code instead of wrapping round.
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end) {
        throw ConsoleError(2, std::string(what) + " must be a whole number, not '" +
                                  printable(s, max_quoted_bytes, true) + "'");
    }
    return v;
}

GameObject* Console::try_resolve(std::string_view target, bool include_inactive,
                                 std::string& why) const {
    // The forms are tried in a fixed order: the @ and # prefixes, then Type.field, then a path,
    // then a plain name. A null result comes with its reason in why, which resolve() turns into
    // the exception text.
    if (target.empty()) {
        why = "empty target";
        return nullptr;
    }
    GameObject* found = nullptr;
    if (target.front() == '@') {
        const std::string type(target.substr(1));
        // The type is checked before the search so that a misspelt one gets its own message
        // instead of looking like a type no object carries.
        if (!engine_.registry().find(type)) {
            why = "no component type '" + type + "'";
            return nullptr;
        }
        walk_objects(engine_, include_inactive, [&](GameObject& o) {
            if (o.get_component(type)) found = &o;
            return found == nullptr;
        });
        if (!found) why = "no active object carries a " + type;
        return found;
    }
    if (target.front() == '#') {
        const std::string tag(target.substr(1));
        walk_objects(engine_, include_inactive, [&](GameObject& o) {
            if (o.tag == tag) found = &o;
            return found == nullptr;
        });
        if (!found) why = "no active object is tagged '" + tag + "'";
        return found;
    }
    // A slash anywhere rules this form out, so paths may contain dots. If the part before the dot
    // is not a registered type, the target falls through too: crate.001 is then looked up as an
    // object name.
    if (const auto dot = target.find('.');
        dot != std::string_view::npos && target.find('/') == std::string_view::npos) {
        const std::string type(target.substr(0, dot));
        const std::string field(target.substr(dot + 1));
        if (engine_.registry().find(type)) {
            Component* comp = nullptr;
            // This walk passes false whatever the caller asked for, so the component has to sit on
            // an active object. The object its field refers to is returned without a check of its
            // own state.
            walk_objects(engine_, false, [&](GameObject& o) {
                comp = o.get_component(type);
                return comp == nullptr;
            });
            if (!comp) {
                why = "no active " + type;
                return nullptr;
            }
            // Read the field through the same visitor scene files use.
            std::vector<GameObject*> targets;
            // Each object reference is written as its index in targets, so the JSON value leads
            // back to the pointer: the second one visited is written as 1 and read back as
            // targets[1]. A null reference takes a slot as well, which lets an empty field be told
            // from an absent one.
            const RefWriter writer = [&](GameObject* t) -> nlohmann::json {
                targets.push_back(t);
                return targets.size() - 1;
            };
            nlohmann::json data = write_fields(*comp, writer);
            auto it = data.find(field);
            if (it == data.end() || !it->is_number_unsigned()) {
                why = type + " has no object field '" + field + "'";
                return nullptr;
            }
            found = targets[it->get<std::size_t>()];
            if (!found) why = type + "." + field + " is empty";
            return found;
        }
    }
    // A path, or a unique name.
    if (target.find('/') != std::string_view::npos) {
        // An inactive match does not end the search when an active one is wanted, because a later
        // scene may hold an active object at the same path.
        for (Scene* s : engine_.loaded_scenes()) {
            GameObject* o = s->find_path(target);
            if (o && (include_inactive || o->active_in_hierarchy())) return o;
        }
        why = "no " + std::string(include_inactive ? "" : "active ") + "object at '" +
              std::string(target) + "'";
        return nullptr;
    }
    // Every match is collected, not just the first, so that an ambiguous name fails and shows two
    // of the paths instead of silently picking one by scene order.
    std::vector<GameObject*> named;
    walk_objects(engine_, include_inactive, [&](GameObject& o) {
        if (o.name == target) named.push_back(&o);
        return true;
    });
    if (named.empty()) {
        why = "no " + std::string(include_inactive ? "" : "active ") + "object named '" +
              std::string(target) + "'";
        return nullptr;
    }
    if (named.size() > 1) {
        why = "'" + std::string(target) + "' names " + std::to_string(named.size()) + " objects (" +
              named[0]->path() + ", " + named[1]->path() + (named.size() > 2 ? ", ..." : "") +
              "); use a path";
        return nullptr;
    }
    return named.front();
}

GameObject& Console::resolve(std::string_view target, bool include_inactive) const {
    std::string why;
    GameObject* o = try_resolve(target, include_inactive, why);
    if (!o) throw ConsoleError(2, why);
    return *o;
}

std::vector<std::string> Console::split(std::string_view rest, const Command* cmd,
                                        std::string& error) {
    std::vector<std::string> args;
    std::string w;
    while (true) {
        // True once only the text argument is left to fill. log has a min_args of 1, so the test
        // holds before any word is read and the blanks between its words are kept. next_word() is
        // not used for the text, so a lone quote inside it is no error; one pair of quotes around
        // the whole text is removed.
        if (cmd && cmd->rest_is_text && static_cast<int>(args.size()) == cmd->min_args - 1) {
            std::string_view text = trim(rest);
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                text = text.substr(1, text.size() - 2);
            }
            // An empty rest still yields an argument, so a bare log passes the count check in
            // execute() with an empty text.
            if (!text.empty() || cmd->min_args > 0) args.emplace_back(text);
            break;
        }
        if (!next_word(rest, w, error)) break;
        args.push_back(w);
    }
    return args;
}

ConsoleResult Console::execute(std::string_view line) {
    std::string_view s = trim(line);
    if (s.empty() || s.front() == '#') return {};
    std::string name, error;
    next_word(s, name, error);
    if (name == "expect") {
        // Expectations are commands of two words: "expect store", "expect text"...
        std::string what;
        // Both words form the lookup key with a single blank between them, however many the line
        // has.
        next_word(s, what, error);
        name += " " + what;
    }
    auto it = commands_.find(name);
    if (it == commands_.end())
        return {2, "unknown command '" + printable(name, max_quoted_bytes, true) + "'", false};
    // Map nodes do not move, so this reference stays valid even if the handler adds other commands
    // while it runs.
    const Command& cmd = it->second;
    Args args = split(s, &cmd, error);
    // A quote left open in the arguments is reported before the count is checked, so the message
    // names the quote and not the usage.
    if (!error.empty()) return {2, error, false};
    if (static_cast<int>(args.size()) < cmd.min_args ||
        static_cast<int>(args.size()) > cmd.max_args) {
        return {2, "usage: " + cmd.usage, false};
    }
    try {
        // Only a ConsoleError becomes a result; an exception of another type passes out of
        // execute() to its caller.
        cmd.handler(args);
    } catch (const ConsoleError& e) {
        return {e.status, e.what(), false};
    }
    if (quit_) {
        // Cleared as it is reported, so one quit ends one script and the console can run further
        // lines afterwards.
        quit_ = false;
        return {0, "", true};
    }
    return {};
}

ConsoleResult Console::run_script(std::string_view text, const std::string& label) {
    // Editors may start a UTF-8 file with a byte-order mark; it is not part
    // of the first command.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t line_no = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        // Without a further newline, nl is npos: the line above took all that was left, and the
        // empty view ends the loop. An empty script runs nothing and succeeds.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Blank and comment lines count as well, so the number in a message matches the file.
        ++line_no;
        ConsoleResult r = execute(line);
        if (r.status != 0) {
            r.message = label + ":" + std::to_string(line_no) + ": " + r.message;
            return r;
        }
        if (r.quit) return r;
    }
    return {};
}

ConsoleResult Console::run_file(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {2, path + ": cannot read the script", false};
    std::stringstream ss;
    ss << in.rdbuf();
    return run_script(ss.str(), path);
}

void Console::expect_active(const std::string& target, bool want_active) const {
    std::string why;
    // Inactive objects are included whichever state is wanted, so that an object in the wrong
    // state gives status 1 and a missing one status 2. A plain name must therefore be unique among
    // inactive objects too.
    GameObject* o = try_resolve(target, true, why);
    if (!o) throw ConsoleError(2, why);
    const bool active = o->active_in_hierarchy();
    if (active != want_active) {
        throw ConsoleError(1, "expected '" + o->path() + "' " +
                                  (want_active ? "active" : "inactive") + ", found it " +
                                  (active ? "active" : "inactive"));
    }
}

void Console::expect_field(const Args& a) const {
    GameObject& o = resolve(a[0]);
    const std::string& what = a[1];
    const auto dot = what.find('.');
    // Turns down a missing dot and a dot with nothing before or after it. The split is at the
    // first dot, so Door.size.x gives the type Door and the field size.x.
    if (dot == std::string::npos || dot == 0 || dot + 1 == what.size())
        throw ConsoleError(2, "COMPONENT.FIELD must name a component type and its field, not '" +
                                  printable(what, max_quoted_bytes, true) + "'");
    const std::string type = what.substr(0, dot), field = what.substr(dot + 1);
    if (!engine_.registry().find(type)) throw ConsoleError(2, "no component type '" + type + "'");
    Component* comp = o.get_component(type);
    if (!comp) throw ConsoleError(2, "'" + o.path() + "' has no " + type);
    const std::string& op = a[2];
    if (op != "=" && op != "<" && op != ">")
        throw ConsoleError(
            2, "OP must be =, < or >, not '" + printable(op, max_quoted_bytes, true) + "'");
    const std::string& want = a[3];
    const std::string named = type + "." + field + " of '" + o.path() + "'";
    // Throws with status 1, so the return after a call to it is reached only when the expectation
    // holds.
    const auto fail = [&](const std::string& found) {
        throw ConsoleError(1, "expected " + named + " " + op + " " + want + ", found " + found);
    };

    // The kinds a field can be compared as, tried in turn through the same
    // visitor scene files use.
    for (FieldValue v : {FieldValue(false), FieldValue(std::int32_t{0}), FieldValue(0.0f),
                         FieldValue(std::string())}) {
        // A false result moves on to the next kind. The first kind that reads ends the method, by
        // a return or a throw, so a field is compared as one kind only.
        if (!read_field(*comp, field, v)) continue;
        if (const bool* b = std::get_if<bool>(&v)) {
            if (want != "true" && want != "false")
                throw ConsoleError(2, named + " is true or false, not '" +
                                          printable(want, max_quoted_bytes, true) + "'");
            if (op != "=") throw ConsoleError(2, named + " is true or false: compare it with =");
            if (*b != (want == "true")) fail(*b ? "true" : "false");
            return;
        }
        if (const std::string* text = std::get_if<std::string>(&v)) {
            if (op != "=") throw ConsoleError(2, named + " is text: compare it with =");
            if (*text != want) fail("'" + printable(*text, max_quoted_bytes, true) + "'");
            return;
        }
        // VALUE is parsed only now, since for a boolean or a text it need not be a number. Integer
        // fields accept a decimal VALUE: for a field of 3, > 2.5 holds and = 2.5 does not.
        const float number = parse_float(want, "VALUE");
        if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) {
            const double found = *i;
            const bool holds = op == "="   ? found == number
                               : op == "<" ? found < number
                                           : found > number;
            if (!holds) fail(std::to_string(*i));
            return;
        }
        const float found = std::get<float>(v);
        // The tolerance grows with VALUE: for 50 it is 0.005, so 50.004 passes and 50.01 fails.
        // Below 0.01 the floor of 1e-6 takes over, so = 0 is not an exact test. The < and > tests
        // have no tolerance.
        const bool holds =
            op == "="   ? std::abs(found - number) <= std::max(1e-6f, std::abs(number) * 1e-4f)
            : op == "<" ? found < number
                        : found > number;
        if (!holds) {
            std::ostringstream text;
            text << found;
            fail(text.str());
        }
        return;
    }
    // Not a number, a boolean or text: say whether the field is there at all.
    const nlohmann::json data = write_fields(*comp, [](GameObject*) { return nullptr; });
    // Only the presence of the key matters here, which is why the writer above can put null for
    // every object reference.
    if (data.contains(field))
        throw ConsoleError(2,
                           named + " is not a number, true/false or text; it cannot be compared");
    throw ConsoleError(2,
                       type + " has no field '" + printable(field, max_quoted_bytes, true) + "'");
}

void Console::add_builtin_commands() {
    add("wait", "wait SECONDS            (real time)", 1, 1, [this](const Args& a) {
        const float s = parse_float(a[0], "SECONDS");
        if (s < 0 || s > max_wait_seconds) {
            throw ConsoleError(2, "SECONDS must be from 0 to " +
                                      std::to_string(static_cast<int>(max_wait_seconds)) +
                                      ", not '" + a[0] + "'");
        }
        // Seconds are rounded to the nearest whole frame: with a frame time of 0.02, a wait of 0.5
        // runs 25 frames and one of 0.005 runs none.
        if (!waits_by_clock) {
            // At most a day of the shortest frame time: within an int.
            run_frames_(static_cast<int>(std::llround(static_cast<double>(s) / frame_time_)));
            return;
        }
        // The clock is read again after each frame, so the wait ends with the first frame at or
        // past this time and may overrun by part of a frame.
        const double end = engine_.time().unscaled_time + s;
        while (engine_.time().unscaled_time < end) {
            const double before = engine_.time().unscaled_time;
            run_frames_(1);
            // No time passed: the runner ran no frame (the game quit or
            // failed), and waiting longer would never end.
            if (engine_.time().unscaled_time <= before) break;
        }
    });
    add("frames", "frames N", 1, 1, [this](const Args& a) {
        const int n = parse_int(a[0], "N");
        if (n < 0) throw ConsoleError(2, "N must not be negative");
        run_frames_(n);
    });
    add("key", "key NAME                (back, space, camera, horn, pause, ...)", 1, 1,
        [this](const Args& a) {
            check_name(key_names, a[0], "key");
            input_.press_key(a[0]);
        });
    add("axis", "axis NAME VALUE         (holds a virtual axis, -1 .. 1)", 2, 2,
        [this](const Args& a) {
            check_name(axis_names, a[0], "axis");
            input_.set_axis(a[0], parse_float(a[1], "VALUE"));
        });
    add("touch-drag", "touch-drag DX DY FRAMES", 3, 3, [this](const Args& a) {
        const float dx = parse_float(a[0], "DX"), dy = parse_float(a[1], "DY");
        const int frames = parse_int(a[2], "FRAMES");
        // The count divides the drag distance below, so zero has to be turned down first.
        if (frames < 1) throw ConsoleError(2, "FRAMES must be at least 1");
        Vec2 pos{640.0f, 360.0f};
        // Each phase gets a frame of its own, so the game can see the press, every move and the
        // release one after another. touch-drag 100 0 4 goes from x 640 to 740 in steps of 25 and
        // takes 6 frames: one for the press, four for the moves and one for the release.
        input_.feed_touch({0, TouchPhase::Began, pos, {0, 0}});
        run_frames_(1);
        const Vec2 step{dx / static_cast<float>(frames), dy / static_cast<float>(frames)};
        for (int i = 0; i < frames; ++i) {
            pos += step;
            input_.feed_touch({0, TouchPhase::Moved, pos, step});
            run_frames_(1);
        }
        input_.feed_touch({0, TouchPhase::Ended, pos, {0, 0}});
        run_frames_(1);
    });
    add("teleport", "teleport NAME           (the player's vehicle to NAME, velocity zeroed)", 1, 1,
        [this](const Args& a) {
            GameObject& to = resolve(a[0]);
            GameObject* player = engine_.find_with_tag("Player");
            if (!player) throw ConsoleError(2, "no active object is tagged 'Player'");
            // The tag may sit on a child, so the top of its hierarchy is moved; moving the child
            // alone would leave the rest of the vehicle behind. Only the position is copied here,
            // not the rotation.
            GameObject& root = player->transform().root().game_object();
            root.transform().set_position(to.transform().position());
            // Zeroing the velocity is left to this hook; the command itself changes only the
            // position.
            if (after_teleport) after_teleport(root);
        });
    add("expect active", "expect active NAME", 1, 1,
        [this](const Args& a) { expect_active(a[0], true); });
    add("expect inactive", "expect inactive NAME", 1, 1,
        [this](const Args& a) { expect_active(a[0], false); });
    add("expect field", "expect field TARGET COMPONENT.FIELD =|<|> VALUE", 4, 4,
        [this](const Args& a) { expect_field(a); });
    add("expect scene", "expect scene NAME", 1, 1, [this](const Args& a) {
        const std::string& found = engine_.active_scene()->name();
        if (found != a[0])
            throw ConsoleError(1, "expected scene '" + a[0] + "', found '" + found + "'");
    });
    add("expect timescale", "expect timescale VALUE", 1, 1, [this](const Args& a) {
        const float want = parse_float(a[0], "VALUE");
        const float found = engine_.time().time_scale;
        // The floor is far smaller than for fields: an expected 0 allows only 1e-9, so a very slow
        // clock such as 0.001 does not pass as stopped. An expected 0.5 allows 0.00005.
        if (std::abs(found - want) > std::max(1e-9f, std::abs(want) * 1e-4f)) {
            throw ConsoleError(1,
                               "expected time scale " + a[0] + ", found " + std::to_string(found));
        }
    });
    add(
        "log", "log TEXT", 1, 1, [](const Args& a) { log_line(a[0]); }, true);
    add("quit", "quit", 0, 0, [this](const Args&) {
        // Set before the event and the hook run; execute() turns it into the quit result once this
        // handler returns.
        quit_ = true;
        engine_.events().emit("quit");
        if (on_quit) on_quit();
    });
}

}  // namespace engine
