// The world both ad-network stand-ins live in, one per engine run: how loads turn
// out (the run config's "ads" member and the driver's `ads` overrides), the load
// latency and the time a shown ad stays up, the consent value every request
// carries, the record of ads shown and hidden (the driver's `ads shown`), and a
// real-time schedule on which load completions and closings happen.
//
// The schedule runs on the engine's real (unscaled) time and is checked once per
// frame, at the start of the frame with the main-thread queue, so every
// notification a stand-in sends arrives on the main thread inside a frame and
// ignores the time scale, as real SDK notifications do.
//
// A full-screen ad on screen is a display of the world: headless it ends by itself
// after `showSeconds` of real time, watched to its end. With `closeByPlayer` (the
// desktop game) it waits for the close button of its on-screen test ad and counts
// as watched only when closed after the countdown, so a rewarded ad closed early
// pays nothing. With `overlay` (implied by `closeByPlayer`) every ad on screen is
// also drawn as ordinary UI objects (sdk/ad_overlay.h).
//
// Run config, every member optional:
//   "ads": {"latency": 0.5, "showSeconds": 1.0, "overlay": false, "closeByPlayer": false,
//           "mediation": {"interstitial": "fill", "banner": "nofill", ...},
//           "direct":    {"rewarded": "fill", ...}}
// A format the config does not name does not fill: a run without "ads" has no ad
// inventory on either network.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/platform/journal.h"

namespace engine {
class Engine;
}

namespace sdk {

enum class AdNetwork { Mediation, Direct };
enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner, Mrec };
// Notifications the driver can deliver once more (`ads inject`).
enum class AdNotice { Revenue, Reward, Clicked, DisplayFailed, Hidden, Loaded, LoadFailed };
enum class AdFill { Fill, NoFill };

// Names as the driver and the run config write them ("mediation", "rewardedinterstitial", "loadfailed", ...).
const char* Name(AdNetwork n);
const char* Name(AdFormat f);
const char* Name(AdNotice n);
std::optional<AdNetwork> ParseAdNetwork(std::string_view s);
std::optional<AdFormat> ParseAdFormat(std::string_view s);
std::optional<AdNotice> ParseAdNotice(std::string_view s);

struct AdSize {
    int width = 0;
    int height = 0;
};

// Where a banner or medium rectangle sits on the screen.
enum class AdSpot { TopLeft, TopCenter, TopRight, Center, BottomLeft, BottomCenter, BottomRight };

// A full-screen ad on screen.
struct AdDisplay {
    uint64_t id = 0;
    AdNetwork network = AdNetwork::Mediation;
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    double started = 0;  // real seconds since the run began
};

class AdOverlay;

// One ad put on screen or taken off it.
struct AdShownEntry {
    engine::Stamp stamp;
    bool shown = true;  // false: hidden
    AdNetwork network = AdNetwork::Mediation;
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    int npa = 1;                  // the consent value its request carried
    std::optional<AdSize> size;   // banners and the medium rectangle
    std::optional<AdSpot> spot;   // banners and the medium rectangle; not part of the driver's answer
};

class AdWorld {
public:
    // What a stand-in does when the driver expires ads or injects a notification;
    // `unit` empty means every unit of the format.
    using ExpireHandler = std::function<void(AdFormat format, const std::string& unit)>;
    using InjectHandler = std::function<void(AdFormat format, AdNotice notice, const std::string& unit)>;

    // `ads` is the run config's "ads" member (null when absent); `storedNpa` the
    // consent stored at start, absent -> 1 (non-personalised).
    AdWorld(engine::Engine& engine, const nlohmann::json& ads, std::optional<int> storedNpa);
    ~AdWorld();
    AdWorld(const AdWorld&) = delete;
    AdWorld& operator=(const AdWorld&) = delete;

    // Real seconds from a load request to its outcome, and a full-screen ad's time on screen.
    double latency() const { return latency_; }
    double showSeconds() const { return showSeconds_; }
    // The consent value read at start; every request of both networks carries it.
    int npa() const { return npa_; }

    // Test ads drawn as UI objects, and full-screen ads that wait for the player's
    // close button (which implies the overlay). Set by the run config or by the
    // desktop game before it runs.
    bool overlay() const { return overlay_ || closeByPlayer_; }
    bool closeByPlayer() const { return closeByPlayer_; }
    void SetOverlay(bool on) { overlay_ = on; }
    void SetCloseByPlayer(bool on) { closeByPlayer_ = on; }

    // A full-screen ad goes on screen; `end` runs on the main thread in a frame when
    // its display ends, told whether the ad was watched to its end. Headless that is
    // `showSeconds` later; with closeByPlayer, when the player closes it.
    using DisplayEnd = std::function<void(bool watched)>;
    uint64_t BeginDisplay(AdNetwork network, AdFormat format, const std::string& unit, DisplayEnd end);
    // The network took the ad off screen itself (destroyed, failed, closed by a
    // driver notice): the display ends without running its `end`.
    void DropDisplay(uint64_t id);
    // The player's close button: ends the display in the next frame, watched when
    // the countdown has run out. False when no such display is on screen.
    bool CloseDisplay(uint64_t id);
    // Real seconds left before display `id` may close as watched (0 when done or gone).
    double Remaining(uint64_t id) const;
    // Full-screen ads on screen, oldest first.
    std::vector<AdDisplay> displays() const;

    // How a load of `unit` requested now turns out: the driver's override for the
    // unit, else its override for the format, else the run config, else no fill.
    AdFill FillFor(AdNetwork network, AdFormat format, std::string_view unit) const;

    // The driver's `ads NETWORK FORMAT MODE [UNIT]`: MODE "fill", "nofill" or
    // "expire". False with a message for an unknown mode.
    bool Configure(AdNetwork network, AdFormat format, std::string_view mode, const std::string& unit,
                   std::string& error);
    // The driver's `ads inject`; false with a message when no stand-in of that network runs.
    bool Inject(AdNetwork network, AdFormat format, AdNotice notice, const std::string& unit, std::string& error);

    // Each stand-in attaches its handlers once, when it is made.
    void Attach(AdNetwork network, ExpireHandler expire, InjectHandler inject);

    // Runs `work` on the main thread in the first frame at least `delaySeconds` of
    // real time from now (0: the next frame). Works due in the same frame run in
    // the order they are due, then in the order they were scheduled.
    void After(double delaySeconds, std::function<void()> work);
    // Real seconds since the run began.
    double Now() const;

    void RecordShown(AdNetwork network, AdFormat format, const std::string& unit, int npa,
                     std::optional<AdSize> size = std::nullopt, std::optional<AdSpot> spot = std::nullopt);
    void RecordHidden(AdNetwork network, AdFormat format, const std::string& unit, int npa,
                      std::optional<AdSize> size = std::nullopt, std::optional<AdSpot> spot = std::nullopt);
    // Entries with a sequence number above `seq`, in order.
    std::vector<AdShownEntry> ShownSince(uint64_t seq) const;
    // {"seq","frame","realtime","action","network","format","unit","npa","size"}; size null when none.
    static nlohmann::json ToJson(const AdShownEntry& e);

    // Runs the works that are due; called once per frame by the world's own tick.
    void Tick();

private:
    struct Work {
        double due;
        uint64_t order;
        std::function<void()> run;
    };
    using Key = std::tuple<AdNetwork, AdFormat, std::string>;  // unit empty: the whole format

    struct Display {
        AdDisplay info;
        DisplayEnd end;
    };

    void PostTick();
    void Record(bool shown, AdNetwork network, AdFormat format, const std::string& unit, int npa,
                std::optional<AdSize> size, std::optional<AdSpot> spot);
    // Ends display `id` now: off the list, off the overlay, then its `end`.
    void FinishDisplay(uint64_t id, bool watched);
    AdOverlay* Overlay();

    engine::Engine& engine_;
    double latency_ = 0.5;
    double showSeconds_ = 1.0;
    int npa_ = 1;
    bool overlay_ = false;
    bool closeByPlayer_ = false;
    std::vector<Display> displays_;
    uint64_t nextDisplay_ = 1;
    std::unique_ptr<AdOverlay> overlayView_;
    std::map<Key, AdFill> configured_;  // from the run config (whole formats)
    std::map<Key, AdFill> overrides_;   // from the driver
    std::map<AdNetwork, ExpireHandler> expire_;
    std::map<AdNetwork, InjectHandler> inject_;
    std::vector<Work> works_;
    uint64_t nextOrder_ = 0;
    std::deque<AdShownEntry> shown_;
    uint64_t serial_;  // this world's number among those made in the process
};

// The ad world of the current engine, made on its first use from the run config
// and the stored consent.
AdWorld& adWorld();

}  // namespace sdk
