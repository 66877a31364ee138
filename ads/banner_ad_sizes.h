// BannerAdSizes: the banner sizes a scene may choose for the direct network's
// banners, and the size each asks the network for.
#pragma once

#include "engine/data/codec.h"
#include "sdk/direct_sdk.h"

namespace ads {

enum class BannerAdSizes {
    StandardBanner_320x50 = 0,
    LargeBanner_320x100 = 1,
    IABMediumRectangle_300x250 = 2,
    IABBanner_468x60 = 3,
    Leaderboard_728x90 = 4,
    SmartBanner = 5,
};

// The network size a banner of `size` requests; the large banner asks for 320 x 100.
sdk::direct::BannerSize NetworkSize(BannerAdSizes size);

}  // namespace ads

CRADLE_ENUM(ads::BannerAdSizes, "StandardBanner_320x50", "LargeBanner_320x100", "IABMediumRectangle_300x250",
            "IABBanner_468x60", "Leaderboard_728x90", "SmartBanner")
