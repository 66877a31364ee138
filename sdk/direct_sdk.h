// The directly integrated ad network, as the game sees it: initialise with a
// completion, the iOS pause-while-full-screen option, interstitial, rewarded,
// rewarded-interstitial and app-open ads (load with a completion of ad or error,
// can-show, show, destroy, per-ad notifications with the paid value and currency),
// banner views of fixed sizes and positions (load, show, hide, destroy and their
// notifications), a main-thread executor and the network's public test units.
//
// This build serves the network from the ad world of the run (sdk/ad_world.h):
// loads turn out after the configured real-time latency as the run config and the
// driver say, a full-screen ad stays on screen for the configured seconds, every
// notification arrives on the main thread inside a frame, and what is put on or
// taken off the screen is recorded with the consent value its request carried.
// A shown full-screen ad notifies, in order: opened, impression, paid, then at its
// end the earned reward (rewarded kinds, only when watched to the end) and closed.
// How long it stays up is the ad world's display (its own time, or until the
// player closes its test ad).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/codec.h"
#include "sdk/ad_world.h"

namespace sdk::direct {

// The network's public test units: always filled by a real network with test ads.
inline constexpr const char* kTestInterstitialUnit = "direct-test/interstitial";
inline constexpr const char* kTestRewardedUnit = "direct-test/rewarded";
inline constexpr const char* kTestRewardedInterstitialUnit = "direct-test/rewardedinterstitial";
inline constexpr const char* kTestAppOpenUnit = "direct-test/appopen";
inline constexpr const char* kTestBannerUnit = "direct-test/banner";

// Error codes of load and show errors.
enum class ErrorCode { Internal = 0, InvalidRequest = 1, NoFill = 3, NotReady = 4, Destroyed = 5 };

struct AdError {
    ErrorCode code = ErrorCode::Internal;
    std::string message;
    const std::string& GetMessage() const { return message; }
    // "Code: 3, Message: No fill."
    std::string ToString() const;
};

// Who served an ad.
struct ResponseInfo {
    std::string responseId;
    std::string unit;
    // "{ResponseId: ..., Unit: ..., Adapter: direct}"
    std::string ToString() const;
};

// The value an ad earned, in micros of the currency.
struct AdValue {
    int64_t value = 0;
    std::string currencyCode;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// Extra parameters of a request; every request carries the player's consent.
struct AdRequest {
    int npa = 1;  // 1 asks for non-personalised ads
};

struct InitializationStatus {
    bool ready = true;
};

// The network as a whole.
class DirectAds {
public:
    // Starts the network; `done` runs on the main thread at the next frame.
    static void Initialize(std::function<void(const InitializationStatus&)> done);
    static bool initialized();
    // The option that pauses the app while a full-screen ad is shown (iOS only;
    // recorded here so that it can be checked).
    static void SetiOSAppPauseOnBackground(bool pause);
    static bool iOSAppPauseOnBackground();
};

// Runs an action on the main thread at the next frame.
class MainThreadExecutor {
public:
    static void ExecuteInUpdate(std::function<void()> action);
};

// What every full-screen ad shares: its state, its notifications and show/destroy.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    FullScreenAd(AdFormat format, std::string unit, AdRequest request);
    virtual ~FullScreenAd() = default;

    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;

    // Loaded, not shown yet, not expired and not destroyed.
    bool CanShowAd() const;
    // Releases the ad; one still on screen is taken off it at once and sends nothing more.
    void Destroy();
    ResponseInfo GetResponseInfo() const { return response_; }

    AdFormat format() const { return format_; }
    const std::string& unit() const { return unit_; }
    int npa() const { return request_.npa; }
    bool onScreen() const { return state_ == State::OnScreen; }
    bool destroyed() const { return state_ == State::Destroyed; }

    // Driver controls: the ad stops being ready, or sends one more notification.
    void Expire() { expired_ = true; }
    void Inject(AdNotice notice);

protected:
    // Puts the ad on screen; `reward` runs at its end for the rewarded kinds.
    void Present(std::function<void(const Reward&)> reward);

private:
    enum class State { Ready, OnScreen, Done, Destroyed };
    void Finish();
    // Takes the ad off the screen: its display ends and the hide is recorded.
    void EndDisplay();
    void FailToShow(std::string message);
    template <class F, class... A>
    void Notify(const F& handler, A&&... args);

    AdFormat format_;
    std::string unit_;
    AdRequest request_;
    ResponseInfo response_;
    State state_ = State::Ready;
    bool expired_ = false;
    std::function<void(const Reward&)> reward_;
    uint64_t display_ = 0;    // counts displays, so a stale end of display is ignored
    uint64_t displayId_ = 0;  // the ad world's display while on screen
};

class InterstitialAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, const std::optional<AdError>&)>;
    using FullScreenAd::FullScreenAd;
    static void Load(const std::string& unit, const AdRequest& request, LoadCallback done);
    void Show() { Present(nullptr); }
};

class RewardedAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, const std::optional<AdError>&)>;
    using FullScreenAd::FullScreenAd;
    static void Load(const std::string& unit, const AdRequest& request, LoadCallback done);
    void Show(std::function<void(const Reward&)> earned) { Present(std::move(earned)); }
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, const std::optional<AdError>&)>;
    using FullScreenAd::FullScreenAd;
    static void Load(const std::string& unit, const AdRequest& request, LoadCallback done);
    void Show(std::function<void(const Reward&)> earned) { Present(std::move(earned)); }
};

class AppOpenAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, const std::optional<AdError>&)>;
    using FullScreenAd::FullScreenAd;
    static void Load(const std::string& unit, const AdRequest& request, LoadCallback done);
    void Show() { Present(nullptr); }
};

// Banner sizes the network serves; the smart banner spans the screen's width.
struct BannerSize {
    int width = 320;
    int height = 50;
    bool smart = false;
    static BannerSize Banner() { return {320, 50, false}; }
    static BannerSize LargeBanner() { return {320, 100, false}; }
    static BannerSize MediumRectangle() { return {300, 250, false}; }
    static BannerSize IABBanner() { return {468, 60, false}; }
    static BannerSize Leaderboard() { return {728, 90, false}; }
    static BannerSize SmartBanner() { return {0, 0, true}; }
    // The size in screen units (the smart banner's resolved for the screen).
    AdSize Resolved() const;
    bool operator==(const BannerSize&) const = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner view: made hidden-until-loaded at its position; it shows itself when
// it loads unless it has been hidden.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    static std::shared_ptr<BannerView> Create(std::string unit, BannerSize size, AdPosition position);
    BannerView(std::string unit, BannerSize size, AdPosition position);

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdValue&)> OnAdPaid;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();

    const std::string& unit() const { return unit_; }
    BannerSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool loaded() const { return loaded_; }
    bool visible() const { return onScreen_; }
    bool destroyed() const { return destroyed_; }
    int npa() const { return npa_; }

    void Inject(AdNotice notice);

private:
    void Reveal();
    void Conceal();
    template <class F, class... A>
    void Notify(const F& handler, A&&... args);

    std::string unit_;
    BannerSize size_;
    AdPosition position_;
    int npa_ = 1;
    bool loaded_ = false;
    bool loading_ = false;
    bool hidden_ = false;    // Hide() called since the last Show()
    bool onScreen_ = false;  // recorded as shown
    bool destroyed_ = false;
};

}  // namespace sdk::direct

CRADLE_ENUM(sdk::direct::AdPosition, "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center")
