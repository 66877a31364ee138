// DirectAdsManager's offer panel and more-games link.
#include "ads/direct_ads_manager.h"
#include "engine/platform/platform.h"
#include "game/state_keys.h"

namespace ads {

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
    else if (!MoreGamesLink.empty()) engine::app().OpenURL(MoreGamesLink);
    else engine::LogWarning("DirectAdsManager: MoreGamesLink is empty; no page opened");
}

}  // namespace ads
