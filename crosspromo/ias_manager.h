// IAS_Manager: the game's own cross-promotion system. It downloads the feed of
// promoted games, leaves out the games already installed on the phone (from the
// native bridge's package list) and builds two banner sets from it: the main set,
// one game per screen of the feed with a rotation that can be kept across runs
// under "IAS_ADSlot_" keys, and the backscreen set, `Backscreen_AdLimit` different
// games picked at random. Every banner image comes through the image cache. The
// banner views (IAS_Handler) read both sets through `Instance`. The backscreen
// shuffle draws from a random stream of its own, seeded from the run's seed, so
// that when a feed arrives never moves the game's other random draws.
//
// A feed that cannot be read, or is not of the expected shape, leaves its set not
// ready for the run; every such failure is logged, none crashes. Image addresses
// in a feed must be of the feed's own kind (http/https for a downloaded feed,
// file for a feed read from a file).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/feed_selection.h"
#include "crosspromo/image_cache.h"
#include "engine/core/component.h"
#include "engine/platform/http.h"

namespace crosspromo {

class IAS_Manager : public engine::Component {
    CRADLE_COMPONENT(IAS_Manager)
public:
    // The address both feeds default to. Scene data may name others, and the run
    // config's crosspromo.feedUrl and crosspromo.backscreenFeedUrl replace them; a
    // leading "{assets}" in either stands for the game's assets folder (file://).
    static constexpr const char* kDefaultFeedUrl = "http://crosspromo.cradle.example/ad/1.json";
    static constexpr int kPlaceholderSize = 100;

    static inline engine::Ref<IAS_Manager> Instance;  // the most recently created manager

    std::string BundleID;               // store id of this game: never promoted
    bool _Main_IASReady = false;
    std::vector<int> includedScreenIDs;  // 1-based main positions whose images load; empty: all
    std::string IAS_AdURL = kDefaultFeedUrl;
    std::string IAS_AdURL_Backscreen = kDefaultFeedUrl;
    std::vector<std::string> Main_BannerURLs;
    std::vector<std::string> Main_BannerImageURLs;
    std::vector<engine::TextureRef> Main_BannerTextures;
    bool _Backscreen_IASReady = false;
    int Backscreen_AdLimit = 3;
    std::vector<std::string> Backscreen_BannerURLs;
    std::vector<std::string> Backscreen_BannerImageURLs;
    std::vector<engine::TextureRef> Backscreen_BannerTextures;
    std::vector<std::string> _InstalledApps;
    float _MainLastUpdated = 0;
    float _BackscreenLastUpdated = 0;
    bool UseCaching = true;                // read an existing cache file instead of downloading
    bool CacheCleanedThisSession = false;  // the 30-day cleaning has run in this run
    std::optional<json> BackscreenRootNode;  // the parsed backscreen feed, once read
    std::optional<json> MainRootNode;        // the parsed, reversed main feed, once read
    bool isAd1 = false, isAd2 = false, isAd3 = false, isAd4 = false, isAd5 = false;  // store screen k's rotation

    bool Main_IASReady() const { return _Main_IASReady; }
    bool Backscreen_IASReady() const { return _Backscreen_IASReady; }
    float MainLastUpdated() const { return _MainLastUpdated; }
    float BackscreenLastUpdated() const { return _BackscreenLastUpdated; }
    const std::vector<std::string>& InstalledApps() const { return _InstalledApps; }
    void SetInstalledApps(std::vector<std::string> apps) { _InstalledApps = std::move(apps); }

    // Store URL and image of banner `bannerIndex` (1-based) of a set; empty or null
    // for an index outside the set.
    std::string GetAdURL(int bannerIndex, bool isBackscreen);
    engine::TextureRef GetAdTexture(int bannerIndex, bool isBackscreen);

    // Select a ready set anew from the document already held; nothing while not ready.
    void ResetMainBanners();
    void ResetBackscreenBanners();
    // A download whose answer is ignored.
    void ProcessRequest(std::string URL);
    void FncStartBody() {}

    ImageCache& imageCache() { return cache_; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void UpdateInstalledPackages();
    engine::Routine FetchMainBanners(std::vector<bool> SkipInstalledCheck);
    engine::Routine FetchBackscreenBanners(bool SkipInstalledCheck);
    engine::Routine Discard(engine::HttpRequestRef request);
    // Downloads and checks a feed; nullopt (logged) on any failure.
    engine::Routine LoadFeed(std::string url, const char* which, std::optional<json>& out, UrlKind& kind);
    // The image address of a banner, if it may be loaded for a feed of `kind`; logs why not.
    bool CheckImageUrl(const std::optional<std::string>& url, UrlKind kind, const char* which) const;
    void OnIASComplete();
    void DebugLog(const std::string& Message) const;
    SelectionRules Rules() const;

    ImageCache cache_;
    UrlKind mainFeedKind_ = UrlKind::Other;
    UrlKind backscreenFeedKind_ = UrlKind::Other;
    // Accepted backscreen games with their optional image addresses, across a re-run.
    BackscreenList backscreen_;
};

}  // namespace crosspromo
