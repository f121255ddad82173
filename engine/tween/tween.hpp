#pragma once
// The tweening library: values driven from where they are to where they should
// be over time, through a getter and a setter, advanced once a frame by the
// TweenSystem in the engine's animate step (after routines, before late
// updates).
//
// Time. Each tween runs on scaled time (Time::delta) unless set unscaled
// (Time::unscaled_delta, so it plays on while the game is near-stopped),
// multiplied by its own time scale. A tween's timeline is: its delay (once),
// then `loops` passes of `duration` seconds each.
//
// Start values are read through the getter when the first pass begins (after
// the delay), not when the tween is made; `relative` adds the end value to that
// start. Values are written through the setter every frame a pass runs, then
// on_update runs. On the last pass's end the value is exactly the end value,
// on_complete runs and the tween is gone.
//
// Liveness. A tween may be tied to a target (a game object or a component): it
// dies, without completing and without touching the value again, as soon as
// its target is destroyed. kill(target) ends every tween of a target the same
// way; the value stays where the last frame put it.
//
// Tweens go on while their target is inactive; only its destruction ends
// them. A tween whose setter reaches into a scene object should always name a
// target, or it may outlive what it writes to.
//
// Handles are generational: a handle to a tween that ended or was killed reads
// as inactive and every call on it does nothing.
//
// Sequences place tweens on one timeline (append: after everything so far;
// join: with the previous item; insert: at a time) together with intervals and
// callbacks. A tween in a sequence keeps its ease, delay and loop count (its
// delay is part of its span on the timeline) but is driven by the sequence:
// its own time scale and unscaled flag are ignored, and endless loops inside a
// sequence count as one pass. Sequences loop with restart or yoyo; incremental
// loops on a sequence behave as restart.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"

namespace engine {

enum class LoopType : int {
    Restart = 0,      // each pass starts again from the start value
    Yoyo = 1,         // odd passes run back from end to start
    Incremental = 2,  // each pass continues from where the last one ended
};

enum class RotateMode : int {
    Fast = 0,           // the shortest way to the end rotation, never a full turn
    FastBeyond360 = 1,  // angle by angle from the start angles to the end ones
    WorldAxisAdd = 2,   // the end angles are added about the world axes
    LocalAxisAdd = 3,   // the end angles are added about the object's own axes
};

std::optional<LoopType> loop_type_from_int(int value);
std::optional<RotateMode> rotate_mode_from_int(int value);

class TweenSystem;

// Generational id of a tween or sequence; the default value names nothing.
struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: empty
    bool operator==(const TweenId&) const = default;
};

// A handle to a tween or a sequence. Setters return the handle for chaining and
// are meant for the frame the tween is made in; calls on an inactive handle do
// nothing (and read as defaults).
class Tween {
public:
    Tween() = default;

    // True while the tween or sequence exists (waiting, playing or paused).
    bool active() const;
    bool playing() const;
    bool is_sequence() const;
    TweenId id() const { return id_; }
    explicit operator bool() const { return active(); }

    Tween& set_ease(Ease ease);
    Tween& set_ease(Ease ease, EaseShape shape);
    // count: -1 endless, 0 and 1 one pass.
    Tween& set_loops(int count, LoopType type = LoopType::Restart);
    Tween& set_delay(float seconds);
    // Run on real time instead of scaled time.
    Tween& set_unscaled(bool unscaled = true);
    // Multiplies the time the tween sees (2: twice as fast).
    Tween& set_time_scale(float scale);
    // The end value is an offset from the start value.
    Tween& set_relative(bool relative = true);
    // Values are rounded to whole numbers before they are written.
    Tween& set_snapping(bool snapping = true);
    // Start from this value instead of the getter's (written when the first
    // pass begins). Only the overload of the tween's value type has an effect.
    Tween& from(float value);
    Tween& from(Vec2 value);
    Tween& from(Vec3 value);
    Tween& from(Vec4 value);
    Tween& from(int value);
    Tween& on_update(std::function<void()> callback);
    Tween& on_complete(std::function<void()> callback);
    // Also tie the tween to `target` (see kill(Object&)).
    Tween& set_target(const Object* target);
    Tween& set_name(std::string name);

    // Tweens play as soon as they are made; pause holds them where they are.
    Tween& play();
    Tween& pause();
    // Ends the tween. complete = true writes the end value and runs on_complete
    // first. A tween inside a sequence is killed with its sequence only.
    void kill(bool complete = false);

    // Seconds of the tween's own time since it started, delay included.
    double elapsed() const;
    // Delay plus all passes (infinity for endless loops).
    double full_duration() const;
    int completed_loops() const;

    // Sequences only (on a plain tween these log an error and do nothing). Fill
    // a sequence before it runs and before it goes into another sequence; the
    // added tween must be fresh: not yet advanced and in no other sequence.
    Tween& append(Tween tween);
    Tween& join(Tween tween);
    Tween& insert(float at_seconds, Tween tween);
    Tween& append_interval(float seconds);
    Tween& append_callback(std::function<void()> callback);
    Tween& insert_callback(float at_seconds, std::function<void()> callback);

private:
    friend class TweenSystem;
    Tween(TweenSystem* system, TweenId id);
    TweenSystem* system() const;
    Ref<TweenSystem> system_;
    TweenId id_;
};

class TweenSystem final : public System, public Object {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The TweenSystem made for `engine`, or nullptr.
    static TweenSystem* of(const Engine& engine);
    Engine& engine() const { return engine_; }

    // A tween through a getter and a setter of float, int, Vec2, Vec3 or Vec4
    // (the getter's return type picks which). `target` (may be nullptr) is the
    // object the tween lives and dies with; the getter and setter must stay
    // valid while it lives. Ints: the eased value is rounded to the nearest.
    template <class Get, class Set, class V = std::decay_t<std::invoke_result_t<Get&>>>
    Tween to(const Object* target, Get get, Set set, std::type_identity_t<V> end, float duration);
    // A rotation to Euler angles (degrees) in one of the rotate modes.
    Tween rotate_to(const Object* target, std::function<Quat()> get, std::function<void(Quat)> set,
                    Vec3 end_euler, float duration, RotateMode mode = RotateMode::Fast);
    // The alpha of a colour: only .a changes; red, green and blue are read
    // afresh every frame so other changes to them are kept.
    Tween alpha_to(const Object* target, std::function<Vec4()> get, std::function<void(Vec4)> set,
                   float end, float duration);

    // Transform shortcuts, tied to the transform's game object.
    Tween move(Transform& transform, Vec3 world_end, float duration);
    Tween local_move(Transform& transform, Vec3 local_end, float duration);
    Tween scale(Transform& transform, Vec3 local_end, float duration);
    Tween scale(Transform& transform, float uniform_end, float duration);
    Tween rotate(Transform& transform, Vec3 world_euler_end, float duration,
                 RotateMode mode = RotateMode::Fast);
    Tween local_rotate(Transform& transform, Vec3 local_euler_end, float duration,
                       RotateMode mode = RotateMode::Fast);

    // Shakes a value about where it is when the shake starts and puts it back
    // there at the end. `vibrato`: direction changes per second; `randomness`:
    // how far (degrees, 0 to 180) each new direction may stray from straight
    // back; `fade_out`: the strength falls to 0 towards the end. A strength
    // with z = 0 shakes in the xy plane only. Draws come from engine.random().
    struct ShakeSettings {
        float duration = 1.0f;
        Vec3 strength{1.0f};
        int vibrato = 10;
        float randomness = 90.0f;
        bool snapping = false;
        bool fade_out = true;
    };
    Tween shake(const Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set,
                const ShakeSettings& settings);
    Tween shake(const Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set,
                const ShakeSettings& settings);

    // An empty sequence; fill it in the same frame.
    Tween sequence(const Object* target = nullptr);

    // Ends every tween and sequence tied to `target`, and every one tied to a
    // component of `target` when it is a game object (so "every tween of this
    // interface element", its transform and its components alike, is
    // kill(element.game_object())). A sequence ends when any of its items
    // matches. complete = false leaves
    // the values where they are. Returns how many were ended.
    int kill(const Object& target, bool complete = false);
    int kill(const Transform& transform, bool complete = false);
    // Ends every tween named `name` (set_name).
    int kill(std::string_view name, bool complete = false);
    void kill_all(bool complete = false);
    bool is_tweening(const Object& target) const;

    // Running tweens and sequences at the top level (not counting those inside
    // sequences).
    std::size_t count() const;

    // Advances every tween by this frame's time (System hook).
    void animate() override;
    // Advances every tween by explicit times: `scaled` for scaled tweens,
    // `unscaled` for unscaled ones. animate() calls it with the frame's times.
    void advance(double scaled, double unscaled);

private:
    friend class Tween;
    struct Node;
    struct Pool;
    struct Child;
    enum class Kind : std::uint8_t;

    Tween make_value(const Object* target, std::function<Vec4()> get,
                     std::function<void(const Vec4&)> set, Vec4 end, float duration, bool integer);
    Node* node(TweenId id);
    const Node* node(TweenId id) const;
    TweenId make(Kind kind, const Object* target, float duration);
    void add_to_sequence(TweenId seq, TweenId item, std::optional<double> at, bool join,
                         std::string_view what);
    void add_callback(TweenId seq, std::optional<double> at, std::function<void()> fn);
    void end(TweenId id, bool complete);
    void release(TweenId id);
    bool target_dead(const Node& n) const;
    void goto_position(TweenId id, double position, bool target_checked = false);
    void render_value(Node& n, int loop, double local, bool forward_pass);
    void start_values(Node& n);
    void move_sequence(TweenId seq, double from, double to);
    void move_children(TweenId seq, double from, double to);
    void build_shake(Node& n);
    void compact();

    Engine& engine_;
    struct Store;
    std::unique_ptr<Store> store_;
};

// ---------------------------------------------------------------------------

template <class Get, class Set, class V>
Tween TweenSystem::to(const Object* target, Get get, Set set, std::type_identity_t<V> end,
                      float duration) {
    // One level of call per frame: the setter is wrapped once, straight into
    // the tween's Vec4 setter (small captures stay inside the std::function).
    if constexpr (std::is_same_v<V, float>) {
        return make_value(
            target, [get]() mutable { return Vec4(get(), 0.0f, 0.0f, 0.0f); },
            [set](const Vec4& v) mutable { set(v.x); }, Vec4(end, 0.0f, 0.0f, 0.0f), duration,
            false);
    } else if constexpr (std::is_same_v<V, int>) {
        return make_value(
            target, [get]() mutable { return Vec4(static_cast<float>(get()), 0.0f, 0.0f, 0.0f); },
            [set](const Vec4& v) mutable { set(static_cast<int>(std::lround(v.x))); },
            Vec4(static_cast<float>(end), 0.0f, 0.0f, 0.0f), duration, true);
    } else if constexpr (std::is_same_v<V, Vec2>) {
        return make_value(
            target, [get]() mutable { return Vec4(get(), 0.0f, 0.0f); },
            [set](const Vec4& v) mutable { set(Vec2(v)); }, Vec4(end, 0.0f, 0.0f), duration, false);
    } else if constexpr (std::is_same_v<V, Vec3>) {
        return make_value(
            target, [get]() mutable { return Vec4(get(), 0.0f); },
            [set](const Vec4& v) mutable { set(Vec3(v)); }, Vec4(end, 0.0f), duration, false);
    } else {
        static_assert(std::is_same_v<V, Vec4>, "tweened values are float, int, Vec2, Vec3 or Vec4");
        return make_value(
            target, [get]() mutable { return get(); }, [set](const Vec4& v) mutable { set(v); },
            end, duration, false);
    }
}

}  // namespace engine
