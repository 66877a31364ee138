// The mediation ad SDK of the game, as a stand-in that behaves like the real one:
// an SDK key and a single initialisation per run, full-screen units
// (interstitial, rewarded, app open) that load, answer whether they are ready and
// show, banners with extra parameters, a screen position and a width, a medium
// rectangle with a background colour, and notifications for all of them that
// arrive on the main thread in a frame, as the real SDK sends them. Loads and
// the time a shown ad stays up follow the ad world (ad_world.h): its fill
// settings, its latency and its real-time schedule; every request carries the
// world's consent value and every show and hide is recorded there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ad_world.h"

namespace sdk {

// A list of handlers of one notification. A handler may remove itself (or any
// other) while the notification is being delivered; one added meanwhile first
// hears the next one.
template <class... Args>
class Notification {
public:
    using Handler = std::function<void(Args...)>;
    uint64_t Add(Handler h) {
        handlers_.push_back({++lastId_, std::make_shared<Handler>(std::move(h))});
        return lastId_;
    }
    void Remove(uint64_t id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    size_t size() const { return handlers_.size(); }
    void Fire(Args... args) {
        const auto snapshot = handlers_;
        for (const auto& e : snapshot) {
            const bool stillThere =
                std::any_of(handlers_.begin(), handlers_.end(), [&](const Entry& h) { return h.id == e.id; });
            if (stillThere) (*e.handler)(args...);
        }
    }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> handlers_;
    uint64_t lastId_ = 0;
};

// Error codes the SDK reports; logged by name, or by number when unnamed.
enum class MediationErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    NetworkError = -1000,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
};
// "NO_FILL", "FULLSCREEN_AD_NOT_READY", ...; the number for a code without a name.
std::string ErrorCodeName(MediationErrorCode code);

struct MediationErrorInfo {
    MediationErrorCode code = MediationErrorCode::Unspecified;
    std::string message;
};

// What the SDK tells about an ad: its unit, format, serving network and revenue.
struct MediationAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;     // "INTER", "REWARDED", "APPOPEN", "BANNER", "MREC"
    std::string networkName;  // the network that served it
    double revenue = 0;       // in dollars
    int npa = 1;              // the consent value its request carried
};

struct MediationReward {
    std::string label = "coins";
    int amount = 1;
};

enum class MediationPosition { TopLeft, TopCenter, TopRight, Centered, BottomLeft, BottomCenter, BottomRight };

struct MediationColor {
    float r = 0, g = 0, b = 0, a = 0;
};

// The notifications of one full-screen format. Every one carries the unit.
struct FullscreenNotifications {
    Notification<const std::string&, const MediationAdInfo&> loaded;
    Notification<const std::string&, const MediationErrorInfo&> loadFailed;
    Notification<const std::string&, const MediationAdInfo&> displayed;
    Notification<const std::string&, const MediationErrorInfo&, const MediationAdInfo&> displayFailed;
    Notification<const std::string&, const MediationAdInfo&> clicked;
    Notification<const std::string&, const MediationAdInfo&> hidden;
    Notification<const std::string&, const MediationAdInfo&> revenuePaid;
    Notification<const std::string&, const MediationReward&, const MediationAdInfo&> receivedReward;  // rewarded only
};

// The notifications of a banner or medium-rectangle view.
struct AdViewNotifications {
    Notification<const std::string&, const MediationAdInfo&> loaded;
    Notification<const std::string&, const MediationErrorInfo&> loadFailed;
    Notification<const std::string&, const MediationAdInfo&> clicked;
    Notification<const std::string&, const MediationAdInfo&> revenuePaid;
};

class MediationSdk {
public:
    static constexpr const char* kNetworkName = "Cradle Test Network";
    static constexpr double kBannerRefreshSeconds = 30.0;  // a loaded banner loads its next ad this often

    explicit MediationSdk(AdWorld& world);
    ~MediationSdk();
    MediationSdk(const MediationSdk&) = delete;
    MediationSdk& operator=(const MediationSdk&) = delete;

    // --- Initialisation --------------------------------------------------------
    Notification<> sdkInitialized;
    void SetSdkKey(const std::string& key);
    // Starts the SDK once per run; the initialised notification follows in the
    // next frame and reaches, once, every handler registered by then. Later calls
    // do nothing new. Without a key the SDK does not start.
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }
    const std::string& sdkKey() const { return sdkKey_; }
    int initializeCalls() const { return initializeCalls_; }

    // --- Full-screen units -------------------------------------------------------
    FullscreenNotifications interstitial, rewarded, appOpen;
    // Ignored while the unit is loading or holds a ready ad.
    void LoadInterstitial(const std::string& unit) { Load(AdFormat::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) const { return IsReady(AdFormat::Interstitial, unit); }
    void ShowInterstitial(const std::string& unit) { Show(AdFormat::Interstitial, unit); }
    void LoadRewardedAd(const std::string& unit) { Load(AdFormat::Rewarded, unit); }
    bool IsRewardedAdReady(const std::string& unit) const { return IsReady(AdFormat::Rewarded, unit); }
    void ShowRewardedAd(const std::string& unit) { Show(AdFormat::Rewarded, unit); }
    void LoadAppOpenAd(const std::string& unit) { Load(AdFormat::AppOpen, unit); }
    bool IsAppOpenAdReady(const std::string& unit) const { return IsReady(AdFormat::AppOpen, unit); }
    void ShowAppOpenAd(const std::string& unit) { Show(AdFormat::AppOpen, unit); }

    // --- Banners: created hidden, loading at once and refreshing on their own ----
    AdViewNotifications banner;
    void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value);
    void CreateBanner(const std::string& unit, MediationPosition position);
    void SetBannerWidth(const std::string& unit, int width);
    void ShowBanner(const std::string& unit);
    void HideBanner(const std::string& unit);
    void DestroyBanner(const std::string& unit);

    // --- Medium rectangle: created hidden, loaded on request ---------------------
    AdViewNotifications mrec;
    void SetMRecExtraParameter(const std::string& unit, const std::string& key, const std::string& value);
    void CreateMRec(const std::string& unit, MediationPosition position);
    void SetMRecBackgroundColor(const std::string& unit, MediationColor color);
    // Ignored while the unit is loading or holds a loaded ad.
    void LoadMRec(const std::string& unit);
    void ShowMRec(const std::string& unit);
    void HideMRec(const std::string& unit);

    // Revenue of every ad of every format, for measurement partners.
    Notification<const MediationAdInfo&> impressionData;

    // --- What a view looks like now (for tests and drawing) -----------------------
    struct ViewState {
        bool created = false;
        bool visible = false;  // asked to show
        bool loaded = false;
        bool loading = false;
        bool onScreen = false;  // visible with an ad in it: recorded as shown
        MediationPosition position = MediationPosition::TopLeft;
        int width = 320;
        MediationColor background;
        std::map<std::string, std::string> extras;
        int loads = 0;  // loads requested
    };
    const ViewState* Banner(const std::string& unit) const;
    const ViewState* MRec(const std::string& unit) const;
    // Loads requested of a full-screen unit, the ignored ones excluded.
    int LoadsOf(const std::string& unit) const;
    // The full-screen unit on screen, empty when none.
    const std::string& showing() const { return showingUnit_; }

private:
    enum class LoadState { Idle, Loading, Ready };
    struct Fullscreen {
        AdFormat format;
        LoadState state = LoadState::Idle;
        MediationAdInfo ad;  // the ready ad, then the one on screen
        int loads = 0;
    };

    FullscreenNotifications& For(AdFormat format);
    Fullscreen& Unit(AdFormat format, const std::string& unit);
    void Load(AdFormat format, const std::string& unit);
    bool IsReady(AdFormat format, const std::string& unit) const;
    void Show(AdFormat format, const std::string& unit);
    // The display of a shown ad has ended; `watched` when it ran to its end.
    void Close(AdFormat format, const std::string& unit, MediationAdInfo ad, bool watched);
    static AdSpot Spot(MediationPosition position);

    void LoadView(AdFormat format, const std::string& unit);
    void UpdateOnScreen(AdFormat format, const std::string& unit);
    std::map<std::string, ViewState>& Views(AdFormat format) { return format == AdFormat::Banner ? banners_ : mrecs_; }
    AdViewNotifications& ViewNotifications(AdFormat format) { return format == AdFormat::Banner ? banner : mrec; }
    AdSize SizeOf(AdFormat format, const ViewState& view) const;

    MediationAdInfo MakeAdInfo(AdFormat format, const std::string& unit) const;
    void Expire(AdFormat format, const std::string& unit);
    void Inject(AdFormat format, AdNotice notice, const std::string& unit);
    // Runs `work` in the next frame unless the SDK is gone by then.
    void Soon(std::function<void()> work, double delay = 0);

    AdWorld& world_;
    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    int initializeCalls_ = 0;
    std::map<std::string, Fullscreen> units_;
    std::vector<std::string> unitOrder_;  // units in order of first use
    std::map<std::string, ViewState> banners_, mrecs_;
    std::string showingUnit_;
    std::shared_ptr<bool> alive_;
};

// The mediation SDK of the current engine run, made on its first use.
MediationSdk& mediation();

}  // namespace sdk
