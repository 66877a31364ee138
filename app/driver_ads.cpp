// The driver's view of the ad networks and the attribution SDK: `ads` sets how
// loads turn out, expires ads, repeats a notification, or lists the ads shown and
// hidden; `attribution` lists the calls made to the attribution stand-in.
#include "app/command_line.h"
#include "app/driver.h"
#include "engine/core/engine.h"
#include "sdk/ad_world.h"
#include "sdk/attribution.h"

namespace cradle {

using nlohmann::json;

namespace {

// Unwraps the result of one of the word parsers. On failure the reply lists the accepted choices
// and out is left unwritten, so the caller must return at once.
template <class T>
bool ParseWord(std::optional<T> parsed, const std::string& word, const char* what, const char* choices, T& out,
               Reply& reply) {
    if (!parsed) {
        reply.Fail(std::string("unknown ") + what + " \"" + word + "\" (" + choices + ")");
        return false;
    }
    out = *parsed;
    return true;
}

// These lists only feed the error texts; the parsers decide what is accepted, so a word added
// there must be added here by hand.
constexpr const char* kNetworks = "mediation or direct";
constexpr const char* kFormats = "interstitial, rewarded, rewardedinterstitial, appopen, banner or mrec";
constexpr const char* kNotices = "revenue, reward, clicked, displayfailed, hidden, loaded or loadfailed";

}  // namespace

// Accepts three forms: "shown", "NETWORK FORMAT MODE [UNIT]" and "inject NETWORK FORMAT NOTICE
// [UNIT]". The first word picks the form, and all words are read before any is interpreted.
void Driver::Ads(CommandLine& args, Reply& reply) {
    std::string first;
    if (!Word(args, "NETWORK, inject or shown", first, reply)) return;
    if (first == "shown") {
        if (!End(args, reply)) return;
        json value = json::array();
        for (const auto& e : sdk::adWorld().ShownSince(adsShownCursor_)) {
            value.push_back(sdk::AdWorld::ToJson(e));
            // Moving the cursor along makes each entry appear in one answer only; the next "ads
            // shown" starts after the last one listed here.
            adsShownCursor_ = e.stamp.seq;
        }
        reply.members["value"] = std::move(value);
        return;
    }
    const bool inject = first == "inject";
    // Without inject the first word is already the network, so it serves as the default and only
    // inject reads another.
    std::string networkWord = first, formatWord, third, unit;
    if (inject && !Word(args, "NETWORK", networkWord, reply)) return;
    if (!Word(args, "FORMAT", formatWord, reply)) return;
    if (!Word(args, inject ? "NOTICE" : "MODE", third, reply)) return;
    // When UNIT is absent, unit stays empty and is passed on that way.
    if (!args.AtEnd() && !Word(args, "UNIT", unit, reply)) return;
    if (!End(args, reply)) return;

    // Both stay uninitialized until ParseWord succeeds, which is why each failure returns. The
    // network is checked first, so with two wrong words only it is reported.
    sdk::AdNetwork network;
    sdk::AdFormat format;
    if (!ParseWord(sdk::ParseAdNetwork(networkWord), networkWord, "network", kNetworks, network, reply)) return;
    if (!ParseWord(sdk::ParseAdFormat(formatWord), formatWord, "format", kFormats, format, reply)) return;
    std::string error;
    if (inject) {
        sdk::AdNotice notice;
        if (!ParseWord(sdk::ParseAdNotice(third), third, "notice", kNotices, notice, reply)) return;
        if (!sdk::adWorld().Inject(network, format, notice, unit, error)) reply.Fail(error);
        return;
    }
    // Unlike a notice, the mode is passed on as plain text, and Configure reports through error
    // when it fails.
    if (!sdk::adWorld().Configure(network, format, third, unit, error)) reply.Fail(error);
}

void Driver::AttributionCalls(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    json value = json::array();
    // Works like "ads shown" but with its own cursor, so reading one list does not skip entries of
    // the other.
    for (const auto& c : sdk::attribution().Since(attributionCursor_)) {
        value.push_back({{"seq", c.stamp.seq},
                         {"frame", c.stamp.frame},
                         {"realtime", c.stamp.realtime},
                         {"call", c.call},
                         {"arg", c.arg}});
        attributionCursor_ = c.stamp.seq;
    }
    reply.members["value"] = std::move(value);
}

}  // namespace cradle
