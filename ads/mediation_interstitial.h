// What the two mediation controllers share about interstitials. Both register
// their handlers on the SDK's one set of interstitial notifications, so each
// controller's handlers run for the other's unit too; and both count a shown
// interstitial the same way, under a key and an event of their own.
#pragma once

#include <algorithm>
#include <string>

#include "engine/core/ref.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "game/state_keys.h"
#include "sdk/analytics.h"
#include "sdk/mediation_sdk.h"

namespace ads {

// The retry delay after `failures` consecutive load failures: 2^min(6, n) seconds.
inline float BackOffSeconds(int failures) { return static_cast<float>(1 << std::min(6, std::max(1, failures))); }

// Registers `controller`'s handlers of every interstitial notification. Each holds
// the controller weakly: it does nothing once the controller is gone.
template <class Controller>
void RegisterInterstitialHandlers(Controller& controller) {
    auto& n = sdk::mediation().interstitial;
    engine::Ref<Controller> self(&controller);
    n.loaded.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("Interstitial loaded");
            h->interstitialRetryAttempt = 0;
        }
    });
    n.loadFailed.Add([self](const std::string&, const sdk::MediationErrorInfo& e) {
        if (auto* h = self.Live()) {
            engine::Log("Interstitial failed to load with error code: " + sdk::ErrorCodeName(e.code));
            ++h->interstitialRetryAttempt;
            h->Invoke("LoadInterstitial", BackOffSeconds(h->interstitialRetryAttempt));
        }
    });
    n.displayFailed.Add([self](const std::string&, const sdk::MediationErrorInfo& e, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("Interstitial failed to display with error code: " + sdk::ErrorCodeName(e.code));
            h->LoadInterstitial();
        }
    });
    n.hidden.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (auto* h = self.Live()) {
            engine::Log("Interstitial dismissed");
            h->LoadInterstitial();
        }
    });
    n.revenuePaid.Add([self](const std::string&, const sdk::MediationAdInfo&) {
        if (self.Live()) engine::Log("Interstitial revenue paid");
    });
}

// One interstitial shown: raises `counter` by one, saves the store at once, and
// sends `event` with "Mode" = `mode` and `countParam` = the new count in decimal.
// A count at the largest integer stays there rather than wrapping negative.
inline void CountShownInterstitial(const game::keys::IntKey& counter, const char* event, const char* mode,
                                   const char* countParam) {
    const int count = game::keys::Add(counter, 1);
    engine::prefs().Save();
    sdk::analytics().LogEvent(event, {{"Mode", mode}, {countParam, game::keys::Decimal(count)}});
}

}  // namespace ads
