/*
 * Serves interstitial, rewarded, app-open, banner and medium-rectangle ads from the run's AdWorld,
 * which decides whether a load fills, how long it takes and when a display ends. A full-screen
 * unit goes from Idle to Loading to Ready and back to Idle when shown, and showingUnit_ lets one
 * such ad be on screen at a time. Banners and medium rectangles keep a ViewState per unit and are
 * on screen when created, visible and loaded all hold, which UpdateOnScreen works out. Delayed
 * work goes through Soon, which drops it once this object is gone.
 */
#include "sdk/mediation_sdk.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace sdk {

namespace {

const char* AdFormatLabel(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::AppOpen: return "APPOPEN";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::Mrec: return "MREC";
        case AdFormat::RewardedInterstitial: return "REWARDED_INTER";
    }
    return "";
}

// Revenue of one impression in dollars, by format; the stand-in's own values.
double RevenueOf(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded: return 0.012;
        case AdFormat::Interstitial: return 0.008;
        case AdFormat::AppOpen: return 0.006;
        default: return 0.001;
    }
}

}  // namespace

// A code outside the named ones comes back as its decimal number, so the text is never empty.
std::string ErrorCodeName(MediationErrorCode code) {
    switch (code) {
        case MediationErrorCode::Unspecified: return "UNSPECIFIED";
        case MediationErrorCode::NoFill: return "NO_FILL";
        case MediationErrorCode::AdLoadFailed: return "AD_LOAD_FAILED";
        case MediationErrorCode::NetworkError: return "NETWORK_ERROR";
        case MediationErrorCode::NoNetwork: return "NO_NETWORK";
        case MediationErrorCode::FullscreenAdAlreadyShowing: return "FULLSCREEN_AD_ALREADY_SHOWING";
        case MediationErrorCode::FullscreenAdNotReady: return "FULLSCREEN_AD_NOT_READY";
    }
    return std::to_string(static_cast<int>(code));
}

// Delayed work holds a weak pointer to alive_ and checks it before touching this object.
MediationSdk::MediationSdk(AdWorld& world) : world_(world), alive_(std::make_shared<bool>(true)) {
    world_.Attach(
        AdNetwork::Mediation, [this](AdFormat f, const std::string& unit) { Expire(f, unit); },
        [this](AdFormat f, AdNotice n, const std::string& unit) { Inject(f, n, unit); });
}

// The world may already be gone when the engine takes its services down, so the
// handlers stay attached; they are never called after that.
MediationSdk::~MediationSdk() { *alive_ = false; }

// Where a view at `position` is drawn.
AdSpot MediationSdk::Spot(MediationPosition position) {
    switch (position) {
        case MediationPosition::TopLeft: return AdSpot::TopLeft;
        case MediationPosition::TopCenter: return AdSpot::TopCenter;
        case MediationPosition::TopRight: return AdSpot::TopRight;
        case MediationPosition::Centered: return AdSpot::Center;
        case MediationPosition::BottomLeft: return AdSpot::BottomLeft;
        case MediationPosition::BottomCenter: return AdSpot::BottomCenter;
        case MediationPosition::BottomRight: return AdSpot::BottomRight;
    }
    return AdSpot::BottomCenter;
}

// The work usually captures a raw `this`, so the check must come first. The lock fails once alive_
// is released, and the flag covers the time while the destructor is still running.
void MediationSdk::Soon(std::function<void()> work, double delay) {
    world_.After(delay, [alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (auto a = alive.lock(); a && *a) work();
    });
}

// --- Initialisation ------------------------------------------------------------

void MediationSdk::SetSdkKey(const std::string& key) { sdkKey_ = key; }

void MediationSdk::InitializeSdk() {
    ++initializeCalls_;
    // A repeated call is counted but starts nothing, so sdkInitialized fires once.
    if (initializing_ || initialized_) return;
    // Returns before initializing_ is set, so a later call can still start the SDK once a key has
    // been given.
    if (sdkKey_.empty()) {
        engine::LogError("Mediation SDK: no SDK key set; the SDK does not start");
        return;
    }
    initializing_ = true;
    // The flags change before the notification fires, so its handlers already find the SDK
    // initialised.
    Soon([this] {
        initializing_ = false;
        initialized_ = true;
        sdkInitialized.Fire();
    });
}

// --- Full-screen units -------------------------------------------------------------

FullscreenNotifications& MediationSdk::For(AdFormat format) {
    // Formats without a case here share the interstitial notifications. Banners and medium
    // rectangles go through ViewNotifications instead.
    switch (format) {
        case AdFormat::Rewarded: return rewarded;
        case AdFormat::AppOpen: return appOpen;
        default: return interstitial;
    }
}

// Finds the unit or adds it. The format of the first call stays with the unit, and unitOrder_
// keeps the order of first use for Inject.
MediationSdk::Fullscreen& MediationSdk::Unit(AdFormat format, const std::string& unit) {
    auto [it, added] = units_.try_emplace(unit);
    if (added) {
        it->second.format = format;
        unitOrder_.push_back(unit);
    }
    return it->second;
}

// The consent value is read from the world at the time of the call, so an ad keeps the one in
// force when its info was made.
MediationAdInfo MediationSdk::MakeAdInfo(AdFormat format, const std::string& unit) const {
    return {unit, AdFormatLabel(format), kNetworkName, RevenueOf(format), world_.npa()};
}

void MediationSdk::Load(AdFormat format, const std::string& unit) {
    Fullscreen& u = Unit(format, unit);
    // A unit that is loading or already holds an ad ignores the call: no count, no notification.
    if (u.state != LoadState::Idle) return;
    u.state = LoadState::Loading;
    ++u.loads;
    // The outcome is fixed when the request goes out; later settings apply to later loads.
    const bool online = engine::device().online();
    // When the device is offline the world is not asked for a fill, and the load fails as
    // NoNetwork instead of NoFill.
    const bool fills = online && world_.FillFor(AdNetwork::Mediation, format, unit) == AdFill::Fill;
    // Made now and not on arrival, so the ad carries the consent value of its request.
    MediationAdInfo ad = MakeAdInfo(format, unit);
    Soon(
        [this, format, unit, fills, online, ad] {
            Fullscreen& u = Unit(format, unit);
            if (fills) {
                // The state and the ad are set before `loaded` fires, so a handler can call Show
                // straight away.
                u.state = LoadState::Ready;
                u.ad = ad;
                For(format).loaded.Fire(unit, ad);
            } else {
                // Back to Idle before the handlers run, so one of them may call Load again at
                // once.
                u.state = LoadState::Idle;
                MediationErrorInfo error = online ? MediationErrorInfo{MediationErrorCode::NoFill, "No Fill"}
                                                  : MediationErrorInfo{MediationErrorCode::NoNetwork, "No network"};
                For(format).loadFailed.Fire(unit, error);
            }
        },
        world_.latency());
}

// Looks the unit up by its id alone and does not add an unknown one. It can be true while another
// ad is on screen, when Show would still refuse.
bool MediationSdk::IsReady(AdFormat, const std::string& unit) const {
    auto it = units_.find(unit);
    return it != units_.end() && it->second.state == LoadState::Ready;
}

// Counts loads that were started, filled or not. Calls that Load ignored are not in it.
int MediationSdk::LoadsOf(const std::string& unit) const {
    auto it = units_.find(unit);
    return it == units_.end() ? 0 : it->second.loads;
}

void MediationSdk::Show(AdFormat format, const std::string& unit) {
    Fullscreen& u = Unit(format, unit);
    // Readiness is tested first: an Idle unit asked to show while another ad is up reports
    // FullscreenAdNotReady, not FullscreenAdAlreadyShowing.
    if (u.state != LoadState::Ready || !showingUnit_.empty()) {
        MediationErrorInfo error =
            u.state != LoadState::Ready
                ? MediationErrorInfo{MediationErrorCode::FullscreenAdNotReady, "The ad is not ready to be shown"}
                : MediationErrorInfo{MediationErrorCode::FullscreenAdAlreadyShowing, "Another ad is on screen"};
        // A ready ad refused because of another one stays Ready, so it can be shown later; its own
        // info goes with the error.
        MediationAdInfo ad = u.state == LoadState::Ready ? u.ad : MakeAdInfo(format, unit);
        Soon([this, format, unit, error, ad] { For(format).displayFailed.Fire(unit, error, ad); });
        return;
    }
    // The ad leaves the unit for the screen; the unit may load its next one meanwhile.
    MediationAdInfo ad = u.ad;
    // The copy taken above is what the display uses from here on, because a load finishing
    // meanwhile overwrites u.ad.
    u.state = LoadState::Idle;
    // Set at once and not in the delayed work, so a second Show in the same frame is refused.
    showingUnit_ = unit;
    // Recorded with the consent the ad was requested with, which may differ from the world's
    // present value.
    world_.RecordShown(AdNetwork::Mediation, format, unit, ad.npa);
    Soon([this, format, unit, ad] {
        For(format).displayed.Fire(unit, ad);
        // A rewarded ad sends its revenue from Close, and only when it was watched to the end.
        if (format != AdFormat::Rewarded) {
            For(format).revenuePaid.Fire(unit, ad);
            impressionData.Fire(ad);
        }
    });
    // The display ends after the ad's time, or when the player closes its test ad.
    world_.BeginDisplay(AdNetwork::Mediation, format, unit,
                        [alive = std::weak_ptr<bool>(alive_), this, format, unit, ad](bool watched) {
                            // This callback does not pass through Soon, so it makes the same check
                            // that the object still exists.
                            if (auto a = alive.lock(); a && *a) Close(format, unit, ad, watched);
                        });
}

void MediationSdk::Close(AdFormat format, const std::string& unit, MediationAdInfo ad, bool watched) {
    // A rewarded ad watched to its end: reward, revenue, then the close; one closed
    // early by the player earns nothing.
    if (format == AdFormat::Rewarded && watched) {
        // Fires while showingUnit_ is still set, so a Show called from a reward handler is refused
        // as already showing.
        For(format).receivedReward.Fire(unit, MediationReward{}, ad);
        For(format).revenuePaid.Fire(unit, ad);
        impressionData.Fire(ad);
    }
    // Cleared before `hidden` fires, so a handler of that notification can show the next ad at
    // once.
    if (showingUnit_ == unit) showingUnit_.clear();
    world_.RecordHidden(AdNetwork::Mediation, format, unit, ad.npa);
    For(format).hidden.Fire(unit, ad);
}

// --- Banners and the medium rectangle ------------------------------------------------

AdSize MediationSdk::SizeOf(AdFormat format, const ViewState& view) const {
    // The width set for a unit plays no part for a medium rectangle.
    if (format == AdFormat::Mrec) return {300, 250};
    // A fixed-size phone banner is 50 high; the width follows the width set.
    return {view.width, 50};
}

void MediationSdk::SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                           const std::string& value) {
    // The entry is made if it is missing, so parameters may be set before CreateBanner, which
    // leaves them and the width as they are.
    banners_[unit].extras[key] = value;
}

void MediationSdk::CreateBanner(const std::string& unit, MediationPosition position) {
    ViewState& v = banners_[unit];
    if (v.onScreen) world_.RecordHidden(AdNetwork::Mediation, AdFormat::Banner, unit, world_.npa(), SizeOf(AdFormat::Banner, v));
    // A new banner view replaces the old one; it starts hidden and loads at once.
    v.created = true;
    v.visible = false;
    v.loaded = false;
    v.onScreen = false;
    v.position = position;
    // Raises the load number, so when a live banner is replaced, an answer still due for the old
    // one no longer matches.
    LoadView(AdFormat::Banner, unit);
}

void MediationSdk::SetBannerWidth(const std::string& unit, int width) {
    // The width set before stays in force.
    if (width <= 0) {
        engine::LogWarning("Mediation SDK: banner width " + std::to_string(width) + " ignored");
        return;
    }
    banners_[unit].width = width;
}

// Visible is only a wish until an ad is there: called before the load ends, this records nothing,
// and LoadView puts the banner up when the ad arrives.
void MediationSdk::ShowBanner(const std::string& unit) {
    banners_[unit].visible = true;
    UpdateOnScreen(AdFormat::Banner, unit);
}

// The loaded ad is kept, so a later ShowBanner brings it back without a new load. Refreshes go on
// while the banner is hidden.
void MediationSdk::HideBanner(const std::string& unit) {
    banners_[unit].visible = false;
    UpdateOnScreen(AdFormat::Banner, unit);
}

void MediationSdk::DestroyBanner(const std::string& unit) {
    // Hiding comes first because the record needs the size and position that the reset below wipes
    // out, along with the extra parameters.
    HideBanner(unit);
    banners_[unit] = ViewState{};
}

void MediationSdk::SetMRecExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {
    mrecs_[unit].extras[key] = value;
}

// Unlike CreateBanner this neither loads nor resets anything; LoadMRec has to be called for an ad.
// A second call just moves the position used by the next record.
void MediationSdk::CreateMRec(const std::string& unit, MediationPosition position) {
    ViewState& v = mrecs_[unit];
    v.created = true;
    v.position = position;
}

void MediationSdk::SetMRecBackgroundColor(const std::string& unit, MediationColor color) {
    mrecs_[unit].background = color;
}

void MediationSdk::LoadMRec(const std::string& unit) {
    ViewState& v = mrecs_[unit];
    // A medium rectangle has no timed refresh. Once loaded, it takes a new load only after Expire
    // has cleared the flag.
    if (v.loading || v.loaded) return;
    LoadView(AdFormat::Mrec, unit);
}

void MediationSdk::ShowMRec(const std::string& unit) {
    mrecs_[unit].visible = true;
    UpdateOnScreen(AdFormat::Mrec, unit);
}

void MediationSdk::HideMRec(const std::string& unit) {
    mrecs_[unit].visible = false;
    UpdateOnScreen(AdFormat::Mrec, unit);
}

// Starts one load of a view. `loaded` is left alone here, so a banner being refreshed stays on
// screen with its present ad until the answer comes.
void MediationSdk::LoadView(AdFormat format, const std::string& unit) {
    ViewState& v = Views(format)[unit];
    v.loading = true;
    ++v.loads;
    // Identifies this request; the answer and the refresh timer compare it with the view's count
    // to see whether a newer load has begun.
    const int loadNumber = v.loads;
    const bool online = engine::device().online();
    const bool fills = online && world_.FillFor(AdNetwork::Mediation, format, unit) == AdFill::Fill;
    MediationAdInfo ad = MakeAdInfo(format, unit);
    Soon(
        [this, format, unit, fills, online, ad, loadNumber] {
            ViewState& v = Views(format)[unit];
            // A view destroyed or created anew since then drops this load.
            if (v.loads != loadNumber || !v.created) return;
            v.loading = false;
            if (fills) {
                v.loaded = true;
                // Comes before the notifications, so the view is already recorded as shown when
                // `loaded` fires and onScreen is up to date for the test below.
                UpdateOnScreen(format, unit);
                ViewNotifications(format).loaded.Fire(unit, ad);
                // Read after the `loaded` handlers, so one that shows the view there still brings
                // in the revenue. An ad that loads while hidden sends none, and showing it later
                // sends none either.
                if (v.onScreen) {
                    ViewNotifications(format).revenuePaid.Fire(unit, ad);
                    impressionData.Fire(ad);
                }
            } else {
                // A banner that fails a refresh keeps the ad it shows.
                if (format == AdFormat::Mrec) v.loaded = false;
                MediationErrorInfo error = online ? MediationErrorInfo{MediationErrorCode::NoFill, "No Fill"}
                                                  : MediationErrorInfo{MediationErrorCode::NoNetwork, "No network"};
                ViewNotifications(format).loadFailed.Fire(unit, error);
            }
            // Runs after a fill and after a failure alike, so a banner without an ad keeps trying.
            if (format == AdFormat::Banner) {
                Soon(
                    [this, unit, loadNumber] {
                        ViewState& b = banners_[unit];
                        // Keeps a single chain of refreshes: the timer set by load 3 finds the
                        // count at 4 if another load has started since, and does nothing.
                        if (b.created && b.loads == loadNumber && !b.loading) LoadView(AdFormat::Banner, unit);
                    },
                    kBannerRefreshSeconds);
            }
        },
        world_.latency());
}

// The one place that turns a view's flags into a shown record. Whatever changes visible or loaded
// and should take effect at once has to call it afterwards.
void MediationSdk::UpdateOnScreen(AdFormat format, const std::string& unit) {
    ViewState& v = Views(format)[unit];
    const bool now = v.created && v.visible && v.loaded;
    // Only a change is recorded, so showing a banner twice gives one record.
    if (now == v.onScreen) return;
    v.onScreen = now;
    if (now) world_.RecordShown(AdNetwork::Mediation, format, unit, world_.npa(), SizeOf(format, v), Spot(v.position));
    else world_.RecordHidden(AdNetwork::Mediation, format, unit, world_.npa(), SizeOf(format, v), Spot(v.position));
}

// Does not create an entry. Null means the unit was never used; a destroyed banner still has its
// entry, with default values.
const MediationSdk::ViewState* MediationSdk::Banner(const std::string& unit) const {
    auto it = banners_.find(unit);
    return it == banners_.end() ? nullptr : &it->second;
}

const MediationSdk::ViewState* MediationSdk::MRec(const std::string& unit) const {
    auto it = mrecs_.find(unit);
    return it == mrecs_.end() ? nullptr : &it->second;
}

// --- The driver's expiry and repeated notifications -------------------------------------

void MediationSdk::Expire(AdFormat format, const std::string& unit) {
    // An empty unit means all of the format. Nothing is recorded or notified here; the cleared
    // flag counts at the view's next UpdateOnScreen.
    if (format == AdFormat::Banner || format == AdFormat::Mrec) {
        for (auto& [id, v] : Views(format))
            if (unit.empty() || id == unit) v.loaded = false;
        return;
    }
    // Only a Ready ad can expire. A unit still loading, or one whose ad has gone to the screen, is
    // left as it is. No notification goes out, so the game finds out through IsReady or a refused
    // Show.
    for (auto& [id, u] : units_)
        if (u.format == format && (unit.empty() || id == unit) && u.state == LoadState::Ready) u.state = LoadState::Idle;
}

// Sends notifications only and leaves the state alone: an injected Loaded does not make a unit
// ready, and an injected Hidden does not end a display.
void MediationSdk::Inject(AdFormat format, AdNotice notice, const std::string& unit) {
    std::vector<std::string> targets;
    if (!unit.empty()) {
        // A named unit is taken as given, even when it has not been used before.
        targets.push_back(unit);
    } else if (format == AdFormat::Banner || format == AdFormat::Mrec) {
        for (const auto& [id, v] : Views(format)) if (v.created) targets.push_back(id);
    } else {
        // Goes by order of first use, so notices to several units come out in the order the game
        // met them.
        for (const auto& id : unitOrder_) if (units_[id].format == format) targets.push_back(id);
    }
    for (const auto& target : targets) {
        Soon([this, format, notice, target] {
            // The unit's own ad when it has held one; else a fresh one, so the notice
            // still names its unit, format and network.
            MediationAdInfo ad = MakeAdInfo(format, target);
            // The lookup does not add the unit. The stored ad remains after it was shown, so a
            // late Clicked or Revenue still carries the info of the unit's latest ad.
            if (auto it = units_.find(target);
                it != units_.end() && it->second.format == format && !it->second.ad.adUnitIdentifier.empty())
                ad = it->second.ad;
            const MediationErrorInfo error{notice == AdNotice::LoadFailed ? MediationErrorCode::NoFill
                                                                          : MediationErrorCode::Unspecified,
                                           notice == AdNotice::LoadFailed ? "No Fill" : "Display failed"};
            if (format == AdFormat::Banner || format == AdFormat::Mrec) {
                auto& n = ViewNotifications(format);
                switch (notice) {
                    case AdNotice::Loaded: n.loaded.Fire(target, ad); break;
                    case AdNotice::LoadFailed: n.loadFailed.Fire(target, error); break;
                    case AdNotice::Clicked: n.clicked.Fire(target, ad); break;
                    // Revenue goes to the format's own notification and to impressionData, the
                    // same pair and order as after a real impression.
                    case AdNotice::Revenue:
                        n.revenuePaid.Fire(target, ad);
                        impressionData.Fire(ad);
                        break;
                    // Covers the notices that belong to full-screen ads, such as Hidden or Reward;
                    // they are logged and nothing fires.
                    default:
                        engine::LogWarning(std::string("Mediation SDK: a ") + Name(format) + " sends no " + Name(notice) +
                                           " notification");
                }
                return;
            }
            auto& n = For(format);
            switch (notice) {
                case AdNotice::Loaded: n.loaded.Fire(target, ad); break;
                case AdNotice::LoadFailed: n.loadFailed.Fire(target, error); break;
                case AdNotice::Clicked: n.clicked.Fire(target, ad); break;
                case AdNotice::DisplayFailed: n.displayFailed.Fire(target, error, ad); break;
                case AdNotice::Hidden: n.hidden.Fire(target, ad); break;
                case AdNotice::Reward: n.receivedReward.Fire(target, MediationReward{}, ad); break;
                case AdNotice::Revenue:
                    n.revenuePaid.Fire(target, ad);
                    impressionData.Fire(ad);
                    break;
            }
        });
    }
}

// The constructor attaches the handlers for expiry and injected notices, so the ad world can reach
// this service only after the first call here.
MediationSdk& mediation() {
    return engine::Engine::Current().Service<MediationSdk>([] { return std::make_unique<MediationSdk>(adWorld()); });
}

}  // namespace sdk
