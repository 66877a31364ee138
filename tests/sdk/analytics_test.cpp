// The analytics stand-in: events in memory with their journal stamps, the lines of
// analytics.ndjson, reading since a sequence number, and one service per engine.
#include "sdk/analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/platform.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::TempDir;
using sdk::Analytics;
using sdk::AnalyticsEvent;
using sdk::AnalyticsParams;

// With the default empty directory the engine has no file access and events stay in memory; tests
// that read the written file pass a directory.
engine::EngineConfig Quiet(std::string dataDir = {}) {
    engine::EngineConfig c;
    c.dataDir = std::move(dataDir);
    c.logToStderr = false;
    return c;
}

// The newline that ends the last line adds no empty entry, so the size is the number of lines
// written. A blank line in between would count.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> Names(const std::vector<AnalyticsEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
}

// An event takes the next number of the journal it shares with the rest of the run, so numbers
// rise but may have gaps: the first event gets 1, the bare Next() uses up 2, and the second event
// gets 3. Parameters are compared as a list, which makes their order part of the check.
TEST(AnalyticsEvents, KeepNameParamsInOrderAndJournalStamps) {
    engine::Journal journal;
    Analytics a(journal, nullptr);
    a.LogEvent("LevelSelection", {{"ButtonName", "Level"}, {"LevelIndex", "3"}});
    journal.Next();  // something else of the run, a log line say, takes a number
    a.LogEvent("MainMenu", {{"ButtonName", "Play"}});

    ASSERT_EQ(a.events().size(), 2u);
    EXPECT_EQ(a.events()[0].stamp.seq, 1u);
    EXPECT_EQ(a.events()[1].stamp.seq, 3u);
    EXPECT_EQ(a.events()[0].params, (AnalyticsParams{{"ButtonName", "Level"}, {"LevelIndex", "3"}}));
    EXPECT_EQ(a.events()[1].params, (AnalyticsParams{{"ButtonName", "Play"}}));
}

// Nothing is merged, filtered or refused: two identical events are two entries, and an empty value
// or even an empty name is stored.
TEST(AnalyticsEvents, RepeatsAndEmptyValuesAreKeptAsSent) {
    engine::Journal journal;
    Analytics a(journal, nullptr);
    for (int i = 0; i < 2; ++i) a.LogEvent("ButtonPressed", {{"ScreenName", "GamePlay"}, {"ButtonName", ""}});
    a.LogEvent("", {});
    ASSERT_EQ(a.events().size(), 3u);
    EXPECT_EQ(a.events()[0].params, a.events()[1].params);
    EXPECT_EQ(a.events()[2].name, "");
}

// The number given is exclusive and needn't belong to an event. With events at 1, 3 and 5, both 1
// and 2 give B and C, 3 gives only C, and 5 or anything larger gives an empty list.
TEST(AnalyticsEvents, SinceGivesTheEventsAfterASequenceNumber) {
    engine::Journal journal;
    Analytics a(journal, nullptr);
    for (const char* n : {"A", "B", "C"}) {
        a.LogEvent(n, {});
        journal.Next();
    }
    // Events carry 1, 3 and 5; the numbers between belong to others.
    const struct {
        uint64_t since;
        std::vector<std::string> names;
    } cases[] = {
        {0, {"A", "B", "C"}}, {1, {"B", "C"}}, {2, {"B", "C"}}, {3, {"C"}}, {5, {}}, {99, {}},
    };
    // All cases ask the same object, so reading must not use up the events.
    for (const auto& c : cases) EXPECT_EQ(Names(a.Since(c.since)), c.names) << "since " << c.since;
}

// The third argument limits how many events are held. With room for two, logging C pushes out A,
// and Since(0) returns what is left without any sign of the gap.
TEST(AnalyticsEvents, KeepsOnlyTheLatestInMemory) {
    engine::Journal journal;
    Analytics a(journal, nullptr, 2);
    for (const char* n : {"A", "B", "C"}) a.LogEvent(n, {});
    EXPECT_EQ(Names(a.Since(0)), (std::vector<std::string>{"B", "C"}));
}

// The check is counted at once, but its answer never comes from inside the call: the callback runs
// in the next frame. Callers can therefore finish their own setup after asking. The status is set
// beforehand because the test wants a result other than the default.
TEST(AnalyticsStartUp, TheDependencyCheckEndsInALaterFrameWithTheStatusAndEventsAreTakenMeanwhile) {
    engine::Engine eng(Quiet());
    auto& a = sdk::analytics();
    a.dependencyStatus = sdk::DependencyStatus::UnavailableUpdateRequired;
    std::vector<sdk::DependencyStatus> ended;
    a.CheckDependencies([&](sdk::DependencyStatus s) { ended.push_back(s); });
    a.LogEvent("Early", {});  // events are taken whatever the service's state
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(a.dependencyChecks(), 1);
    eng.Frame(1.0 / 60);
    EXPECT_EQ(ended, (std::vector<sdk::DependencyStatus>{sdk::DependencyStatus::UnavailableUpdateRequired}));
    EXPECT_EQ(a.events().size(), 1u);
}

// A value that isn't a known status name, or isn't text at all, leaves the status at Available and
// logs an error. Names must match exactly, so "missing" is refused where "UnavailableMissing" is
// taken. Leaving the setting out is no error.
TEST(AnalyticsStartUp, TheRunConfigSetsWhatTheCheckFinds) {
    struct Case {
        const char* config;
        sdk::DependencyStatus status;
        bool error;
    };
    const Case cases[] = {
        {R"({})", sdk::DependencyStatus::Available, false},
        {R"({"analytics": {"dependencies": "UnavailableMissing"}})", sdk::DependencyStatus::UnavailableMissing, false},
        {R"({"analytics": {"dependencies": "Available"}})", sdk::DependencyStatus::Available, false},
        {R"({"analytics": {"dependencies": "missing"}})", sdk::DependencyStatus::Available, true},
        {R"({"analytics": {"dependencies": 3}})", sdk::DependencyStatus::Available, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        engine::EngineConfig config = Quiet();
        config.raw = nlohmann::json::parse(c.config);
        engine::Engine eng(config);
        // The service is asked for before the log is searched, so an error logged while it is
        // being set up is already there to be found.
        EXPECT_EQ(sdk::analytics().dependencyStatus, c.status);
        bool error = false;
        for (const auto& e : eng.platform().log.Since(0)) error = error || e.level == engine::LogLevel::Error;
        EXPECT_EQ(error, c.error);
    }
    // Each status must survive being written as a name and parsed again, as the config uses those
    // same names.
    for (auto s : {sdk::DependencyStatus::Available, sdk::DependencyStatus::UnavailableMissing,
                   sdk::DependencyStatus::UnavailableUpdateRequired, sdk::DependencyStatus::UnavailableOther})
        EXPECT_EQ(sdk::ParseDependencyStatus(sdk::DependencyStatusName(s)), s);
}

// The text is compared whole, which fixes the member order; a plain nlohmann::json object would
// sort the members by name and put "frame" first. Parameters are pairs in an array rather than an
// object, which keeps their order and leaves room for repeated names.
TEST(AnalyticsJsonLine, HasTheMembersInOrder) {
    AnalyticsEvent e{{7, 120, 2.5}, "LevelComplete", {{"LevelIndex", "3"}, {"Mode", "x\"y"}}};
    EXPECT_EQ(Analytics::JsonLine(e),
              R"({"seq":7,"frame":120,"realtime":2.5,"name":"LevelComplete","params":[["LevelIndex","3"],["Mode","x\"y"]]})");
    // A zero time is still written as 0.0, and no parameters as an empty array, so every line has
    // the same members.
    AnalyticsEvent none{{1, 0, 0}, "Empty", {}};
    EXPECT_EQ(Analytics::JsonLine(none), R"({"seq":1,"frame":0,"realtime":0.0,"name":"Empty","params":[]})");
}

// The byte ff can't occur in UTF-8, and c3 needs a second byte that isn't there. By default
// nlohmann's dump throws on such text; here each bad byte has to become the replacement character,
// ef bf bd, so that the line is still valid JSON.
TEST(AnalyticsJsonLine, TextThatIsNotUtf8IsReplacedNotRefused) {
    AnalyticsEvent e{{1, 0, 0}, "Bad\xff", {{"p", "\xc3"}}};
    const std::string line = Analytics::JsonLine(e);
    // With exceptions turned off, a failed parse gives a discarded value, and the assertion below
    // can then print the offending line.
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << line;
    EXPECT_EQ(parsed["name"], "Bad\xef\xbf\xbd");
}

// --- The service of an engine run ---------------------------------------------------

TEST(AnalyticsService, AppendsOneLinePerEventToTheDataDirectory) {
    // Declared before the engine so that it is destroyed after it: the engine may still have files
    // open in the directory until it ends.
    TempDir dir;
    engine::Engine eng(Quiet(dir.path().string()));
    eng.Frame(0.5);
    sdk::analytics().LogEvent("LevelComplete", {{"LevelIndex", "3"}});
    eng.Frame(0.5);
    sdk::analytics().LogEvent("SkipLevel", {{"LevelIndex", "4"}});

    // Read while the engine is still running, so each line must have reached the file by now and
    // not only at shutdown.
    const auto lines = Lines(ReadFile(dir / Analytics::kFileName));
    const auto& events = sdk::analytics().events();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(lines[i], Analytics::JsonLine(events[i]));
    // The second event was logged after two frames of 0.5 s, which gives frame 2 and a real time
    // of 1.0.
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second["frame"], 2);
    EXPECT_EQ(second["realtime"], 1.0);
    EXPECT_EQ(second["params"], nlohmann::json::parse(R"([["LevelIndex","4"]])"));
}

TEST(AnalyticsService, AFileThatCannotBeWrittenIsReportedOnceAndEventsStayInMemory) {
    TempDir dir;
    // A directory that bears the file's name makes opening the file fail on every platform,
    // without touching permissions.
    std::filesystem::create_directories(dir.path() / Analytics::kFileName);  // in the way of the file
    engine::Engine eng(Quiet(dir.path().string()));
    sdk::analytics().LogEvent("A", {});
    sdk::analytics().LogEvent("B", {});
    EXPECT_EQ(sdk::analytics().events().size(), 2u);
    int warnings = 0;
    // Counts only warnings that name the file, so that unrelated ones can't hide a missing or
    // doubled report. Two events were logged, yet one warning is expected.
    for (const auto& e : eng.platform().log.entries())
        if (e.level == engine::LogLevel::Warning && e.text.find(Analytics::kFileName) != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST(AnalyticsService, WithoutADataDirectoryEventsStayInMemory) {
    engine::Engine eng(Quiet());
    // Confirms the precondition: if the engine had file access after all, the test would prove
    // nothing about running without it.
    ASSERT_EQ(engine::files(), nullptr);
    sdk::analytics().LogEvent("A", {});
    EXPECT_EQ(sdk::analytics().events().size(), 1u);
}

// Callers may keep the pointer for as long as the engine runs; frames neither replace the service
// nor clear its events.
TEST(AnalyticsService, StaysTheSameAcrossFrames) {
    engine::Engine eng(Quiet());
    Analytics* first = &sdk::analytics();
    first->LogEvent("A", {});
    for (int i = 0; i < 5; ++i) eng.Frame(1.0 / 60);
    EXPECT_EQ(&sdk::analytics(), first);
    EXPECT_EQ(sdk::analytics().events().size(), 1u);
}

TEST(AnalyticsService, EachEngineRunStartsAfresh) {
    // Engines made one after another in the same place: the second must not
    // inherit the first one's events, nor its journal.
    for (int run = 0; run < 3; ++run) {
        engine::Engine eng(Quiet());
        // Only the middle run has a frame, so the test covers both a run that follows one without
        // frames and a run that follows one with a frame.
        if (run == 1) eng.Frame(1.0 / 60);
        EXPECT_TRUE(sdk::analytics().events().empty()) << "run " << run;
        EXPECT_EQ(sdk::analytics().dependencyChecks(), 0) << "run " << run;
        EXPECT_FALSE(sdk::analytics().collectionEnabled()) << "run " << run;
        // A check without a callback is accepted. No frame follows it in any of the runs, so each
        // engine also ends with its check still open, and the next must start at zero again.
        sdk::analytics().CheckDependencies(nullptr);
        sdk::analytics().SetCollectionEnabled(true);
        sdk::analytics().LogEvent("Run", {{"n", std::to_string(run)}});
        // Number 1 shows that the journal began again too, and that neither the check nor the
        // switch above takes a number.
        EXPECT_EQ(sdk::analytics().events().front().stamp.seq, 1u) << "run " << run;
    }
}

// The service belongs to the innermost living engine. The inner one starts empty, and once its
// scope ends the same call gives the outer service back with its events untouched.
TEST(AnalyticsService, NestedEnginesKeepTheirOwn) {
    engine::Engine outer(Quiet());
    sdk::analytics().LogEvent("Outer", {});
    {
        engine::Engine inner(Quiet());
        EXPECT_TRUE(sdk::analytics().events().empty());
        sdk::analytics().LogEvent("Inner", {});
    }
    EXPECT_EQ(Names(sdk::analytics().Since(0)), (std::vector<std::string>{"Outer"}));
}

}  // namespace
