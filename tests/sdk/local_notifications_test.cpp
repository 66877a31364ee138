// The local-notification stand-in: reminders in memory with their journal stamps,
// reading since a sequence number, the pending reminders of notifications.json
// kept across runs with the same data directory (one per id, none whose time has
// come), a damaged or unwritable file, and one service per engine.
#include "sdk/local_notifications.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/platform.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::TempDir;
using engine::testing::WriteFile;
using nlohmann::json;
using sdk::LocalNotifications;
using sdk::ScheduledNotification;

// With the default empty dataDir the engine has no file storage and reminders live in memory
// alone. Turning stderr off does not empty the engine's log, which LogLines still reads.
engine::EngineConfig Quiet(std::string dataDir = {}) {
    engine::EngineConfig c;
    c.dataDir = std::move(dataDir);
    c.logToStderr = false;
    return c;
}

// Fills the fields that most tests do not care about. Calls that leave `id` out share kDefaultId,
// so in notifications.json each one replaces the one before; tests that want several entries kept
// there pass distinct ids.
void ScheduleText(LocalNotifications& n, const std::string& text, int hours = 4,
                  int id = LocalNotifications::kDefaultId) {
    n.Schedule("Cradle", text, hours, "icon_1", "icon_0", "Opened from Notification", id);
}

// Keeps the list's order, so comparing the result checks order and duplicates as well as content.
std::vector<std::string> Texts(const std::vector<ScheduledNotification>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.text);
    return out;
}

// The texts of the entries of notifications.json, or a failure when it is not an array.
std::vector<std::string> FileTexts(const TempDir& dir) {
    // With exceptions off, a malformed file parses to a discarded value, which is not an array and
    // so ends in the failure below instead of a throw.
    const json doc = json::parse(ReadFile(dir / LocalNotifications::kFileName), nullptr, false);
    std::vector<std::string> out;
    if (!doc.is_array()) {
        // ADD_FAILURE rather than an ASSERT macro, since those return void and cannot be used in a
        // function with a result.
        ADD_FAILURE() << "notifications.json is not a JSON array";
        return out;
    }
    // An entry without a text yields a marker instead of being skipped, so it shows up in the
    // comparison.
    for (const auto& e : doc) out.push_back(e.value("text", "<no text>"));
    return out;
}

// Log lines of `level` that mention `part`.
int LogLines(engine::Engine& eng, engine::LogLevel level, const std::string& part) {
    // Matches the exact level and any substring: a search for the file's name also counts lines
    // that name its ".damaged" copy.
    int n = 0;
    for (const auto& e : eng.platform().log.entries())
        if (e.level == level && e.text.find(part) != std::string::npos) ++n;
    return n;
}

// --- The service itself -------------------------------------------------------------

TEST(LocalNotificationsSchedule, KeepsEveryItemAndAJournalStamp) {
    engine::Journal journal;
    LocalNotifications n(journal, nullptr);
    n.Schedule("Cradle", "Come back", 5, "icon_1", "icon_0", "Opened from Notification");
    // Takes number 2, so the second reminder must carry 3: stamps come from the shared journal,
    // not from a count of reminders.
    journal.Next();  // a log line, say, takes a number in between
    n.Schedule("Cradle", "Come back", 4, "icon_1", "icon_0", "Opened from Notification");

    ASSERT_EQ(n.scheduled().size(), 2u);  // the same reminder twice is two reminders
    const ScheduledNotification& first = n.scheduled()[0];
    EXPECT_EQ(first.stamp.seq, 1u);
    EXPECT_EQ(first.title, "Cradle");
    EXPECT_EQ(first.text, "Come back");
    EXPECT_EQ(first.delayHours, 5);
    EXPECT_EQ(first.smallIcon, "icon_1");
    EXPECT_EQ(first.largeIcon, "icon_0");
    EXPECT_EQ(first.data, "Opened from Notification");
    EXPECT_EQ(n.scheduled()[1].stamp.seq, 3u);
    EXPECT_EQ(n.scheduled()[1].delayHours, 4);
}

// A negative delay is clamped when the reminder is stored: -3 becomes 0.
TEST(LocalNotificationsSchedule, ADelayBelowZeroIsShownAtOnce) {
    engine::Journal journal;
    LocalNotifications n(journal, nullptr);
    ScheduleText(n, "late", -3);
    EXPECT_EQ(n.scheduled().front().delayHours, 0);
}

TEST(LocalNotificationsSchedule, SinceGivesTheRemindersAfterASequenceNumber) {
    engine::Journal journal;
    LocalNotifications n(journal, nullptr);
    for (const char* t : {"A", "B", "C"}) {
        ScheduleText(n, t);
        journal.Next();
    }
    // Reminders carry 1, 3 and 5; the numbers between belong to others.
    const struct {
        uint64_t since;
        std::vector<std::string> texts;
    } cases[] = {{0, {"A", "B", "C"}}, {1, {"B", "C"}}, {2, {"B", "C"}}, {4, {"C"}}, {5, {}}, {99, {}}};
    for (const auto& c : cases) EXPECT_EQ(Texts(n.Since(c.since)), c.texts) << "since " << c.since;
}

TEST(LocalNotificationsSchedule, KeepsOnlyTheLatestInMemory) {
    engine::Journal journal;
    // The third argument caps the reminders held in memory. With a cap of 2, scheduling C pushes
    // out A, the oldest.
    LocalNotifications n(journal, nullptr, 2);
    for (const char* t : {"A", "B", "C"}) ScheduleText(n, t);
    EXPECT_EQ(Texts(n.Since(0)), (std::vector<std::string>{"B", "C"}));
}

TEST(LocalNotificationsInitialize, IsRecordedAndLeavesRemindersScheduled) {
    engine::Journal journal;
    LocalNotifications n(journal, nullptr);
    EXPECT_FALSE(n.initialized());
    ScheduleText(n, "early");  // the service takes a reminder whatever its state
    n.Initialize();
    // A second call is counted but changes nothing else: the service stays initialized and "early"
    // stays scheduled.
    n.Initialize();
    EXPECT_TRUE(n.initialized());
    EXPECT_EQ(n.initializeCalls(), 2);
    EXPECT_EQ(Texts(n.Since(0)), (std::vector<std::string>{"early"}));
}

TEST(LocalNotificationsJsonEntry, HasTheMembersInOrder) {
    // The inner braces are the stamp: seq 7, frame 120, realtime 2.5. The time to fire is the
    // struct's last member, though the JSON puts it before the icons.
    ScheduledNotification n{{7, 120, 2.5}, 3,        "Cradle", "Say \"hi\"", 5, "icon_1", "icon_0",
                            "Opened from Notification", "2026-12-22T15:00:00"};
    // Compared as text, because nlohmann::json sorts object keys when it parses and the order of
    // the members would be lost.
    EXPECT_EQ(LocalNotifications::JsonEntry(n),
              R"({"seq":7,"frame":120,"realtime":2.5,"id":3,"title":"Cradle","text":"Say \"hi\"","delayHours":5,)"
              R"("fireAt":"2026-12-22T15:00:00","smallIcon":"icon_1","largeIcon":"icon_0",)"
              R"("data":"Opened from Notification"})");
}

TEST(LocalNotificationsJsonEntry, TextThatIsNotUtf8IsReplacedNotRefused) {
    // The byte ff can never occur in UTF-8, and c3 starts a two-byte sequence that is cut off
    // here. nlohmann's dump throws on such text by default, so the entry has to be written with
    // replacement.
    ScheduledNotification n{{1, 0, 0}, 0, "Bad\xff", "\xc3", 4, "", "", "", ""};
    const json parsed = json::parse(LocalNotifications::JsonEntry(n), nullptr, false);
    ASSERT_FALSE(parsed.is_discarded());
    // The three bytes are U+FFFD, the replacement character, in UTF-8.
    EXPECT_EQ(parsed["title"], "Bad\xef\xbf\xbd");
}

// --- notifications.json in the data directory ---------------------------------------

TEST(NotificationsFile, IsAJsonArrayOfTheEntriesInOrder) {
    // Declared before the engine, here and in the tests below, so that it is destroyed after it
    // and the directory outlives the engine using it.
    TempDir dir;
    engine::Engine eng(Quiet(dir.path().string()));
    // Two frames of 0.5 s put B at frame 2 and realtime 1.0; 0.5 is exact in binary, so the sum
    // can be compared for equality.
    eng.Frame(0.5);
    ScheduleText(sdk::localNotifications(), "A", 4, 1);
    eng.Frame(0.5);
    ScheduleText(sdk::localNotifications(), "B", 5, 2);

    const json doc = json::parse(ReadFile(dir / LocalNotifications::kFileName), nullptr, false);
    ASSERT_TRUE(doc.is_array()) << ReadFile(dir / LocalNotifications::kFileName);
    ASSERT_EQ(doc.size(), 2u);
    const auto& kept = sdk::localNotifications().scheduled();
    // Parsing both sides leaves the file free to use its own whitespace and line breaks.
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(doc[i], json::parse(LocalNotifications::JsonEntry(kept[i])));
    EXPECT_EQ(doc[1]["frame"], 2);
    EXPECT_EQ(doc[1]["realtime"], 1.0);
    EXPECT_EQ(doc[1]["delayHours"], 5);
    EXPECT_EQ(LogLines(eng, engine::LogLevel::Error, LocalNotifications::kFileName), 0);
}

TEST(NotificationsFile, ARunWithTheSameDataDirectoryKeepsWhatIsStillPending) {
    TempDir dir;
    {
        // The inner scope ends the first run before the second engine starts, so its reminders can
        // only come back through the file.
        engine::Engine first(Quiet(dir.path().string()));
        ScheduleText(sdk::localNotifications(), "first run A", 4, 1);
        ScheduleText(sdk::localNotifications(), "first run B", 4, 2);
    }
    {
        engine::Engine second(Quiet(dir.path().string()));
        EXPECT_TRUE(sdk::localNotifications().scheduled().empty());  // memory is per run
        ScheduleText(sdk::localNotifications(), "second run", 4, 3);
        EXPECT_EQ(LogLines(second, engine::LogLevel::Error, LocalNotifications::kFileName), 0);
    }
    EXPECT_EQ(FileTexts(dir), (std::vector<std::string>{"first run A", "first run B", "second run"}));
    // The second run accepted the first run's file as sound and did not set it aside.
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(LocalNotifications::kFileName) + ".damaged")));
}

// As on a phone, a reminder replaces the pending one of its id; scheduled() still
// lists every call, as the driver reports them.
TEST(NotificationsFile, AReminderReplacesThePendingOneOfItsId) {
    TempDir dir;
    engine::Engine eng(Quiet(dir.path().string()));
    ScheduleText(sdk::localNotifications(), "default 1");
    ScheduleText(sdk::localNotifications(), "seven", 4, 7);
    ScheduleText(sdk::localNotifications(), "default 2");
    ScheduleText(sdk::localNotifications(), "default 3", 5);
    // A replaced reminder moves to the end instead of keeping its place: "default 1" stood first,
    // but "default 3" comes after "seven".
    EXPECT_EQ(FileTexts(dir), (std::vector<std::string>{"seven", "default 3"}));
    EXPECT_EQ(sdk::localNotifications().scheduled().size(), 4u);
}

// A reminder whose time has come has been shown and leaves the file; the others
// stay. The times are the run's local clock.
TEST(NotificationsFile, RemindersWhoseTimeHasComeAreDropped) {
    TempDir dir;
    engine::EngineConfig config = Quiet(dir.path().string());
    // A fixed start makes the due times exact: 10:00 plus 4 and 5 hours is 14:00 and 15:00. No
    // frame runs in this test, so frame time does not move the clock.
    config.clock = "2026-12-22T10:00:00";
    engine::Engine eng(config);
    ScheduleText(sdk::localNotifications(), "at 14", 4, 1);
    ScheduleText(sdk::localNotifications(), "at 15", 5, 2);
    const json doc = json::parse(ReadFile(dir / LocalNotifications::kFileName));
    EXPECT_EQ(doc[0]["fireAt"], "2026-12-22T14:00:00");
    EXPECT_EQ(doc[1]["fireAt"], "2026-12-22T15:00:00");

    // The first two cases sit on either side of the limit: one second before 14:00 the reminder is
    // still pending, at 14:00:00 exactly its time has come. A day later both are past.
    const struct {
        const char* now;
        std::vector<std::string> texts;  // after one more reminder of id 3
    } cases[] = {
        {"2026-12-22T13:59:59", {"at 14", "at 15", "new"}},
        {"2026-12-22T14:00:00", {"at 15", "new"}},
        {"2026-12-23T10:00:00", {"new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        // Puts both original reminders back, since the previous case dropped some and added "new".
        WriteFile(dir / LocalNotifications::kFileName, doc.dump());
        eng.platform().clock.Set(*engine::DateTime::Parse(c.now));
        // Setting the clock alone is not what is tested: the file is expected to be pruned once
        // another reminder is scheduled.
        ScheduleText(sdk::localNotifications(), "new", 4, 3);
        EXPECT_EQ(FileTexts(dir), c.texts);
    }
}

// Leaving the app thousands of times leaves one pending reminder, and a file of
// thousands that an older build wrote (entries without id or time) shrinks to one
// at the next reminder.
TEST(NotificationsFile, ManyDeparturesLeaveOneReminderAndAnOldLongFileShrinks) {
    TempDir dir;
    json old = json::array();
    // These entries carry neither an id nor a due time, yet none may survive the reminders
    // scheduled below.
    for (int i = 0; i < 4700; ++i)
        old.push_back({{"seq", i}, {"title", "Cradle"}, {"text", "old " + std::to_string(i)}, {"delayHours", 4}});
    WriteFile(dir / LocalNotifications::kFileName, old.dump());
    engine::Engine eng(Quiet(dir.path().string()));
    for (int i = 0; i < 3000; ++i) {
        ScheduleText(sdk::localNotifications(), "leave " + std::to_string(i));
        // All 3000 frames add up to 50 seconds, far below the 4-hour delay, so it is replacement
        // by id, not expiry, that keeps the list at one.
        eng.Frame(1.0 / 60);
    }
    EXPECT_EQ(FileTexts(dir), (std::vector<std::string>{"leave 2999"}));
    EXPECT_LT(std::filesystem::file_size(dir / LocalNotifications::kFileName), 400u);
}

TEST(NotificationsFile, ABlankFileIsAnEmptyList) {
    TempDir dir;
    // Whitespace alone is not valid JSON, so a blank file needs its own treatment to avoid being
    // reported as damaged.
    WriteFile(dir / LocalNotifications::kFileName, " \n\t\r\n");
    engine::Engine eng(Quiet(dir.path().string()));
    ScheduleText(sdk::localNotifications(), "A");
    EXPECT_EQ(FileTexts(dir), (std::vector<std::string>{"A"}));
    EXPECT_EQ(LogLines(eng, engine::LogLevel::Error, LocalNotifications::kFileName), 0);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. PrintTo shows it in place of the raw content, which may not be valid UTF-8.
struct DamagedCase {
    const char* name;
    const char* content;
    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

// Damage comes in three kinds: text that does not parse (Truncated, NotJson, NotUtf8, TwoArrays),
// valid JSON that is not an array (AnObject, ANumber), and an array whose elements are not objects
// (NotReminders).
const DamagedCase kDamaged[] = {
    {"Truncated", "[\n  {\"seq\":1,\"text\":\"cut"},
    {"NotJson", "reminders: none"},
    {"AnObject", "{\"seq\":1}"},
    {"ANumber", "7"},
    {"NotUtf8", "[\"\xff\"]"},
    {"TwoArrays", "[] []"},
    {"NotReminders", "[1, \"two\"]"},
};

class DamagedFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsMovedAsideWithAnErrorAndANewListStarts) {
    TempDir dir;
    const std::string file = dir / LocalNotifications::kFileName;
    const std::string aside = file + ".damaged";
    WriteFile(file, GetParam().content);
    engine::Engine eng(Quiet(dir.path().string()));
    ScheduleText(sdk::localNotifications(), "A", 4, 1);
    // By now the first reminder has set the damaged file aside and started a new one, so this call
    // must add to that list and log no second error.
    ScheduleText(sdk::localNotifications(), "B", 4, 2);

    EXPECT_EQ(FileTexts(dir), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ReadFile(aside), GetParam().content);  // nothing of it is lost
    EXPECT_EQ(LogLines(eng, engine::LogLevel::Error, "notifications.json.damaged"), 1);
    EXPECT_EQ(sdk::localNotifications().scheduled().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// A taken ".damaged" name leads to a numbered one, here "-2", so both the older and the newer
// content survive.
TEST(NotificationsFile, AnEarlierDamagedCopyIsNotOverwritten) {
    TempDir dir;
    const std::string file = dir / LocalNotifications::kFileName;
    WriteFile(file + ".damaged", "older");
    WriteFile(file, "newer{");
    engine::Engine eng(Quiet(dir.path().string()));
    ScheduleText(sdk::localNotifications(), "A");
    EXPECT_EQ(ReadFile(file + ".damaged"), "older");
    EXPECT_EQ(ReadFile(file + ".damaged-2"), "newer{");
    EXPECT_EQ(FileTexts(dir), (std::vector<std::string>{"A"}));
}

TEST(NotificationsFile, AFileThatCannotBeReadIsReportedOnceAndRemindersStayInMemory) {
    TempDir dir;
    // A directory under the file's name exists but cannot be read as a file, which sets this apart
    // from a missing or damaged file: it is left in place, and the log gets a warning, not an
    // error.
    std::filesystem::create_directories(dir.path() / LocalNotifications::kFileName);  // in the way of the file
    engine::Engine eng(Quiet(dir.path().string()));
    ScheduleText(sdk::localNotifications(), "A");
    // The second reminder meets the same obstacle and must not add a second warning.
    ScheduleText(sdk::localNotifications(), "B");
    EXPECT_EQ(sdk::localNotifications().scheduled().size(), 2u);
    EXPECT_EQ(LogLines(eng, engine::LogLevel::Warning, LocalNotifications::kFileName), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / LocalNotifications::kFileName));
}

TEST(NotificationsFile, WithoutADataDirectoryRemindersStayInMemory) {
    engine::Engine eng(Quiet());
    // Makes sure the case is really the one without storage before anything is scheduled.
    ASSERT_EQ(engine::files(), nullptr);
    ScheduleText(sdk::localNotifications(), "A");
    EXPECT_EQ(sdk::localNotifications().scheduled().size(), 1u);
}

// --- The service of an engine run ---------------------------------------------------

TEST(LocalNotificationsService, StaysTheSameAcrossFrames) {
    engine::Engine eng(Quiet());
    // Compares addresses, so a service rebuilt between frames would be noticed even if it held
    // equal contents.
    LocalNotifications* first = &sdk::localNotifications();
    ScheduleText(*first, "A");
    for (int i = 0; i < 5; ++i) eng.Frame(1.0 / 60);
    EXPECT_EQ(&sdk::localNotifications(), first);
    EXPECT_EQ(sdk::localNotifications().scheduled().size(), 1u);
}

TEST(LocalNotificationsService, EachEngineRunStartsAfresh) {
    for (int run = 0; run < 3; ++run) {
        // Each engine is destroyed at the end of its pass, before the next one is built, and the
        // service's state must go with it.
        engine::Engine eng(Quiet());
        EXPECT_TRUE(sdk::localNotifications().scheduled().empty()) << "run " << run;
        EXPECT_FALSE(sdk::localNotifications().initialized()) << "run " << run;
        sdk::localNotifications().Initialize();
        ScheduleText(sdk::localNotifications(), "run " + std::to_string(run));
        // The journal starts over as well, and 1 also shows that Initialize() took no number from
        // it.
        EXPECT_EQ(sdk::localNotifications().scheduled().front().stamp.seq, 1u) << "run " << run;
    }
}

}  // namespace
