// The scripted driver in-process: one script over the fixture scenes
// (tests/fixtures/driver), checked answer by answer, covering every command
// group; then the exit status, quit, silent lines and the first scene.
//
//   Menu:          Probe [DriverProbe count 5, target Canvas/Title]
//                  Canvas / Title [Text], Panel (inactive) [Text],
//                           "Open Button" [Button -> Panel.SetActive true],
//                           "Locked Button" [Button, not interactable],
//                           "Level Buttons" / 3 [Button -> Probe DriverProbe.Add 3]
//                  Ball [BoxCollider, DriverProbe], Keeper [DriverProbe]
//   Second Scene:  Dormant (inactive) [DriverProbe count 7], Runner [DriverProbe, Text]
#include "app/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "engine/ui/quality_settings.h"
#include "tests/app/driver_probe.h"

namespace {

using nlohmann::json;

// Starts from the CRADLE_SOURCE_DIR macro rather than the working directory, so it does not matter
// where the tests are started.
std::string FixtureDir() { return std::string(CRADLE_SOURCE_DIR) + "/tests/fixtures/driver"; }

// A session over the fixture scenes with a fixed clock and seed, and its driver.
struct DriverRun {
    // Declared before the driver, which works on this session's engine: members are destroyed in
    // reverse order, so the driver goes first.
    cradle::Session session;
    std::unique_ptr<cradle::Driver> driver;
    std::vector<std::string> faults;
    bool opened = false;

    // Opens the session at once. Without arguments it starts in the fixture's first scene, Menu;
    // the arguments choose another first scene, another scenes directory or more configuration. A
    // failed open leaves driver null and the reasons in faults, so a test must check opened before
    // it uses driver.
    explicit DriverRun(std::string firstScene = "", std::string scenesDir = FixtureDir(), json config = json::object()) {
        cradle::SessionOptions options;
        std::string error;
        // Written after the caller's config has arrived, so these two values win over its own.
        // Rows rely on the clock: the script's first answer is 2026-12-22T10:00:00, a Tuesday.
        config["clock"] = "2026-12-22T10:00:00";
        config["seed"] = 1;
        EXPECT_TRUE(engine::EngineConfig::FromJson(config, options.config, error)) << error;
        options.scenesDir = std::move(scenesDir);
        options.firstScene = std::move(firstScene);
        opened = session.Open(options, faults);
        if (opened) driver = std::make_unique<cradle::Driver>(session.engine());
    }
};

// std::getline drops the newline and yields nothing after the last one, so two answers that each
// end in a newline give two entries and empty text gives none. The size can therefore be compared
// with the number of answers.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// `actual` holds every member of `expected` with the same value (numbers within
// 1e-5); an "errorHas" member asks for a part of the error text.
void ExpectMatches(const json& actual, const json& expected, const std::string& where) {
    // The kind of the expected value picks the comparison. Objects and lists recurse, with the
    // place added to "where", so a failure names something like value[0].type after the script
    // line. An ASSERT ends only the call it stands in: when one nested member is wrong, the
    // caller's loop still goes on to the next.
    if (expected.is_object()) {
        ASSERT_TRUE(actual.is_object()) << where << ": expected an object, got " << actual.dump();
        // Only the expected members are walked, so extra ones in the answer pass: a row asking for
        // active false matches an answer that also gives a path and a name.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // "errorHas" is the tests' own key and not a member of an answer, so it is handled
            // before the presence check below, which would reject it.
            if (it.key() == "errorHas") {
                ASSERT_TRUE(actual.contains("error")) << where << ": no error in " << actual.dump();
                EXPECT_NE(actual["error"].get<std::string>().find(it->get<std::string>()), std::string::npos)
                    << where << ": error " << actual["error"] << " lacks " << *it;
                continue;
            }
            // Indexing a const json by an absent key is undefined in nlohmann::json, so presence
            // must be settled before the recursion.
            ASSERT_TRUE(actual.contains(it.key())) << where << ": no member \"" << it.key() << "\" in " << actual.dump();
            ExpectMatches(actual[it.key()], *it, where + "." + it.key());
        }
    } else if (expected.is_array()) {
        ASSERT_TRUE(actual.is_array()) << where << ": expected a list, got " << actual.dump();
        // Lists, unlike objects, must agree in length and order. The size is checked first so that
        // the loop cannot index past the end of the actual list.
        ASSERT_EQ(actual.size(), expected.size()) << where << ": " << actual.dump();
        for (size_t i = 0; i < expected.size(); ++i)
            ExpectMatches(actual[i], expected[i], where + "[" + std::to_string(i) + "]");
    } else if (expected.is_number_float()) {
        // The expected type decides, not the actual one: a row that asks for 2.5 allows 1e-5
        // either way, and a position of 1.0 also accepts a plain 1. A row that asks for an int
        // goes to the exact comparison below.
        ASSERT_TRUE(actual.is_number()) << where << ": expected a number, got " << actual.dump();
        EXPECT_NEAR(actual.get<double>(), expected.get<double>(), 1e-5) << where;
    } else {
        // Strings, booleans, ints and null must be equal. Numbers are still compared by value, so
        // an expected 320 equals an answer of 320.0.
        EXPECT_EQ(actual, expected) << where;
    }
}

// One script line and what its answer must hold. A null expect must be kept for lines that answer
// nothing, because the script test skips those rows when it pairs rows with output; a null on a
// line that does answer would shift every later pair by one.
struct Row {
    std::string line;
    json expect;                              // null: the line answers nothing
    std::function<void(const json&)> check{};  // more checks on the answer
};

// With no members this asks for success alone. Whatever else the answer holds is left to the row's
// check, since ExpectMatches ignores extra members.
json Ok(json members = json::object()) {
    members["ok"] = true;
    return members;
}
// The text need only be a part of the error, so a row can quote just the telling words. The
// members say what a failed answer must still report, such as the scene and frame when
// "until-scene" runs out of time. Setting ok here also overrides the true that Time() puts in when
// its result is passed on.
json Fails(const std::string& errorHas, json members = json::object()) {
    members["ok"] = false;
    members["errorHas"] = errorHas;
    return members;
}
// Value(nullptr) asks for an answer whose value is null, as for a destroyed target. That is not
// the same as a null Row::expect, which asks for no answer.
json Value(json v) { return Ok({{"value", std::move(v)}}); }
// The first time is scaled and the second is not, so they part once the time scale changes: nine
// frames, six of them at half speed, give 6/60 and 9/60.
json Time(int frame, double time, double realtime) {
    return Ok({{"frame", frame}, {"time", time}, {"realtime", realtime}});
}

// The frame number runs on through the rows: 3, 9, 21 and 36 in the timing part, 37 and 38 around
// the key, 188 after 2.5 seconds (150 frames), 189 and 190 up to Second Scene, 220 after the half
// second limit, 222 once Menu is loaded again. A row that adds or drops a frame therefore changes
// the numbers expected after it.
TEST(DriverScript, FixtureScriptAnswersLineByLine) {
    DriverRun run;
    ASSERT_TRUE(run.opened) << (run.faults.empty() ? "" : run.faults.front());
    // The length of one frame, so "seconds 0.2" runs 12 frames and "seconds 0.25" runs 15. Written
    // as multiples of it, the expected times show what the scale did: at frame 21 scaled time is
    // 18 * f, three frames behind, which is what six frames at half speed lose.
    const double f = 1.0 / 60.0;
    // Filled by the check of the AwakeCount row and compared by the next row's check, so those two
    // must keep their order. No fixed number would do: the counter is static and goes on counting
    // over all the sessions that the test process opens.
    int awakeCount = -1;

    // All rows share one session, so each builds on those before it. Probe's count, for example,
    // is 5 from the scene, 9 after Add 4 (hence Doubled gives 18), 12 after the button adds 3, and
    // 20 once set; that 20 later tells the persistent probe from the others. The label set to
    // "home page" comes back in the opened address. Reading "log" or "urls" empties the list, so
    // asking again gives an empty one.
    const std::vector<Row> rows = {
        {"# a driver script over the fixture scenes", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        // Time, frames and the clock.
        {"clock", Ok({{"value", "2026-12-22T10:00:00"}, {"weekday", "Tuesday"}})},
        {"scene", Ok({{"scene", "Menu"}, {"buildIndex", 0}, {"loads", 1}})},
        {"get DriverProbe.updates", Value(0)},  // no frame before the first command asks
        {"get DriverProbe.started", Value(false)},
        {"frames 3", Time(3, 3 * f, 3 * f)},
        {"get DriverProbe.updates", Value(3)},
        {"get DriverProbe.started", Value(true)},
        {"call DriverProbe.SetTimeScale 0.5", Ok(), [](const json& a) { EXPECT_FALSE(a.contains("value")); }},
        {"frames 6", Time(9, 3 * f + 3 * f, 9 * f)},
        {"call DriverProbe.SetTimeScale 1", Ok()},
        {"seconds 0.2", Time(21, 18 * f, 21 * f)},
        {"get DriverProbe.dings", Value(0)},  // Invoke("Ding", 0.5) from Start is due at frame 34
        {"seconds 0.25", Time(36, 33 * f, 36 * f)},
        {"get DriverProbe.dings", Value(1)},
        {"log", Ok(),
         [](const json& a) {
             // Without these flags the loop below would also pass on a log that is empty or lacks
             // the two lines.
             bool start = false, ding = false;
             // Starting from 0 requires the first sequence number to be at least 1. Each later one
             // must be larger than the one before, but gaps are allowed.
             uint64_t lastSeq = 0;
             for (const auto& e : a["value"]) {
                 EXPECT_GT(e["seq"].get<uint64_t>(), lastSeq) << e;
                 lastSeq = e["seq"].get<uint64_t>();
                 ASSERT_TRUE(e.contains("frame") && e.contains("realtime") && e.contains("level")) << e;
                 if (e["text"] == "probe start menu") {
                     start = true;
                     // Start runs in the first frame and not when the scene is loaded, which is
                     // why the row before "frames 3" still finds started false.
                     EXPECT_EQ(e["frame"], 1);
                     EXPECT_EQ(e["level"], "log");
                 }
                 if (e["text"] == "ding menu") {
                     ding = true;
                     // Start ran at scaled time 1/60, so Ding, half a second later, is due at
                     // 31/60. After frame 9 scaled time is only 6/60, because six frames ran at
                     // half speed. The remaining 25 steps end at frame 34; without the slow frames
                     // it would be 31.
                     EXPECT_EQ(e["frame"], 34);
                 }
             }
             EXPECT_TRUE(start && ding) << a;
         }},
        {"log", Value(json::array())},
        // Finding and reading components.
        {"find DriverProbe", Ok({{"paths", json::array({"Probe", "Ball", "Keeper"})}})},
        {"find Text", Ok({{"paths", json::array({"Canvas/Title", "Canvas/Panel"})}})},
        {"find Nope", Fails("find: unknown type \"Nope\"")},
        {"get DriverProbe.count", Value(5)},
        {"get @Ball DriverProbe.label", Value("ball")},
        {"get @Nowhere DriverProbe.count", Fails("no object at \"Nowhere\"")},
        {"get @Canvas DriverProbe.count", Fails("object \"Canvas\" has no DriverProbe")},
        {"get DriverProbe.nope", Fails("unknown field \"nope\" of DriverProbe")},
        // Calls.
        {"call @Probe DriverProbe.Add 4", Ok(), [](const json& a) { EXPECT_FALSE(a.contains("value")); }},
        {"call DriverProbe.Doubled", Value(18)},
        {"call @Probe DriverProbe.Add four", Fails("expected an int, got \"four\"")},
        {"call DriverProbe.SetTimeScale nan", Fails("argument of DriverProbe.SetTimeScale: expected a float, got \"nan\"")},
        {"call @Probe DriverProbe.Add", Fails("missing ARG (int)")},
        {"call @Probe DriverProbe.Doubled 3", Fails("unexpected \"3\"")},
        {"call @Probe DriverProbe.Nope", Fails("unknown operation \"Nope\" of DriverProbe")},
        {"call @\"Canvas/Level Buttons/3\" Button.Click", Ok()},
        {"get @Probe DriverProbe.count", Value(12)},
        {"call @Probe DriverProbe.Aim \"Canvas/Level Buttons/3\"", Ok()},
        {"get DriverProbe.aimed", Value("Canvas/Level Buttons/3")},
        {"call @Probe DriverProbe.Aim Canvas/Nowhere", Fails("no object at \"Canvas/Nowhere\"")},
        {"call GameObject.SetActive false", Fails("name the object with @PATH")},
        {"call DriverProbe.AwakeCount", Ok(), [&](const json& a) { awakeCount = a["value"].get<int>(); }},
        {"get DriverProbe.awakes", Ok(), [&](const json& a) { EXPECT_EQ(a["value"], awakeCount); }},
        // Static members without any live component.
        {"call AudioListener.SetVolume 0.25", Ok()},
        {"get AudioListener.volume", Value(0.25)},
        {"quality", Ok({{"volume", 0.25}}),
         [](const json& a) { EXPECT_EQ(a["preset"], engine::QualitySettings::GetQualityLevel()); }},
        {"call AudioListener.SetVolume 1", Ok()},
        // Setting plain fields.
        {"set @Probe DriverProbe.count 20", Ok()},
        {"get @Probe DriverProbe.count", Value(20)},
        {"set @Probe DriverProbe.speed 2.5", Ok()},
        {"get @Probe DriverProbe.speed", Value(2.5)},
        {"set @Probe DriverProbe.armed true", Ok()},
        {"get @Probe DriverProbe.armed", Value(true)},
        {"set @Probe DriverProbe.armed yes", Fails("DriverProbe.armed: expected bool, got \"yes\"")},
        {"set @Probe DriverProbe.count 1.5", Fails("DriverProbe.count: expected int, got \"1.5\"")},
        {"set @Canvas/Title Text.text Good  morning, all", Ok()},
        {"get @Canvas/Title Text.text", Value("Good  morning, all")},
        {"set DriverProbe.label", Ok()},
        {"get @Probe DriverProbe.label", Value("")},
        {"set DriverProbe.label home page", Ok()},
        {"set @Probe DriverProbe.target Canvas", Fails("DriverProbe.target is of type object path")},
        {"set DriverProbe.awakes 3", Fails("DriverProbe.awakes is a static field")},
        {"set @Probe DriverProbe.marks 1", Fails("list of int")},
        {"get @Probe DriverProbe.marks", Value(json::array({1, 2}))},
        {"get @Probe DriverProbe.target",
         Value({{"path", "Canvas/Title"}, {"name", "Title"}, {"components", json::array({"Text"})}, {"active", true}})},
        // Objects, taps and moves.
        {"object \"Canvas/Level Buttons/3\"",
         Value({{"path", "Canvas/Level Buttons/3"},
                {"name", "3"},
                {"tag", "Untagged"},
                {"children", json::array()},
                {"components", json::array({"Button"})},
                {"componentValues", json::array({{{"type", "Button"}, {"enabled", true}, {"interactable", true},
                                                   {"path", "Canvas/Level Buttons/3"}}})}})},
        {"object Canvas/Panel", Value({{"active", false}, {"activeInHierarchy", false}})},
        {"tap \"Canvas/Locked Button\"", Ok({{"handled", false}})},
        {"object Canvas/Panel", Value({{"active", false}})},
        {"tap \"Canvas/Open Button\"", Ok({{"handled", true}})},
        {"object Canvas/Panel",
         Value({{"active", true},
                {"activeInHierarchy", true},
                {"componentValues", json::array({{{"type", "Text"}, {"text", "Shown by the button"}}})}})},
        {"call @Canvas/Panel GameObject.SetActive false", Ok()},
        {"object Canvas/Panel", Value({{"active", false}})},
        {"call @\"Canvas/Locked Button\" Button.SetInteractable true", Ok()},
        {"tap \"Canvas/Locked Button\"", Ok({{"handled", true}})},
        {"object Canvas/Panel", Value({{"active", true}})},
        {"tap Ball", Ok({{"handled", true}})},
        {"get @Ball DriverProbe.taps", Value(1)},
        {"tap Keeper", Ok({{"handled", false}})},
        {"tap Nowhere", Fails("tap: no object at \"Nowhere\"")},
        {"move Ball 1 2 3", Ok()},
        {"object Ball", Value({{"position", json::array({1.0, 2.0, 3.0})}, {"localPosition", json::array({1.0, 2.0, 3.0})}})},
        {"move Ball 1 x 3", Fails("Y: expected a number, got \"x\"")},
        // Keys and focus.
        {"key G", Ok()},
        {"get DriverProbe.keyPresses", Value(0)},
        {"frames 1", Ok({{"frame", 37}})},
        {"get DriverProbe.keyPresses", Value(1)},
        {"frames 1", Ok({{"frame", 38}})},
        {"get DriverProbe.keyPresses", Value(1)},
        {"focus false", Ok()},
        {"get DriverProbe.focusLog", Value("blur pause ")},
        {"focus true", Ok()},
        {"get DriverProbe.focusLog", Value("blur pause resume focus ")},
        {"focus maybe", Fails("expected true or false")},
        // Prefs.
        {"pref set best int 12", Ok()},
        {"pref set ratio float 0.5", Ok()},
        {"pref set \"player name\" string Jane  Doe", Ok()},
        {"pref get best", Ok({{"type", "int"}, {"value", 12}})},
        {"pref get ratio", Ok({{"type", "float"}, {"value", 0.5}})},
        {"pref get \"player name\"", Ok({{"type", "string"}, {"value", "Jane  Doe"}})},
        {"pref get missing", Ok({{"type", nullptr}, {"value", nullptr}})},
        {"prefs", Value({{"best", {{"type", "int"}, {"value", 12}}},
                         {"ratio", {{"type", "float"}, {"value", 0.5}}},
                         {"player name", {{"type", "string"}, {"value", "Jane  Doe"}}}})},
        {"pref delete best", Ok()},
        {"pref get best", Ok({{"type", nullptr}, {"value", nullptr}})},
        {"pref set x long 3", Fails("expected TYPE int, float or string")},
        {"pref set x int 3.5", Fails("expected a 32-bit int")},
        {"pref forget x", Fails("expected get, set or delete")},
        // Opened URLs.
        {"urls", Value(json::array())},
        {"call @Probe DriverProbe.OpenSite", Ok()},
        {"urls", Value(json::array({{{"url", "https://studio.example/home page"}, {"frame", 38}}})),
         [](const json& a) {
             EXPECT_GT(a["value"][0]["seq"].get<uint64_t>(), 0u);
             // Real time takes no notice of the time scale, so frame 38 is 38/60 s; scaled time
             // stands at 35/60 here.
             EXPECT_NEAR(a["value"][0]["realtime"].get<double>(), 38.0 / 60.0, 1e-9);
         }},
        {"urls", Value(json::array())},
        // The clock and the network.
        {"clock set 2027-01-01T00:00:00", Ok()},
        {"clock", Ok({{"value", "2027-01-01T00:00:00"}, {"weekday", "Friday"}})},
        {"seconds 2.5", Ok({{"frame", 188}})},
        {"clock", Ok({{"value", "2027-01-01T00:00:02"}})},
        {"clock set 2027-13-01T00:00:00", Fails("expected a local time YYYY-MM-DDTHH:MM:SS")},
        {"net off", Ok()},
        {"call DriverProbe.IsOnline", Value(false)},
        {"net on", Ok()},
        {"call DriverProbe.IsOnline", Value(true)},
        {"net sideways", Fails("expected on or off")},
        // Scenes.
        {"until-scene Menu", Ok({{"scene", "Menu"}, {"frame", 188}})},  // already active: no frame
        {"call @Probe DriverProbe.KeepAlive", Ok()},
        {"call @Probe DriverProbe.DropTarget", Ok()},
        {"frames 1", Ok({{"frame", 189}})},
        {"get @Probe DriverProbe.target", Value(nullptr)},  // destroyed
        {"call @Probe DriverProbe.GoTo Second Scene", Ok()},
        {"until-scene \"Second Scene\"", Ok({{"scene", "Second Scene"}, {"frame", 190}})},
        {"scene", Ok({{"scene", "Second Scene"}, {"buildIndex", 1}, {"loads", 2}})},
        {"get DriverProbe.count", Value(20)},  // the persistent probe came with an earlier load
        {"get @Runner DriverProbe.updates", Value(0)},
        {"find DriverProbe", Ok({{"paths", json::array({"Probe", "Dormant", "Runner"})}})},
        {"get @Probe DriverProbe.count", Value(20)},  // the persistent probe
        {"until-scene Menu 0.5",
         Fails("\"Menu\" is not the active scene after 0.5 s", {{"scene", "Second Scene"}, {"frame", 220}})},
        {"load Menu", Ok({{"scene", "Menu"}})},
        {"get @Probe DriverProbe.updates", Value(1)},  // the new scene's probe: Start and one Update
        {"get @Probe DriverProbe.started", Value(true)},
        {"frames 0", Ok({{"frame", 222}})},
        {"scene", Ok({{"scene", "Menu"}, {"buildIndex", 0}, {"loads", 3}})},
        {"find DriverProbe", Ok({{"paths", json::array({"Probe", "Probe", "Ball", "Keeper"})}})},
        {"load Nowhere", Fails("Nowhere", {{"scene", "Menu"}})},
        {"scene", Ok({{"scene", "Menu"}, {"loads", 3}})},
        {"load \"Second Scene\"", Ok({{"scene", "Second Scene"}})},
        {"get @Runner DriverProbe.updates", Value(1)},
        // Mistakes.
        {"xyz", Fails("unknown command \"xyz\""), [](const json& a) { EXPECT_EQ(a.size(), 2u) << a; }},
        {"events", Ok({{"value", json::array()}})},
        {"notifications", Ok({{"value", json::array()}})},
        {"ads mediation rewarded fill", Ok()},
        {"ads shown", Ok({{"value", json::array()}})},
        {"attribution", Ok({{"value", json::array()}})},
        {"ads mediation rewarded sometimes", Fails("ads: unknown mode \"sometimes\" (fill, nofill or expire)")},
        {"ads cable rewarded fill", Fails("ads: unknown network \"cable\"")},
        {"ads inject mediation rewarded wink", Fails("ads: unknown notice \"wink\"")},
        {"screenshot /nonexistent-dir/shot.png", Fails("screenshot: cannot write /nonexistent-dir/shot.png")},
        {"screenshot", Fails("screenshot: missing file")},
        {"frames -1", Fails("expected a number of frames")},
        {"frames abc", Fails("expected a number of frames")},
        {"frames", Fails("frames: missing N")},
        {"frames 2 3", Fails("unexpected \"3\"")},
        {"load \"Second", Fails("unclosed quote")},
        {"  # an indented comment", nullptr},
        {"quit", Ok()},
        {"frames 1", nullptr},  // never read
    };

    // The whole script goes through Run in one go and the answers are compared afterwards. A row's
    // check therefore meets the engine as the script left it, not as it was at that row, and
    // should judge by its answer unless no later row changes what it reads.
    std::string script;
    for (const auto& r : rows) script += r.line + "\n";
    std::istringstream in(script);
    std::ostringstream out;
    const int status = run.driver->Run(in, out);
    // Many rows fail on purpose, and a single failed command is enough for status 1. The run goes
    // on past them until "quit".
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(run.driver->quitRequested());
    // The count was 222 at the "frames 0" row, and the loads and other rows after it bring three
    // more. The "frames 1" behind "quit" would make it 226 if it were read.
    EXPECT_EQ(run.session.engine().time().frameCount, 225u);

    const auto lines = Lines(out.str());
    // Moves on only for rows that expect an answer, which keeps rows and output lines paired
    // across comments, blank lines and the row after "quit".
    size_t at = 0;
    for (const auto& r : rows) {
        if (r.expect.is_null()) continue;
        ASSERT_LT(at, lines.size()) << "no answer for " << r.line;
        const std::string& line = lines[at++];
        // With exceptions turned off, text that is not JSON comes back as a discarded value, so
        // the next check can name the row instead of the parser throwing out of the test.
        const json answer = json::parse(line, nullptr, false);
        ASSERT_FALSE(answer.is_discarded()) << r.line << " -> " << line;
        ASSERT_TRUE(answer.is_object()) << r.line << " -> " << line;
        // ExpectMatches would let an error member pass as an extra one, so a row that expects
        // success rules it out here.
        if (r.expect.value("ok", true)) {
            EXPECT_FALSE(answer.contains("error")) << r.line << " -> " << line;
        }
        ExpectMatches(answer, r.expect, r.line);
        if (r.check) r.check(answer);
    }
    // Too few answers stop the loop above; this catches the opposite case, such as an answer to
    // the line after "quit".
    EXPECT_EQ(at, lines.size()) << "answers beyond the script's: " << out.str();
}

// Each row's line through Execute, its answer matched against the row.
void ExpectAnswers(cradle::Driver& driver, const std::vector<Row>& rows) {
    // Unlike the script test, this runs and checks each line before the next, so a check may look
    // at the live engine. The result of Execute is not needed, since the row's expected ok covers
    // it.
    for (const auto& r : rows) {
        std::string line;
        driver.Execute(r.line, line);
        if (r.expect.is_null()) {
            EXPECT_EQ(line, "") << r.line;
            continue;
        }
        const json answer = json::parse(line, nullptr, false);
        // An ASSERT returns from this function only: the remaining rows are skipped, but the
        // calling test carries on after the call.
        ASSERT_TRUE(answer.is_object()) << r.line << " -> " << line;
        ExpectMatches(answer, r.expect, r.line);
        if (r.check) r.check(answer);
    }
}

// `call` with several arguments takes one word per parameter, parsed by its
// type; a string last in the list takes the rest of the line, a string before
// the last one word (quoted when it holds spaces). Too few or too many words and
// a word of the wrong type are answered with the argument's place.
TEST(DriverScript, SeveralArgumentsOneWordEach) {
    DriverRun run;
    ASSERT_TRUE(run.opened) << (run.faults.empty() ? "" : run.faults.front());
    // Shows how each word was taken: 0.5 was parsed as a float and is printed with six decimals,
    // the quoted path counts as one word despite its space, and the last string keeps its double
    // space and its comma.
    const std::string composed = "7 0.500000 true Canvas/Level Buttons/3 [two  words, kept]";
    // Places count from 1, so "Sum 2" has its first argument and lacks ARG 2 of 2. The label is
    // read once more after the failed Tag calls to show that they changed nothing: it is still
    // home page#3.
    ExpectAnswers(*run.driver, {
        {"call DriverProbe.Compose 7 0.5 true \"Canvas/Level Buttons/3\" two  words, kept", Value(composed)},
        {"call DriverProbe.Compose 7 0.5 true Canvas/Title", Value("7 0.500000 true Canvas/Title []")},
        {"call DriverProbe.Sum 2 40", Value(42)},
        {"call @Probe DriverProbe.Tag \"home page\" 3", Ok()},
        {"get @Probe DriverProbe.label", Value("home page#3")},
        // Too few, too many.
        {"call DriverProbe.Sum 2", Fails("missing ARG 2 of 2 (int)")},
        {"call DriverProbe.Sum", Fails("missing ARG 1 of 2 (int)")},
        {"call DriverProbe.Compose 7 0.5", Fails("missing ARG 3 of 5 (bool)")},
        {"call DriverProbe.Sum 2 40 1", Fails("unexpected \"1\"")},
        {"call @Probe DriverProbe.Tag page 3 4", Fails("unexpected \"4\"")},
        // The wrong type, named by its place; the call is not made.
        {"call DriverProbe.Sum 2 forty", Fails("argument 2 of 2 of DriverProbe.Sum: expected an int, got \"forty\"")},
        {"call DriverProbe.Compose 7 fast true Canvas x", Fails("argument 2 of 5 of DriverProbe.Compose: expected a float")},
        {"call DriverProbe.Compose 7 0.5 yes Canvas x", Fails("argument 3 of 5 of DriverProbe.Compose: expected true or false")},
        {"call DriverProbe.Compose 7 0.5 true Canvas/Nowhere x",
         Fails("argument 4 of 5 of DriverProbe.Compose: no object at \"Canvas/Nowhere\"")},
        {"call @Probe DriverProbe.Tag page 3.5", Fails("argument 2 of 2 of DriverProbe.Tag: expected an int")},
        {"get @Probe DriverProbe.label", Value("home page#3")},
        // An open quote is reported as before.
        {"call @Probe DriverProbe.Tag \"page 3", Fails("quote")},
    });
}

// The game's own members that take several arguments, are static or private,
// through the driver over the shipped scenes.
TEST(DriverScript, GameMembersAnswerGetAndCall) {
    // The device that two rows below ask about. GetDensity gives back its 320, and GetPackageList
    // finds the one installed package by the first prefix and returns an empty string for the
    // second.
    const json config = {{"device", {{"dpi", 320.0}, {"installedPackages", {"com.Marrowind.example"}}}}};
    // These are the shipped scenes, but DriverRun still fixes the clock, and the MainMenu.time row
    // expects exactly that time.
    DriverRun run("MainMenu", std::string(CRADLE_SOURCE_DIR) + "/scenes", config);
    ASSERT_TRUE(run.opened) << (run.faults.empty() ? "" : run.faults.front());
    // Makes a check that an answered object has the given path. The returned lambda keeps the
    // pointer and not a copy of the text, so pass a string literal or something else that outlives
    // the rows.
    const auto isObjectAt = [](const char* path) {
        return [path](const json& a) { EXPECT_EQ(a["value"]["path"], path) << a; };
    };
    ExpectAnswers(*run.driver, {
        {"frames 2", Ok()},
        // Static members: the bridge's state and operations, the wheel's flag.
        {"get SpinWheel.isGetSpin", Value(false)},
        {"get JarLoader.LoggingEnabled", Value(false)},
        {"call JarLoader.GetDensity", Value(320)},
        {"call JarLoader.GetPackageList com.Marrowind.", Value("com.Marrowind.example,")},
        {"call JarLoader.GetPackageList com.Kestrune.", Value("")},
        {"get JarLoader.ScriptReady", Value(true)},
        {"call JarLoader.DisplayToastMessage Hello there", Ok()},
        {"call JarLoader.CancelToastMessage", Ok()},
        // The single instances.
        {"get HomeScreen.instance", Ok(), isObjectAt("AdsManager")},
        {"get HomeScreen1.instance", Ok(), isObjectAt("AdsManager")},
        {"get DirectAdsManager.instance", Ok(), isObjectAt("AdsManager")},
        {"get IAS_Manager.Instance", Ok(), isObjectAt("IAS_Manager")},
        {"get MainMenu.time", Value("2026-12-22T10:00:00")},
        {"get DirectAdsManager.TIMEOUT", Value(4 * 60 * 60)},
        {"get IAS_Manager.CachedURLs", Ok(), [](const json& a) { EXPECT_TRUE(a["value"].is_object()) << a; }},
        {"set Autorotate.Trans Canvas", Fails("Autorotate.Trans is a read-only field")},
        // Several arguments.
        {"call IAS_Manager.GetAdURL 1 false", Ok(), [](const json& a) { EXPECT_TRUE(a["value"].is_string()) << a; }},
        {"call IAS_Manager.GetAdURL 1 maybe",
         Fails("argument 2 of 2 of IAS_Manager.GetAdURL: expected true or false, got \"maybe\"")},
        {"call IAS_Manager.GetAdTexture 9 true", Value(nullptr)},
        {"call IAS_Manager.NeedToDownload https://images.example/a.png 3", Value(true)},
        {"call DirectAdsManager.TwoParamAnalyticsFunc ButtonPressed ScreenName Driver ButtonName Two words", Ok()},
        {"call DirectAdsManager.OneParamAnalyticsFunc Level", Fails("missing ARG 2 of 3 (string)")},
        {"events", Ok(),
         [](const json& a) {
             // Leaves the lambda on an empty list, on which back() must not be called.
             ASSERT_FALSE(a["value"].empty()) << a;
             // Only the newest event is compared, as others may have been recorded before it. It
             // comes from the TwoParamAnalyticsFunc row: the OneParamAnalyticsFunc row after it
             // lacks an argument, so that call is not made.
             const json& last = a["value"].back();
             EXPECT_EQ(last["name"], "ButtonPressed");
             // Parsed from text because a braced list of pairs that each begin with a string would
             // become a JSON object in nlohmann::json, while the answer holds a list of pairs.
             EXPECT_EQ(last["params"], json::parse(R"([["ScreenName", "Driver"], ["ButtonName", "Two words"]])"));
         }},
    });
}

// Without @PATH a command takes the first component of the type in load order,
// active or not: what the scene file lists first, after the persistent objects
// that earlier loads left (a single instance, ahead of a new scene's duplicate).
TEST(DriverScript, FirstComponentOfATypeIsTheEarliestLoaded) {
    DriverRun run("Second Scene");
    ASSERT_TRUE(run.opened) << (run.faults.empty() ? "" : run.faults.front());
    // The count of 42 marks the Runner that KeepAlive carries over. After the reload there are two
    // Runners, and the kept one comes first in load order: a plain "get" gives 42 and Doubled 84,
    // while @Runner reaches the new scene's own, whose count is 0.
    ExpectAnswers(*run.driver, {
                                   {"get DriverProbe.count", Value(7)},  // Dormant, inactive, listed first
                                   {"find DriverProbe", Ok({{"paths", json::array({"Dormant", "Runner"})}})},
                                   {"set @Runner DriverProbe.count 42", Ok()},
                                   {"call @Runner DriverProbe.KeepAlive", Ok()},
                                   {"load \"Second Scene\"", Ok({{"scene", "Second Scene"}})},
                                   {"get DriverProbe.count", Value(42)},
                                   {"call DriverProbe.Doubled", Value(84)},
                                   {"find DriverProbe", Ok({{"paths", json::array({"Runner", "Dormant", "Runner"})}})},
                                   {"get @Runner DriverProbe.count", Value(0)},  // a path looks in the active scene first
                               });
}

// `find` lists every live component of the type, one path each; a type's base
// finds the derived ones too.
TEST(DriverScript, FindListsEveryComponentOfTheType) {
    DriverRun run;
    ASSERT_TRUE(run.opened) << (run.faults.empty() ? "" : run.faults.front());
    engine::GameObject* keeper = run.session.engine().FindObject("Keeper");
    ASSERT_NE(keeper, nullptr);
    // Keeper now holds two probes, so its path must appear twice below: the list goes by component
    // and not by object.
    keeper->AddComponent<driver_test::DriverProbe>();
    ExpectAnswers(*run.driver, {
                                   {"find DriverProbe", Ok({{"paths", json::array({"Probe", "Ball", "Keeper", "Keeper"})}})},
                                   {"find Collider", Ok({{"paths", json::array({"Ball"})}})},
                               });
    // The probe added above is the last of Keeper's components, so back() removes that one and
    // leaves the probe from the scene file. A frame is run before the next "find", so the test
    // does not require the destruction to show at once.
    engine::Destroy(keeper->components().back().get());
    ExpectAnswers(*run.driver, {
                                   {"frames 1", Ok()},
                                   {"find DriverProbe", Ok({{"paths", json::array({"Probe", "Ball", "Keeper"})}})},
                               });
}

// `seconds` and the limit of `until-scene` count real time, so they end while the
// time scale is 0; scaled time and the calls scheduled on it stand still meanwhile.
TEST(DriverScript, WaitsCountRealTimeWhateverTheTimeScale) {
    DriverRun run;
    ASSERT_TRUE(run.opened) << (run.faults.empty() ? "" : run.faults.front());
    const double f = 1.0 / 60.0;
    // Start runs in frame 1 at scaled time f, which makes Ding due at 31 * f. At scale 0 the 60
    // frames of "seconds 1" and the 15 of "until-scene" leave scaled time at f, so no ding comes.
    // At scale 2 the next 15 frames add 30 * f, and Ding falls due on the last of them, frame 91.
    ExpectAnswers(*run.driver,
                  {
                      {"frames 1", Time(1, f, f)},  // Start schedules Ding after 0.5 s
                      {"call DriverProbe.SetTimeScale 0", Ok()},
                      {"seconds 1", Time(61, f, 61 * f)},
                      {"get DriverProbe.dings", Value(0)},
                      {"until-scene \"Second Scene\" 0.25",
                       Fails("is not the active scene after 0.25 s", Time(76, f, 76 * f))},
                      {"call DriverProbe.SetTimeScale 2", Ok()},
                      {"seconds 0.25", Time(91, f + 15 * 2 * f, 91 * f)},
                      {"get DriverProbe.dings", Value(1)},
                  });
}

// ToLine writes ok first, then the error if there is one, then the members by key and not in the
// order they were set: frame comes before value although it was assigned later. Other tests
// compare whole lines and depend on this order.
TEST(DriverScript, AnswersAreOneLineWithOkFirst) {
    cradle::Reply ok;
    ok.members["value"] = json::array({1, "two"});
    ok.members["frame"] = 3;
    EXPECT_EQ(ok.ToLine(), R"({"ok":true,"frame":3,"value":[1,"two"]})");

    cradle::Reply failed;
    failed.members["scene"] = "Menu";
    failed.Fail("until-scene: \"A\nB\" is late");
    // The newline in the message must come out as a backslash and an n, as the raw string here
    // spells it. Written as it is, it would split one answer over two lines and upset a reader
    // that takes one line per command.
    EXPECT_EQ(failed.ToLine(), R"({"ok":false,"error":"until-scene: \"A\nB\" is late","scene":"Menu"})");

    cradle::Reply badText;
    badText.members["value"] = std::string("caf\xC3");  // cut UTF-8 from a script still answers
    // By default nlohmann::json throws when it writes text that is not valid UTF-8, so ToLine must
    // deal with the cut character itself. What stands in its place is left open: the checks ask
    // for a single line with the usual beginning.
    EXPECT_EQ(badText.ToLine().find('\n'), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(badText.ToLine().rfind("{\"ok\":true,\"value\":", 0), 0u);
}

TEST(DriverScript, ExitStatusFollowsTheCommands) {
    struct Case {
        std::string script;
        int status;
        size_t answers;
    };
    // In the first script five lines give three answers, as the comment and the blank line are
    // silent. In the third, "bogus" stands after "quit" and is never read, so the status stays 0
    // with two answers. Empty input counts as success.
    const Case cases[] = {
        {"scene\nframes 2\n# nothing\n\nseconds 0.1\n", 0, 3},
        {"scene\nframes two\nframes 1\n", 1, 3},  // a failure does not end the run
        {"get @Canvas/Title Text.text\nquit\nbogus\n", 0, 2},
        {"", 0, 0},
        {"frames 1\r\nscene\r\n", 0, 2},  // lines ending in CR LF
    };
    for (const auto& c : cases) {
        // Each case gets its own session and driver, so a failure or a "quit" in one cannot affect
        // the status of the next.
        DriverRun run;
        ASSERT_TRUE(run.opened);
        std::istringstream in(c.script);
        std::ostringstream out;
        EXPECT_EQ(run.driver->Run(in, out), c.status) << c.script;
        EXPECT_EQ(Lines(out.str()).size(), c.answers) << c.script << out.str();
    }
}

// A line with nothing to run counts as a success with an empty answer. This is how a caller of
// Execute tells a silent line from a command, which answers even when it fails.
TEST(DriverScript, ExecuteAnswersNothingForBlankAndCommentLines) {
    DriverRun run;
    ASSERT_TRUE(run.opened);
    for (const std::string line : {"", "  ", "\t", "#", "# frames 3", "   #x", "\r"}) {
        // Filled beforehand to show that Execute clears the string. If it were left alone, a
        // caller that reuses one string would take the previous answer for the answer to a blank
        // line.
        std::string out = "stale";
        EXPECT_TRUE(run.driver->Execute(line, out)) << line;
        EXPECT_EQ(out, "") << line;
    }
    // None of the lines above may run a frame, not even the one with "frames 3" behind its comment
    // sign.
    EXPECT_EQ(run.session.engine().time().frameCount, 0u);
    std::string out;
    EXPECT_FALSE(run.driver->Execute("frames x", out));
    EXPECT_EQ(json::parse(out)["ok"], false);
    // A # begins a comment only as the first character after any blanks. Here it follows the
    // number as an unexpected word, so the command fails.
    EXPECT_TRUE(run.driver->Execute("frames 2 # not a comment here", out) == false);
}

TEST(DriverScript, QuitSavesPrefsAndEndsTheRun) {
    // Declared outside the block because the path is needed once more after the session has ended.
    std::string prefsFile;
    {
        DriverRun run;
        ASSERT_TRUE(run.opened);
        prefsFile = run.session.dataDir() + "/prefs.sqlite";
        // The two lines after "quit" would leave traces if they ran: ten frames in frameCount, and
        // 1 instead of 250 coins in the store.
        std::istringstream in("pref set coins int 250\nquit\nframes 10\npref set coins int 1\n");
        std::ostringstream out;
        EXPECT_EQ(run.driver->Run(in, out), 0);
        // Two plain successes, one for "pref set" and one for "quit" itself, and nothing for the
        // lines behind it.
        EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{R"({"ok":true})", R"({"ok":true})"}));
        EXPECT_EQ(run.session.engine().time().frameCount, 0u);
        // Another reader of the store sees the saved value while the run still holds it.
        engine::Prefs reader(prefsFile, nullptr);
        EXPECT_EQ(reader.GetInt("coins"), 250);
    }
    // The temporary data directory went with the session.
    EXPECT_FALSE(std::filesystem::exists(prefsFile));
}

TEST(DriverSession, FirstSceneByNameOrIndexZero) {
    {
        DriverRun run("Second Scene");
        ASSERT_TRUE(run.opened);
        std::string out;
        ASSERT_TRUE(run.driver->Execute("scene", out));
        // Compared as a whole line, with the members after ok in key order. The build index is
        // still 1 when the scene is opened first, and loads is 1 because Menu was not loaded
        // before it.
        EXPECT_EQ(out, R"({"ok":true,"buildIndex":1,"loads":1,"scene":"Second Scene"})");
    }
    {
        DriverRun run("Nowhere");
        // No driver exists after a failed open, so the rest of this block may use only the faults
        // and the session.
        EXPECT_FALSE(run.opened);
        ASSERT_FALSE(run.faults.empty());
        EXPECT_NE(run.faults.front().find("\"Nowhere\" could not be loaded"), std::string::npos) << run.faults.front();
        // The first fault must name the scene, but which one names the file is not laid down, so
        // all of them are searched.
        bool namesFile = false;
        for (const auto& fault : run.faults) namesFile |= fault.find("Nowhere.json") != std::string::npos;
        EXPECT_TRUE(namesFile);
        EXPECT_TRUE(run.session.faultsLogged());
    }
}

TEST(DriverSession, GivenDataDirectoryIsKept) {
    const std::string dir = (std::filesystem::temp_directory_path() / "cradle-driver-test-data").string();
    // Clears what an interrupted run may have left, since old files would satisfy the checks at
    // the end even if this session wrote none.
    std::filesystem::remove_all(dir);
    {
        // The block ends the session before the files are looked for, which shows that they
        // outlive it. A session without a dataDir of its own uses a temporary directory that goes
        // with it, as the test of "quit" checks.
        cradle::Session session;
        cradle::SessionOptions options;
        // Neither this directory nor its parent exists at this point, so opening the session has
        // to create both.
        options.config.dataDir = dir + "/nested";
        options.scenesDir = FixtureDir();
        std::vector<std::string> faults;
        ASSERT_TRUE(session.Open(options, faults));
        cradle::Driver driver(session.engine());
        std::string out;
        ASSERT_TRUE(driver.Execute("pref set kept string yes", out));
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/nested/prefs.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/nested/log.txt"));
    std::filesystem::remove_all(dir);
}

}  // namespace
