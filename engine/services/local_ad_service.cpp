/*
 * Simulates adverts from timers that the engine's frame loop drives. Loads and banner shows only
 * get a state, a drawn outcome and a due time; input() compares those times with the clock and
 * turns them into ready adverts, visible banners or failures, raising the matching event. The
 * interstitial and rewarded slots go from Empty through Loading to Ready and back to Empty when
 * shown. Both use the one overlay_, so a single full-screen advert is up at a time. Nothing loads
 * or shows until initialize() has been called and its delay has passed. State is changed before an
 * event is raised, so a handler that calls back in sees the new state.
 */
#include "engine/services/local_ad_service.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

namespace {
// Called only for a slot that is not Empty, so false can mean nothing but Ready.
const char* slot_state_name(bool loading) {
    return loading ? "loading" : "ready";
}
}  // namespace

LocalAdService::LocalAdService(Engine& engine, AdConfig config)
    : engine_(engine), config_(std::move(config)) {
    // The destructor undoes this through the same reference, so the engine must outlive the
    // service.
    engine_.add_system(*this);
}

LocalAdService::~LocalAdService() {
    engine_.remove_system(*this);
}

double LocalAdService::now() const {
    return engine_.time().unscaled_time;
}

// `fields` must be a JSON object, because key() works only on object iterators. Its entries are
// copied over the record after "op", so a field with that name would replace the operation.
void LocalAdService::note(const char* op, nlohmann::json fields) {
    nlohmann::json rec = {{"op", op}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        rec[it.key()] = it.value();
    engine_.events().emit("ad", std::move(rec));
}

nlohmann::json LocalAdService::view_json(const BannerView& view) {
    return {{"view", view.id}, {"banner_kind", static_cast<int>(view.kind)}};
}

bool LocalAdService::draw_fill(const AdFormatConfig& format) {
    if (config_.offline || format.fill <= 0.0) return false;
    if (format.fill >= 1.0) return true;
    return engine_.random().value() < static_cast<float>(format.fill);
}

// --- Initialisation ---------------------------------------------------------

void LocalAdService::initialize(bool consent) {
    const bool repeat = init_requested_;
    note("init", {{"consent", consent}, {"repeat", repeat}});
    if (repeat) return;  // one start per run; a second call changes nothing
    init_requested_ = true;
    consent_ = consent;
    // init_due_ stays 0 on this path and would look due at once, so input() tests config_.offline
    // as well.
    if (config_.offline) {
        // Like a device without network: the service never reports ready.
        note("init_pending", {{"reason", "offline"}});
        return;
    }
    // Called at 2.0 with init_seconds 1.5 this gives 3.5, and initialized() stays false until the
    // first input() at or after that time.
    init_due_ = now() + config_.init_seconds;
}

// --- Loading ------------------------------------------------------------------

void LocalAdService::start_load(Slot& slot, const AdFormatConfig& format, const char* format_name,
                                Event<>& failed) {
    // Callers pass a slot only when it is Empty, as a second start would draw again and reset the
    // timer. Before initialisation `failed` is raised inside the load call itself and the slot
    // stays Empty, so the load can be asked for again later.
    const std::string failed_op = std::string(format_name) + "_load_failed";
    if (!initialized_) {
        note(failed_op.c_str(), {{"reason", "not_initialized"}});
        failed.raise();
        return;
    }
    slot.state = Slot::State::Loading;
    // The outcome is fixed here but reported by finish_load(). Even with load_seconds 0 the slot
    // stays Loading until input() looks at it.
    slot.fills = draw_fill(format);
    slot.due = now() + format.load_seconds;
}

void LocalAdService::finish_load(Slot& slot, const char* format_name, Event<>& loaded,
                                 Event<>& failed) {
    // The slot is settled before the event, so a `loaded` handler can show the advert at once and
    // a `failed` handler can start a new load. A failure starts no automatic retry: auto_load acts
    // only after initialisation and after a show.
    if (slot.fills) {
        slot.state = Slot::State::Ready;
        note((std::string(format_name) + "_loaded").c_str());
        loaded.raise();
    } else {
        slot.state = Slot::State::Empty;
        note((std::string(format_name) + "_load_failed").c_str(),
             {{"reason", config_.offline ? "offline" : "no_fill"}});
        failed.raise();
    }
}

void LocalAdService::load_interstitial() {
    // A slot that is loading or ready is kept as it is: the call is logged, raises no event and
    // does not restart the timer.
    if (interstitial_.state != Slot::State::Empty) {
        note("load_interstitial",
             {{"already", slot_state_name(interstitial_.state == Slot::State::Loading)}});
        return;
    }
    note("load_interstitial");
    start_load(interstitial_, config_.interstitial, "interstitial", interstitial_load_failed);
}

void LocalAdService::load_rewarded() {
    // The slots are independent, so this can load while an interstitial is loading or an overlay
    // is up.
    if (rewarded_.state != Slot::State::Empty) {
        note("load_rewarded",
             {{"already", slot_state_name(rewarded_.state == Slot::State::Loading)}});
        return;
    }
    note("load_rewarded");
    start_load(rewarded_, config_.rewarded, "rewarded", rewarded_load_failed);
}

// --- Interstitials ------------------------------------------------------------

bool LocalAdService::is_interstitial_available(int placement) {
    // The placement is only logged, since one slot serves them all. An open overlay is not
    // considered, so true here can still be followed by a failed show with "overlay_open".
    const bool ready = initialized_ && interstitial_.state == Slot::State::Ready;
    note("is_interstitial_available", {{"placement", placement}, {"available", ready}});
    return ready;
}

void LocalAdService::show_interstitial(int placement) {
    note("show_interstitial", {{"placement", placement}});
    // The first reason that applies is the one reported. Each call raises either
    // interstitial_shown or interstitial_failed_to_show before it returns.
    const char* reason = nullptr;
    if (!initialized_)
        reason = "not_initialized";
    else if (overlay_)
        reason = "overlay_open";
    else if (interstitial_.state != Slot::State::Ready)
        reason = "not_loaded";
    if (reason) {
        note("interstitial_failed_to_show", {{"placement", placement}, {"reason", reason}});
        interstitial_failed_to_show.raise(placement);
        return;
    }
    // Showing uses the advert up, so another show needs another load. Opened at 10.0 with
    // close_after_seconds 5, the close button works from 15.0.
    interstitial_.state = Slot::State::Empty;
    overlay_ = AdOverlay{AdOverlay::Kind::Interstitial, placement, now(),
                         now() + config_.close_after_seconds};
    set_audio_paused(true);
    note("interstitial_shown", {{"placement", placement}});
    interstitial_shown.raise(placement);
    // Tested again after the event because a handler may have started a load already; starting
    // over it would draw a second outcome and push the due time back.
    if (config_.interstitial.auto_load && interstitial_.state == Slot::State::Empty)
        start_load(interstitial_, config_.interstitial, "interstitial", interstitial_load_failed);
}

// Only says whether closing would be accepted. Time alone does not take an interstitial down; it
// stays until close_interstitial() succeeds.
bool LocalAdService::interstitial_close_available() const {
    return overlay_ && overlay_->kind == AdOverlay::Kind::Interstitial &&
           now() >= overlay_->ends_at;
}

bool LocalAdService::close_interstitial() {
    if (!overlay_ || overlay_->kind != AdOverlay::Kind::Interstitial) {
        note("close_interstitial", {{"accepted", false}, {"reason", "none_shown"}});
        return false;
    }
    if (!interstitial_close_available()) {
        note("close_interstitial", {{"accepted", false},
                                    {"reason", "too_early"},
                                    {"seconds_left", overlay_->ends_at - now()}});
        return false;
    }
    // Copied out because reset() destroys the overlay it is read from. The overlay is cleared
    // before the event, so a handler can open the next full-screen advert.
    const int placement = overlay_->placement;
    note("close_interstitial", {{"accepted", true}});
    overlay_.reset();
    set_audio_paused(false);
    note("interstitial_closed", {{"placement", placement}});
    interstitial_closed.raise(placement);
    return true;
}

void LocalAdService::click_interstitial() {
    if (!overlay_ || overlay_->kind != AdOverlay::Kind::Interstitial) {
        note("click_interstitial", {{"accepted", false}});
        return;
    }
    // A click leaves the overlay up and the audio paused, and it is accepted during the close
    // delay too.
    const int placement = overlay_->placement;
    note("interstitial_clicked", {{"placement", placement}});
    interstitial_clicked.raise(placement);
}

// --- Rewarded videos ----------------------------------------------------------

bool LocalAdService::is_rewarded_available(int placement) {
    const bool ready = initialized_ && rewarded_.state == Slot::State::Ready;
    note("is_rewarded_available", {{"placement", placement}, {"available", ready}});
    return ready;
}

void LocalAdService::show_rewarded(int placement) {
    note("show_rewarded", {{"placement", placement}});
    // The same checks in the same order as show_interstitial(); an open interstitial refuses a
    // rewarded video as well, because they share overlay_.
    const char* reason = nullptr;
    if (!initialized_)
        reason = "not_initialized";
    else if (overlay_)
        reason = "overlay_open";
    else if (rewarded_.state != Slot::State::Ready)
        reason = "not_loaded";
    if (reason) {
        note("rewarded_failed_to_show", {{"placement", placement}, {"reason", reason}});
        rewarded_failed_to_show.raise(placement);
        return;
    }
    rewarded_.state = Slot::State::Empty;
    // Here ends_at is the moment input() completes and closes the video by itself, with no close
    // call needed.
    overlay_ =
        AdOverlay{AdOverlay::Kind::Rewarded, placement, now(), now() + config_.watch_seconds};
    set_audio_paused(true);
    note("rewarded_shown", {{"placement", placement}});
    rewarded_shown.raise(placement);
    if (config_.rewarded.auto_load && rewarded_.state == Slot::State::Empty)
        start_load(rewarded_, config_.rewarded, "rewarded", rewarded_load_failed);
}

double LocalAdService::rewarded_seconds_left() const {
    if (!overlay_ || overlay_->kind != AdOverlay::Kind::Rewarded) return 0.0;
    // Clamped because the clock can pass ends_at before input() takes the overlay down.
    return std::max(0.0, overlay_->ends_at - now());
}

bool LocalAdService::close_rewarded() {
    // There is no close delay here. rewarded_completed is raised only by input(), so a reward tied
    // to that event is not earned on this path.
    if (!overlay_ || overlay_->kind != AdOverlay::Kind::Rewarded) {
        note("close_rewarded", {{"accepted", false}, {"reason", "none_shown"}});
        return false;
    }
    const int placement = overlay_->placement;
    // The time left is read before reset(), after which it would be 0.
    note("close_rewarded", {{"accepted", true}, {"seconds_left", rewarded_seconds_left()}});
    overlay_.reset();
    set_audio_paused(false);
    note("rewarded_closed", {{"placement", placement}, {"completed", false}});
    rewarded_closed.raise(placement);
    return true;
}

// --- Banners ------------------------------------------------------------------

BannerView LocalAdService::create_banner_view(int kind) {
    // An unknown kind is not refused: kind 5 gives a usable Normal view, while the event log keeps
    // the 5 that was asked for.
    BannerKind k = BannerKind::Normal;
    if (kind == 1) {
        k = BannerKind::Rectangle;
    } else if (kind != 0) {
        log_line("ad service: banner kind " + std::to_string(kind) +
                 " is neither 0 (normal) nor 1 (rectangle); the view is made normal");
    }
    // Ids count up from 1 and banners are not removed from the vector, so an id is not used twice.
    BannerView view{next_view_id_++, k};
    // Growing the vector can move its elements, so a pointer from find_banner() must not be kept
    // across an event whose handler may create views.
    banners_.push_back(Banner{view});
    note("create_banner_view", {{"view", view.id}, {"banner_kind", kind}});
    return view;
}

LocalAdService::Banner* LocalAdService::find_banner(const BannerView& view) {
    for (auto& b : banners_) {
        if (b.view == view) return &b;
    }
    return nullptr;
}

const LocalAdService::Banner* LocalAdService::find_banner(const BannerView& view) const {
    for (auto& b : banners_) {
        if (b.view == view) return &b;
    }
    return nullptr;
}

void LocalAdService::show_banner(const BannerView& view, int placement) {
    nlohmann::json fields = view_json(view);
    fields["placement"] = placement;
    note("show_banner", fields);
    Banner* b = find_banner(view);
    const char* reason = nullptr;
    if (!b)
        reason = "unknown_view";
    else if (!initialized_)
        reason = "not_initialized";
    if (reason) {
        fields["reason"] = reason;
        note("banner_failed", fields);
        banner_failed.raise(view);
        return;
    }
    // Set before the state test, so a loading or visible banner takes the new placement without a
    // new load or event. layout_of() reads the placement on each call, so the layout follows at
    // once.
    b->placement = placement;
    if (b->state != Banner::State::Hidden)
        return;  // already up or on its way; it moves to the new placement
    b->state = Banner::State::Loading;
    b->fills = draw_fill(config_.banner);
    b->due = now() + config_.banner.load_seconds;
}

void LocalAdService::hide_banner(const BannerView& view) {
    nlohmann::json fields = view_json(view);
    Banner* b = find_banner(view);
    if (!b) fields["reason"] = "unknown_view";
    note("hide_banner", fields);
    // Hiding a banner that is still loading cancels the load, because input() skips Hidden
    // banners. The view stays valid and a later show starts a fresh load; no event is raised here.
    if (b) b->state = Banner::State::Hidden;
}

void LocalAdService::click_banner(const BannerView& view) {
    const Banner* b = find_banner(view);
    if (!b || b->state != Banner::State::Visible) {
        nlohmann::json fields = view_json(view);
        fields["accepted"] = false;
        note("click_banner", fields);
        return;
    }
    note("banner_clicked", view_json(view));
    banner_clicked.raise(view);
}

BannerKind LocalAdService::layout_of(const Banner& b) const {
    // A Rectangle view keeps its layout everywhere, while a Normal one changes at the listed
    // placements. With the list {3}, a Normal view is drawn as Rectangle at 3 and as Normal at 4.
    if (b.view.kind == BannerKind::Rectangle) return BannerKind::Rectangle;
    const auto& r = config_.rectangle_placements;
    return std::find(r.begin(), r.end(), b.placement) != r.end() ? BannerKind::Rectangle
                                                                 : BannerKind::Normal;
}

std::vector<ShownBanner> LocalAdService::visible_banners() const {
    std::vector<ShownBanner> out;
    for (auto& b : banners_) {
        if (b.state == Banner::State::Visible) out.push_back({b.view, b.placement, layout_of(b)});
    }
    return out;
}

bool LocalAdService::banner_visible(const BannerView& view) const {
    const Banner* b = find_banner(view);
    return b && b->state == Banner::State::Visible;
}

float LocalAdService::banner_strip_height(float screen_width, float screen_height) {
    // The smaller ratio wins: 1920 x 1080 gives 1.5 and a 150 pixel strip, 2560 x 720 gives 1 and
    // 100 pixels. Negative sizes count as 0.
    const float scale =
        std::min(std::max(screen_width, 0.0f) / 1280.0f, std::max(screen_height, 0.0f) / 720.0f);
    return kBannerStrip * scale;  // at most 100 / 720 of the height: never a screen of advert
}

ScreenRect LocalAdService::banner_rect(BannerKind layout, float screen_width, float screen_height) {
    const float h = banner_strip_height(screen_width, screen_height);
    if (layout == BannerKind::Normal) return {0.0f, 0.0f, screen_width, h};
    // Keeps the rectangle's 600 by 100 shape at any scale: a strip 150 high gives 600 * 150 / 100
    // = 900 wide.
    const float w = std::min(kBannerRectangleWidth * h / kBannerStrip, screen_width);
    return {0.0f, 0.0f, w, h};
}

// --- Audio --------------------------------------------------------------------

void LocalAdService::set_audio_paused(bool paused) {
    // Repeats are dropped, so the listener hears only real changes. The flag is set before the
    // call, so a listener that asks audio_paused() gets the new value.
    if (paused == audio_paused_) return;
    audio_paused_ = paused;
    note("audio_pause", {{"paused", paused}});
    if (on_audio_pause) on_audio_pause(paused);
}

// --- Frame --------------------------------------------------------------------

void LocalAdService::input() {
    const double t = now();
    if (init_requested_ && !initialized_ && !config_.offline && t >= init_due_) {
        initialized_ = true;
        note("initialization_succeeded", {{"consent", consent_}});
        initialization_succeeded.raise();
        // The success handler may have asked for loads itself, so only slots that are still Empty
        // are started here.
        if (config_.interstitial.auto_load && interstitial_.state == Slot::State::Empty)
            start_load(interstitial_, config_.interstitial, "interstitial",
                       interstitial_load_failed);
        if (config_.rewarded.auto_load && rewarded_.state == Slot::State::Empty)
            start_load(rewarded_, config_.rewarded, "rewarded", rewarded_load_failed);
    }
    if (interstitial_.state == Slot::State::Loading && t >= interstitial_.due)
        finish_load(interstitial_, "interstitial", interstitial_loaded, interstitial_load_failed);
    if (rewarded_.state == Slot::State::Loading && t >= rewarded_.due)
        finish_load(rewarded_, "rewarded", rewarded_loaded, rewarded_load_failed);

    // Handlers may create views (growing the vector), so walk by index.
    for (std::size_t i = 0; i < banners_.size(); ++i) {
        if (banners_[i].state == Banner::State::Loading && t >= banners_[i].due) {
            // A copy, since the handler may grow banners_ and a reference into it would then
            // dangle.
            const BannerView view = banners_[i].view;
            nlohmann::json fields = view_json(view);
            fields["placement"] = banners_[i].placement;
            if (banners_[i].fills) {
                banners_[i].state = Banner::State::Visible;
                banners_[i].refresh_at =
                    config_.banner_refresh_seconds > 0 ? t + config_.banner_refresh_seconds : 0.0;
                note("banner_shown", fields);
                banner_shown.raise(view);
            } else {
                // Back to Hidden, so the next show_banner() for this view starts a new load
                // instead of only moving it.
                banners_[i].state = Banner::State::Hidden;
                fields["reason"] = config_.offline ? "offline" : "no_fill";
                note("banner_failed", fields);
                banner_failed.raise(view);
            }
        } else if (banners_[i].state == Banner::State::Visible && banners_[i].refresh_at > 0 &&
                   t >= banners_[i].refresh_at) {
            // Counted from the planned time and not from t, so the intervals do not drift: planned
            // for 40 and seen at 40.02, with 30 seconds between refreshes the next is at 70. A
            // banner refreshes at most once per pass, so missed refreshes follow in later passes.
            banners_[i].refresh_at += config_.banner_refresh_seconds;
            const BannerView view = banners_[i].view;
            note("banner_refreshed", view_json(view));
            banner_refreshed.raise(view);
        }
    }

    // A rewarded video that has run its time completes, then closes.
    if (overlay_ && overlay_->kind == AdOverlay::Kind::Rewarded && t >= overlay_->ends_at) {
        // The copy serves both events, even if the completed handler opens a new overlay.
        // Completed is raised before closed, so a handler of the second can rely on the first
        // having run.
        const int placement = overlay_->placement;
        overlay_.reset();
        set_audio_paused(false);
        note("rewarded_completed", {{"placement", placement}});
        rewarded_completed.raise(placement);
        note("rewarded_closed", {{"placement", placement}, {"completed", true}});
        rewarded_closed.raise(placement);
    }
}

}  // namespace engine
