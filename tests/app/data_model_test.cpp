// Every member of the game's data model, as the driver, tests and scene data see
// it through the registry: each field (private and static ones included) with its
// type as error messages name it, and each operation with the kinds of its
// parameters, whether it returns a value and whether it is static. Every field
// then answers a read on a fresh component (static ones without any).
//
// Left out: handles of outside SDKs and of the phone's native layer (loaded ads,
// banner views, the attribution handle, the activity and plug-in class), the
// handle of a running timed routine, working values local to one step, and the
// cache's SetCachedTexture, whose texture argument no driver word can name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/reflection.h"
#include "tests/engine/data/param_kinds.h"

namespace {

using K = engine::ArgKind;

constexpr bool kStatic = true;
// Fills the third slot of an operation row. An operation such as CurrentMessage stops there, and
// its isStatic falls back to false.
constexpr bool kValue = true;
// Needed because the rows are filled by position: a static operation without a result has to state
// the third slot before it can reach the fourth. DisplayToastMessage is such a row, while a
// non-static operation without a result, like Pause, leaves both off.
constexpr bool kNoValue = false;

// Expected registration of one field. The rows are brace-initialised aggregates, so the order of
// the members here is the order of the entries in the table; moving or inserting a member changes
// the meaning of the rows. The pointers refer to string literals, which live for the whole run.
struct FieldRow {
    const char* name;
    // Has to match in full, not just by kind. For an enum field that includes each option and the
    // order of the options, so adding or renaming a value of bannerAdsize means editing its row
    // too. A typed reference and a plain "object path" are different texts as well.
    const char* type;  // FieldType::Describe()
    // Left off for instance fields, which then expect false. The first test compares it with the
    // registry; the read test goes by the registry's own flag and does not look at this one.
    bool isStatic = false;
};

// Expected registration of one operation, again filled by position. The vector member means the
// table is built at run time, which is why kDataModel is const and not constexpr.
struct OpRow {
    const char* name;
    // Compared as a whole vector, so both the count and the order matter: GetAdURL is {Int, Bool},
    // and {Bool, Int} would fail. An empty list is a claim of its own, that the operation takes no
    // parameters, and not a sign that they are unchecked.
    std::vector<K> params;
    // Says only whether there is a result, not of which type. GetAdURL and GetAdTexture therefore
    // have rows that differ in nothing but the name.
    bool returnsValue = false;
    // Comes last since it is the rarest entry to be set; in the table it is given for
    // GetLevelNumber and for the operations of JarLoader.
    bool isStatic = false;
};

// One component type with its expected members: first the braces with the fields, then the braces
// with the operations. The tests go from these rows to the registry and not the other way round,
// so a newly registered member is covered only once it gets a row here, and a renamed or removed
// one fails until its row follows.
struct TypeRow {
    const char* type;
    // Both tests walk this list: the first for type and static flag, the second to read each field
    // once. A new row is thus enough to have a field covered by both.
    std::vector<FieldRow> fields;
    // May be empty, as for CheckPoint or SpinArrow. The loop over operations then runs zero times
    // and the type is checked by its fields alone.
    std::vector<OpRow> ops;
};

// clang-format off
const TypeRow kDataModel[] = {
    {"GameManager",
     {
         {"instance", "GameManager reference (object path)", kStatic},
         {"levelManager", "LevelManager reference (object path)"},
         {"levels", "list of object path"},
         {"levelCoins", "list of int"},
         {"levelsTask", "list of string"},
         {"instractionsPanel", "object path"},
         {"timeText", "Text reference (object path)"},
         {"LevelTime", "list of int"},
         {"timeRemaining", "float"},
         {"timerIsRunning", "bool"},
         {"instructionText", "TextAnimator reference (object path)"},
         {"LevelInfo", "TextAnimator reference (object path)"},
         {"currentLevel", "object path"},
         {"currentLevelNo", "int"},
         {"Parkcoins", "int"},
         {"totalcoins", "int"},
         {"CoinsCounterText", "Text reference (object path)"},
         {"clickAudioSource", "AudioSource reference (object path)"},
         {"AmbulanceSound", "AudioSource reference (object path)"},
         {"BabyCryingSound", "AudioSource reference (object path)"},
         {"Babysounds", "list of AudioSource reference (object path)"},
         {"levelCompleted", "object path"},
         {"levelCompletedFinal", "object path"},
         {"loading", "object path"},
         {"completeCoinsText", "Text reference (object path)"},
         {"RewardDoubleButton", "Button reference (object path)"},
         {"isComplete", "bool"},
         {"isFailed", "bool"},
         {"pausedPanel", "object path"},
         {"controls", "object path"},
         {"taskPanel", "object path"},
         {"taskButton", "object path"},
         {"taskCompleteButton", "object path"},
         {"skipLevelPanel", "object path"},
         {"levelFailedPanel", "object path"},
         {"ContinuePanel", "object path"},
         {"timesUpPanel", "object path"},
     },
     {
         {"LevelCompleted", {}},
         {"LevelCompletedFinal", {}},
         {"LevelFailed", {}},
         {"AfterWatchVideoContinueGame", {}},
         {"DoubleCoins", {}},
         {"SkipLevel", {}},
         {"WatchVideoForExtraTime", {}},
         {"CancelContinue", {}},
         {"WatchAdDoubleCoins", {}},
         {"WatchSkipLevel", {}},
         {"SkipActive", {}},
         {"SkipClose", {}},
         {"NextLevel", {}},
         {"Pause", {}},
         {"Resume", {}},
         {"Restart", {}},
         {"RestartLevel", {}},
         {"Home", {}},
         {"RateUs", {}},
         {"Task", {}},
         {"TaskBtn", {}},
         {"TaskCompleteButton", {}},
         {"TimesUp", {}},
         {"RewardTime", {}},
         {"Timescale", {}},
         {"ClickSound", {}},
         {"GetLevelNumber", {}, kValue, kStatic},
         {"CountUp", {K::Float}},
         {"GoNext", {}},
         {"CallMrec", {}},
         {"Wait_advert0", {}},
         {"ViewTaskWait", {}},
     }},
    {"LevelManager",
     {
         {"player", "object path"},
         {"playerCar", "object path"},
         {"taskIndex", "int"},
         {"positions", "list of object path"},
         {"carPositions", "list of object path"},
         {"tasks", "list of action list"},
         {"positionIndex", "int"},
         {"carPositionIndex", "int"},
     },
     {
         {"TaskButton", {}},
         {"SePlayerPosition", {}},
         {"SePlayerCarPosition", {}},
         {"SetPlayer", {K::Object}},
         {"SetPlayerCar", {K::Object}},
         {"Pick", {}},
         {"LevelComplete", {}},
         {"LevelCompleteFinalLevel", {}},
         {"LoadBaskitBallLevel", {}},
         {"RestartLevel", {}},
         {"LevelCompleteFinal", {}},
     }},
    {"CheckPoint",
     {
         {"onEnabled", "action list"},
         {"onDisabled", "action list"},
         {"onTriggerEnter", "action list"},
     },
     {
     }},
    {"TracKCoins",
     {
         {"PaticleObject", "object path"},
         {"CoinsSound", "AudioSource reference (object path)"},
     },
     {
     }},
    {"TextHandler",
     {
         {"isAutoAnimate", "bool"},
         {"Text", "TextAnimator reference (object path)"},
         {"Delays", "list of float"},
         {"Messages", "list of string"},
         {"totalMessages", "int"},
         {"currentMessage", "int"},
         {"delayCounter", "int"},
     },
     {
         {"Show", {}},
         {"InstantShow", {}},
         {"CurrentMessage", {}, kValue},
         {"TotalMessages", {}, kValue},
         {"GetText", {}, kValue},
     }},
    {"CamSwitch",
     {
         {"cam_1", "Camera reference (object path)"},
         {"cam_2", "Camera reference (object path)"},
         {"handler", "TextHandler reference (object path)"},
         {"Finished", "action list"},
     },
     {
         {"Switch", {}},
         {"Finish", {}},
     }},
    {"AudienceMove",
     {
         {"pointA", "object path"},
         {"pointB", "object path"},
         {"isRight", "bool"},
         {"speed", "float"},
         {"pointAPosition", "vector [x, y, z]"},
         {"pointBPosition", "vector [x, y, z]"},
     },
     {
     }},
    {"CloudMove",
     {
         {"changeValue", "float"},
         {"stilValue", "float"},
     },
     {
     }},
    {"Autorotate",
     {
         {"rotationSpeed", "vector [x, y, z]"},
         {"localSpace", "bool"},
         {"Trans", "object path"},
     },
     {
     }},
    {"SetIKLeft",
     {
         {"hint", "one of \"LeftKnee\", \"RightKnee\", \"LeftElbow\", \"RightElbow\""},
         {"goal", "one of \"LeftFoot\", \"RightFoot\", \"LeftHand\", \"RightHand\""},
         {"hintTarget", "object path"},
         {"goalTarget", "object path"},
         {"posWeight", "float"},
         {"rotWeight", "float"},
     },
     {
     }},
    {"SetIKRight",
     {
         {"hint", "one of \"LeftKnee\", \"RightKnee\", \"LeftElbow\", \"RightElbow\""},
         {"goal", "one of \"LeftFoot\", \"RightFoot\", \"LeftHand\", \"RightHand\""},
         {"hintTarget", "object path"},
         {"goalTarget", "object path"},
         {"posWeight", "float"},
         {"rotWeight", "float"},
     },
     {
     }},
    {"SkyController",
     {
         {"targetPosition", "object path"},
         {"speed", "float"},
     },
     {
     }},
    {"MenuPlayer",
     {
         {"normalSound", "sound clip asset name"},
         {"clickSound", "sound clip asset name"},
         {"isSound", "bool"},
     },
     {
     }},
    {"FirstTimeLoading",
     {
         {"privacyPolicyCanvas", "object path"},
         {"screenshots", "list of object path"},
         {"loadingBarTexts", "list of string"},
         {"loadingText", "Text reference (object path)"},
         {"loadingBar", "Image reference (object path)"},
         {"loadingTime", "float"},
     },
     {
     }},
    {"AdsPersonlize",
     {
         {"rateUsPanel", "object path"},
         {"rateUsSTarBtnz", "list of Button reference (object path)"},
         {"thankxForFeedBackText", "object path"},
         {"yellowStarSprite", "sprite asset name"},
         {"gameTitle", "string"},
         {"IsThisTollvik", "bool"},
         {"AdPanel", "object path"},
         {"Personlisedbar", "object path"},
         {"Unpersonlisedbar", "object path"},
         {"AcceptText", "object path"},
         {"DeclineText", "object path"},
         {"continueBg", "object path"},
         {"continueBgGenuineClr", "colour [r, g, b(, a)] or \"#RRGGBB(AA)\""},
         {"loadingBar", "object path"},
         {"npaTempValue", "int"},
     },
     {
         {"AlreadyRateUsDoneOrNot", {}},
         {"LoadNextScene", {}},
         {"PersonalisedadsSet", {}},
         {"UnPersonalisedadsSet", {}},
         {"Continue", {}},
         {"OnClickPrivacyPolicy", {}},
         {"RateUsPanel", {K::Int}},
         {"Cancel", {}},
     }},
    {"MainMenu",
     {
         {"instance", "MainMenu reference (object path)", kStatic},
         {"dailyReward", "object path"},
         {"Number", "int"},
         {"coinsText", "Text reference (object path)"},
         {"ToonBabyMainMenu", "object path"},
         {"ClassicMode", "object path"},
         {"BloonMood", "object path"},
         {"ClassicHighLight", "object path"},
         {"BloonHighlight", "object path"},
         {"clickAudioSource", "AudioSource reference (object path)"},
         {"timeLeft", "Text reference (object path)"},
         {"spinText", "Text reference (object path)"},
         {"time", "local date and time \"YYYY-MM-DDTHH:MM:SS\""},
         {"loading", "object path"},
         {"levelButtons", "list of object path"},
         {"levelPrices", "list of int"},
         {"lockedlevelPanel", "object path"},
         {"levelPriceText", "Text reference (object path)"},
         {"notEnoughPanelLevel", "object path"},
         {"levelIndex", "int"},
         {"HighlightSelectedlevel", "sprite asset name"},
         {"NormalSprite", "sprite asset name"},
         {"CoinReward", "int"},
         {"congratePanel", "object path"},
         {"congrateMsg", "Text reference (object path)"},
     },
     {
         {"ModeSelection", {K::Int}},
         {"PlayMode", {}},
         {"LoadBloonMode", {K::String}},
         {"BabyModeLevel", {}},
         {"SelectChpater", {K::Int}},
         {"SelectLevel", {K::Int}},
         {"HighLightLevel", {}},
         {"UnlockLevelYes", {}},
         {"WatchAdToUnlockLevel", {}},
         {"RewardUnlockLevel", {}},
         {"WatchAdForCoins", {}},
         {"GiveRewardCoinsAfterRewardAdComplete", {K::Int}},
         {"DoubleCoins", {}},
         {"DoubleRewardCoins", {}},
         {"RewardCoinsFree", {}},
         {"RewardCoins", {}},
         {"Play", {}},
         {"PlayGame", {}},
         {"ContinueAgain", {}},
         {"UpdateText", {}},
         {"ClickSound", {}},
         {"RateUs", {}},
         {"MoreGames", {}},
         {"PrivacyPolicy", {}},
         {"ExitYes", {}},
         {"WatchAdToGetCoins", {}},
         {"SetQuality", {}},
         {"UnlockLevel", {}},
         {"TimeUpdate", {}},
         {"WaitLoading", {}},
     }},
    {"LoadingSync",
     {
         {"fillerAsync", "Image reference (object path)"},
         {"waitTime", "float"},
     },
     {
     }},
    {"RewardSystem",
     {
         {"rewardPoints", "list of int"},
         {"rewardImage", "list of object path"},
         {"congratesPanel", "object path"},
         {"congratesText", "Text reference (object path)"},
         {"claimButton", "Button reference (object path)"},
         {"highlightSprite", "sprite asset name"},
         {"coinsText", "Text reference (object path)"},
         {"instance", "RewardSystem reference (object path)", kStatic},
     },
     {
         {"Claim", {}},
         {"WatchAdToDoubleCoins", {}},
         {"RewardDoubleCoins", {}},
     }},
    {"SpinWheel",
     {
         {"spin", "object path"},
         {"arrow", "SpinArrow reference (object path)"},
         {"isSpinWheel", "bool"},
         {"spinAmount", "float"},
         {"congratePanel", "object path"},
         {"congrateMsg", "Text reference (object path)"},
         {"timeLeft", "Text reference (object path)"},
         {"timeMainText", "object path"},
         {"spinAmounText", "Text reference (object path)"},
         {"spinButton", "object path"},
         {"otherPanel", "object path"},
         {"coinsText", "Text reference (object path)"},
         {"congrateSound", "sound clip asset name"},
         {"backButton", "object path"},
         {"getCoinsButton", "object path"},
         {"isGetSpin", "bool", kStatic},
         {"time", "local date and time \"YYYY-MM-DDTHH:MM:SS\""},
         {"instance", "SpinWheel reference (object path)", kStatic},
         {"CoinReward", "int"},
     },
     {
         {"SpinWheelClick", {}},
         {"SpinWheelCheck", {K::Int}},
         {"WatchAdsSpin", {}},
         {"RewardSpin", {}},
         {"GivethreeSpin", {}},
         {"DoubleCoins", {}},
         {"RewardCoins", {}},
         {"WatchAdForCoins", {}},
         {"GiveRewardCoinsAfterRewardAdComplete", {K::Int}},
     }},
    {"SpinArrow",
     {
         {"isSpin", "bool"},
     },
     {
     }},
    {"Settings",
     {
         {"volumeSlider", "Slider reference (object path)"},
         {"percentageText", "Text reference (object path)"},
         {"lowQualityText", "Image reference (object path)"},
         {"mediumQualityText", "Image reference (object path)"},
         {"highQualityText", "Image reference (object path)"},
         {"lowHiglight", "sprite asset name"},
         {"lowSimple", "sprite asset name"},
         {"mediumHilight", "sprite asset name"},
         {"mediumSimple", "sprite asset name"},
         {"highHilight", "sprite asset name"},
         {"highSimple", "sprite asset name"},
     },
     {
         {"LowQuality", {}},
         {"MediumQuality", {}},
         {"HighQuality", {}},
         {"SetQuality", {}},
         {"UpdateVolume", {}},
     }},
    {"LanguageHelper",
     {
         {"languageText", "Text reference (object path)"},
         {"English", "string"},
         {"Chinese", "string"},
         {"Hindi", "string"},
         {"Indonesian", "string"},
         {"Japanese", "string"},
         {"Russian", "string"},
         {"Spanish", "string"},
         {"Turkish", "string"},
         {"Veitnamese", "string"},
     },
     {
     }},
    {"PushNotification",
     {
         {"notificationText", "list of string"},
     },
     {
     }},
    {"HomeScreen",
     {
         {"instance", "HomeScreen reference (object path)", kStatic},
         {"rewardString", "string", kStatic},
         {"MediationSdkKey", "string"},
         {"InterstitialAdUnitId", "string"},
         {"RewardedAdUnitId", "string"},
         {"bannerLeftAdUnitId", "string"},
         {"bannerRightAdUnitId", "string"},
         {"AppOpenAdId", "string"},
         {"interstitialRetryAttempt", "int"},
         {"rewardedRetryAttempt", "int"},
         {"watchAdPanel", "object path"},
         {"isLeftBannerLoaded", "bool"},
         {"isRightBannerLoaded", "bool"},
         {"hasShownAppOpenAd", "bool"},
     },
     {
         {"ShowInterstitial", {}},
         {"ShowRewardedAd", {}},
         {"ToggleBannerVisibility", {K::Bool}},
     }},
    {"HomeScreen1",
     {
         {"instance", "HomeScreen1 reference (object path)", kStatic},
         {"MediationSdkKey", "string"},
         {"InterstitialAdUnitId", "string"},
         {"MRecAdUnitId", "string"},
         {"mrecTimeout", "float"},
         {"interstitialRetryAttempt", "int"},
         {"watchAdPanel", "object path"},
         {"isAdShown", "bool"},
         {"retryAttempt", "int"},
         {"isMrecLoaded", "bool"},
         {"showOnLoadRequest", "bool"},
     },
     {
         {"ShowInterstitial", {}},
         {"ToggleMRecVisibility", {}},
         {"HideMrec", {}},
     }},
    {"DirectAdsManager",
     {
         {"ANDROID_InterstitialId0", "string"},
         {"ANDROID_InterstitialId1", "string"},
         {"ANDROID_InterstitialId2", "string"},
         {"ANDROID_RewardedIdMy0", "string"},
         {"ANDROID_RewardedIdMy1", "string"},
         {"ANDROID_RewardedIdMy2", "string"},
         {"ANDROID_RewardedInterstitialId0", "string"},
         {"testAds", "bool"},
         {"loadingAdvertPanel", "object path"},
         {"statusText", "Text reference (object path)"},
         {"OnAdLoadedEvent", "action list"},
         {"OnAdFailedToLoadEvent", "action list"},
         {"OnAdOpeningEvent", "action list"},
         {"OnAdClosedEvent", "action list"},
         {"instance", "DirectAdsManager reference (object path)", kStatic},
         {"intersNo", "int", kStatic},
         {"rewardBasedVideoNo", "int", kStatic},
         {"rewardInterBasedVideoNo", "int", kStatic},
         {"ANDROID_BannerId0", "string"},
         {"ANDROID_BannerId1", "string"},
         {"ANDROID_BannerId2", "string"},
         {"bannerAdsize", "one of \"StandardBanner_320x50\", \"LargeBanner_320x100\", \"IABMediumRectangle_300x250\", \"IABBanner_468x60\", \"Leaderboard_728x90\", \"SmartBanner\""},
         {"bannerAdPosition", "one of \"Top\", \"Bottom\", \"TopLeft\", \"TopRight\", \"BottomLeft\", \"BottomRight\", \"Center\""},
         {"bannerBack", "object path"},
         {"watchAdPanel", "object path"},
         {"watchAdPanelText", "Text reference (object path)"},
         {"isTollvik", "bool"},
         {"isMarrowind", "bool"},
         {"MoreGamesLink", "string"},
         {"rewardCoinsOnAd", "int"},
         {"bannerNo", "int", kStatic},
         {"_expireTime", "local date and time \"YYYY-MM-DDTHH:MM:SS\""},
         {"openAdCounter", "int", kStatic},
         {"TIMEOUT", "float", kStatic},
     },
     {
         {"ShowInterstitial", {}},
         {"RequestInterstitial", {K::Bool}},
         {"ShowRewardBasedVideo", {}},
         {"WatchAd", {}},
         {"RequestRewardedVideo", {}},
         {"RequestRewardedInterstitialVideo", {}},
         {"OneParamAnalyticsFunc", {K::String, K::String, K::String}},
         {"TwoParamAnalyticsFunc", {K::String, K::String, K::String, K::String, K::String}},
         {"ThreeParamAnalyticsFunc", {K::String, K::String, K::String, K::String, K::String, K::String, K::String}},
         {"PrintStatus", {K::String}},
         {"LoadAd", {}},
         {"ShowAd", {}},
         {"DestroyAd", {}},
         {"BannerRequest_AppOpenShow", {}},
         {"RequestBanner", {}},
         {"ShowBannerAd", {}},
         {"HideBannerAd", {}},
         {"DestroyBannerAd", {}},
         {"WatchAdPanelFunc", {K::String}},
         {"MoreGames", {}},
     }},
    {"IAS_Manager",
     {
         {"Instance", "IAS_Manager reference (object path)", kStatic},
         {"BundleID", "string"},
         {"CachedURLs", "dictionary of int"},
         {"CachedTextures", "dictionary of texture asset name"},
         {"_Main_IASReady", "bool"},
         {"includedScreenIDs", "list of int"},
         {"IAS_AdURL", "string"},
         {"IAS_AdURL_Backscreen", "string"},
         {"Main_BannerURLs", "list of string"},
         {"Main_BannerImageURLs", "list of string"},
         {"Main_BannerTextures", "list of texture asset name"},
         {"_Backscreen_IASReady", "bool"},
         {"Backscreen_AdLimit", "int"},
         {"Backscreen_BannerURLs", "list of string"},
         {"Backscreen_BannerImageURLs", "list of string"},
         {"Backscreen_BannerTextures", "list of texture asset name"},
         {"_InstalledApps", "list of string"},
         {"_MainLastUpdated", "float"},
         {"_BackscreenLastUpdated", "float"},
         {"UseCaching", "bool"},
         {"CacheCleanedThisSession", "bool"},
         {"BackscreenRootNode", "JSON value"},
         {"MainRootNode", "JSON value"},
         {"isAd1", "bool"},
         {"isAd2", "bool"},
         {"isAd3", "bool"},
         {"isAd4", "bool"},
         {"isAd5", "bool"},
         {"Main_IASReady", "bool"},
         {"Backscreen_IASReady", "bool"},
         {"MainLastUpdated", "float"},
         {"BackscreenLastUpdated", "float"},
         {"InstalledApps", "list of string"},
     },
     {
         {"GetAdURL", {K::Int, K::Bool}, kValue},
         {"GetAdTexture", {K::Int, K::Bool}, kValue},
         {"ResetMainBanners", {}},
         {"ResetBackscreenBanners", {}},
         {"ProcessRequest", {K::String}},
         {"FncStartBody", {}},
         {"UpdateInstalledPackages", {}},
         {"FetchMainBanners", {}},
         {"FetchBackscreenBanners", {K::Bool}},
         {"OnIASComplete", {}},
         {"DebugLog", {K::String}},
         {"NeedToDownload", {K::String, K::Int}, kValue},
         {"CleanOldCacheData", {}},
     }},
    {"IAS_Handler",
     {
         {"bannerID", "int"},
         {"backscreen_ad", "bool"},
         {"textureSet", "bool"},
         {"LastUpdated", "float"},
         {"TextureIas", "RawImage reference (object path)"},
     },
     {
         {"FncBtnPress", {}},
         {"LoadTexture", {}},
     }},
    {"JarLoader",
     {
         {"LoggingEnabled", "bool", kStatic},
         {"ScriptReady", "bool", kStatic},
     },
     {
         {"GetPackageList", {K::String}, kValue, kStatic},
         {"GetDensity", {}, kValue, kStatic},
         {"DisplayToastMessage", {K::String}, kNoValue, kStatic},
         {"CancelToastMessage", {}, kNoValue, kStatic},
         {"GetInstance", {}, kNoValue, kStatic},
         {"DebugLog", {K::String}, kNoValue, kStatic},
     }},

};
// clang-format on

TEST(DataModel, EveryMemberIsRegisteredWithItsType) {
    // The EXPECT checks let the loop go on, so one run can report many differing members. The
    // ASSERT checks leave the whole test function, not just this row: after an unknown type or
    // member name, the types further down the table are not looked at until that name is put
    // right.
    for (const auto& row : kDataModel) {
        // Adds the type's name to each failure reported in this pass. The messages below give just
        // the member's name, and names repeat across types: "instance" is a field of several, and
        // ClickSound is an operation of both GameManager and MainMenu.
        SCOPED_TRACE(row.type);
        // Looks the type up by its name as text, so this test needs no C++ header of the game
        // classes. No Engine is created here either: the types have to be in the registry without
        // one.
        const engine::TypeInfo* type = engine::Registry::Get().Find(row.type);
        // Has to stop the test, since the pointer is dereferenced on the next line and in both
        // loops.
        ASSERT_NE(type, nullptr);
        // The read test hands the same types to AddComponent, so a row for a type that is not a
        // component does not belong in this table.
        EXPECT_TRUE(type->isComponent);
        // Each field is found by name, so the rows may stand in another order than the
        // registrations.
        for (const auto& f : row.fields) {
            const engine::FieldInfo* field = type->Field(f.name);
            // Stops before the null pointer would be dereferenced, and names the field, because
            // the trace gives only the type.
            ASSERT_NE(field, nullptr) << "no field " << f.name;
            // Catches a change of a field's type even when its name stays. For example, levelCoins
            // is expected as "list of int"; registered with float elements it would describe
            // itself in other words, as Delays does with "list of float", and fail here.
            EXPECT_EQ(field->type.Describe(), f.type) << f.name;
            // Checked in both directions: a static field registered as an instance field fails,
            // and so does an instance field registered as static. The flag matters to whoever
            // reads the field, because it decides whether a component has to be passed to the
            // getter.
            EXPECT_EQ(field->isStatic, f.isStatic) << f.name;
        }
        // Operations are only inspected, not called, so this loop needs neither a component nor an
        // engine, and rows such as ExitYes or Restart have no effect on the run.
        for (const auto& o : row.ops) {
            const engine::OpInfo* op = type->Op(o.name);
            // Same guard as for the fields: the three checks below read through op.
            ASSERT_NE(op, nullptr) << "no operation " << o.name;
            // ParamKinds reduces the registered operation to its list of argument kinds, which is
            // then compared with the row element by element. A parameter too many or too few fails
            // as surely as a wrong kind: OneParamAnalyticsFunc has to give exactly three strings,
            // ThreeParamAnalyticsFunc seven.
            EXPECT_EQ(engine::testing::ParamKinds(*op), o.params) << o.name;
            // A row without the third entry expects false, so an operation that starts to return
            // something fails here until its row says kValue.
            EXPECT_EQ(op->returnsValue, o.returnsValue) << o.name;
            // Likewise false unless the row says otherwise, so making an operation static, or no
            // longer static, needs a change in the table too.
            EXPECT_EQ(op->isStatic, o.isStatic) << o.name;
        }
    }
}

// A read never needs the component to have started: fields of a fresh component
// on an inactive object, and static fields with no component at all.
TEST(DataModel, EveryFieldAnswersAReadOnAFreshComponent) {
    // Starts from the default configuration and changes a single setting, so the engine otherwise
    // runs as configured by default.
    engine::EngineConfig quiet;
    // Keeps the engine's log lines out of the test output; the checks here do not depend on the
    // log.
    quiet.logToStderr = false;
    // Declared before the holder, so that on leaving the test, also through a failed ASSERT, the
    // holder's handle is released first and the engine is destroyed after it.
    engine::Engine eng(quiet);
    // One object carries a component of each type in the table. They stay on it together until the
    // test ends, so a type added to the table has to be able to share an object with the others.
    auto holder = engine::GameObject::Create("Holder");
    // Has to come before the first AddComponent: each component then joins an object that is
    // already inactive, and the reads meet it before any start-up. For the same reason no frame is
    // stepped in this test. Activating the holder, or adding components first, would test fields
    // that start-up may have filled.
    holder->SetActive(false);
    // Uses the same table as the registration test, so the two cannot drift apart in which members
    // they cover.
    for (const auto& row : kDataModel) {
        SCOPED_TRACE(row.type);
        // Looked up again instead of relying on the other test, as GoogleTest can run either test
        // alone or in shuffled order.
        const engine::TypeInfo* type = engine::Registry::Get().Find(row.type);
        ASSERT_NE(type, nullptr);
        // A type can be described in the registry and still have nothing to construct it with.
        // Checking this first makes such a type fail with a clear cause, before AddComponent is
        // asked for an instance.
        ASSERT_TRUE(type->factory);
        // This overload takes the type as a run-time value, because the table knows its types only
        // by name; the template form with the class in angle brackets would need each class at
        // compile time.
        engine::Component* c = holder->AddComponent(*type);
        // The getters of instance fields receive this pointer, so a null one must not get past
        // this line.
        ASSERT_NE(c, nullptr);
        // Reads only: no field is written and no operation is called, so what one getter returns
        // does not depend on values set earlier in the loop.
        for (const auto& f : row.fields) {
            const engine::FieldInfo* field = type->Field(f.name);
            // Repeated here because this test may run without the first one, and the getter is
            // called through this pointer.
            ASSERT_NE(field, nullptr) << f.name;
            // Static fields get a null component on purpose, which proves that their getters do
            // without one. For HomeScreen, "instance" is read with nullptr and "MediationSdkKey"
            // with c. The choice follows the registry's flag, so a field wrongly registered as
            // static would have its getter called with null. A getter that throws also fails the
            // test, and the remaining fields are then not read.
            const engine::json value = field->get(field->isStatic ? nullptr : c);
            // Asks only that the read gave a proper JSON value; what the value is does not matter.
            // In nlohmann::json a discarded value is the marker for a failed parse and differs
            // from null, so a field that answers null, as an unset reference might, passes this
            // check.
            EXPECT_FALSE(value.is_discarded()) << f.name;
        }
    }
}

}  // namespace
