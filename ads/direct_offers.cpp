// DirectAdsManager's offer panel and more-games link.
#include <string>
#include <string_view>

#include "ads/direct_ads_manager.h"
#include "engine/platform/platform.h"
#include "game/state_keys.h"

namespace ads {

namespace {

// A link may begin with "{store}": the store's web address of this build (a
// setting), in front of every other store link of the game too.
std::string StoreLink(const std::string& link) {
    constexpr std::string_view kStore = "{store}";
    if (link.starts_with(kStore)) return engine::app().storeBase() + link.substr(kStore.size());
    return link;
}

}  // namespace

void DirectAdsManager::WatchAdPanelFunc(const std::string& textContenet) {
    // The offer names the coins that a video started by WatchAd() pays.
    if (textContenet == "EarnCoinsText" && watchAdPanelText)
        watchAdPanelText->SetText("Watch ad to earn " + game::keys::Decimal(rewardCoinsOnAd) + " coins");
    if (watchAdPanel) watchAdPanel->SetActive(true);
}

void DirectAdsManager::MoreGames() {
    const std::string& store = engine::app().storeBase();
    if (isTollvik) engine::app().OpenURL(store + "/store/apps/developer?id=Tollvik");
    else if (isMarrowind) engine::app().OpenURL(store + "/store/apps/developer?id=Marrowind");
    else if (!MoreGamesLink.empty()) engine::app().OpenURL(StoreLink(MoreGamesLink));
    else engine::LogWarning("DirectAdsManager: MoreGamesLink is empty; no page opened");
}

}  // namespace ads
