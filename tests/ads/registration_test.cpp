// The names under which scene files, action lists and the driver reach the ad
// components: their fields (static ones readable without a component) and their
// operations with the argument each takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/reflection.h"
#include "tests/engine/data/param_kinds.h"
#include "tests/ads/ads_fixture.h"

namespace ads {
namespace {

using engine::ArgKind;

// One expected operation: its registered name and the kind of argument it takes. Because arg
// defaults to None, a table entry such as {"GiveReward"} states that the operation takes no
// argument, while {"RequestInterstitial", ArgKind::Bool} has to spell its kind out.
struct Op {
    const char* name;
    ArgKind arg = ArgKind::None;
};

// What one component type must register. Fields are split into two lists because the test also
// checks isStatic, so a field that changes between static and instance has to move from one list
// to the other.
struct Names {
    const char* type;
    std::vector<const char*> fields;
    std::vector<const char*> staticFields;
    std::vector<Op> ops;
};

// The check runs only from this table to the registry: a listed name that is not registered fails,
// but a registered name absent from here goes unnoticed, so a new field or operation needs its own
// entry.
const Names kTypes[] = {
    {"HomeScreen",
     {"MediationSdkKey", "AttributionApiKey", "InterstitialAdUnitId", "RewardedAdUnitId", "bannerLeftAdUnitId",
      "bannerRightAdUnitId", "AppOpenAdId", "interstitialRetryAttempt", "rewardedRetryAttempt", "watchAdPanel",
      "isLeftBannerLoaded", "isRightBannerLoaded", "hasShownAppOpenAd"},
     {"rewardString"},
     {{"ShowInterstitial"}, {"ShowRewardedAd"}, {"ToggleBannerVisibility", ArgKind::Bool}, {"GiveReward"}}},
    {"HomeScreen1",
     {"MediationSdkKey", "InterstitialAdUnitId", "MRecAdUnitId", "mrecTimeout", "interstitialRetryAttempt",
      "watchAdPanel", "isAdShown", "retryAttempt", "isMrecLoaded", "showOnLoadRequest", "fallbackPanels"},
     {},
     {{"ShowInterstitial"}, {"ToggleMRecVisibility"}, {"HideMrec"}, {"LoadMrec"}}},
    {"DirectAdsManager",
     {"ANDROID_InterstitialId0", "ANDROID_InterstitialId1", "ANDROID_InterstitialId2", "ANDROID_RewardedIdMy0",
      "ANDROID_RewardedIdMy1", "ANDROID_RewardedIdMy2", "ANDROID_RewardedInterstitialId0", "testAds",
      "loadingAdvertPanel", "statusText", "OnAdLoadedEvent", "OnAdFailedToLoadEvent", "OnAdOpeningEvent",
      "OnAdClosedEvent", "NpaValue"},
     {"intersNo", "rewardBasedVideoNo", "rewardInterBasedVideoNo"},
     {{"ShowInterstitial"},
      {"RequestInterstitial", ArgKind::Bool},
      {"ShowRewardBasedVideo"},
      {"WatchAd"},
      {"RequestRewardedVideo"},
      {"RequestRewardedInterstitialVideo"},
      {"AllRewardsOnWatchingRewardedAds"},
      {"GiveReward"}}},
};

// Each lookup is asserted before its result is dereferenced, so the first missing name ends the
// whole test and later types stay unchecked until it is restored. A wrong isStatic or argument
// kind only records a failure and the loop goes on.
TEST(AdRegistration, FieldsAndOperationsCarryTheirNames) {
    for (const auto& t : kTypes) {
        SCOPED_TRACE(t.type);
        const engine::TypeInfo* info = engine::Registry::Get().Find(t.type);
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->factory);
        for (const char* f : t.fields) {
            const engine::FieldInfo* field = info->Field(f);
            ASSERT_NE(field, nullptr) << f;
            EXPECT_FALSE(field->isStatic) << f;
        }
        for (const char* f : t.staticFields) {
            const engine::FieldInfo* field = info->Field(f);
            ASSERT_NE(field, nullptr) << f;
            EXPECT_TRUE(field->isStatic) << f;
        }
        for (const auto& op : t.ops) {
            const engine::OpInfo* o = info->Op(op.name);
            ASSERT_NE(o, nullptr) << op.name;
            EXPECT_EQ(engine::testing::ParamKinds(*o), engine::testing::ParamKinds(op.arg)) << op.name;
        }
    }
}

// Passing nullptr as the object proves the getter needs no component. Statics outlive a test,
// hence the clearing at the end.
TEST(AdRegistration, StaticFieldsReadWithoutAComponent) {
    HomeScreen::rewardString = "DoubleCoins";
    DirectAdsManager::intersNo = 2;
    EXPECT_EQ(HomeScreen::StaticType().Field("rewardString")->get(nullptr), "DoubleCoins");
    EXPECT_EQ(DirectAdsManager::StaticType().Field("intersNo")->get(nullptr), 2);
    testing::ClearAdStatics();
}

}  // namespace
}  // namespace ads
