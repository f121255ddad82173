/*
 * Runs tweens: values, rotations, alphas, shakes and sequences of these, advanced once per frame
 * by TweenSystem. Nodes live in a pool and are reached through ids of index and generation, so a
 * Tween handle to an ended tween finds nothing and its setters do nothing. advance walks the
 * top-level list and calls goto_position, which takes the start values on first use, renders and
 * runs callbacks; for a sequence it goes through move_sequence and move_children, which call
 * goto_position for the items. Callbacks may create or end tweens at any point, so ended nodes are
 * released only when the shared depth counter is back at 0, and pointers are looked up again after
 * a callback.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// "Before the start" on a timeline, so that items placed at 0 are crossed.
constexpr double kBeforeStart = -1.0;

Vec4 round4(Vec4 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}

// Text for log lines: the object's path, plus the component type in brackets when it has one.
// Empty for a null or dead target.
std::string describe_target(const Object* target) {
    if (!target || !target->alive()) return {};
    if (auto* go = dynamic_cast<const GameObject*>(target)) return go->path();
    if (auto* c = dynamic_cast<const Component*>(target)) {
        const std::string& type = c->type_name();
        return c->game_object().path() + (type.empty() ? std::string() : " (" + type + ")");
    }
    return {};
}

}  // namespace

// The range check comes before the cast, so a bad number in authored data gives nullopt instead of
// a loop type the switches and tests do not know.
std::optional<LoopType> loop_type_from_int(int value) {
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<LoopType>(value);
}

std::optional<RotateMode> rotate_mode_from_int(int value) {
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<RotateMode>(value);
}

enum class TweenSystem::Kind : std::uint8_t { Value, Rotation, Alpha, Shake, Sequence };

// One entry on a sequence's timeline, either a tween or a callback. `at` and `span` are seconds
// from the start of a pass; span is copied when the tween is added, which is why loops and delay
// are locked from then on.
struct TweenSystem::Child {
    TweenId id;  // empty for a callback
    double at = 0.0;
    double span = 0.0;
    std::function<void()> callback;
};

// State of one tween of whatever kind; `kind` decides which fields count. A slot passes through
// used, then dead, then released, and is reused under a new generation.
struct TweenSystem::Node {
    // Hot: what every frame of a running tween reads, kept together at the front.
    std::uint32_t generation = 1;
    // False while the slot sits in the free list; node() then refuses it.
    bool used = false;
    bool dead = false;  // ended; released once no callback is running
    // Read only by advance, so it has no effect on a tween that a sequence drives.
    bool playing = true;
    bool started = false;   // start values taken
    bool finished = false;  // the last pass reached its end
    bool unscaled = false;
    bool snapping = false;
    bool relative = false;
    bool integer = false;
    bool has_from = false;
    Kind kind = Kind::Value;
    RotateMode mode = RotateMode::Fast;
    Ease ease = Ease::Unset;
    LoopType loop_type = LoopType::Restart;
    int loops = 1;  // -1 endless
    int loop = 0;   // pass the last render was in
    float delay = 0.0f;
    float duration = 0.0f;
    float time_scale = 1.0f;
    TweenId parent;         // the sequence holding it, if any
    double position = 0.0;  // own time since made, delay included
    // Shared with the target, so it can still be asked whether the target is alive after the
    // target itself is gone.
    std::shared_ptr<const detail::Liveness> target_life;
    EaseShape shape;
    // Values (up to four components; x only for floats, ints and alphas).
    Vec4 start{0.0f};
    // Distance covered by one pass, fixed by start_values. For a shake it stays unused; the
    // offsets come from shake_points.
    Vec4 change{0.0f};
    std::function<void(const Vec4&)> set;
    std::function<void()> on_update;
    std::function<void()> on_complete;
    Quat q_start = identity_rotation();
    Quat q_end = identity_rotation();
    Vec3 euler_start{0.0f};
    Vec3 euler_change{0.0f};
    std::function<void(Quat)> set_q;

    // Cold: read when the tween starts, is killed or is looked up.
    // Liveness: the target, and the game object that owns it when it is a
    // component (so kill(object) reaches its components' tweens too).
    const Object* target = nullptr;
    // Compared by address in kill and is_tweening, never followed.
    const Object* owner = nullptr;
    Vec4 end{0.0f};
    Vec4 from_value{0.0f};
    std::function<Vec4()> get;
    std::function<Quat()> get_q;
    std::string name;

    // Shakes.
    ShakeSettings shake;
    std::vector<Vec3> shake_points;

    // Sequences.
    std::vector<Child> children;
    // Length of one pass of the sequence, the furthest end of its items, callbacks and intervals.
    double seq_duration = 0.0;
    // Where the latest tween was placed; join puts the next one there too. Callbacks and intervals
    // leave it alone.
    double last_start = 0.0;

    bool endless() const { return loops < 0; }
    // Endless counts as one pass here, which keeps span() finite; code that cares must test
    // endless() first.
    int pass_count() const { return loops < 0 ? 1 : std::max(1, loops); }
    double pass_length() const { return kind == Kind::Sequence ? seq_duration : duration; }
    // With delay 1, duration 2 and 3 loops this is 7. The delay is served once, not before each
    // pass.
    double full() const { return loops < 0 ? kInfinity : delay + pass_length() * pass_count(); }
    // Span on a parent sequence's timeline.
    double span() const { return delay + pass_length() * pass_count(); }
};

// Nodes live in fixed chunks: addresses stay put while callbacks make new
// tweens, and neighbours in the running order sit side by side in memory.
struct TweenSystem::Pool {
    // 8 bits make chunks of 256 nodes: index 300 is slot 44 of chunk 1.
    static constexpr std::uint32_t kChunkBits = 8;
    static constexpr std::uint32_t kChunk = 1u << kChunkBits;
    std::uint32_t size() const { return size_; }
    Node& operator[](std::uint32_t i) { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    const Node& operator[](std::uint32_t i) const {
        return chunks_[i >> kChunkBits][i & (kChunk - 1)];
    }
    // Hands out the next unused index and adds a chunk whenever the size reaches a multiple of
    // 256. The pool never shrinks; freed indices come back through Store::free.
    std::uint32_t grow() {
        if ((size_ & (kChunk - 1)) == 0) chunks_.push_back(std::make_unique<Node[]>(kChunk));
        return size_++;
    }

    std::vector<std::unique_ptr<Node[]>> chunks_;
    std::uint32_t size_ = 0;
};

// Shared state of the system. `top` may hold ids that are stale or have moved into a sequence, so
// its readers check each node; compact sweeps such ids out.
struct TweenSystem::Store {
    Pool nodes;
    std::vector<std::uint32_t> free;
    std::vector<TweenId> top;  // top-level tweens in the order they were made
    // Tweens that ended while depth was above 0, waiting for compact to release them.
    std::vector<TweenId> pending_release;
    // A counter and not a flag, since a callback can call kill, which raises it again.
    int depth = 0;  // > 0 while callbacks may run
    // Set by move_children while it plays items backwards; goto_position then holds back
    // on_complete.
    bool rewinding = false;
    // Top-level tweens that have not ended: raised by make, lowered when a tween ends or enters a
    // sequence.
    std::size_t live_top = 0;
};

// ---------------------------------------------------------------------------
// Handle

Tween::Tween(TweenSystem* system, TweenId id) : system_(system), id_(id) {}

// May be null, so callers test the result before using it.
TweenSystem* Tween::system() const {
    return system_.get();
}

// A dead node can still be found until it is released, hence the extra test of the dead flag.
bool Tween::active() const {
    TweenSystem* s = system();
    const TweenSystem::Node* n = s ? s->node(id_) : nullptr;
    return n && !n->dead;
}

bool Tween::playing() const {
    TweenSystem* s = system();
    const TweenSystem::Node* n = s ? s->node(id_) : nullptr;
    return n && !n->dead && n->playing;
}

bool Tween::is_sequence() const {
    TweenSystem* s = system();
    const TweenSystem::Node* n = s ? s->node(id_) : nullptr;
    return n && n->kind == TweenSystem::Kind::Sequence;
}

// Declares sys_ and n in the calling method and returns *this when the tween is gone. A chain of
// setters on an ended handle therefore runs through without effect.
#define ROADWING_TWEEN_NODE_OR_RETURN(n)                     \
    TweenSystem* sys_ = system();                            \
    TweenSystem::Node* n = sys_ ? sys_->node(id_) : nullptr; \
    if (!n || n->dead) return *this

Tween& Tween::set_ease(Ease ease) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->ease = ease;
    return *this;
}

Tween& Tween::set_ease(Ease ease, EaseShape shape) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->ease = ease;
    n->shape = shape;
    return *this;
}

Tween& Tween::set_loops(int count, LoopType type) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    // The parent has already placed later items by this tween's span, so a change now would leave
    // them at the wrong times.
    if (n->parent.generation != 0) {
        log_line("Tween: loops cannot change once the tween is in a sequence");
        return *this;
    }
    // Any negative count becomes -1, the endless mark, and 0 becomes 1.
    n->loops = count < 0 ? -1 : std::max(1, count);
    n->loop_type = type;
    return *this;
}

Tween& Tween::set_delay(float seconds) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    if (n->parent.generation != 0) {
        log_line("Tween: the delay cannot change once the tween is in a sequence");
        return *this;
    }
    // Written as a negated comparison so that NaN is refused along with negative numbers; a plain
    // `seconds < 0` would let it through.
    if (!(seconds >= 0.0f)) {
        log_line("Tween: delay " + std::to_string(seconds) + " is not a time; using 0");
        seconds = 0.0f;
    }
    n->delay = seconds;
    return *this;
}

Tween& Tween::set_unscaled(bool unscaled) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->unscaled = unscaled;
    return *this;
}

Tween& Tween::set_time_scale(float scale) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    // Scale 0 is allowed and holds the tween where it is. Negative, infinite and NaN scales are
    // refused because they would spoil the position that advance adds up.
    if (!(scale >= 0.0f) || std::isinf(scale)) {
        log_line("Tween: time scale " + std::to_string(scale) + " is not usable; keeping " +
                 std::to_string(n->time_scale));
        return *this;
    }
    n->time_scale = scale;
    return *this;
}

Tween& Tween::set_relative(bool relative) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    // Read once, in start_values, so it has to be set before the first pass begins.
    n->relative = relative;
    return *this;
}

Tween& Tween::set_snapping(bool snapping) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->snapping = snapping;
    return *this;
}

Tween& Tween::from(float value) {
    return from(Vec4(value, 0.0f, 0.0f, 0.0f));
}
Tween& Tween::from(Vec2 value) {
    return from(Vec4(value, 0.0f, 0.0f));
}
Tween& Tween::from(Vec3 value) {
    return from(Vec4(value, 0.0f));
}
Tween& Tween::from(int value) {
    return from(Vec4(static_cast<float>(value), 0.0f, 0.0f, 0.0f));
}
// The other overloads pad their value with zeros and end here. An alpha or float uses x; a
// rotation reads x, y and z as Euler angles. Like the relative flag it matters only until the
// start values are taken.
Tween& Tween::from(Vec4 value) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    // Shakes always start from the current value and a sequence has no value of its own.
    if (n->kind == TweenSystem::Kind::Sequence || n->kind == TweenSystem::Kind::Shake) return *this;
    n->has_from = true;
    n->from_value = value;
    return *this;
}

Tween& Tween::on_update(std::function<void()> callback) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->on_update = std::move(callback);
    return *this;
}

Tween& Tween::on_complete(std::function<void()> callback) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->on_complete = std::move(callback);
    return *this;
}

Tween& Tween::set_target(const Object* target) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->target = target;
    n->target_life = target ? target->liveness() : nullptr;
    // Cleared first, so that moving from a component to another kind of target does not leave the
    // old game object matching in kill.
    n->owner = nullptr;
    if (auto* c = dynamic_cast<const Component*>(target)) n->owner = &c->game_object();
    return *this;
}

Tween& Tween::set_name(std::string name) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->name = std::move(name);
    return *this;
}

Tween& Tween::play() {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->playing = true;
    return *this;
}

Tween& Tween::pause() {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    n->playing = false;
    return *this;
}

// With `complete` the tween first jumps to its end and runs on_complete; without it the value
// stays where it is and on_complete does not run.
void Tween::kill(bool complete) {
    TweenSystem* s = system();
    TweenSystem::Node* n = s ? s->node(id_) : nullptr;
    if (!n || n->dead) return;
    if (n->parent.generation != 0) {
        log_line("Tween: a tween inside a sequence ends with its sequence");
        return;
    }
    s->end(id_, complete);
}

double Tween::elapsed() const {
    TweenSystem* s = system();
    const TweenSystem::Node* n = s ? s->node(id_) : nullptr;
    return n ? n->position : 0.0;
}

// Infinity for an endless tween, 0 for a handle whose tween is gone.
double Tween::full_duration() const {
    TweenSystem* s = system();
    const TweenSystem::Node* n = s ? s->node(id_) : nullptr;
    return n ? n->full() : 0.0;
}

int Tween::completed_loops() const {
    TweenSystem* s = system();
    const TweenSystem::Node* n = s ? s->node(id_) : nullptr;
    if (!n || !n->started) return 0;
    // The index of the running pass equals the number of passes behind it; once finished, that
    // index stops one short, so the full count is returned.
    return n->finished ? n->pass_count() : n->loop;
}

// Starts the item where the sequence currently ends. Appending A (2 s) and B (3 s), joining C (1
// s) and appending D puts them at 0, 2, 2 and 5: C shares B's start, and D waits for the longer of
// the two.
Tween& Tween::append(Tween tween) {
    if (TweenSystem* s = system())
        s->add_to_sequence(id_, tween.id_, std::nullopt, false, "append");
    return *this;
}

Tween& Tween::join(Tween tween) {
    if (TweenSystem* s = system()) s->add_to_sequence(id_, tween.id_, std::nullopt, true, "join");
    return *this;
}

Tween& Tween::insert(float at_seconds, Tween tween) {
    if (TweenSystem* s = system())
        s->add_to_sequence(id_, tween.id_, std::max(0.0f, at_seconds), false, "insert");
    return *this;
}

Tween& Tween::append_interval(float seconds) {
    ROADWING_TWEEN_NODE_OR_RETURN(n);
    if (n->kind != TweenSystem::Kind::Sequence) {
        log_line("Tween: append_interval on a tween that is not a sequence");
        return *this;
    }
    if (!(seconds >= 0.0f)) {
        log_line("Tween: interval " + std::to_string(seconds) + " is not a time; ignored");
        return *this;
    }
    if (n->started || n->parent.generation != 0) {
        log_line("Tween: interval added to a sequence that is running or inside another; ignored");
        return *this;
    }
    // Only the length grows, so the next append starts later, while a join still lines up with the
    // tween before the gap.
    n->seq_duration += seconds;
    return *this;
}

Tween& Tween::append_callback(std::function<void()> callback) {
    // No time given means the current end of the sequence, fixed now: items appended later do not
    // push the callback back.
    if (TweenSystem* s = system()) s->add_callback(id_, std::nullopt, std::move(callback));
    return *this;
}

Tween& Tween::insert_callback(float at_seconds, std::function<void()> callback) {
    if (TweenSystem* s = system())
        s->add_callback(id_, std::max(0.0f, at_seconds), std::move(callback));
    return *this;
}

#undef ROADWING_TWEEN_NODE_OR_RETURN

// ---------------------------------------------------------------------------
// System

TweenSystem::TweenSystem(Engine& engine) : engine_(engine), store_(std::make_unique<Store>()) {
    // A second system is reported but still registered; it replaces the first as the one that `of`
    // returns.
    if (engine_.get<TweenSystem>())
        log_line("TweenSystem: this engine already has one; the newest answers TweenSystem::of");
    engine_.add_system(*this);
    engine_.provide<TweenSystem>(this);
}

TweenSystem::~TweenSystem() {
    // Withdraws only its own registration, so destroying an older system does not hide the newer
    // one.
    if (engine_.get<TweenSystem>() == this) engine_.provide<TweenSystem>(nullptr);
    engine_.remove_system(*this);
}

TweenSystem* TweenSystem::of(const Engine& engine) {
    return engine.get<TweenSystem>();
}

// The gate from an id to its node. A reused slot has a new generation, so an id from its previous
// life fails here instead of reaching a stranger's tween. Generation 0 marks an empty id, such as
// that of a callback or a missing parent.
TweenSystem::Node* TweenSystem::node(TweenId id) {
    if (id.generation == 0 || id.index >= store_->nodes.size()) return nullptr;
    Node& n = store_->nodes[id.index];
    return (n.used && n.generation == id.generation) ? &n : nullptr;
}

const TweenSystem::Node* TweenSystem::node(TweenId id) const {
    if (id.generation == 0 || id.index >= store_->nodes.size()) return nullptr;
    const Node& n = store_->nodes[id.index];
    return (n.used && n.generation == id.generation) ? &n : nullptr;
}

// Takes a freed slot if there is one, otherwise grows the pool, and lists the tween as top-level.
// It starts running with the next advance and need not be kept by the caller.
TweenId TweenSystem::make(Kind kind, const Object* target, float duration) {
    Store& st = *store_;
    std::uint32_t index;
    if (!st.free.empty()) {
        index = st.free.back();
        st.free.pop_back();
    } else {
        index = st.nodes.grow();
    }
    Node& n = st.nodes[index];
    // Saved across the reset below; falling back to the default generation could bring old handles
    // to this slot back to life.
    const std::uint32_t generation = n.generation;
    n = Node{};
    n.generation = generation;
    n.used = true;
    n.kind = kind;
    // Catches negative, NaN and infinite durations; a duration of 0 is valid and shows the end
    // value at once when the delay is over.
    if (!(duration >= 0.0f) || std::isinf(duration)) {
        const std::string where = describe_target(target);
        log_line("Tween" + (where.empty() ? std::string() : " of " + where) + ": duration " +
                 std::to_string(duration) + " is not a time; using 0");
        duration = 0.0f;
    }
    n.duration = duration;
    if (target) {
        n.target = target;
        n.target_life = target->liveness();
        // A component is filed under its game object as well, so both can be used to find the
        // tween.
        if (auto* c = dynamic_cast<const Component*>(target)) n.owner = &c->game_object();
    }
    const TweenId id{index, generation};
    st.top.push_back(id);
    ++st.live_top;
    return id;
}

// Only stores the functions; the start value is read when the first pass begins, so a tween with a
// delay picks up whatever the value is by then.
Tween TweenSystem::make_value(const Object* target, std::function<Vec4()> get,
                              std::function<void(const Vec4&)> set, Vec4 end, float duration,
                              bool integer) {
    TweenId id = make(Kind::Value, target, duration);
    Node& n = *node(id);
    n.get = std::move(get);
    n.set = std::move(set);
    n.end = end;
    n.integer = integer;
    return Tween(this, id);
}

Tween TweenSystem::rotate_to(const Object* target, std::function<Quat()> get,
                             std::function<void(Quat)> set, Vec3 end_euler, float duration,
                             RotateMode mode) {
    TweenId id = make(Kind::Rotation, target, duration);
    Node& n = *node(id);
    n.get_q = std::move(get);
    n.set_q = std::move(set);
    n.end = Vec4(end_euler, 0.0f);
    n.mode = mode;
    return Tween(this, id);
}

Tween TweenSystem::alpha_to(const Object* target, std::function<Vec4()> get,
                            std::function<void(Vec4)> set, float end, float duration) {
    TweenId id = make(Kind::Alpha, target, duration);
    Node& n = *node(id);
    // get returns the alpha in x; set keeps the colour's current red, green, blue.
    n.get = [g = get] { return Vec4(g().a, 0.0f, 0.0f, 0.0f); };
    // Moves `get` away, so it must stay after the line that copies it into n.get. The colour is
    // read again for each write, which lets other code change red, green and blue during the fade.
    n.set = [g = std::move(get), s = std::move(set)](const Vec4& v) {
        Vec4 c = g();
        c.a = v.x;
        s(c);
    };
    n.end = Vec4(end, 0.0f, 0.0f, 0.0f);
    return Tween(this, id);
}

Tween TweenSystem::move(Transform& transform, Vec3 world_end, float duration) {
    // The lambdas hold a bare pointer. Passing the game object as the target is what stops the
    // tween before they run once that object is dead; the same goes for the other transform tweens
    // below.
    Transform* t = &transform;
    return to(
        &transform.game_object(), [t] { return t->position(); },
        [t](Vec3 v) { t->set_position(v); }, world_end, duration);
}

Tween TweenSystem::local_move(Transform& transform, Vec3 local_end, float duration) {
    Transform* t = &transform;
    return to(
        &transform.game_object(), [t] { return t->local_position(); },
        [t](Vec3 v) { t->set_local_position(v); }, local_end, duration);
}

Tween TweenSystem::scale(Transform& transform, Vec3 local_end, float duration) {
    Transform* t = &transform;
    return to(
        &transform.game_object(), [t] { return t->local_scale(); },
        [t](Vec3 v) { t->set_local_scale(v); }, local_end, duration);
}

Tween TweenSystem::scale(Transform& transform, float uniform_end, float duration) {
    return scale(transform, Vec3(uniform_end), duration);
}

Tween TweenSystem::rotate(Transform& transform, Vec3 world_euler_end, float duration,
                          RotateMode mode) {
    Transform* t = &transform;
    return rotate_to(
        &transform.game_object(), [t] { return t->rotation(); },
        [t](Quat q) { t->set_rotation(q); }, world_euler_end, duration, mode);
}

Tween TweenSystem::local_rotate(Transform& transform, Vec3 local_euler_end, float duration,
                                RotateMode mode) {
    Transform* t = &transform;
    return rotate_to(
        &transform.game_object(), [t] { return t->local_rotation(); },
        [t](Quat q) { t->set_local_rotation(q); }, local_euler_end, duration, mode);
}

Tween TweenSystem::shake(const Object* target, std::function<Vec2()> get,
                         std::function<void(Vec2)> set, const ShakeSettings& settings) {
    ShakeSettings s = settings;
    // A zero z strength also makes build_shake choose its directions within the plane.
    s.strength.z = 0.0f;  // a 2D value shakes in its plane
    TweenId id = make(Kind::Shake, target, settings.duration);
    Node& n = *node(id);
    n.get = [g = std::move(get)] { return Vec4(g(), 0.0f, 0.0f); };
    n.set = [st = std::move(set)](const Vec4& v) { st(Vec2(v)); };
    n.shake = s;
    n.snapping = s.snapping;
    n.ease = Ease::Linear;
    return Tween(this, id);
}

Tween TweenSystem::shake(const Object* target, std::function<Vec3()> get,
                         std::function<void(Vec3)> set, const ShakeSettings& settings) {
    TweenId id = make(Kind::Shake, target, settings.duration);
    Node& n = *node(id);
    n.get = [g = std::move(get)] { return Vec4(g(), 0.0f); };
    n.set = [st = std::move(set)](const Vec4& v) { st(Vec3(v)); };
    n.shake = settings;
    n.snapping = settings.snapping;
    n.ease = Ease::Linear;
    return Tween(this, id);
}

// Duration 0 is a placeholder: pass_length uses seq_duration for this kind, and that grows as
// items are added.
Tween TweenSystem::sequence(const Object* target) {
    TweenId id = make(Kind::Sequence, target, 0.0f);
    Node& n = *node(id);
    n.ease = Ease::Linear;  // the timeline itself runs evenly; its items keep their eases
    return Tween(this, id);
}

// Places a tween on the timeline of a sequence and hands control of it to that sequence. The place
// is `at` if given, the start of the latest tween for a join, or else the current end. A refused
// item is logged and stays an independent top-level tween.
void TweenSystem::add_to_sequence(TweenId seq, TweenId item, std::optional<double> at, bool join,
                                  std::string_view what) {
    Node* s = node(seq);
    if (!s || s->dead) return;
    const std::string op(what);
    if (s->kind != Kind::Sequence) {
        log_line("Tween: " + op + " on a tween that is not a sequence");
        return;
    }
    // A position above 0 with started still false means the sequence is waiting out its delay;
    // that counts as running too.
    if (s->started || s->position > 0.0) {
        log_line("Tween: " + op + " on a sequence that is already running; ignored");
        return;
    }
    if (s->parent.generation != 0) {
        // Its span in the outer sequence is already fixed.
        log_line("Tween: " + op + " on a sequence that is inside another one; ignored");
        return;
    }
    Node* t = node(item);
    if (!t || t->dead) {
        log_line("Tween: " + op + " of a tween that no longer exists; ignored");
        return;
    }
    if (item == seq) {
        log_line("Tween: a sequence cannot hold itself");
        return;
    }
    if (t->parent.generation != 0 || t->started || t->position > 0.0) {
        log_line("Tween: " + op + " of a tween that is already running or in a sequence; ignored");
        return;
    }
    if (t->endless()) log_line("Tween: endless loops inside a sequence play one pass");
    // A sequence cannot hold one of its own ancestors.
    for (TweenId p = s->parent; p.generation != 0;) {
        if (p == item) {
            log_line("Tween: " + op + " would put a sequence inside itself; ignored");
            return;
        }
        const Node* pn = node(p);
        p = pn ? pn->parent : TweenId{};
    }
    Child c;
    c.id = item;
    c.span = t->span();
    if (at) {
        c.at = *at;
    } else if (join) {
        c.at = s->last_start;
    } else {
        c.at = s->seq_duration;
    }
    // An inserted tween counts as the latest one as well, so a join after insert starts along with
    // it.
    s->last_start = c.at;
    // A short item inside a longer stretch does not shorten the sequence: joining 1 s at 2 to a
    // sequence of 5 s leaves 5.
    s->seq_duration = std::max(s->seq_duration, c.at + c.span);
    // From here on advance and the kill loops skip the item, and the parent moves it through
    // goto_position. Its id stays in `top` until compact sweeps it.
    t->parent = seq;
    t->playing = true;
    if (store_->live_top > 0) --store_->live_top;
    s->children.push_back(std::move(c));
}

void TweenSystem::add_callback(TweenId seq, std::optional<double> at, std::function<void()> fn) {
    Node* s = node(seq);
    if (!s || s->dead) return;
    if (s->kind != Kind::Sequence) {
        log_line("Tween: a callback can only be added to a sequence");
        return;
    }
    if (s->started || s->position > 0.0 || s->parent.generation != 0) {
        log_line("Tween: callback added to a sequence that is running or inside another; ignored");
        return;
    }
    Child c;
    // last_start is left as it is, so a join after a callback still lines up with the tween before
    // it.
    c.at = at ? *at : s->seq_duration;
    c.callback = std::move(fn);
    s->seq_duration = std::max(s->seq_duration, c.at);
    s->children.push_back(std::move(c));
}

// A tween without a target never counts as dead. For a sequence one dead item target is enough, at
// whatever depth, and the whole sequence then ends.
bool TweenSystem::target_dead(const Node& n) const {
    if (n.target_life && !n.target_life->alive) return true;
    if (n.kind == Kind::Sequence) {
        for (const Child& c : n.children) {
            const Node* cn = node(c.id);
            if (cn && target_dead(*cn)) return true;
        }
    }
    return false;
}

// Runs once, when a tween first gets past its delay, and fixes where it starts and how far one
// pass goes. Everything rendered later is computed from these values and not from the live one, so
// outside writes to the value are overwritten.
void TweenSystem::start_values(Node& n) {
    n.started = true;
    switch (n.kind) {
        case Kind::Value:
        case Kind::Alpha: {
            n.start = n.has_from ? n.from_value : n.get();
            // From 3 with an end of 5, a relative tween goes to 8 (change 5), an absolute one to 5
            // (change 2).
            const Vec4 end = n.relative ? n.start + n.end : n.end;
            n.change = end - n.start;
            break;
        }
        case Kind::Rotation: {
            n.q_start = n.has_from ? euler(Vec3(n.from_value)) : n.get_q();
            const Vec3 end(n.end);
            switch (n.mode) {
                case RotateMode::Fast:
                    n.q_end = n.relative ? n.q_start * euler(end) : euler(end);
                    break;
                case RotateMode::FastBeyond360:
                    // Keeps Euler angles instead of a quaternion, which cannot tell 0 from 720
                    // degrees; that is how this mode makes more than one full turn.
                    n.euler_start = n.has_from ? Vec3(n.from_value) : to_euler(n.q_start);
                    n.euler_change = n.relative ? end : end - n.euler_start;
                    break;
                case RotateMode::WorldAxisAdd:
                case RotateMode::LocalAxisAdd:
                    n.euler_change = end;  // always an offset
                    break;
            }
            break;
        }
        case Kind::Shake:
            n.start = n.get();
            build_shake(n);
            break;
        case Kind::Sequence:
            break;
    }
}

// Draws the random path of a shake up front as offsets from the start value, which render_value
// then joins with straight lines. The directions roughly reverse from point to point, with
// randomness setting how far they stray.
void TweenSystem::build_shake(Node& n) {
    const ShakeSettings& s = n.shake;
    Random& rng = engine_.random();
    // A vibrato of 10 over 0.5 s gives 5 points and 6 entries: entries 1 to 4 hold offsets, 0 and
    // 5 stay zero. With a single point there is no offset at all.
    const int points = std::max(1, static_cast<int>(std::lround(s.vibrato * n.duration)));
    const float randomness = std::clamp(s.randomness, 0.0f, 180.0f);
    const bool planar = s.strength.z == 0.0f;
    n.shake_points.assign(static_cast<std::size_t>(points) + 1, Vec3(0.0f));
    float angle = rng.range(0.0f, 360.0f);
    Vec3 dir(std::cos(glm::radians(angle)), std::sin(glm::radians(angle)), 0.0f);
    if (!planar) {
        // A uniform z with a uniform angle spreads directions evenly over the sphere; two uniform
        // angles would crowd them at the poles.
        const float z = rng.range(-1.0f, 1.0f);
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = Vec3(r * std::cos(glm::radians(angle)), r * std::sin(glm::radians(angle)), z);
    }
    // Point 0 is the start (no offset) and the last point puts the value back.
    for (int i = 1; i < points; ++i) {
        if (i > 1) {
            const float turn = rng.range(-randomness, randomness);
            if (planar) {
                // Half a turn back, then off course by up to `randomness` degrees either way. The
                // angle may grow past 360, which cos and sin accept.
                angle += 180.0f + turn;
                dir = Vec3(std::cos(glm::radians(angle)), std::sin(glm::radians(angle)), 0.0f);
            } else {
                // Straight back, turned off course by up to `randomness` degrees
                // about an axis at right angles to it.
                const Vec3 back = -dir;
                // The helper axis must not be parallel to `back`, as the cross product would be
                // zero and could not be normalized; near the vertical it switches to kRight.
                Vec3 side = glm::cross(back, std::abs(back.y) < 0.9f ? kUp : kRight);
                side = glm::normalize(side);
                // Turns `side` about `back` by a random angle, so that the deviation can go in any
                // direction around it.
                const Quat spin = angle_axis(rng.range(0.0f, 360.0f), back);
                dir = glm::normalize(angle_axis(turn, spin * side) * back);
            }
        }
        // With 5 points the offsets fade to 0.8, 0.6, 0.4 and 0.2 of the strength.
        const float fade =
            s.fade_out ? 1.0f - static_cast<float>(i) / static_cast<float>(points) : 1.0f;
        n.shake_points[static_cast<std::size_t>(i)] = dir * s.strength * fade;
    }
}

// Writes the value for a time `local` within pass `loop`. It keeps no progress of its own, so the
// same arguments write the same value again, forwards or backwards.
void TweenSystem::render_value(Node& n, int loop, double local, bool forward_pass) {
    // Linear progress through this pass, then eased.
    float t = n.duration > 0.0f ? static_cast<float>(local / n.duration) : 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // Flipped before easing, so a backward pass retraces the forward curve in reverse instead of
    // easing anew from the other end.
    if (!forward_pass) t = 1.0f - t;
    // Whole passes already added up. With start 0 and change 10, the third pass (k = 2) at half
    // progress gives 25.
    const int k = n.loop_type == LoopType::Incremental ? loop : 0;
    switch (n.kind) {
        case Kind::Value:
        case Kind::Alpha: {
            const float e = evaluate_ease(n.ease, t, n.shape);
            Vec4 v = n.start + n.change * (static_cast<float>(k) + e);
            // Rounds the result and not the progress, so the stored start and change stay exact.
            if (n.snapping) v = round4(v);
            n.set(v);
            break;
        }
        case Kind::Rotation: {
            const float e = evaluate_ease(n.ease, t, n.shape);
            const float turns = static_cast<float>(k) + e;
            Quat q;
            switch (n.mode) {
                case RotateMode::Fast:
                    // Blends directly between the two orientations, while the other modes below
                    // scale Euler angles and can add up turns over several passes.
                    q = glm::normalize(glm::slerp(n.q_start, n.q_end, e));
                    break;
                case RotateMode::FastBeyond360:
                    q = euler(n.euler_start + n.euler_change * turns);
                    break;
                case RotateMode::WorldAxisAdd:
                    // The offset on the left turns about the world axes; in the next case, on the
                    // right, about the object's own.
                    q = euler(n.euler_change * turns) * n.q_start;
                    break;
                case RotateMode::LocalAxisAdd:
                    q = n.q_start * euler(n.euler_change * turns);
                    break;
            }
            n.set_q(q);
            break;
        }
        case Kind::Shake: {
            // build_shake stores at least two points, so there is at least one segment and the
            // subtraction below cannot wrap.
            const std::size_t segments = n.shake_points.size() - 1;
            const float p = t * static_cast<float>(segments);
            // At t = 1 the cast gives `segments`; the cap keeps i + 1 inside the array, and f = 1
            // then yields the last point.
            const std::size_t i = std::min(static_cast<std::size_t>(p), segments - 1);
            const float f = p - static_cast<float>(i);
            const Vec3 offset = glm::mix(n.shake_points[i], n.shake_points[i + 1], f);
            Vec4 v = n.start + Vec4(offset, 0.0f);
            if (n.snapping) v = round4(v);
            n.set(v);
            break;
        }
        case Kind::Sequence:
            break;
    }
}

// Moves a tween or sequence to `position` on its own timeline and writes what
// that position shows. Runs on_update and, on reaching the end of the last
// pass, on_complete (once). Does not end the tween.
void TweenSystem::goto_position(TweenId id, double position, bool target_checked) {
    Node* n = node(id);
    if (!n || n->dead) return;
    // advance has just tested the target and passes true; sequences moving their items do not, so
    // those are tested here.
    if (!target_checked && target_dead(*n)) return;  // never touch a value whose owner is gone
    if (n->kind == Kind::Sequence) {
        // move_sequence needs both ends of the step to know which items and callbacks were
        // crossed, so the old position is saved before it is overwritten.
        const double from = n->position;
        n->position = position;
        move_sequence(id, from, position);
        return;
    }
    n->position = position;
    // Time since the delay ran out; negative while still waiting.
    const double a = position - n->delay;
    if (a < 0.0) {
        // Before the first pass (a sequence playing backwards got here): show
        // the start value if the tween has been seen at all.
        if (n->started) {
            n->finished = false;
            n->loop = 0;
            render_value(*n, 0, 0.0, true);
        }
        return;
    }
    // Taken as late as possible: an item later in a sequence starts from what the earlier ones
    // left behind.
    if (!n->started) start_values(*n);
    int loop = 0;
    double local = 0.0;
    bool done = false;
    const double len = n->duration;
    if (len <= 0.0) {
        loop = n->endless() ? 0 : n->pass_count() - 1;
        local = 0.0;
        done = !n->endless();
    } else if (a < len) {
        local = a;  // the first pass, by far the most common case
    } else {
        const double k = std::floor(a / len);
        // With duration 2 and 3 loops, a = 5 is pass 2 at 1 s. At a = 6 the floor gives pass 3,
        // which does not exist, so it becomes the end of pass 2 and the tween is done.
        if (!n->endless() && k >= n->pass_count()) {
            loop = n->pass_count() - 1;
            local = len;
            done = true;
        } else {
            // An endless tween's pass number could outgrow int; the cap keeps the cast defined.
            loop = static_cast<int>(std::min(k, 2.0e9));
            local = a - k * len;
        }
    }
    // Passes count from 0, so in a Yoyo the odd ones run backwards.
    const bool forward = !(n->loop_type == LoopType::Yoyo && loop % 2 == 1);
    n->loop = loop;
    if (len <= 0.0)
        render_value(*n, loop, forward ? len : 0.0, true);
    else
        render_value(*n, loop, local, forward);
    // Callbacks may make and end tweens; look the node up again after each.
    if (n->on_update) {
        ++store_->depth;
        auto cb = n->on_update;  // may be replaced while it runs
        cb();
        --store_->depth;
        n = node(id);
        if (!n || n->dead) return;
    }
    // finished is set before the callback runs, so that a callback that moves this tween again
    // cannot trigger a second completion.
    if (done && !n->finished && !store_->rewinding) {
        n->finished = true;
        if (n->on_complete) {
            ++store_->depth;
            auto cb = n->on_complete;
            cb();
            --store_->depth;
        }
    }
}

// Moves the items of a sequence from one time within a pass to another. Going forwards it visits
// them in the order they were added, so a later item wins when two write the same value; going
// backwards it uses the reverse order, so the earlier item's start value is written last.
void TweenSystem::move_children(TweenId seq, double from, double to) {
    Node* s = node(seq);
    if (!s) return;
    // Copy the layout: callbacks may not change it (running sequences refuse
    // additions) but the vector may move if nodes are added meanwhile.
    const std::size_t count = s->children.size();
    if (to >= from) {
        for (std::size_t i = 0; i < count; ++i) {
            s = node(seq);
            if (!s || s->dead) return;
            const Child& c = s->children[i];
            if (!c.id.generation) {
                // The start is excluded and the end included, so a callback at 1.0 runs in the
                // step from 0.9 to 1.0 and not again in the next. One at 0 needs a step from
                // kBeforeStart.
                if (from < c.at && c.at <= to && c.callback) {
                    auto cb = c.callback;
                    ++store_->depth;
                    cb();
                    --store_->depth;
                }
                continue;
            }
            const double child_to = to - c.at;
            const double child_from = from - c.at;
            if (child_to < 0.0) continue;  // not reached yet
            const Node* cn = node(c.id);
            if (!cn || (child_from >= c.span && cn->finished))
                continue;  // done in an earlier frame
            // Capped at the item's span, so it lands exactly on its end however long the frame
            // was.
            goto_position(c.id, std::min(child_to, c.span));
        }
    } else {
        for (std::size_t i = count; i-- > 0;) {
            s = node(seq);
            if (!s || s->dead) return;
            const Child& c = s->children[i];
            if (!c.id.generation) continue;  // callbacks run going forwards only
            const double child_from = from - c.at;
            if (child_from < 0.0) continue;  // was not reached
            Node* cn = node(c.id);
            // An item that has not taken its start values has nothing to undo. A nested sequence
            // is let through and decides for itself in move_sequence.
            if (!cn || !(cn->started || cn->kind == Kind::Sequence)) continue;
            // Cleared so that the item can complete again when the sequence next plays forwards
            // over it.
            cn->finished = false;
            // The old flag is restored afterwards because a nested sequence can rewind inside an
            // outer rewind, and the inner one must not end the outer one's.
            const bool was = store_->rewinding;
            store_->rewinding = true;  // no completions while going backwards
            goto_position(c.id, std::max(to - c.at, 0.0));
            store_->rewinding = was;
        }
    }
}

// Moves a sequence between two positions on its own timeline, which may cross several passes. Each
// position is split into a pass number and a time within it, and the step is then played pass by
// pass so that the items see their ends and restarts.
void TweenSystem::move_sequence(TweenId seq, double from, double to) {
    Node* s = node(seq);
    if (!s) return;
    const double len = s->seq_duration;
    const double a0 = from - s->delay;
    const double a1 = to - s->delay;
    // Splits a time after the delay into a pass number, returned, and the time within that pass.
    // The last pass is held at its full length once the sequence is over, as goto_position does
    // for single tweens.
    auto pass_of = [&](double a, double& local, bool& done) {
        done = false;
        if (len <= 0.0) {
            local = 0.0;
            done = !s->endless();
            return s->endless() ? 0 : s->pass_count() - 1;
        }
        const double k = std::floor(a / len);
        if (!s->endless() && k >= s->pass_count()) {
            local = len;
            done = true;
            return s->pass_count() - 1;
        }
        local = a - k * len;
        return static_cast<int>(std::min(k, 2.0e9));
    };
    auto forward = [&](int k) { return !(s->loop_type == LoopType::Yoyo && k % 2 == 1); };
    // Turns time within a pass into a place on the items' timeline. In a 4 s Yoyo, 5 s is pass 1
    // at 1 s, which shows place 3.
    auto place = [&](int k, double local) { return forward(k) ? local : len - local; };

    if (a1 < 0.0) {
        // Rewound before its start (inside a parent playing backwards).
        if (s->started && a0 >= 0.0) {
            double l0 = 0.0;
            bool d0 = false;
            const int k0 = pass_of(a0, l0, d0);
            move_children(seq, place(k0, l0), 0.0);
            s = node(seq);
            if (s) {
                s->finished = false;
                s->loop = 0;
            }
        }
        return;
    }
    const bool first = !s->started;
    if (first) {
        s->started = true;
        s->loop = 0;
    }
    double l1 = 0.0;
    bool done = false;
    const int k1 = pass_of(a1, l1, done);
    int k0 = 0;
    double p0 = kBeforeStart;
    // On the first move p0 stays at kBeforeStart, so items and callbacks placed at 0 are included.
    if (!first && a0 >= 0.0) {
        double l0 = 0.0;
        bool d0 = false;
        k0 = pass_of(a0, l0, d0);
        p0 = place(k0, l0);
        if (a1 < a0) {
            // Moving back inside a parent's backward pass: undo within the pass.
            move_children(seq, p0, place(k1, l1));
            s = node(seq);
            if (s) {
                s->finished = false;
                s->loop = k1;
            }
            return;
        }
    }
    // Both ends lie in one pass, so a single move covers the step; in a backward Yoyo pass it runs
    // from the higher place to the lower.
    if (k1 == k0) {
        move_children(seq, p0, place(k1, l1));
    } else {
        // Finish the pass we were in, then start the later ones from their start.
        move_children(seq, p0, forward(k0) ? len : 0.0);
        // Passes skipped over entirely in this frame: at most one is played out,
        // the rest show nothing new.
        for (int k = std::max(k0 + 1, k1 - 1); k <= k1; ++k) {
            // Going from pass 0 to pass 5 in one step, the loop plays passes 4 and 5 only, so
            // callbacks of passes 1 to 3 do not run.
            s = node(seq);
            if (!s || s->dead) return;
            const bool fwd = forward(k);
            if (fwd && s->loop_type != LoopType::Yoyo) {
                // Besides restoring the values, the rewind clears the items' finished flags;
                // without that their on_complete would not run in the new pass.
                move_children(seq, len, 0.0);  // restart: back to the start values
                move_children(seq, kBeforeStart, k == k1 ? place(k, l1) : len);
            } else if (fwd) {
                // Yoyo, forth again from where the backward pass left it.
                move_children(seq, kBeforeStart, k == k1 ? place(k, l1) : len);
            } else {
                move_children(seq, len, k == k1 ? place(k, l1) : 0.0);
            }
        }
    }
    // Item callbacks may have killed this sequence, in which case its own callbacks must not run.
    s = node(seq);
    if (!s || s->dead) return;
    s->loop = k1;
    if (s->on_update) {
        ++store_->depth;
        auto cb = s->on_update;
        cb();
        --store_->depth;
        s = node(seq);
        if (!s || s->dead) return;
    }
    // Runs after the items have reached their places, so the sequence's on_complete comes after
    // those of its items.
    if (done && !s->finished) {
        s->finished = true;
        if (s->on_complete) {
            ++store_->depth;
            auto cb = s->on_complete;
            cb();
            --store_->depth;
        }
    }
}

// The one way a top-level tween ends. It can complete the tween first, then marks it dead, and
// releases it at once or, inside a callback or a loop over `top`, leaves that to compact.
void TweenSystem::end(TweenId id, bool complete) {
    Node* n = node(id);
    if (!n || n->dead) return;
    // An already finished tween is not completed twice, and a dead target is left untouched.
    if (complete && !n->finished && !target_dead(*n)) {
        if (n->endless()) {
            // Endless: show the end of the current pass and complete there.
            const double len = n->pass_length();
            const double at = n->delay + len * (n->loop + 1);
            goto_position(id, at);
            n = node(id);
            // An endless tween never reports done by itself, so completion is carried out here.
            if (n && !n->dead && !n->finished) {
                n->finished = true;
                if (n->on_complete) {
                    ++store_->depth;
                    auto cb = n->on_complete;
                    cb();
                    --store_->depth;
                }
            }
        } else {
            goto_position(id, n->full());
        }
        // The completion callback may have killed this very tween; ending it again would lower
        // live_top twice.
        n = node(id);
        if (!n || n->dead) return;
    }
    n->dead = true;
    if (n->parent.generation == 0 && store_->live_top > 0) --store_->live_top;
    if (store_->depth > 0)
        store_->pending_release.push_back(id);
    else
        release(id);
}

// Returns the slot to the free list and releases the items of a sequence with it. Must not run
// while one of the node's functions is executing, which is what depth guards.
void TweenSystem::release(TweenId id) {
    Node* n = node(id);
    if (!n) return;
    std::vector<Child> children = std::move(n->children);
    n->used = false;
    // This is what invalidates the handles still held elsewhere. On overflow it skips 0, the mark
    // of an empty id.
    if (++n->generation == 0) n->generation = 1;
    // Drop captured state now, not when the slot is reused.
    n->get = nullptr;
    n->set = nullptr;
    n->get_q = nullptr;
    n->set_q = nullptr;
    n->on_update = nullptr;
    n->on_complete = nullptr;
    n->shake_points.clear();
    n->name.clear();
    n->target_life.reset();
    store_->free.push_back(id.index);
    // Items left the live_top count when they joined the sequence, so it is not lowered for them
    // here.
    for (const Child& c : children) {
        if (Node* cn = node(c.id)) {
            cn->dead = true;
            release(c.id);
        }
    }
}

// Ends the top-level tweens that belong to the object, either directly, through one of its
// components, or through an item of a sequence. One matching item ends its whole sequence, and
// that counts as one kill.
int TweenSystem::kill(const Object& target, bool complete) {
    // A lambda cannot name itself, so it receives itself as `self` to descend into nested
    // sequences.
    auto matches = [&](const Node& n, auto& self) -> bool {
        if (n.target == &target || n.owner == &target) return true;
        if (n.kind == Kind::Sequence) {
            for (const Child& c : n.children) {
                const Node* cn = node(c.id);
                if (cn && self(*cn, self)) return true;
            }
        }
        return false;
    };
    int killed = 0;
    // Raised so that compact leaves `top` alone during the loop, even when a completion callback
    // calls kill itself.
    ++store_->depth;
    // Fixed beforehand: tweens that completion callbacks create on the same object survive this
    // call.
    const std::size_t count = store_->top.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TweenId id = store_->top[i];
        const Node* n = node(id);
        if (!n || n->dead || n->parent.generation != 0) continue;
        if (matches(*n, matches)) {
            end(id, complete);
            ++killed;
        }
    }
    --store_->depth;
    compact();
    return killed;
}

int TweenSystem::kill(const Transform& transform, bool complete) {
    return kill(transform.game_object(), complete);
}

int TweenSystem::kill(std::string_view name, bool complete) {
    int killed = 0;
    ++store_->depth;
    const std::size_t count = store_->top.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TweenId id = store_->top[i];
        const Node* n = node(id);
        if (!n || n->dead || n->parent.generation != 0 || n->name != name) continue;
        end(id, complete);
        ++killed;
    }
    --store_->depth;
    compact();
    return killed;
}

void TweenSystem::kill_all(bool complete) {
    ++store_->depth;
    const std::size_t count = store_->top.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TweenId id = store_->top[i];
        const Node* n = node(id);
        if (n && !n->dead && n->parent.generation == 0) end(id, complete);
    }
    --store_->depth;
    compact();
}

// Looks at a top-level tween's own target and owner; unlike kill, it does not search the items of
// sequences.
bool TweenSystem::is_tweening(const Object& target) const {
    for (const TweenId id : store_->top) {
        const Node* n = node(id);
        if (n && !n->dead && n->parent.generation == 0 &&
            (n->target == &target || n->owner == &target))
            return true;
    }
    return false;
}

std::size_t TweenSystem::count() const {
    return store_->live_top;
}

void TweenSystem::animate() {
    const Time& t = engine_.time();
    advance(t.delta, t.unscaled_delta);
}

// One frame for all top-level tweens, in the order they were made. Takes both clocks, and each
// tween picks one by its unscaled flag.
void TweenSystem::advance(double scaled, double unscaled) {
    Store& st = *store_;
    ++st.depth;
    // Tweens made by callbacks during this pass wait for the next frame.
    const std::size_t count = st.top.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied by index because a callback that makes a tween can reallocate `top`.
        const TweenId id = st.top[i];
        Node* n = node(id);
        if (!n || n->dead || n->parent.generation != 0 || !n->playing) continue;
        // Plain tweens check their one target inline; sequences look at items too.
        const bool dead = n->kind == Kind::Sequence ? target_dead(*n)
                                                    : (n->target_life && !n->target_life->alive);
        if (dead) {
            // Ended without completing: the value has no owner to write to, and on_complete does
            // not run.
            end(id, false);
            continue;
        }
        const double dt = (n->unscaled ? unscaled : scaled) * n->time_scale;
        goto_position(id, n->position + dt, true);
        n = node(id);
        // on_complete already ran inside goto_position, so the tween only has to be removed.
        if (n && !n->dead && n->finished) end(id, false);
    }
    --st.depth;
    compact();
}

void TweenSystem::compact() {
    Store& st = *store_;
    // An outer loop or callback is still at work; the outermost caller gets here again with depth
    // 0.
    if (st.depth > 0) return;
    for (const TweenId id : st.pending_release)
        release(id);
    st.pending_release.clear();
    // Drop handles of ended tweens and of tweens moved into sequences.
    if (st.top.size() > 2 * st.live_top + 16) {
        std::erase_if(st.top, [&](TweenId id) {
            const Node* n = node(id);
            return !n || n->dead || n->parent.generation != 0;
        });
    }
}

}  // namespace engine
