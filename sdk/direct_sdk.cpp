/*
 * Simulates an ad network whose full-screen ads and banners load, show and close on the schedule
 * of the ad world. A load's outcome is fixed when it is requested and reported after the world's
 * latency. The per-engine Network holds only weak references to ads and banners, so expiry and
 * injected notices reach just those still alive. Presenting an ad records it and begins a display
 * in the world, and the end of that display brings the reward and the closing notification.
 * Destroying an ad or banner silences its later notifications.
 */
#include "sdk/direct_sdk.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace sdk::direct {

namespace {

constexpr const char* kCurrency = "USD";
// The width the smart banner spans: the 1280 x 720 reference canvas.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

AdSpot Spot(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return AdSpot::TopCenter;
        case AdPosition::Bottom: return AdSpot::BottomCenter;
        case AdPosition::TopLeft: return AdSpot::TopLeft;
        case AdPosition::TopRight: return AdSpot::TopRight;
        case AdPosition::BottomLeft: return AdSpot::BottomLeft;
        case AdPosition::BottomRight: return AdSpot::BottomRight;
        case AdPosition::Center: return AdSpot::Center;
    }
    return AdSpot::BottomCenter;
}

// What each format earns per display, in micros.
int64_t PaidMicros(AdFormat format) {
    // A micro is a millionth of the currency unit, so an interstitial's 2500 is 0.0025 USD.
    // Banners take the default of 300.
    switch (format) {
        case AdFormat::Interstitial: return 2500;
        case AdFormat::Rewarded: return 8000;
        case AdFormat::RewardedInterstitial: return 6000;
        case AdFormat::AppOpen: return 4000;
        default: return 300;
    }
}

// The network's per-run state: what is loading, every ad it has handed out, the
// initialisation and the recorded iOS option.
struct Network {
    // The handlers capture `this`, so the object must stay at one address while the world can call
    // them; network() creates it on the heap for that engine.
    explicit Network(AdWorld& w) : world(w) {
        world.Attach(
            AdNetwork::Direct, [this](AdFormat f, const std::string& unit) { Expire(f, unit); },
            [this](AdFormat f, AdNotice n, const std::string& unit) { Inject(f, n, unit); });
    }

    AdWorld& world;
    bool initialized = false;
    bool pauseOnBackground = false;
    uint64_t nextResponse = 1;
    // Keyed by format and unit together, so one unit name can be loading under two formats at
    // once.
    std::set<std::pair<AdFormat, std::string>> loading;
    std::vector<std::weak_ptr<FullScreenAd>> ads;
    std::vector<std::weak_ptr<BannerView>> banners;

    // Removes entries whose object is gone and returns strong references to the rest in list
    // order, so no object can vanish while a caller loops over the result.
    template <class T>
    static std::vector<std::shared_ptr<T>> Live(std::vector<std::weak_ptr<T>>& list) {
        std::vector<std::shared_ptr<T>> out;
        std::erase_if(list, [&](const std::weak_ptr<T>& w) {
            auto p = w.lock();
            if (!p) return true;
            out.push_back(std::move(p));
            return false;
        });
        return out;
    }

    // A load for a unit that is already loading or holds a ready ad is ignored.
    bool Busy(AdFormat format, const std::string& unit) {
        if (loading.count({format, unit})) return true;
        // An ad that was shown, destroyed or has expired does not block a new load, because
        // CanShowAd is false for it.
        for (const auto& ad : Live(ads))
            if (ad->format() == format && ad->unit() == unit && ad->CanShowAd()) return true;
        return false;
    }

    void Expire(AdFormat format, const std::string& unit) {
        for (const auto& ad : Live(ads))
            if (ad->format() == format && (unit.empty() || ad->unit() == unit)) ad->Expire();
    }

    // The unit's current ad: the one on screen, else the newest one not destroyed.
    void Inject(AdFormat format, AdNotice notice, const std::string& unit) {
        if (format == AdFormat::Banner) {
            auto live = Live(banners);
            // Searches newest first and stops at the first matching banner that is not destroyed.
            // The notice goes out in the next frame, and the captured pointer keeps the banner
            // alive until then.
            for (auto it = live.rbegin(); it != live.rend(); ++it) {
                if ((*it)->destroyed() || (!unit.empty() && (*it)->unit() != unit)) continue;
                world.After(0, [b = *it, notice] { b->Inject(notice); });
                return;
            }
            return;
        }
        std::shared_ptr<FullScreenAd> target;
        for (const auto& ad : Live(ads)) {
            if (ad->format() != format || ad->destroyed() || (!unit.empty() && ad->unit() != unit)) continue;
            // Each later match replaces the target until one on screen is found, which then stays.
            // With A done, B on screen and C ready, the target goes from A to B and remains B.
            if (!target || !target->onScreen()) target = ad;
        }
        if (target) world.After(0, [target, notice] { target->Inject(notice); });
    }
};

Network& network() {
    engine::Engine& current = engine::Engine::Current();
    return current.Service<Network>([] { return std::make_unique<Network>(adWorld()); });
}

template <class Ad>
void LoadFullScreen(AdFormat format, const std::string& unit, const AdRequest& request,
                    std::function<void(std::shared_ptr<Ad>, const std::optional<AdError>&)> done) {
    Network& net = network();
    // An ignored load returns without ever calling `done`, so a caller must not wait for an answer
    // to it.
    if (net.Busy(format, unit)) return;
    // How the load turns out is settled when it is requested; loads under way keep theirs.
    const AdFill fill = net.world.FillFor(AdNetwork::Direct, format, unit);
    net.loading.insert({format, unit});
    net.world.After(net.world.latency(), [format, unit, request, fill, done = std::move(done)] {
        Network& net = network();
        // Cleared before `done` runs, so a callback told of a failure can request the same unit
        // again straight away.
        net.loading.erase({format, unit});
        if (!done) return;
        // An empty unit is reported after the full latency like other outcomes, and takes
        // precedence over the fill setting.
        if (unit.empty()) {
            done(nullptr, AdError{ErrorCode::InvalidRequest, "Invalid request: the ad unit identifier is empty."});
            return;
        }
        if (fill == AdFill::NoFill) {
            done(nullptr, AdError{ErrorCode::NoFill, "No fill."});
            return;
        }
        auto ad = std::make_shared<Ad>(format, unit, request);
        // Registered before `done` runs, so a load of the same unit from inside the callback finds
        // this ready ad and is ignored. The entry is weak: unless the callback keeps the ad, it is
        // gone once this work ends.
        net.ads.push_back(ad);
        done(ad, std::nullopt);
    });
}

}  // namespace

std::string AdError::ToString() const {
    return "Code: " + std::to_string(static_cast<int>(code)) + ", Message: " + message;
}

std::string ResponseInfo::ToString() const {
    return "{ResponseId: " + responseId + ", Unit: " + unit + ", Adapter: direct}";
}

// --- The network --------------------------------------------------------------------

void DirectAds::Initialize(std::function<void(const InitializationStatus&)> done) {
    // The flag is set at once, while `done` comes later through the engine's queue. Loads do not
    // consult the flag.
    network().initialized = true;
    MainThreadExecutor::ExecuteInUpdate([done = std::move(done)] {
        if (done) done(InitializationStatus{});
    });
}

bool DirectAds::initialized() { return network().initialized; }
void DirectAds::SetiOSAppPauseOnBackground(bool pause) { network().pauseOnBackground = pause; }
bool DirectAds::iOSAppPauseOnBackground() { return network().pauseOnBackground; }

void MainThreadExecutor::ExecuteInUpdate(std::function<void()> action) {
    engine::Engine::Current().Post(std::move(action));
}

// --- Full-screen ads ----------------------------------------------------------------

FullScreenAd::FullScreenAd(AdFormat format, std::string unit, AdRequest request)
    : format_(format), unit_(std::move(unit)), request_(request) {
    // Only a filled load constructs an ad, so the numbers follow the order in which loads fill,
    // and failed loads use none.
    response_.responseId = "direct-" + std::to_string(network().nextResponse++);
    response_.unit = unit_;
}

bool FullScreenAd::CanShowAd() const { return state_ == State::Ready && !expired_; }

template <class F, class... A>
void FullScreenAd::Notify(const F& handler, A&&... args) {
    // Notifications scheduled for a later frame also pass through here, so none reaches the game
    // once the ad is destroyed.
    if (state_ == State::Destroyed) return;
    // A copy: the handler may replace or drop this ad's handlers while it runs.
    auto h = handler;
    if (h) h(std::forward<A>(args)...);
}

void FullScreenAd::FailToShow(std::string message) {
    // The failure arrives in the next frame, not inside Present, and the captured pointer keeps
    // the ad alive until then. The ad's state does not change.
    network().world.After(0, [self = shared_from_this(), message = std::move(message)] {
        self->Notify(self->OnAdFullScreenContentFailed, AdError{ErrorCode::NotReady, message});
    });
}

void FullScreenAd::Present(std::function<void(const Reward&)> reward) {
    if (state_ == State::Destroyed) return;
    if (!CanShowAd()) {
        // An ad that is on screen now also ends up here; its current showing carries on
        // undisturbed.
        FailToShow(expired_ ? "The ad has expired." : "The ad has already been shown.");
        return;
    }
    AdWorld& world = network().world;
    state_ = State::OnScreen;
    reward_ = std::move(reward);
    const uint64_t display = ++display_;
    world.RecordShown(AdNetwork::Direct, format_, unit_, request_.npa);
    // Opened, impression and paid follow in that order in the next frame. If the ad is closed or
    // destroyed before then, none of them is sent.
    world.After(0, [self = shared_from_this(), display] {
        if (!self->onScreen() || self->display_ != display) return;
        self->Notify(self->OnAdFullScreenContentOpened);
        self->Notify(self->OnAdImpressionRecorded);
        self->Notify(self->OnAdPaid, AdValue{PaidMicros(self->format_), kCurrency});
    });
    // The display ends after the ad's time (headless) or when the player closes it;
    // a rewarded kind pays only when it was watched to its end.
    std::weak_ptr<FullScreenAd> weak = shared_from_this();
    // The ad is held weakly, so a display that outlasts its ad ends without a reward or a closing
    // notification.
    displayId_ = world.BeginDisplay(AdNetwork::Direct, format_, unit_, [weak, display](bool watched) {
        auto self = weak.lock();
        if (!self || !self->onScreen() || self->display_ != display) return;
        if (watched && self->reward_) {
            // The copy keeps the function alive if the handler calls Destroy, which clears
            // reward_. The reward comes before the closing notification, and Finish does nothing
            // if the handler has destroyed the ad.
            auto reward = self->reward_;
            reward(Reward{"Reward", 1});
        }
        self->Finish();
    });
}

void FullScreenAd::Finish() {
    if (state_ != State::OnScreen) return;
    // The state changes before the handlers run, so a closing handler that calls Destroy does not
    // record the ad as hidden a second time.
    state_ = State::Done;
    EndDisplay();
    Notify(OnAdFullScreenContentClosed);
}

// Callers make sure the ad was on screen, so one showing is recorded as hidden at most once.
// Dropping the display does not run its end callback, so Finish is not entered again from here.
void FullScreenAd::EndDisplay() {
    AdWorld& world = network().world;
    world.DropDisplay(displayId_);
    displayId_ = 0;
    world.RecordHidden(AdNetwork::Direct, format_, unit_, request_.npa);
}

void FullScreenAd::Destroy() {
    if (state_ == State::Destroyed) return;
    // An ad destroyed on screen is recorded as hidden, but the game gets no closing notification.
    if (state_ == State::OnScreen) EndDisplay();
    state_ = State::Destroyed;
    reward_ = nullptr;
}

void FullScreenAd::Inject(AdNotice notice) {
    switch (notice) {
        case AdNotice::Revenue: Notify(OnAdPaid, AdValue{PaidMicros(format_), kCurrency}); break;
        case AdNotice::Reward:
            // The handler is kept after the showing, so an injected reward can pay again. An ad
            // never presented has no handler and pays nothing.
            if (reward_ && state_ != State::Destroyed) {
                auto reward = reward_;
                reward(Reward{"Reward", 1});
            }
            break;
        case AdNotice::Clicked: Notify(OnAdClicked); break;
        case AdNotice::DisplayFailed:
            // Only an ad on screen has a display to end; otherwise the failure is just a
            // notification and the state stays as it was.
            if (state_ == State::OnScreen) {
                state_ = State::Done;
                EndDisplay();
            }
            Notify(OnAdFullScreenContentFailed, AdError{ErrorCode::Internal, "The ad failed to show."});
            break;
        case AdNotice::Hidden:
            // Finish ends the showing without a reward. An ad that is not on screen only sends the
            // closing notification.
            if (state_ == State::OnScreen) Finish();
            else Notify(OnAdFullScreenContentClosed);
            break;
        case AdNotice::Loaded:
        case AdNotice::LoadFailed: break;  // a loaded full-screen ad has no load notifications
    }
}

void InterstitialAd::Load(const std::string& unit, const AdRequest& request, LoadCallback done) {
    LoadFullScreen<InterstitialAd>(AdFormat::Interstitial, unit, request, std::move(done));
}

void RewardedAd::Load(const std::string& unit, const AdRequest& request, LoadCallback done) {
    LoadFullScreen<RewardedAd>(AdFormat::Rewarded, unit, request, std::move(done));
}

void RewardedInterstitialAd::Load(const std::string& unit, const AdRequest& request, LoadCallback done) {
    LoadFullScreen<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, unit, request, std::move(done));
}

void AppOpenAd::Load(const std::string& unit, const AdRequest& request, LoadCallback done) {
    LoadFullScreen<AppOpenAd>(AdFormat::AppOpen, unit, request, std::move(done));
}

// --- Banners ------------------------------------------------------------------------

AdSize BannerSize::Resolved() const {
    // A fixed size passes through unchanged. A smart one gives 1280 x 50 here, because the height
    // of 720 is above 400 but not above 720.
    if (!smart) return {width, height};
    // A screen-wide banner as tall as the screen's height allows.
    return {kScreenWidth, kScreenHeight <= 400 ? 32 : kScreenHeight <= 720 ? 50 : 90};
}

// Views must be made here: LoadAd needs a shared_ptr owner for shared_from_this, and only
// registered views receive injected notices.
std::shared_ptr<BannerView> BannerView::Create(std::string unit, BannerSize size, AdPosition position) {
    auto view = std::make_shared<BannerView>(std::move(unit), size, position);
    network().banners.push_back(view);
    return view;
}

BannerView::BannerView(std::string unit, BannerSize size, AdPosition position)
    : unit_(std::move(unit)), size_(size), position_(position) {}

template <class F, class... A>
void BannerView::Notify(const F& handler, A&&... args) {
    if (destroyed_) return;
    auto h = handler;
    if (h) h(std::forward<A>(args)...);
}

void BannerView::LoadAd(const AdRequest& request) {
    // Ignored while a load is under way or after one has succeeded. A failed load leaves both
    // flags false, so the view can try again.
    if (destroyed_ || loading_ || loaded_) return;
    Network& net = network();
    // Kept because the shown and hidden records written later carry the consent value of this
    // request.
    npa_ = request.npa;
    loading_ = true;
    const AdFill fill = unit_.empty() ? AdFill::NoFill : net.world.FillFor(AdNetwork::Direct, AdFormat::Banner, unit_);
    net.world.After(net.world.latency(), [self = shared_from_this(), fill] {
        // A banner destroyed during the latency ends its load silently.
        if (self->destroyed_) return;
        self->loading_ = false;
        if (fill == AdFill::NoFill) {
            self->Notify(self->OnBannerAdLoadFailed,
                         self->unit_.empty()
                             ? AdError{ErrorCode::InvalidRequest, "Invalid request: the ad unit identifier is empty."}
                             : AdError{ErrorCode::NoFill, "No fill."});
            return;
        }
        self->loaded_ = true;
        // A banner hidden while loading stays loaded but off screen until Show reveals it.
        if (!self->hidden_) self->Reveal();
        self->Notify(self->OnBannerAdLoaded);
        // Checked after the loaded handler, which may itself hide or destroy the banner; then
        // neither impression nor payment is sent.
        if (self->onScreen_) {
            self->Notify(self->OnAdImpressionRecorded);
            self->Notify(self->OnAdPaid, AdValue{PaidMicros(AdFormat::Banner), kCurrency});
        }
    });
}

void BannerView::Reveal() {
    // Showing a banner twice in a row records it once, and Conceal has the matching check for
    // hiding.
    if (onScreen_ || destroyed_) return;
    onScreen_ = true;
    network().world.RecordShown(AdNetwork::Direct, AdFormat::Banner, unit_, npa_, size_.Resolved(), Spot(position_));
}

void BannerView::Conceal() {
    if (!onScreen_) return;
    onScreen_ = false;
    network().world.RecordHidden(AdNetwork::Direct, AdFormat::Banner, unit_, npa_, size_.Resolved(), Spot(position_));
}

void BannerView::Show() {
    if (destroyed_) return;
    // Before the load completes this only clears the flag, and the load then reveals the banner
    // itself.
    hidden_ = false;
    if (loaded_) Reveal();
}

void BannerView::Hide() {
    if (destroyed_) return;
    hidden_ = true;
    Conceal();
}

void BannerView::Destroy() {
    if (destroyed_) return;
    Conceal();
    destroyed_ = true;
}

// Injected notices only call handlers. An injected load does not mark the banner as loaded, and an
// injected hidden notice leaves it on screen.
void BannerView::Inject(AdNotice notice) {
    switch (notice) {
        case AdNotice::Loaded: Notify(OnBannerAdLoaded); break;
        case AdNotice::LoadFailed: Notify(OnBannerAdLoadFailed, AdError{ErrorCode::NoFill, "No fill."}); break;
        case AdNotice::Revenue: Notify(OnAdPaid, AdValue{PaidMicros(AdFormat::Banner), kCurrency}); break;
        case AdNotice::Clicked: Notify(OnAdClicked); break;
        case AdNotice::Hidden: Notify(OnAdFullScreenContentClosed); break;
        case AdNotice::Reward:
        case AdNotice::DisplayFailed: break;  // banners have neither
    }
}

}  // namespace sdk::direct
