// The cross-promotion manager against a real HTTP server in the test process:
// feed order and reversal, rotation and its stored keys, installed games and the
// re-runs, the backscreen store-id rule and shuffle, placeholders, resets, and
// every kind of broken feed, which must leave its set not ready without a crash.
#include "crosspromo/ias_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "crosspromo/feed_selection.h"
#include "tests/crosspromo/crosspromo_fixture.h"

namespace crosspromo::testing {
namespace {

using IasManager = CrossPromoWorld;
using Server = engine::testing::TestHttpServer;

// Keeps the order of its arguments, so a comparison with a banner list checks order as well as
// content. Where the banner list is sorted first, the packages here have to be given in
// alphabetical order.
std::vector<std::string> Stores(std::initializer_list<const char*> packages) {
    std::vector<std::string> out;
    for (const char* p : packages) out.push_back(StoreUrl(p));
    return out;
}

// Takes its list by value, so sorting leaves the manager's own list as it was. Used where the
// order is shuffled or is not the point of the check.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The number counts from 0, so screen 1 is key 0 and screen 6 is key 5. The fallback of -99 can't
// be a position in a screen's list, so a key that was not written stands apart from a stored 0.
int StoredSlot(int n) { return engine::prefs().GetInt("IAS_ADSlot_" + std::to_string(n), -99); }

TEST_F(IasManager, ScreensListedFromThreeDownAreReversedSoScreenOneIsBannerOne) {
    Boot();
    server.Put("/ad/1.json", Feed({{"31", "com.Marrowind.c"}, {"21", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}}));
    auto& m = AddManager();
    // Asserted rather than expected: the checks below index into lists that are filled only once
    // the set is ready.
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    EXPECT_EQ(m.Main_BannerURLs, Stores({"com.Marrowind.a", "com.Marrowind.b", "com.Marrowind.c"}));
    ASSERT_EQ(m.Main_BannerTextures.size(), 3u);
    // The image address keeps its "?1" ending in the texture's source, so the text after the
    // question mark has to be part of the comparison.
    EXPECT_EQ(m.Main_BannerTextures[0]->source, server.Url("/img/com.Marrowind.a.png?1"));
    EXPECT_EQ(m.Main_BannerTextures[0]->width, 320);
    // The accessors count banners from 1 while the lists count from 0: banner 1 is element 0 here,
    // and banner 3 is element 2 in the next check.
    EXPECT_EQ(m.GetAdURL(1, false), StoreUrl("com.Marrowind.a"));
    EXPECT_EQ(m.GetAdTexture(3, false), m.Main_BannerTextures[2]);
    EXPECT_GT(m.MainLastUpdated(), 0.0f);
    // Two sets read the same address in this test, one download for the main set and one for the
    // backscreen set, which makes 2.
    EXPECT_EQ(server.Hits("/ad/1.json"), 2) << "each set downloads its feed once";
}

// Screen 1 lists c, b, a in the document; reversed, its eligible entries are a, b, c.
TEST_F(IasManager, RotationWithItsFlagStoresOneTwoZeroAndTakesSecondThirdFirst) {
    Boot();
    server.Put("/ad/1.json", Feed({{"13", "com.Marrowind.c"}, {"12", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}}));
    // The flag belongs to screen 1 and makes a selection write its position back. Without it the
    // stored key would stay as it is and the rounds below would repeat one game.
    auto& m = AddManager("/ad/1.json", [](IAS_Manager& x) { x.isAd1 = true; });
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    // A selection takes the position after the stored one, and with nothing stored it behaves as
    // if 0 were stored. So the run goes 0+1=1 (b), 1+1=2 (c), 2+1=3, which is past the three
    // entries and becomes 0 (a), then 0+1=1 (b) again.
    const struct {
        const char* shown;
        int stored;
    } expected[] = {{"com.Marrowind.b", 1}, {"com.Marrowind.c", 2}, {"com.Marrowind.a", 0}, {"com.Marrowind.b", 1}};
    for (size_t round = 0; round < std::size(expected); ++round) {
        SCOPED_TRACE("selection " + std::to_string(round + 1));
        // The first round checks the selection made at start-up, so the key is pressed only from
        // the second round on.
        if (round > 0) {
            eng->PressKey("G");  // the G key selects the main set again
            Frames(1);
            // Seen after exactly one frame. If readiness stayed set from the round before, the
            // wait below would end at once and the checks would read the old selection.
            EXPECT_FALSE(m.Main_IASReady()) << "a reset clears readiness first";
            ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
        }
        EXPECT_EQ(m.Main_BannerURLs, std::vector<std::string>{StoreUrl(expected[round].shown)});
        EXPECT_EQ(StoredSlot(0), expected[round].stored);
    }
    // Four selections have been made by now, yet the count is still the two downloads of start-up,
    // one for each set.
    EXPECT_EQ(server.Hits("/ad/1.json"), 2) << "resets reuse the held document";
}

// Covers both sides of the wrap with three entries: 2 is the last valid position, so the next one
// would be 3, and 7 lies well outside the list. Both have to end at position 0, game a, without an
// index past the end.
TEST_F(IasManager, StoredPositionAtOrPastTheLastEntrySelectsTheFirst) {
    for (int stored : {2, 7}) {
        SCOPED_TRACE("stored " + std::to_string(stored));
        Boot();
        // Written after Boot and before the manager is added, so that the first selection already
        // finds it.
        engine::prefs().SetInt("IAS_ADSlot_0", stored);
        server.Put("/ad/1.json", Feed({{"13", "com.Marrowind.c"}, {"12", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}}));
        auto& m = AddManager();
        ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
        EXPECT_EQ(m.Main_BannerURLs, Stores({"com.Marrowind.a"}));
        EXPECT_EQ(StoredSlot(0), stored) << "without isAd1 the key is read, never written";
    }
}

// Screen 6 is checked together with five one-entry screens because the two rules differ: screen 6
// holds to its second entry through resets, while a one-entry screen has nowhere to rotate to.
TEST_F(IasManager, ScreenSixAlwaysShowsItsSecondEntryAndAScreenOfOneItsOnly) {
    Boot();
    std::vector<Slot> slots{{"63", "com.Marrowind.s6c"}, {"62", "com.Marrowind.s6b"}, {"61", "com.Marrowind.s6a"}};
    // Adds slots 51, 41, 31, 21 and 11 after the three of screen 6. The document then runs from
    // screen 6 down to 1, and its reversal gives the rising order that the main set accepts.
    for (int s = 5; s >= 1; --s) slots.push_back({std::to_string(s) + "1", "com.Marrowind.s" + std::to_string(s)});
    server.Put("/ad/1.json", Feed(slots));
    // Turns on rotation for screens 1 to 5, so that a choice that stays put on screen 6 can't be
    // explained by rotation being off everywhere.
    auto& m = AddManager("/ad/1.json", [](IAS_Manager& x) { x.isAd1 = x.isAd2 = x.isAd3 = x.isAd4 = x.isAd5 = true; });
    // Three selections would show three different games if screen 6 rotated over its three
    // entries.
    for (int round = 0; round < 3; ++round) {
        if (round > 0) m.ResetMainBanners();
        ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
        // Guards the read of element 5, which is screen 6.
        ASSERT_EQ(m.Main_BannerURLs.size(), 6u);
        // Reversed, screen 6 lists s6a, s6b, s6c: the second is s6b.
        EXPECT_EQ(m.Main_BannerURLs[5], StoreUrl("com.Marrowind.s6b"));
        EXPECT_EQ(m.Main_BannerURLs[0], StoreUrl("com.Marrowind.s1"));
    }
    EXPECT_EQ(StoredSlot(5), -99) << "screen 6 has no flag: its key is never written";
    // With one entry the next position is 0+1=1, which is past the end and goes back to 0, so the
    // flagged screen writes 0 on each selection.
    EXPECT_EQ(StoredSlot(0), 0) << "a screen of one entry always stores 0";
}

// Screen 2 holds nothing but installed games, while screen 1 has one installed game and one that
// is not. The exception made by the re-run must reach screen 2 alone.
TEST_F(IasManager, ScreenWithEveryGameInstalledReRunsShowingAnInstalledGameThere) {
    Boot({"com.Marrowind.b1", "com.Marrowind.b2", "com.Kestrune.a2"});
    // Reversed, this reads a1, a2, b1, b2. On the first pass a1 is the one eligible game of screen
    // 1 and screen 2 has none, which is what causes the re-run.
    server.Put("/ad/1.json", Feed({{"22", "com.Marrowind.b2"},
                                   {"21", "com.Marrowind.b1"},
                                   {"12", "com.Kestrune.a2"},
                                   {"11", "com.Marrowind.a1"}}));
    auto& m = AddManager();
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    EXPECT_TRUE(Has(NewLog(), "All games in slot installed (Main) Screen ID: 2"));
    // Both sides are sorted because this test is about which games count as installed; the order
    // of that list has a test of its own.
    EXPECT_EQ(Sorted(m.InstalledApps()), Sorted({"com.Marrowind.b1", "com.Marrowind.b2", "com.Kestrune.a2"}));
    // Screen 1 still leaves the installed a2 out; screen 2 (b1, b2 reversed) takes its second entry, b2.
    EXPECT_EQ(m.Main_BannerURLs, Stores({"com.Marrowind.a1", "com.Marrowind.b2"}));
}

// Separates two reasons for leaving a game out. An installed game may come back in the re-run, but
// the running game may not, so a screen that lists only the running game can't be filled however
// often the pass repeats.
TEST_F(IasManager, OwnGameIsNeverSelectedAndAScreenOfOnlyItStaysEmptyWithoutEndlessReRuns) {
    Boot({"com.Marrowind.a2"});
    // A third value in a slot gives the store address directly, here that of the running game.
    // Reversed, screen 1 lists the running game, a2 and the running game again, screen 2 only the
    // running game, and screen 3 lists c.
    server.Put("/ad/1.json", Feed({{"31", "com.Marrowind.c"},
                                   {"21", "x", StoreUrl("com.cradle.game")},
                                   {"13", "y", StoreUrl("com.cradle.game")},
                                   {"12", "com.Marrowind.a2"},
                                   {"11", "z", StoreUrl("com.cradle.game")}}));
    auto& m = AddManager();
    // Reaching readiness is itself the proof that the re-runs end, since screen 2 never gets a
    // game.
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    // Read once and kept, because two checks look through the same lines.
    const auto log = NewLog();
    EXPECT_TRUE(Has(log, "All games in slot installed (Main) Screen ID: 2"));
    EXPECT_TRUE(HasPart(log, "Main screen 2 has no game to promote"));
    // Screen 1: only the installed a2 is not this game, and the re-run takes it.
    ASSERT_EQ(m.Main_BannerURLs.size(), 3u);
    EXPECT_EQ(m.Main_BannerURLs[0], StoreUrl("com.Marrowind.a2"));
    EXPECT_EQ(m.Main_BannerURLs[1], "") << "screen 2 keeps its place, empty";
    // The texture list has an empty place at the same index as the address list, so one banner
    // number still fits both lists and screen 3 stays at index 2.
    EXPECT_EQ(m.Main_BannerTextures[1], nullptr);
    EXPECT_EQ(m.Main_BannerURLs[2], StoreUrl("com.Marrowind.c"));
    for (const auto& url : m.Main_BannerURLs) EXPECT_EQ(url.find("com.cradle.game"), std::string::npos);
}

TEST_F(IasManager, IncludedScreensOneAndThreeLeaveTheOthersOnTheBlankPlaceholder) {
    Boot();
    server.Put("/ad/1.json", Feed({{"41", "com.Marrowind.d"},
                                   {"31", "com.Marrowind.c"},
                                   {"21", "com.Marrowind.b"},
                                   {"11", "com.Marrowind.a"}}));
    // The identifiers are screen numbers counted from 1, so screens 1 and 3 are list elements 0
    // and 2.
    auto& m = AddManager("/ad/1.json", [](IAS_Manager& x) { x.includedScreenIDs = {1, 3}; });
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    // The two screens left out still take a place each. Were they dropped, the list would have two
    // elements and banner 3 would be out of range.
    ASSERT_EQ(m.Main_BannerTextures.size(), 4u);
    // Elements 1 and 3 are screens 2 and 4. The 100 by 100 size also tells the placeholder from a
    // served banner, which is 320 wide.
    for (size_t i : {1u, 3u}) {
        EXPECT_EQ(m.Main_BannerTextures[i]->source, "blank");
        EXPECT_EQ(m.Main_BannerTextures[i]->width, 100);
        EXPECT_EQ(m.Main_BannerTextures[i]->height, 100);
    }
    EXPECT_EQ(m.Main_BannerTextures[0]->source, server.Url("/img/com.Marrowind.a.png?1"));
    EXPECT_EQ(m.Main_BannerTextures[2]->source, server.Url("/img/com.Marrowind.c.png?1"));
}

TEST_F(IasManager, BackscreenTakesOneGameForTwoEntriesOfOneStoreId) {
    Boot();
    // Four entries but three games: the second address is the first one with "&ref=feed" added.
    // The plain address is the one that is kept, and three games are just enough for the three
    // banners.
    server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a"},
                                   {"12", "x", StoreUrl("com.Marrowind.a") + "&ref=feed"},
                                   {"13", "com.Marrowind.b"},
                                   {"14", "com.Marrowind.c"}}));
    auto& m = AddManager();
    ASSERT_TRUE(RunUntil([&] { return m.Backscreen_IASReady(); }));
    // The shuffle makes the order unpredictable to this test, so the left side is sorted; the
    // right side is already in alphabetical order.
    EXPECT_EQ(Sorted(m.Backscreen_BannerURLs), Stores({"com.Marrowind.a", "com.Marrowind.b", "com.Marrowind.c"}));
    ASSERT_EQ(m.Backscreen_BannerTextures.size(), 3u);
    // Each store URL keeps its own image through the shuffle.
    for (size_t i = 0; i < 3; ++i) {
        // The text after the equals sign is the package name, and the fixture names the image
        // after it. That lets the expected picture be worked out from the address wherever the
        // shuffle has put it.
        const std::string package = m.Backscreen_BannerURLs[i].substr(m.Backscreen_BannerURLs[i].find('=') + 1);
        EXPECT_EQ(m.Backscreen_BannerTextures[i]->source, server.Url("/img/" + package + ".png?1"));
    }
}

// With b and d installed the first pass finds a and c, one short of the three banners. The re-run
// admits installed games and takes all four, rather than stopping as soon as it has three.
TEST_F(IasManager, BackscreenReRunAddsInstalledGamesUpToTheFullList) {
    Boot({"com.Marrowind.b", "com.Marrowind.d"});
    server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a"},
                                   {"12", "com.Marrowind.b"},
                                   {"13", "com.Marrowind.c"},
                                   {"14", "com.Marrowind.d"}}));
    auto& m = AddManager();
    ASSERT_TRUE(RunUntil([&] { return m.Backscreen_IASReady(); }));
    EXPECT_EQ(Sorted(m.Backscreen_BannerURLs),
              Stores({"com.Marrowind.a", "com.Marrowind.b", "com.Marrowind.c", "com.Marrowind.d"}));
    // Four addresses but three textures: images are loaded for the three banners, while the
    // address list keeps every game found.
    EXPECT_EQ(m.Backscreen_BannerTextures.size(), 3u);
}

TEST_F(IasManager, BackscreenStoreUrlEndingInEqualsSkipsEveryLaterEntry) {
    Boot();
    // The position of the empty store id matters. Entries are taken in document order, so a and
    // the second entry count and b and c are lost; read from the other end, c, b and the second
    // entry would make three and the set would complete.
    server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a"},
                                   {"12", "x", "https://store.example/details?id="},
                                   {"13", "com.Marrowind.b"},
                                   {"14", "com.Marrowind.c"}}));
    auto& m = AddManager();
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    // A set that will not become ready gives no signal to wait for, so some frames have to pass
    // before its absence of readiness means anything.
    Settle();
    // Two games, and the re-run still finds only those two: the set stays not ready.
    EXPECT_FALSE(m.Backscreen_IASReady());
    EXPECT_TRUE(HasPart(NewLog(), "the feed has 2 games for 3 banners"));
}

TEST_F(IasManager, BackscreenShuffleFollowsTheSeed) {
    std::vector<std::vector<std::string>> picks;
    for (int run = 0; run < 2; ++run) {
        // Nothing is installed and both runs use seed 11, so the same five games reach the shuffle
        // in the same order and the random draws are all that could differ.
        Boot({}, 11);
        server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a"},
                                       {"12", "com.Marrowind.b"},
                                       {"13", "com.Marrowind.c"},
                                       {"14", "com.Marrowind.d"},
                                       {"15", "com.Marrowind.e"}}));
        auto& m = AddManager();
        ASSERT_TRUE(RunUntil([&] { return m.Backscreen_IASReady(); }));
        picks.push_back(m.Backscreen_BannerURLs);
    }
    // Compared unsorted, since the order is the result under test. The size check below rules out
    // two empty lists agreeing with each other.
    EXPECT_EQ(picks[0], picks[1]);
    EXPECT_EQ(picks[0].size(), 5u);
}

// The shuffle draws from a stream of its own: when a feed happens to arrive never
// moves the game's own random draws (the wheel, the reminders) in a seeded run.
TEST_F(IasManager, BackscreenShuffleLeavesTheGamesRandomDrawsAlone) {
    // The control run: five draws from seed 11 with no manager in the world.
    Boot({}, 11);
    std::vector<int> untouched;
    for (int i = 0; i < 5; ++i) untouched.push_back(engine::random().Range(0, 1000000));

    Boot({}, 11);
    server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a"},
                                   {"12", "com.Marrowind.b"},
                                   {"13", "com.Marrowind.c"},
                                   {"14", "com.Marrowind.d"}}));
    auto& m = AddManager();
    // The draws below have to come after the shuffle. Taken before it, they would match the
    // control run whichever stream the shuffle used.
    ASSERT_TRUE(RunUntil([&] { return m.Backscreen_IASReady(); }));
    std::vector<int> after;
    for (int i = 0; i < 5; ++i) after.push_back(engine::random().Range(0, 1000000));
    // A single draw taken from the game's stream would shift the values by one place, so equality
    // of all five shows that none was taken.
    EXPECT_EQ(after, untouched);
    // Shows that the shuffle really had four games to order, so the equality above is not the
    // result of a pass that did nothing.
    EXPECT_EQ(m.Backscreen_BannerURLs.size(), 4u);
}

TEST_F(IasManager, ResetBeforeReadyDoesNothing) {
    Boot();
    // The delayed answer keeps both sets in the middle of their fetch while the two resets are
    // called.
    server.PutSlow("/ad/1.json", Feed({{"11", "com.Marrowind.a"}}), 200);
    auto& m = AddManager();
    // One frame lets the manager start its fetches; the delayed feed is still outstanding after
    // it.
    Frames(1);
    m.ResetMainBanners();
    m.ResetBackscreenBanners();
    ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
    // Leaves time for a wrongly started second selection to finish, which would show up below as a
    // second banner or a third download.
    Settle();
    EXPECT_EQ(m.Main_BannerURLs, Stores({"com.Marrowind.a"})) << "one selection, not two";
    EXPECT_EQ(m.Main_BannerTextures.size(), 1u);
    EXPECT_EQ(server.Hits("/ad/1.json"), 2);
}

TEST_F(IasManager, FeedWithoutSlotsMakesMainReadyEmptyAndBackscreenNeverReady) {
    // A missing list and an empty list must behave alike. Both are valid documents, unlike the
    // broken feeds of the next test.
    for (const char* feed : {R"({"other": 1})", R"({"slots": []})"}) {
        SCOPED_TRACE(feed);
        Boot();
        server.Put("/ad/1.json", feed);
        auto& m = AddManager();
        // The main set has no minimum, so zero screens is a finished selection. The backscreen set
        // needs three games and therefore can't finish with none.
        ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
        Settle();
        EXPECT_TRUE(m.Main_BannerURLs.empty());
        EXPECT_TRUE(m.Main_BannerTextures.empty());
        EXPECT_FALSE(m.Backscreen_IASReady());
        EXPECT_TRUE(HasPart(NewLog(), "the feed has 0 games for 3 banners")) << "one re-run, then it ends";
        EXPECT_FALSE(m.CacheCleanedThisSession) << "the cleaning waits for both sets";
    }
}

// Every broken feed ends both fetches: neither set becomes ready, nothing crashes.
TEST_F(IasManager, BrokenFeedsLeaveBothSetsNotReady) {
    struct Case {
        const char* name;
        // A function rather than a body text, because some cases need an error status or a cut-off
        // answer, which no body can express.
        std::function<void(Server&)> serve;
    };
    // The body is captured by value: the returned function is stored in the table and called
    // later, when the argument of this call no longer exists.
    const auto put = [](std::string body) { return [body](Server& s) { s.Put("/ad/1.json", body); }; };
    // Cases go from transport failures through text that doesn't parse to single fields of the
    // wrong type. The last one has three different games, enough for the backscreen set, so the
    // missing image address is what stops it and not a lack of games.
    const Case cases[] = {
        {"404", [](Server& s) { s.PutStatus("/ad/1.json", 404); }},
        {"500", [](Server& s) { s.PutStatus("/ad/1.json", 500); }},
        {"truncated", [](Server& s) { s.PutTruncated("/ad/1.json", R"({"slots": [)"); }},
        {"not served", [](Server&) {}},
        {"not JSON", put("slots: nope")},
        {"malformed JSON", put(R"({"slots": [{"slotid": "11", "adurl": )")},
        {"a list", put(R"([{"slotid": "11"}])")},
        {"slots not a list", put(R"({"slots": {"slotid": "11"}})")},
        {"entry not an object", put(R"({"slots": ["11"]})")},
        {"no slotid", put(R"({"slots": [{"adurl": "https://s/?id=a", "imgurl": "http://h/a.png"}]})")},
        {"no adurl", put(R"({"slots": [{"slotid": "11", "imgurl": "http://h/a.png"}]})")},
        {"slotid a number", put(R"({"slots": [{"slotid": 11, "adurl": "https://s/?id=a", "imgurl": "http://h/a.png"}]})")},
        {"short slotid", put(R"({"slots": [{"slotid": "1", "adurl": "https://s/?id=a", "imgurl": "http://h/a.png"}]})")},
        {"no digit", put(R"({"slots": [{"slotid": "x1", "adurl": "https://s/?id=a", "imgurl": "http://h/a.png"}]})")},
        {"imgurl a number", put(R"({"slots": [{"slotid": "11", "adurl": "https://s/?id=a", "imgurl": 5}]})")},
        {"no imgurl", put(R"({"slots": [{"slotid": "11", "adurl": "https://s/?id=a"}, {"slotid": "12", "adurl": "https://s/?id=b"}, {"slotid": "13", "adurl": "https://s/?id=c"}]})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        c.serve(server);
        auto& m = AddManager();
        // Neither set gives a signal when its fetch ends in failure, so the test lets a fixed
        // stretch pass and then looks.
        Settle(10);
        EXPECT_FALSE(m.Main_IASReady());
        EXPECT_FALSE(m.Backscreen_IASReady());
    }
}

// Faults that only the main set's own rules catch; the backscreen set still completes.
TEST_F(IasManager, MainOnlyFaultsLeaveTheMainSetNotReady) {
    struct Case {
        const char* name;
        std::vector<Slot> slots;
    };
    // The screen rules apply to the reversed list, so read each case backwards: the second gives
    // screens 2, 2, 1, the third 1, 2, 1 and the fourth 1, 1, 3. Screens have to start at 1 and
    // rise without a gap or a return.
    const Case cases[] = {
        {"screen 0", {{"01", "com.Marrowind.a"}, {"02", "com.Marrowind.b"}, {"03", "com.Marrowind.c"}}},
        {"screens 2 then 1 after reversal", {{"11", "com.Marrowind.a"}, {"21", "com.Marrowind.b"}, {"22", "com.Marrowind.c"}}},
        {"screen 1 comes back", {{"11", "com.Marrowind.a"}, {"21", "com.Marrowind.b"}, {"12", "com.Marrowind.c"}}},
        {"screen 3 without screen 2", {{"31", "com.Marrowind.a"}, {"11", "com.Marrowind.b"}, {"12", "com.Marrowind.c"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        server.Put("/ad/1.json", Feed(c.slots));
        auto& m = AddManager();
        // Each case lists three different games, which is all the backscreen set asks for, since
        // it pays no heed to the order of screen numbers. Its readiness also shows that the feed
        // arrived and parsed.
        ASSERT_TRUE(RunUntil([&] { return m.Backscreen_IASReady(); }));
        Settle();
        EXPECT_FALSE(m.Main_IASReady());
        EXPECT_TRUE(HasPart(NewLog(), "IAS main feed refused"));
    }
}

// Image addresses must be of the feed's own kind: a downloaded feed cannot make
// the game read a local file, and nothing but http(s) and file is fetched.
TEST_F(IasManager, ImageAddressOfAnotherKindThanTheFeedEndsTheFetch) {
    // Covers a local file, another network scheme, an address with no scheme at all and inline
    // data. None of them is an http(s) address like the feed's.
    for (const char* img : {"file:///etc/passwd", "ftp://h/a.png", "/img/a.png", "data:image/png;base64,AAAA"}) {
        SCOPED_TRACE(img);
        Boot();
        // All three entries carry the bad address, so whichever game is picked meets it. Three
        // games also bring the backscreen set as far as its images; with fewer it would stop for
        // another reason.
        server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a", "", img},
                                       {"12", "com.Marrowind.b", "", img},
                                       {"13", "com.Marrowind.c", "", img}}));
        auto& m = AddManager();
        Settle(10);
        EXPECT_FALSE(m.Main_IASReady());
        EXPECT_FALSE(m.Backscreen_IASReady());
        EXPECT_TRUE(HasPart(NewLog(), "is not a http(s) address like the feed's own"));
    }
}

TEST_F(IasManager, FileFeedMayNameOnlyFileImages) {
    Boot();
    const std::string banner = dir / "a.png";
    engine::testing::WriteFile(banner, SampleBanner());
    // Builds the document by hand because the test has to choose the image address itself: a file
    // address for the good feed and a web address for the bad one.
    const auto feedWith = [&](const std::string& img) {
        return json{{"slots", {{{"slotid", "11"}, {"adurl", StoreUrl("com.Marrowind.a")}, {"imgurl", img}}}}}.dump();
    };
    engine::testing::WriteFile(dir / "good.json", feedWith("file://" + banner + "?4"));
    engine::testing::WriteFile(dir / "bad.json", feedWith(server.Url("/img/a.png")));
    {
        // The callback puts the same file address on both sets in place of a path on the server.
        auto& m = AddManager("", [&](IAS_Manager& x) { x.IAS_AdURL = x.IAS_AdURL_Backscreen = "file://" + (dir / "good.json"); });
        ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
        EXPECT_EQ(m.Main_BannerTextures.at(0)->source, "file://" + banner + "?4");
    }
    // Starts a new world for the second feed. The reference to the first manager ended with its
    // block, so nothing below can use it by mistake.
    Boot();
    auto& m = AddManager("", [&](IAS_Manager& x) { x.IAS_AdURL = x.IAS_AdURL_Backscreen = "file://" + (dir / "bad.json"); });
    Settle(10);
    EXPECT_FALSE(m.Main_IASReady());
    EXPECT_TRUE(HasPart(NewLog(), "is not a file address like the feed's own"));
    // The refusal comes before any request: the web image named by the bad feed was not asked for.
    EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(IasManager, SlowFeedAndImagesThatFailStillComplete) {
    Boot();
    const std::string feed = Feed({{"11", "com.Marrowind.a"}, {"12", "com.Marrowind.b"}, {"13", "com.Marrowind.c"}});
    // Image b arrives with a success status but can't be decoded, and image c is missing
    // altogether. Together with the good image a they cover both ways an image can fail without
    // ending the fetch.
    server.Put("/img/com.Marrowind.b.png", "this is not a picture", "image/png");
    server.PutStatus("/img/com.Marrowind.c.png", 404);
    server.PutSlow("/ad/1.json", feed, 300);
    auto& m = AddManager();
    ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
    // All entries belong to screen 1, so the main set has a single banner, while the backscreen
    // set loads all three images and meets both failures.
    EXPECT_EQ(m.Main_BannerTextures.size(), 1u);
    EXPECT_EQ(m.Backscreen_BannerTextures.size(), 3u) << "a failed image still gives a banner";
    EXPECT_TRUE(m.CacheCleanedThisSession) << "both sets ready: the cleaning has run";
}

TEST_F(IasManager, WarmResetOfBothSetsDownloadsNothing) {
    Boot();
    // Three screens of one game each: both sets show the same three images.
    server.Put("/ad/1.json", Feed({{"31", "com.Marrowind.c"}, {"21", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}}));
    auto& m = AddManager();
    ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
    // Taken after both sets are ready, so whatever the count gains later comes from the resets.
    const int hits = server.TotalHits();
    m.ResetMainBanners();
    m.ResetBackscreenBanners();
    // Checked with no frame in between, so a request started by either reset would still be active
    // and couldn't have finished unseen.
    EXPECT_EQ(engine::http().active(), 0u) << "every image comes from the memory cache";
    // One frame is enough because nothing has to be waited for. More frames would hide a reset
    // that takes longer than it should.
    Frames(1);
    EXPECT_TRUE(BothReady(m));
    EXPECT_EQ(server.TotalHits(), hits);
}

TEST_F(IasManager, FeedAddressesComeFromTheRunConfig) {
    Boot({}, 7, json{{"crosspromo", {{"feedUrl", "http://127.0.0.1:1/a.json"}}}});
    auto go = engine::GameObject::Create("IAS_Manager");
    // The component is added directly, without the helper that gives it a feed path, so the
    // addresses can come from the run config alone. They are read back before any frame runs, so
    // they must be set by the time AddComponent returns.
    auto* m = go->AddComponent<IAS_Manager>();
    EXPECT_EQ(m->IAS_AdURL, "http://127.0.0.1:1/a.json");
    // With no backscreen address in the config, the backscreen set falls back to the main one. The
    // second half of the test gives both and expects them to stay apart.
    EXPECT_EQ(m->IAS_AdURL_Backscreen, "http://127.0.0.1:1/a.json");
    EXPECT_EQ(IAS_Manager::Instance.Get(), m);
    Boot({}, 7, json{{"crosspromo", {{"feedUrl", "http://h/a.json"}, {"backscreenFeedUrl", "http://h/b.json"}}}});
    auto go2 = engine::GameObject::Create("IAS_Manager");
    auto* m2 = go2->AddComponent<IAS_Manager>();
    EXPECT_EQ(m2->IAS_AdURL, "http://h/a.json");
    EXPECT_EQ(m2->IAS_AdURL_Backscreen, "http://h/b.json");
}

// The installed list is the first maker's packages, then the second's, read at
// start-up and read again whenever a fetch of either set completes.
TEST_F(IasManager, InstalledAppsComeMakerByMakerAndAreReadAgainAfterEveryCompletedFetch) {
    Boot({"com.Kestrune.k1", "com.Marrowind.m1", "com.other.x", "com.Marrowind.m2"});
    server.Put("/ad/1.json", Feed({{"11", "com.Marrowind.a"}, {"12", "com.Marrowind.b"}, {"13", "com.Marrowind.c"}}));
    auto& m = AddManager();
    // Installed order is k1, m1, x, m2. Grouping by maker moves m1 and m2 to the front, keeps
    // their order, puts k1 after them and drops x, which belongs to neither maker.
    const std::vector<std::string> expected{"com.Marrowind.m1", "com.Marrowind.m2", "com.Kestrune.k1"};
    Frames(1);
    EXPECT_EQ(m.InstalledApps(), expected) << "read before the first frame";
    ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
    for (const bool backscreen : {false, true}) {
        SCOPED_TRACE(backscreen ? "backscreen reset" : "main reset");
        // Plants a value that the device doesn't report, so the expected list can return only
        // through a new read.
        m.SetInstalledApps({"com.stale.entry"});
        if (backscreen)
            m.ResetBackscreenBanners();
        else
            m.ResetMainBanners();
        // Only one set was reset and the other is still ready, so this waits for the fetch of the
        // one under test.
        ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
        EXPECT_EQ(m.InstalledApps(), expected) << "read again when the fetch completes";
    }
}

// A refused thread attach leaves the bridge without handles: no package list, so
// installed games are promoted like any other.
TEST_F(IasManager, WithoutTheNativeLayerNoGameCountsAsInstalled) {
    // Reversed, screen 1 lists a, b, c; b is installed.
    const std::string feed = Feed({{"13", "com.Marrowind.c"}, {"12", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}});
    // With b known as installed the eligible games are a and c, and the second is c. With no
    // package list all three are eligible, and the second is b. The shown game therefore tells
    // whether the list was used.
    const struct {
        bool attach;
        const char* shown;  // the second eligible entry
        size_t installed;
    } cases[] = {{true, "com.Marrowind.c", 1}, {false, "com.Marrowind.b", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attach ? "attach accepted" : "attach refused");
        // Set before Boot, so that the world comes up with the attach already accepted or refused.
        nativeAttach = c.attach;
        Boot({"com.Marrowind.b"});
        server.Put("/ad/1.json", feed);
        auto& m = AddManager();
        ASSERT_TRUE(RunUntil([&] { return m.Main_IASReady(); }));
        EXPECT_EQ(m.InstalledApps().size(), c.installed);
        EXPECT_EQ(m.Main_BannerURLs, Stores({c.shown}));
    }
}

// Old cache files go once per run, right after both sets have first become ready:
// not while one set is still not ready, and not again after later resets.
TEST_F(IasManager, OldCacheFilesAreCleanedOnceWhenBothSetsAreFirstReady) {
    const std::string folder = dir / "data/image-cache";
    // Creates a file last written 31 days before the run's clock, one day past the 30-day limit.
    // The age is measured from the engine's clock because the cleaning goes by that clock and not
    // by the machine's.
    const auto plantOld = [&](const std::string& name) {
        using namespace std::chrono;
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + name;
        engine::testing::WriteFile(path, "x");
        const auto now = file_clock::from_sys(sys_seconds(seconds(engine::clock().Now().seconds)));
        std::filesystem::last_write_time(path, now - hours(24 * 31));
        return path;
    };
    const std::string feed = Feed({{"11", "com.Marrowind.a"}, {"12", "com.Marrowind.b"}, {"13", "com.Marrowind.c"}});

    // The backscreen feed is missing: only the main set becomes ready.
    Boot();
    // Planted after Boot, since its age is worked out from the running engine's clock, and before
    // the manager exists, so the file is there for any cleaning.
    const std::string kept = plantOld("old_1.png");
    server.Put("/ad/1.json", feed);
    auto& halfReady = AddManager("/ad/1.json", [&](IAS_Manager& x) { x.IAS_AdURL_Backscreen = server.Url("/none.json"); });
    ASSERT_TRUE(RunUntil([&] { return halfReady.Main_IASReady(); }));
    // Gives a cleaning that wrongly follows the main set alone time to run before the file is
    // looked for.
    Settle();
    EXPECT_FALSE(halfReady.Backscreen_IASReady());
    EXPECT_FALSE(halfReady.CacheCleanedThisSession);
    EXPECT_TRUE(std::filesystem::exists(kept));

    // The new world keeps the planted file on disk and the feed on the server, so the one
    // difference from the first half is that the backscreen set now has a feed too.
    Boot();
    auto& m = AddManager();
    ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
    EXPECT_TRUE(m.CacheCleanedThisSession);
    EXPECT_FALSE(std::filesystem::exists(kept)) << "cleaned when both sets are ready";
    EXPECT_TRUE(std::filesystem::exists(folder + "/com.Marrowind.a_1.png")) << "files of this run stay";
    // Just as old as the first file, so its survival can't come from its age; it stays because the
    // cleaning has already run.
    const std::string later = plantOld("later_1.png");
    m.ResetMainBanners();
    m.ResetBackscreenBanners();
    ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
    EXPECT_TRUE(std::filesystem::exists(later)) << "the cleaning runs once per run";
}

// The accessors' lines, and the backscreen pass's line per entry (its screen
// number) and per loaded image (the number of backscreen textures so far).
TEST_F(IasManager, AccessorsAndTheBackscreenPassWriteTheirLines) {
    Boot();
    server.Put("/ad/1.json", Feed({{"31", "com.Marrowind.c"}, {"21", "com.Marrowind.b"}, {"11", "com.Marrowind.a"}}));
    auto& m = AddManager();
    ASSERT_TRUE(RunUntil([&] { return BothReady(m); }));
    auto log = NewLog();
    // The plain numbers are screen numbers in document order, 3, 2, 1. The others count the
    // backscreen textures as each image is added, from 1 to 3.
    for (const char* line : {"3", "2", "1", "test>>>>>>1", "test>>>>>>2", "test>>>>>>3"})
        EXPECT_TRUE(Has(log, line)) << line;

    // The log shows the banner number as it was passed, 2, while the address comes from element 1.
    EXPECT_EQ(m.GetAdURL(2, true), m.Backscreen_BannerURLs[1]);
    log = NewLog();
    EXPECT_TRUE(Has(log, "BannerIndex>>>>>>>>>>>2"));

    EXPECT_EQ(m.GetAdTexture(1, false), m.Main_BannerTextures[0]);
    log = NewLog();
    EXPECT_TRUE(Has(log, "GetAdTexture requested! bannerIndex:1, isBackscreen:False"));
    EXPECT_TRUE(Has(log, "COUNT IS>>>>>>>>>>>>>>3")) << "the backscreen count, for either set";

    EXPECT_EQ(m.GetAdTexture(3, true), m.Backscreen_BannerTextures[2]);
    EXPECT_TRUE(Has(NewLog(), "GetAdTexture requested! bannerIndex:3, isBackscreen:True"));
}

TEST(IasFeedSelection, StoreIdIsTheTextBetweenTheFirstTwoEquals) {
    // The id ends at the next equals sign and not at an ampersand, so in the second case "&x"
    // stays part of it. An address that ends in its equals sign has an empty id, which is
    // different from having none, as in the last case.
    EXPECT_EQ(StoreIdOf("https://s/details?id=com.a.b"), "com.a.b");
    EXPECT_EQ(StoreIdOf("https://s/details?id=com.a.b&x=1"), "com.a.b&x");
    EXPECT_EQ(StoreIdOf("https://s/details?id="), "");
    EXPECT_EQ(StoreIdOf("https://s/details"), std::nullopt);
}

TEST(IasFeedSelection, OnlyWebAndStoreLinksOpen) {
    // The capital letters check that the scheme is compared without regard to case.
    for (const char* ok : {"https://s/x", "http://s/x", "market://details?id=a", "HTTPS://S/X"})
        EXPECT_TRUE(IsOpenableUrl(ok)) << ok;
    // The bare "market:" shows that the scheme name alone is not enough, and "/local" that an
    // address without a scheme is refused.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "intent://x", "", "market:", "/local"})
        EXPECT_FALSE(IsOpenableUrl(bad)) << bad;
}

}  // namespace
}  // namespace crosspromo::testing
