// Reminder notifications: the service initialised at start and on every return,
// one reminder per departure with the app's name, a text drawn without the last
// one, a delay of 4 or 5 hours, fixed icons and data; seeded draws replay; the
// scene data rule; and the driver's `notifications` list of what was scheduled.
#include "frontend/push_notification.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/driver.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/platform/platform.h"
#include "engine/platform/random.h"
#include "sdk/local_notifications.h"

namespace {

using frontend::PushNotification;
using nlohmann::json;
using sdk::ScheduledNotification;

// Step length for every frame run by hand here. The tests count frames and never wait for the
// hours of a delay, which are only read back from the record.
constexpr double kFrame = 1.0 / 60;

// Drives one component through focus changes on a private engine and reads the results back from
// the notification service's record. Boot must come first in each test, since the helpers use the
// engine it makes. Calling it again within a test starts over with a new engine, and the tests
// then expect a record holding only the new run's reminders.
class Reminders : public testing::Test {
protected:
    // A fresh engine with one PushNotification holding `texts`, run for one frame.
    void Boot(std::vector<std::string> texts, uint64_t seed = 7) {
        // Both handles point into the old engine's objects, so they are cleared before that engine
        // is destroyed.
        holder = nullptr;
        push = nullptr;
        eng.reset();  // engines nest: the previous one must go before the next is made
        engine::EngineConfig cfg;
        // The expected draws are rebuilt from this seed, so any other use of the engine's
        // generator before or between departures would shift them and break the comparison.
        cfg.seed = seed;
        cfg.logToStderr = false;
        cfg.app.displayName = "Cradle Test";
        eng = std::make_unique<engine::Engine>(cfg);
        holder = engine::GameObject::Create("Reminders");
        push = holder->AddComponent<PushNotification>();
        // The texts are in place before the first frame runs, so the component starts with its
        // data already set, as it would from a scene.
        push->notificationText = std::move(texts);
        eng->Frame(kFrame);
    }
    // The reminder is already recorded when SetFocus returns; the frame afterwards only moves the
    // frame count on. Leave and Return therefore cost one frame each, which the stamp expectations
    // rely on.
    void Leave() {
        eng->SetFocus(false);
        eng->Frame(kFrame);
    }
    void Return() {
        eng->SetFocus(true);
        eng->Frame(kFrame);
    }
    sdk::LocalNotifications& service() { return sdk::localNotifications(); }
    // Returns a reference to the live record, oldest first, so it grows with later departures and
    // must not be kept across another Boot.
    const std::deque<ScheduledNotification>& sent() { return service().scheduled(); }
    // (hours, text) of every reminder so far.
    std::vector<std::pair<int, std::string>> Draws() {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& n : sent()) out.emplace_back(n.delayHours, n.text);
        return out;
    }
    // Counts from the start of the current engine, so errors logged during Boot are included.
    int Errors() {
        int n = 0;
        for (const auto& e : eng->platform().log.entries()) n += e.level == engine::LogLevel::Error;
        return n;
    }

    // Declared before the handles because members are destroyed in reverse order: holder goes
    // first, while the engine still exists.
    std::unique_ptr<engine::Engine> eng;
    engine::Ref<engine::GameObject> holder;
    PushNotification* push = nullptr;
};

TEST_F(Reminders, StartInitialisesTheServiceAndSchedulesNothing) {
    Boot({"A", "B"});
    EXPECT_EQ(service().initializeCalls(), 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Reminders, ALossOfFocusSchedulesExactlyOneReminderWithTheFixedItems) {
    Boot({"Come back", "spare"});
    // Calls SetFocus directly instead of Leave, to show that the reminder exists before another
    // frame runs and that the two signals together still give one.
    eng->SetFocus(false);  // focus lost, then the pause that goes with it
    ASSERT_EQ(sent().size(), 1u);
    const ScheduledNotification& n = sent().front();
    EXPECT_EQ(n.title, "Cradle Test");  // the app's display name
    EXPECT_EQ(n.text, "Come back");
    EXPECT_TRUE(n.delayHours == 4 || n.delayHours == 5) << n.delayHours;
    EXPECT_EQ(n.smallIcon, "icon_1");
    EXPECT_EQ(n.largeIcon, "icon_0");
    EXPECT_EQ(n.data, "Opened from Notification");
    EXPECT_EQ(service().initializeCalls(), 1);  // leaving does not initialise
}

TEST_F(Reminders, GainingFocusInitialisesAgainAndSchedulesNothing) {
    Boot({"A", "B"});
    Leave();
    Return();
    EXPECT_EQ(service().initializeCalls(), 2);
    EXPECT_EQ(sent().size(), 1u);
    Return();  // already focused: no notification, nothing new
    EXPECT_EQ(service().initializeCalls(), 2);
}

TEST_F(Reminders, LeavingTwiceSchedulesTwoEachFromItsOwnDeparture) {
    Boot({"A", "B"});
    Leave();
    Return();
    for (int i = 0; i < 30; ++i) eng->Frame(kFrame);
    Leave();
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_LT(sent()[0].stamp.seq, sent()[1].stamp.seq);
    EXPECT_EQ(sent()[0].stamp.frame, 1u);  // stamped when focus went, before the next frame
    // Boot ends at frame 1, Leave and Return bring it to 3, and the 30 idle frames to 33. The
    // second departure is stamped there, before its own frame.
    EXPECT_EQ(sent()[1].stamp.frame, 33u);
    for (const auto& n : sent()) EXPECT_TRUE(n.delayHours == 4 || n.delayHours == 5) << n.delayHours;
}

TEST_F(Reminders, WithThreeTextsOnlyTheFirstTwoAreEverSentAndBothDelaysOccur) {
    Boot({"first", "second", "never"});
    std::set<std::string> texts;
    std::set<int> hours;
    // The seed is fixed, so these 200 rounds give the same result on each run; the number is large
    // enough for both texts and both delays to turn up.
    for (int i = 0; i < 200; ++i) {
        Leave();
        Return();
    }
    ASSERT_EQ(sent().size(), 200u);
    for (const auto& n : sent()) {
        texts.insert(n.text);
        hours.insert(n.delayHours);
    }
    EXPECT_EQ(texts, (std::set<std::string>{"first", "second"}));
    EXPECT_EQ(hours, (std::set<int>{4, 5}));
}

TEST_F(Reminders, TheDrawIsHoursThenIndexFromTheEnginesGenerator) {
    const struct {
        std::vector<std::string> texts;
        uint64_t seed;
    } cases[] = {{{"a", "b", "c", "d", "e"}, 3}, {{"a", "b", "c"}, 11}, {{"only"}, 5}, {{"a", "b"}, 99}};
    for (const auto& c : cases) {
        Boot(c.texts, c.seed);
        for (int i = 0; i < 12; ++i) {
            Leave();
            Return();
        }
        // The same draws, made on a generator with the same seed.
        engine::Random r(c.seed);
        std::vector<std::pair<int, std::string>> expected;
        for (int i = 0; i < 12; ++i) {
            // The upper bound is exclusive, so this gives 4 or 5. The order matters: drawing the
            // index first would pair different generator values with each reminder.
            const int h = r.Range(4, 6);
            // With five texts this is Range(0, 4), giving 0 to 3, so the last is left out. With
            // two it can only give 0, and with one the range is empty and must still yield 0.
            const int index = r.Range(0, static_cast<int>(c.texts.size()) - 1);
            expected.emplace_back(h, c.texts[static_cast<size_t>(index)]);
        }
        EXPECT_EQ(Draws(), expected) << "seed " << c.seed << ", " << c.texts.size() << " texts";
    }
}

TEST_F(Reminders, ASeededRunReplaysItsChoices) {
    auto run = [this](uint64_t seed) {
        Boot({"a", "b", "c", "d"}, seed);
        for (int i = 0; i < 20; ++i) {
            Leave();
            Return();
        }
        return Draws();
    };
    const auto first = run(42);
    EXPECT_EQ(run(42), first);
    // Four texts leave three to choose from, times two delays, so 20 reminders have 6^20 possible
    // sequences and a chance match between seeds is negligible.
    EXPECT_NE(run(43), first);
}

TEST_F(Reminders, ASingleTextIsAlwaysSent) {
    Boot({"only"});
    for (int i = 0; i < 10; ++i) {
        Leave();
        Return();
    }
    ASSERT_EQ(sent().size(), 10u);
    for (const auto& n : sent()) EXPECT_EQ(n.text, "only");
}

TEST_F(Reminders, WithoutTextsNothingIsScheduledAndAnErrorIsLogged) {
    Boot({});
    Leave();
    EXPECT_TRUE(sent().empty());
    // The total covers Boot as well, so starting without texts must log nothing and the departure
    // exactly one error.
    EXPECT_EQ(Errors(), 1);
    Return();
    EXPECT_EQ(service().initializeCalls(), 2);  // initialising still happens
}

TEST_F(Reminders, AnInactiveHolderHearsNoFocusChange) {
    Boot({"A", "B"});
    holder->SetActive(false);
    Leave();
    EXPECT_TRUE(sent().empty());
}

// --- Scene data ----------------------------------------------------------------------

TEST(RemindersSceneData, TextsLoadFromTheSceneAndAtLeastOneIsRequired) {
    engine::Engine eng;
    const struct {
        json texts;
        bool ok;
    } cases[] = {{json::array({"Come back", "spare"}), true}, {json::array({"one"}), true}, {json::array(), false}};
    for (const auto& c : cases) {
        // A minimal scene of one object with one component. The explicit json::array calls keep
        // the lists as arrays, since nlohmann may read nested braces of string-led pairs as an
        // object.
        const json doc = {{"objects", json::array({{{"name", "Reminders"},
                                                    {"components", json::array({{{"type", "PushNotification"},
                                                                                 {"notificationText", c.texts}}})}}})}};
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(doc, "Test.json", faults);
        EXPECT_EQ(scene != nullptr, c.ok) << c.texts;
        if (c.ok) {
            // GoogleTest evaluates the streamed part only on failure, when the list is not empty,
            // so front() is never called on an empty vector.
            EXPECT_TRUE(faults.empty()) << faults.front();
        } else {
            // Stops here unless there is exactly one fault, which keeps the faults[0] below in
            // range.
            ASSERT_EQ(faults.size(), 1u) << c.texts;
            EXPECT_NE(faults[0].find("PushNotification.notificationText: needs at least one text"), std::string::npos)
                << faults[0];
        }
    }
}

// --- The driver's list ---------------------------------------------------------------

TEST_F(Reminders, TheDriverListsRemindersSinceItsLastAnswer) {
    Boot({"Come back", "spare"});
    cradle::Driver driver(*eng);
    // Uses EXPECT because ASSERT returns void and cannot appear in a lambda that returns a value.
    auto answer = [&driver](const std::string& line) {
        std::string out;
        EXPECT_TRUE(driver.Execute(line, out)) << line << " -> " << out;
        return json::parse(out);
    };
    EXPECT_EQ(answer("notifications")["value"], json::array());
    answer("focus false");
    answer("focus true");
    answer("frames 2");
    answer("focus false");
    // Each query moves the driver's mark forward, so the answer is kept in a variable; asking
    // again would return an empty list.
    const json two = answer("notifications")["value"];
    ASSERT_EQ(two.size(), 2u) << two;
    for (size_t i = 0; i < 2; ++i) {
        const ScheduledNotification& n = sent()[i];
        // Compares whole objects, so a missing or additional key fails too. The text is known
        // because two texts always draw index 0.
        EXPECT_EQ(two[i],
                  json({{"seq", n.stamp.seq}, {"frame", n.stamp.frame}, {"realtime", n.stamp.realtime},
                        {"title", "Cradle Test"}, {"text", "Come back"}, {"delayHours", n.delayHours},
                        {"smallIcon", "icon_1"}, {"largeIcon", "icon_0"}, {"data", "Opened from Notification"}}))
            << i;
    }
    // The focus commands run no frame themselves: Boot leaves the count at 1 and "frames 2" takes
    // it to 3.
    EXPECT_EQ(two[1]["frame"], 3);
    EXPECT_EQ(answer("notifications")["value"], json::array());  // nothing new since
    std::string out;
    // The command takes no argument, so a trailing word must be refused.
    EXPECT_FALSE(driver.Execute("notifications now", out));
}

}  // namespace
