/*
 * Takes each of two feeds from its address to textures that the banner views can read. A fetch
 * routine loads and parses the feed once, lets the selection functions pick games, fills the
 * public lists and awaits the image cache for one image after another; only then does it raise the
 * set's ready flag and stamp its update time. The flag guards the lists: a reset lowers it before
 * clearing them. Both sets share the installed-package list and the image cache, and cache
 * cleaning waits until both are ready.
 */
#include "crosspromo/ias_manager.h"

#include <algorithm>
#include <memory>
#include <random>
#include <utility>

#include "crosspromo/jar_loader.h"
#include "engine/core/engine.h"
#include "engine/platform/http.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "game/state_keys.h"

namespace crosspromo {

CRADLE_REGISTER(IAS_Manager)

namespace {

// The maker prefixes whose installed games are left out of the sets.
constexpr const char* kPrefixes[] = {"com.Marrowind.", "com.Kestrune."};

std::string Trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

void CheckManager(const IAS_Manager& m, std::vector<std::string>& faults) {
    // An empty id is part of every store URL, so no game could ever be promoted.
    if (m.BundleID.empty()) faults.push_back("BundleID: must name this game's store id");
    if (m.Backscreen_AdLimit < 0) faults.push_back("Backscreen_AdLimit: must not be negative");
    for (int id : m.includedScreenIDs)
        if (id < 1 || id > 9) faults.push_back("includedScreenIDs: " + std::to_string(id) + " is no screen 1 to 9");
}

// A feed address from the run config, when it gives one as text.
std::optional<std::string> ConfigUrl(const char* member) {
    // Each level's type is checked before it is read, so a config without a crosspromo object, or
    // with a number in place of the address, gives nullopt and the scene's address stays.
    const auto& raw = engine::Engine::Current().config().raw;
    if (!raw.is_object()) return std::nullopt;
    const auto cp = raw.find("crosspromo");
    if (cp == raw.end() || !cp->is_object()) return std::nullopt;
    const auto it = cp->find(member);
    if (it == cp->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The cross-promotion's own stream of random draws, for the backscreen shuffle.
// Feeds and images arrive on the wall clock, so a shuffle drawing from the game's
// stream would move every later draw of the game (the wheel, the reminders) by
// network timing; a stream of its own, seeded from the run's seed, keeps a seeded
// run replayable and the shuffle with it.
struct ShuffleStream {
    engine::Random random;
};

engine::Random& ShuffleRandom() {
    engine::Engine& e = engine::Engine::Current();
    return e.Service<ShuffleStream>([&e] {
        const std::optional<uint64_t>& seed = e.config().seed;
        std::random_device device;
        // The seed is tested for presence, so a given seed of 0 still counts. The XOR makes this
        // stream's seed differ from the run's own. Without a seed, two draws of the device fill
        // the upper and lower halves of the 64-bit value.
        const uint64_t s = seed ? *seed ^ 0x9E3779B97F4A7C15ull : (uint64_t{device()} << 32) | device();
        return std::make_unique<ShuffleStream>(ShuffleStream{engine::Random(s)});
    }).random;
}

}  // namespace

void IAS_Manager::reflect(engine::Reflection<IAS_Manager>& r) {
    // Some members are listed under two names, such as _Main_IASReady and Main_IASReady; both
    // reach the same variable. The unary plus further down turns a lambda without captures into a
    // plain function pointer.
    r.staticField("Instance", &IAS_Manager::Instance)
        .field("BundleID", &IAS_Manager::BundleID)
        .field("CachedURLs", &IAS_Manager::cache_, &ImageCache::CachedURLs)
        .field("CachedTextures", &IAS_Manager::cache_, &ImageCache::CachedTextures)
        .field("_Main_IASReady", &IAS_Manager::_Main_IASReady)
        .field("Main_IASReady", &IAS_Manager::_Main_IASReady)
        .field("includedScreenIDs", &IAS_Manager::includedScreenIDs)
        .field("IAS_AdURL", &IAS_Manager::IAS_AdURL)
        .field("IAS_AdURL_Backscreen", &IAS_Manager::IAS_AdURL_Backscreen)
        .field("Main_BannerURLs", &IAS_Manager::Main_BannerURLs)
        .field("Main_BannerImageURLs", &IAS_Manager::Main_BannerImageURLs)
        .field("Main_BannerTextures", &IAS_Manager::Main_BannerTextures)
        .field("_Backscreen_IASReady", &IAS_Manager::_Backscreen_IASReady)
        .field("Backscreen_IASReady", &IAS_Manager::_Backscreen_IASReady)
        .field("Backscreen_AdLimit", &IAS_Manager::Backscreen_AdLimit)
        .field("Backscreen_BannerURLs", &IAS_Manager::Backscreen_BannerURLs)
        .field("Backscreen_BannerImageURLs", &IAS_Manager::Backscreen_BannerImageURLs)
        .field("Backscreen_BannerTextures", &IAS_Manager::Backscreen_BannerTextures)
        .field("_InstalledApps", &IAS_Manager::_InstalledApps)
        .field("InstalledApps", &IAS_Manager::_InstalledApps)
        .field("_MainLastUpdated", &IAS_Manager::_MainLastUpdated)
        .field("MainLastUpdated", &IAS_Manager::_MainLastUpdated)
        .field("_BackscreenLastUpdated", &IAS_Manager::_BackscreenLastUpdated)
        .field("BackscreenLastUpdated", &IAS_Manager::_BackscreenLastUpdated)
        .field("UseCaching", &IAS_Manager::UseCaching)
        .field("CacheCleanedThisSession", &IAS_Manager::CacheCleanedThisSession)
        .field("BackscreenRootNode", &IAS_Manager::BackscreenRootNode)
        .field("MainRootNode", &IAS_Manager::MainRootNode)
        .field("isAd1", &IAS_Manager::isAd1)
        .field("isAd2", &IAS_Manager::isAd2)
        .field("isAd3", &IAS_Manager::isAd3)
        .field("isAd4", &IAS_Manager::isAd4)
        .field("isAd5", &IAS_Manager::isAd5)
        .op("ResetMainBanners", &IAS_Manager::ResetMainBanners)
        .op("ResetBackscreenBanners", &IAS_Manager::ResetBackscreenBanners)
        .op("ProcessRequest", &IAS_Manager::ProcessRequest)
        .op("FncStartBody", &IAS_Manager::FncStartBody)
        .op("GetAdURL", &IAS_Manager::GetAdURL)
        .op("GetAdTexture", &IAS_Manager::GetAdTexture)
        .op("UpdateInstalledPackages", &IAS_Manager::UpdateInstalledPackages)
        .op("FetchMainBanners", +[](IAS_Manager& m) { m.StartRoutine(m.FetchMainBanners({})); })
        .op("FetchBackscreenBanners",
            +[](IAS_Manager& m, bool skipInstalledCheck) {
                m.StartRoutine(m.FetchBackscreenBanners(skipInstalledCheck));
            })
        .op("OnIASComplete", &IAS_Manager::OnIASComplete)
        .op("DebugLog", &IAS_Manager::DebugLog)
        .op("NeedToDownload",
            +[](IAS_Manager& m, const std::string& url, int timeStamp) { return m.cache_.NeedToDownload(url, timeStamp); })
        .op("CleanOldCacheData", +[](IAS_Manager& m) { m.cache_.CleanOldCacheData(); })
        .check(&CheckManager);
}

void IAS_Manager::Awake() {
    Instance = engine::Ref<IAS_Manager>(this);
    // The build's feed addresses come from the run config when it names them.
    if (auto main = ConfigUrl("feedUrl")) {
        // feedUrl sets both addresses; backscreenFeedUrl is read after it so that it can replace
        // the backscreen one alone.
        IAS_AdURL = *main;
        IAS_AdURL_Backscreen = *main;
    }
    if (auto back = ConfigUrl("backscreenFeedUrl")) IAS_AdURL_Backscreen = *back;
}

void IAS_Manager::Start() {
    // The package list must be filled before the fetches start, since selection reads it to leave
    // installed games out. A failure in one fetch does not stop the other.
    UpdateInstalledPackages();
    StartRoutine(FetchMainBanners({}));
    StartRoutine(FetchBackscreenBanners(false));
}

void IAS_Manager::Update() {
    if (engine::Engine::Current().GetKeyDown("G")) ResetMainBanners();
}

void IAS_Manager::DebugLog(const std::string&) const {
    // The manager's own diagnostic channel is silent in every build.
}

// The rules only point at BundleID and _InstalledApps, so they must not be kept across a change to
// either. Both callers hand them straight to a selection that runs without a wait.
SelectionRules IAS_Manager::Rules() const { return SelectionRules{BundleID, &_InstalledApps}; }

void IAS_Manager::UpdateInstalledPackages() {
    // Cleared first, so a game removed from the phone drops out; two blank answers leave the list
    // empty.
    _InstalledApps.clear();
    std::optional<std::string> lists[2];
    for (size_t i = 0; i < 2; ++i) lists[i] = JarLoader::GetPackageList(kPrefixes[i]);
    const auto blank = [](const std::optional<std::string>& s) { return !s || s->empty(); };
    if (blank(lists[0]) && blank(lists[1])) return;
    for (const auto& list : lists) {
        if (blank(list)) continue;
        // The plug-in ends the list with ",": drop that, then split at ",".
        std::string text = Trim(*list);
        // The comma is the last character only after the trim. From
        // "com.Marrowind.a,com.Marrowind.b," plus a line break, the trim takes the break, this
        // takes the comma, and the split gives two names.
        if (!text.empty()) text.pop_back();
        std::vector<std::string> names;
        size_t from = 0;
        // Without a further comma, the min ends the last piece at the end of the text, and `from`
        // then passes the size and stops the loop.
        while (from <= text.size()) {
            const size_t comma = std::min(text.find(',', from), text.size());
            // A piece of white space alone names nothing (it would match every URL).
            if (std::string name = Trim(std::string_view(text).substr(from, comma - from)); !name.empty())
                names.push_back(std::move(name));
            from = comma + 1;
        }
        if (names.empty()) {
            engine::Log("Installed package array length was 0");
            continue;
        }
        for (auto& n : names) _InstalledApps.push_back(std::move(n));
    }
}

// Results go out through `out` and `kind`, which must live until the routine ends; both callers
// await it at once. After any failure `out` is empty, which is the caller's only sign of it.
engine::Routine IAS_Manager::LoadFeed(std::string url, const char* which, std::optional<json>& out, UrlKind& kind) {
    url = ExpandAssetsToken(url);
    kind = KindOf(url);
    if (kind == UrlKind::Other) {
        engine::LogError(std::string("IAS ") + which + " feed address \"" + url +
                         "\" is neither http(s) nor file; the " + which + " banners stay hidden");
        co_return;
    }
    auto request = engine::http().GetText(url);
    co_await *request;
    if (!request->ok()) {
        engine::LogWarning(std::string("IAS ") + which + " feed error: " + request->error() + "; the " + which +
                           " banners stay hidden");
        co_return;
    }
    std::string error;
    out = ParseFeed(request->text(), error);
    if (!out) {
        engine::LogError(std::string("IAS ") + which + " feed refused: " + error);
        co_return;
    }
    if (kind == UrlKind::File) ExpandFeedImageTokens(*out);
}

bool IAS_Manager::CheckImageUrl(const std::optional<std::string>& url, UrlKind kind, const char* which) const {
    if (!url) {
        engine::LogError(std::string("IAS ") + which + " feed refused: a banner to show has no \"imgurl\"");
        return false;
    }
    if (KindOf(*url) != kind) {
        engine::LogError(std::string("IAS ") + which + " feed refused: image address \"" + *url + "\" is not a " +
                         (kind == UrlKind::File ? "file" : "http(s)") + " address like the feed's own");
        return false;
    }
    return true;
}

// An empty vector means a first run. On ReRun a new routine starts with the flags SelectMain left
// in the vector; the public lists are untouched until after that point, so no banner is added
// twice.
engine::Routine IAS_Manager::FetchMainBanners(std::vector<bool> SkipInstalledCheck) {
    DebugLog(std::string("Fetching main banners..") +
             (SkipInstalledCheck.empty() ? "" : "(This is a re-run to include apps already installed)"));
    // The kept document lets resets and re-runs skip the download. The feed's kind is a member for
    // the same reason: they still check image addresses against it.
    if (!MainRootNode) {
        std::optional<json> doc;
        co_await LoadFeed(IAS_AdURL, "main", doc, mainFeedKind_);
        if (!doc) co_return;
        MainRootNode = ReversedFeed(std::move(*doc));
    }
    MainSelection selection =
        SelectMain(*MainRootNode, SkipInstalledCheck, {isAd1, isAd2, isAd3, isAd4, isAd5}, Rules());
    if (selection.outcome == SelectOutcome::Failed) {
        engine::LogError("IAS main feed refused: " + selection.error + "; the main banners stay hidden");
        co_return;
    }
    if (selection.outcome == SelectOutcome::ReRun) {
        StartRoutine(FetchMainBanners(std::move(SkipInstalledCheck)));
        co_return;
    }
    for (const auto& b : selection.banners) {
        Main_BannerURLs.push_back(b.adurl);
        Main_BannerImageURLs.push_back(b.imgurl.value_or(""));
    }
    for (size_t i = 0; i < selection.banners.size(); ++i) {
        const MainBanner& banner = selection.banners[i];
        if (banner.empty) {
            // A screen with no game at all: no texture, so its view stays hidden.
            Main_BannerTextures.push_back(nullptr);
            continue;
        }
        // A blank texture holds the place until the image arrives, and stays for a screen that
        // includedScreenIDs leaves out. With {1, 3} and three banners, position 2 keeps the blank
        // one, so index and screen number still match.
        Main_BannerTextures.push_back(engine::MakeBlankTexture(kPlaceholderSize, kPlaceholderSize));
        const int position = static_cast<int>(i) + 1;
        if (!includedScreenIDs.empty() &&
            std::find(includedScreenIDs.begin(), includedScreenIDs.end(), position) == includedScreenIDs.end())
            continue;
        if (!CheckImageUrl(banner.imgurl, mainFeedKind_, "main")) co_return;
        // `image` is new in each round, so nothing from an earlier answer carries over. A failure
        // gives up the whole set, while `again` asks for the same address once more.
        for (;;) {
            BannerImage image;
            cache_.UseCaching = UseCaching;
            co_await cache_.LoadBanner(*banner.imgurl, BannerSet::Main, image);
            if (image.failed) {
                engine::LogError("IAS main banners stay hidden: the image cache could not keep " + *banner.imgurl);
                co_return;
            }
            if (image.again) continue;
            Main_BannerTextures[i] = image.texture;
            break;
        }
    }
    co_await engine::NextFrame{};
    // No wait separates the flag from the time, so a view that sees the set ready also sees its
    // new update time.
    _Main_IASReady = true;
    _MainLastUpdated = engine::Time::realtimeSinceStartup();
    OnIASComplete();
}

engine::Routine IAS_Manager::FetchBackscreenBanners(bool SkipInstalledCheck) {
    DebugLog(std::string("Fetching backscreen banners..") +
             (SkipInstalledCheck ? "(This is a re-run to include apps already installed)" : ""));
    if (!BackscreenRootNode) {
        std::optional<json> doc;
        co_await LoadFeed(IAS_AdURL_Backscreen, "backscreen", doc, backscreenFeedKind_);
        if (!doc) co_return;
        BackscreenRootNode = std::move(doc);
    }
    std::string error;
    if (SelectBackscreen(*BackscreenRootNode, SkipInstalledCheck, Rules(), backscreen_, error) ==
        SelectOutcome::Failed) {
        engine::LogError("IAS backscreen feed refused: " + error + "; the backscreen banners stay hidden");
        co_return;
    }
    // A negative limit counts as 0, so the cast cannot wrap to a huge number. With 0 no image is
    // loaded and the set becomes ready without textures.
    const auto limit = static_cast<size_t>(std::max(Backscreen_AdLimit, 0));
    const size_t count = backscreen_.urls.size();
    // With a limit of 3 and 2 accepted games, a second run adds to those in backscreen_ with the
    // installed check off. Passing true also rules out a third run.
    if (!SkipInstalledCheck && count < limit) {
        DebugLog("Less than " + game::keys::Decimal(Backscreen_AdLimit) + " games in slot installed (Backscreen)");
        StartRoutine(FetchBackscreenBanners(true));
        co_return;
    }
    // Shuffle: each store URL keeps its image address.
    for (size_t i = 0; i < count; ++i) {
        // Place i swaps with a place drawn from i onward, so earlier places are settled, and games
        // beyond the limit can also move into the shown ones.
        const auto r = static_cast<size_t>(ShuffleRandom().Range(static_cast<int>(i), static_cast<int>(count)));
        std::swap(backscreen_.urls[i], backscreen_.urls[r]);
        std::swap(backscreen_.imageUrls[i], backscreen_.imageUrls[r]);
    }
    Backscreen_BannerURLs = backscreen_.urls;
    Backscreen_BannerImageURLs.clear();
    for (const auto& u : backscreen_.imageUrls) Backscreen_BannerImageURLs.push_back(u.value_or(""));

    for (size_t i = 0; i < limit; ++i) {
        // Reached only when the installed check was already off: with 2 games for 3 banners, two
        // images load and the third round ends here, the set not ready.
        if (i >= count) {
            engine::LogError("IAS backscreen banners stay hidden: the feed has " + std::to_string(count) +
                             " games for " + std::to_string(limit) + " banners");
            co_return;
        }
        const std::optional<std::string> url = backscreen_.imageUrls[i];
        if (!CheckImageUrl(url, backscreenFeedKind_, "backscreen")) co_return;
        for (;;) {
            BannerImage image;
            cache_.UseCaching = UseCaching;
            co_await cache_.LoadBanner(*url, BannerSet::Backscreen, image);
            if (image.failed) {
                engine::LogError("IAS backscreen banners stay hidden: the image cache could not keep " + *url);
                co_return;
            }
            if (image.again) continue;
            Backscreen_BannerTextures.push_back(image.texture);
            break;
        }
        engine::Log("test>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
    }
    co_await engine::NextFrame{};
    _Backscreen_IASReady = true;
    _BackscreenLastUpdated = engine::Time::realtimeSinceStartup();
    OnIASComplete();
}

// Runs as each set finishes. The refreshed package list serves the next reset, not the banners
// just chosen. Cleaning happens once the second set is ready, and its flag keeps later resets from
// repeating it.
void IAS_Manager::OnIASComplete() {
    UpdateInstalledPackages();
    if (_Main_IASReady && _Backscreen_IASReady && !CacheCleanedThisSession) {
        cache_.CleanOldCacheData();
        CacheCleanedThisSession = true;
    }
}

void IAS_Manager::ResetMainBanners() {
    // The flag is down while a reset's fetch is under way, so a second reset cannot start another
    // one on the same lists.
    if (!_Main_IASReady) return;
    _Main_IASReady = false;  // first, so no view reads the lists while they change
    Main_BannerURLs.clear();
    Main_BannerImageURLs.clear();
    Main_BannerTextures.clear();
    StartRoutine(FetchMainBanners({}));
}

void IAS_Manager::ResetBackscreenBanners() {
    if (!_Backscreen_IASReady) return;
    _Backscreen_IASReady = false;
    Backscreen_BannerURLs.clear();
    Backscreen_BannerImageURLs.clear();
    Backscreen_BannerTextures.clear();
    // SelectBackscreen refuses a game whose store id is already accepted, so a list left from the
    // last selection would block its own games.
    backscreen_ = {};
    StartRoutine(FetchBackscreenBanners(false));
}

std::string IAS_Manager::GetAdURL(int bannerIndex, bool isBackscreen) {
    engine::Log("BannerIndex>>>>>>>>>>>" + game::keys::Decimal(bannerIndex));
    DebugLog("GetAdURL requested! bannerIndex:" + game::keys::Decimal(bannerIndex) + ", isBackscreen:" +
             TrueFalse(isBackscreen));
    const auto& urls = isBackscreen ? Backscreen_BannerURLs : Main_BannerURLs;
    std::string url;
    // With three URLs, index 1 reads element 0 and index 3 element 2, while 0 and 4 give an empty
    // string. The ready flag is not looked at here, so callers check it first.
    if (bannerIndex >= 1 && static_cast<size_t>(bannerIndex) <= urls.size())
        url = urls[static_cast<size_t>(bannerIndex - 1)];
    DebugLog("GetAdURL return URL: " + url);
    return url;
}

engine::TextureRef IAS_Manager::GetAdTexture(int bannerIndex, bool isBackscreen) {
    engine::Log("GetAdTexture requested! bannerIndex:" + game::keys::Decimal(bannerIndex) + ", isBackscreen:" +
                TrueFalse(isBackscreen));
    engine::Log("COUNT IS>>>>>>>>>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
    const auto& textures = isBackscreen ? Backscreen_BannerTextures : Main_BannerTextures;
    // Null stands for an index outside the set as well as a screen without a game; IAS_Handler
    // treats both alike.
    if (bannerIndex < 1 || static_cast<size_t>(bannerIndex) > textures.size()) return nullptr;
    return textures[static_cast<size_t>(bannerIndex - 1)];
}

// The routine holds its own reference to the request until the answer is in.
engine::Routine IAS_Manager::Discard(engine::HttpRequestRef request) {
    co_await *request;
}

void IAS_Manager::ProcessRequest(std::string URL) { StartRoutine(Discard(engine::http().GetText(std::move(URL)))); }

}  // namespace crosspromo
