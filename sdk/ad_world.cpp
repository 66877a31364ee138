/*
 * Simulates the ad networks on the engine's clock: it decides which requests fill, keeps
 * full-screen ads on display and records what was shown. Delayed work goes through After into
 * works_, and a tick that posts itself again each frame runs what has come due. A display enters
 * through BeginDisplay and leaves through FinishDisplay, which calls its end, or DropDisplay,
 * which does not. Network code hooks in through Attach, and Configure and Inject pass expiries and
 * notices on to it. The overlay, when switched on, is told of displays and banners as they come
 * and go.
 */
#include "sdk/ad_world.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "sdk/ad_overlay.h"

namespace sdk {

namespace {

// The ad worlds alive in the process, with their numbers; all on the main thread.
std::vector<std::pair<const AdWorld*, uint64_t>>& LiveWorlds() {
    static std::vector<std::pair<const AdWorld*, uint64_t>> live;
    return live;
}
// Counts up with each world made, so a world built at the address of a destroyed one still has a
// different entry in LiveWorlds.
uint64_t lastWorldSerial = 0;

// The enumerators' values index these three tables, and ParseName casts a position back to an
// enumerator, so the order here must follow the enums.
constexpr std::array<const char*, 2> kNetworks{"mediation", "direct"};
constexpr std::array<const char*, 6> kFormats{"interstitial", "rewarded", "rewardedinterstitial",
                                              "appopen",      "banner",   "mrec"};
constexpr std::array<const char*, 7> kNotices{"revenue", "reward", "clicked", "displayfailed",
                                              "hidden",  "loaded", "loadfailed"};

template <class E, size_t N>
std::optional<E> ParseName(const std::array<const char*, N>& names, std::string_view s) {
    // The match is exact, case included; an unknown name gives nullopt and the caller decides what
    // to do.
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

// Keeps the newest entries of the shown list; far more than any run shows.
constexpr size_t kKeepShown = 20000;

}  // namespace

const char* Name(AdNetwork n) { return kNetworks[static_cast<size_t>(n)]; }
const char* Name(AdFormat f) { return kFormats[static_cast<size_t>(f)]; }
const char* Name(AdNotice n) { return kNotices[static_cast<size_t>(n)]; }
std::optional<AdNetwork> ParseAdNetwork(std::string_view s) { return ParseName<AdNetwork>(kNetworks, s); }
std::optional<AdFormat> ParseAdFormat(std::string_view s) { return ParseName<AdFormat>(kFormats, s); }
std::optional<AdNotice> ParseAdNotice(std::string_view s) { return ParseName<AdNotice>(kNotices, s); }

// Reads the settings over the members' defaults: a wrong value is logged and leaves only that
// setting as it was, while a null ads member passes without a warning. With no stored npa the
// value is 1.
AdWorld::AdWorld(engine::Engine& engine, const nlohmann::json& ads, std::optional<int> storedNpa)
    : engine_(engine), npa_(storedNpa.value_or(1)), serial_(++lastWorldSerial) {
    LiveWorlds().push_back({this, serial_});
    if (!ads.is_null() && !ads.is_object()) {
        engine::LogWarning("Ads: the run config's \"ads\" member is not an object; no ad fills");
    } else if (ads.is_object()) {
        auto seconds = [&](const char* name, double& out) {
            if (!ads.contains(name)) return;
            const auto& v = ads[name];
            if (v.is_number() && v.get<double>() >= 0) out = v.get<double>();
            else engine::LogWarning(std::string("Ads: \"ads.") + name + "\" must be a number of seconds >= 0; kept " +
                                    std::to_string(out));
        };
        seconds("latency", latency_);
        seconds("showSeconds", showSeconds_);
        auto flag = [&](const char* name, bool& out) {
            if (!ads.contains(name)) return;
            if (ads[name].is_boolean()) out = ads[name].get<bool>();
            else engine::LogWarning(std::string("Ads: \"ads.") + name + "\" must be true or false; ignored");
        };
        flag("overlay", overlay_);
        flag("closeByPlayer", closeByPlayer_);
        for (size_t n = 0; n < kNetworks.size(); ++n) {
            if (!ads.contains(kNetworks[n])) continue;
            const auto& formats = ads[kNetworks[n]];
            if (!formats.is_object()) {
                engine::LogWarning(std::string("Ads: \"ads.") + kNetworks[n] + "\" is not an object; ignored");
                continue;
            }
            for (const auto& [name, mode] : formats.items()) {
                auto format = ParseAdFormat(name);
                const std::string where = std::string("\"ads.") + kNetworks[n] + "." + name + "\"";
                if (!format) {
                    engine::LogWarning("Ads: unknown ad format " + where + "; ignored");
                    continue;
                }
                // The mode is still a JSON value here, so a number or an object equals neither
                // text and ends in the warning.
                if (mode == "fill" || mode == "nofill") {
                    // The empty unit stands for the whole format; FillFor looks these entries up
                    // last.
                    configured_[{static_cast<AdNetwork>(n), *format, ""}] = mode == "fill" ? AdFill::Fill : AdFill::NoFill;
                } else {
                    engine::LogWarning("Ads: " + where + " must be \"fill\" or \"nofill\"; ignored");
                }
            }
        }
    }
    // Starts the chain of ticks; without it nothing handed to After would ever run.
    PostTick();
}

// Once the entry is gone, a tick still waiting in the engine's queue returns before it touches the
// world.
AdWorld::~AdWorld() { std::erase(LiveWorlds(), std::pair<const AdWorld*, uint64_t>{this, serial_}); }

AdOverlay* AdWorld::Overlay() {
    if (!overlay()) return nullptr;
    // Made on first need. FinishDisplay and DropDisplay use overlayView_ directly, so ending a
    // display does not create an overlay.
    if (!overlayView_) overlayView_ = std::make_unique<AdOverlay>(*this);
    return overlayView_.get();
}

uint64_t AdWorld::BeginDisplay(AdNetwork network, AdFormat format, const std::string& unit, DisplayEnd end) {
    const uint64_t id = nextDisplay_++;
    // Listed before the overlay is told, so Remaining already finds the display by its id.
    displays_.push_back({{id, network, format, unit, Now()}, std::move(end)});
    if (AdOverlay* view = Overlay()) view->DisplayBegan(displays_.back().info);
    // Headless the ad runs its time and closes, watched; the player closes it instead.
    if (!closeByPlayer_) After(showSeconds_, [this, id] { FinishDisplay(id, true); });
    return id;
}

void AdWorld::FinishDisplay(uint64_t id, bool watched) {
    auto it = std::find_if(displays_.begin(), displays_.end(), [id](const Display& d) { return d.info.id == id; });
    // A display can be finished twice, for instance when the close button is pressed twice in one
    // frame, or after DropDisplay when its timed close comes due. Ids count up, so the late call
    // finds nothing and end runs at most once.
    if (it == displays_.end()) return;
    // The callback is moved out and the entry erased before it is called, so end may begin another
    // display, which changes displays_.
    DisplayEnd end = std::move(it->end);
    displays_.erase(it);
    if (overlayView_) overlayView_->DisplayEnded(id);
    if (end) end(watched);
}

// Takes the display away and discards its end uncalled, so whoever began it gets no result.
void AdWorld::DropDisplay(uint64_t id) {
    auto it = std::find_if(displays_.begin(), displays_.end(), [id](const Display& d) { return d.info.id == id; });
    if (it == displays_.end()) return;
    displays_.erase(it);
    if (overlayView_) overlayView_->DisplayEnded(id);
}

bool AdWorld::CloseDisplay(uint64_t id) {
    auto it = std::find_if(displays_.begin(), displays_.end(), [id](const Display& d) { return d.info.id == id; });
    if (it == displays_.end()) return false;
    // Settled at the moment of the press: with showSeconds at 5 and a press after 3 seconds, 2
    // remain and the ad counts as unwatched, whatever the clock says when the work runs.
    const bool watched = Remaining(id) <= 0;
    // The network hears of it in the next frame, as a real one would.
    After(0, [this, id, watched] { FinishDisplay(id, watched); });
    return true;
}

double AdWorld::Remaining(uint64_t id) const {
    for (const auto& d : displays_)
        if (d.info.id == id) {
            // The same tolerance as the schedule's, so the countdown ends in the frame the time does.
            const double left = d.info.started + showSeconds_ - Now();
            return left <= 1e-9 ? 0 : left;
        }
    // An unknown id also gives 0, the same as a countdown that has run out, so CloseDisplay looks
    // the display up before it asks.
    return 0;
}

std::vector<AdDisplay> AdWorld::displays() const {
    std::vector<AdDisplay> out;
    for (const auto& d : displays_) out.push_back(d.info);
    return out;
}

void AdWorld::PostTick() {
    // One tick per frame: the tick runs while the frame drains its queue and posts
    // the next one, which the following frame drains.
    // The tick carries only the world's address and number (so that posting it
    // allocates nothing) and runs only while that very world is alive.
    engine_.Post([this, serial = serial_] {
        if (std::find(LiveWorlds().begin(), LiveWorlds().end(), std::pair<const AdWorld*, uint64_t>{this, serial}) ==
            LiveWorlds().end())
            return;
        Tick();
        PostTick();
    });
}

// Unscaled time keeps latencies and countdowns running while the game is paused at time scale 0.
double AdWorld::Now() const { return engine_.time().unscaledTime; }

// The narrowest setting wins: a run-time override for the unit, then one for the format, then the
// run config, and NoFill when none is there. With banner configured to fill and unit "a"
// overridden to nofill, "a" gets NoFill and "b" gets Fill.
AdFill AdWorld::FillFor(AdNetwork network, AdFormat format, std::string_view unit) const {
    if (!unit.empty()) {
        if (auto it = overrides_.find({network, format, std::string(unit)}); it != overrides_.end()) return it->second;
    }
    if (auto it = overrides_.find({network, format, ""}); it != overrides_.end()) return it->second;
    if (auto it = configured_.find({network, format, ""}); it != configured_.end()) return it->second;
    return AdFill::NoFill;
}

bool AdWorld::Configure(AdNetwork network, AdFormat format, std::string_view mode, const std::string& unit,
                        std::string& error) {
    if (mode == "fill" || mode == "nofill") {
        const AdFill fill = mode == "fill" ? AdFill::Fill : AdFill::NoFill;
        // FillFor asks for the unit entry first, so one left behind would outrank the new setting:
        // after "a" is set to fill and then the whole format to nofill, "a" must give NoFill too.
        if (unit.empty()) {
            // A whole-format setting replaces the unit settings made before it.
            for (auto it = overrides_.begin(); it != overrides_.end();) {
                const auto& [n, f, u] = it->first;
                it = (n == network && f == format && !u.empty()) ? overrides_.erase(it) : std::next(it);
            }
        }
        overrides_[{network, format, unit}] = fill;
        return true;
    }
    if (mode == "expire") {
        // With no handler attached, the expiry is skipped and still reported as done; Inject, by
        // contrast, returns an error in that case.
        if (auto it = expire_.find(network); it != expire_.end() && it->second) it->second(format, unit);
        return true;
    }
    error = "unknown mode \"" + std::string(mode) + "\" (fill, nofill or expire)";
    return false;
}

bool AdWorld::Inject(AdNetwork network, AdFormat format, AdNotice notice, const std::string& unit,
                     std::string& error) {
    auto it = inject_.find(network);
    if (it == inject_.end() || !it->second) {
        error = std::string("the ") + Name(network) + " network is not running";
        return false;
    }
    it->second(format, notice, unit);
    return true;
}

// Replaces both of the network's handlers. Passing empty ones detaches it, since Configure and
// Inject test a handler before calling it.
void AdWorld::Attach(AdNetwork network, ExpireHandler expire, InjectHandler inject) {
    expire_[network] = std::move(expire);
    inject_[network] = std::move(inject);
}

void AdWorld::After(double delaySeconds, std::function<void()> work) {
    // A negative delay counts as zero. The order number keeps works with the same due time in the
    // order they were handed in.
    works_.push_back({Now() + std::max(0.0, delaySeconds), nextOrder_++, std::move(work)});
}

void AdWorld::Tick() {
    // A small tolerance keeps a latency that frames add up to (0.5 s of 1/60 s
    // frames) from slipping a frame on rounding.
    const double now = Now() + 1e-9;
    // Due works are moved out before any runs, because a work may call After and so change works_
    // while it is being walked.
    std::vector<Work> due;
    for (auto it = works_.begin(); it != works_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = works_.erase(it);
        } else {
            ++it;
        }
    }
    // A long frame can make several works due at once: at time 1.3, one due at 1.1 runs before one
    // due at 1.2, even if it was scheduled later.
    std::sort(due.begin(), due.end(),
              [](const Work& a, const Work& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    // Works scheduled by these wait for a later tick, even with no delay.
    for (auto& w : due) w.run();
}

void AdWorld::Record(bool shown, AdNetwork network, AdFormat format, const std::string& unit, int npa,
                     std::optional<AdSize> size, std::optional<AdSpot> spot) {
    shown_.push_back({engine_.platform().journal.Next(), shown, network, format, unit, npa, size, spot});
    // Entry 20001 pushes out the oldest, so ShownSince can reach back only as far as the entries
    // still kept.
    if (shown_.size() > kKeepShown) shown_.pop_front();
    // Full-screen ads stop here because the overlay learns of them from BeginDisplay and the calls
    // that end a display.
    if (format != AdFormat::Banner && format != AdFormat::Mrec) return;
    if (AdOverlay* view = Overlay()) {
        if (shown) view->ViewShown(shown_.back());
        else view->ViewHidden(shown_.back());
    }
}

void AdWorld::RecordShown(AdNetwork network, AdFormat format, const std::string& unit, int npa,
                          std::optional<AdSize> size, std::optional<AdSpot> spot) {
    Record(true, network, format, unit, npa, size, spot);
}

void AdWorld::RecordHidden(AdNetwork network, AdFormat format, const std::string& unit, int npa,
                           std::optional<AdSize> size, std::optional<AdSpot> spot) {
    Record(false, network, format, unit, npa, size, spot);
}

std::vector<AdShownEntry> AdWorld::ShownSince(uint64_t seq) const { return engine::StampedAfter(shown_, seq); }

nlohmann::json AdWorld::ToJson(const AdShownEntry& e) {
    nlohmann::json j;
    j["seq"] = e.stamp.seq;
    j["frame"] = e.stamp.frame;
    j["realtime"] = e.stamp.realtime;
    j["action"] = e.shown ? "show" : "hide";
    j["network"] = Name(e.network);
    j["format"] = Name(e.format);
    j["unit"] = e.unit;
    j["npa"] = e.npa;
    // The size is written as an array of width and height, or null without one, so the member is
    // there in both cases. The spot is not written.
    if (e.size) j["size"] = {e.size->width, e.size->height};
    else j["size"] = nullptr;
    return j;
}

AdWorld& adWorld() {
    engine::Engine& current = engine::Engine::Current();
    return current.Service<AdWorld>([&current] {
        const auto& raw = current.config().raw;
        // Reading a missing key from a const JSON object is not allowed, hence the contains test;
        // without the member a null value goes to the constructor.
        const nlohmann::json ads = raw.is_object() && raw.contains("ads") ? raw["ads"] : nlohmann::json();
        engine::Prefs& prefs = current.platform().prefs;
        std::optional<int> npa;
        // The key and its default of 1 must agree with Npa in the game's key catalogue. The value
        // is read as the world is built, so a later change in the store does not reach it from
        // here.
        if (prefs.HasKey("npa")) npa = prefs.GetInt("npa", 1);
        return std::make_unique<AdWorld>(current, ads, npa);
    });
}

}  // namespace sdk
