// The real `cradle` executable: `cradle run` over the built-in-only fixture scenes
// with a script on standard input or in a file, the ways a run refuses to start
// (exit status 2), and `cradle validate` on a sound and a broken folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/platform/temp_dir.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::TempDir;
using engine::testing::WriteFile;
using nlohmann::json;

const std::string kFixtures = std::string(CRADLE_SOURCE_DIR) + "/tests/fixtures/driver";

// Wraps a string in single quotes for the shell that popen starts. A single quote can't be escaped
// inside such quotes, so each one closes the string, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A status of -1 means that the command gave no exit status: popen failed, or the process ended by
// a signal.
struct Result {
    int status = -1;
    std::vector<std::string> out;  // standard output, by line
    std::string err;
};

// Runs `cradle ARGS` with `input` on standard input.
Result Cradle(const TempDir& tmp, const std::string& args, const std::string& input = "") {
    // A pipe opened with "r" carries just the command's output, so the input goes through a file.
    // It is rewritten on each call, and an empty input gives the command an immediate end of file.
    WriteFile(tmp / "stdin.txt", input);
    // The arguments go in unquoted so that the shell splits them into words; callers must
    // therefore pass each path through Quote themselves.
    const std::string command = Quote(CRADLE_BINARY) + " " + args + " < " + Quote(tmp / "stdin.txt") + " 2> " +
                                Quote(tmp / "stderr.txt");
    Result r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    std::string text;
    char buffer[4096];
    // The buffer has no terminating zero, so the count from fread sets how much is appended.
    // Reading goes on to the end of the output before pclose, which then waits for the exit.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    const int raw = ::pclose(p);
    // pclose returns a wait status, not the exit code, so it has to be unpacked before it can be
    // compared with 0, 1 or 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) r.out.push_back(l);
    // Read after pclose, when the command has finished writing its error output.
    r.err = ReadFile(tmp / "stderr.txt");
    return r;
}

// Of eleven script lines, the comment, the blank line and the one after quit give no answer, which
// leaves eight. The status is 1 because load Nowhere and nonsense fail, though the run goes on
// past both.
TEST(CradleBinary, RunAnswersAScriptOnStandardInput) {
    TempDir tmp;
    const std::string data = tmp / "data";
    const Result r = Cradle(tmp, "run --scenes " + Quote(kFixtures + "/builtin") + " --data " + Quote(data),
                            "# shows the panel\n"
                            "scene\n"
                            "tap Canvas/Show\n"
                            "object Canvas/Panel\n"
                            "\n"
                            "frames 2\n"
                            "load Nowhere\n"
                            "nonsense\n"
                            "pref set visits int 3\n"
                            "quit\n"
                            "frames 5\n");
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_EQ(r.out.size(), 8u) << r.err;
    EXPECT_EQ(r.out[0], R"({"ok":true,"buildIndex":0,"loads":1,"scene":"Lobby"})");
    EXPECT_EQ(r.out[1], R"({"ok":true,"handled":true})");
    // With exceptions turned off, a line that isn't JSON parses to a discarded value, so the next
    // check fails and prints the line instead of ending the test with a throw.
    const json panel = json::parse(r.out[2], nullptr, false);
    ASSERT_TRUE(panel.is_object()) << r.out[2];
    EXPECT_EQ(panel["value"]["path"], "Canvas/Panel");
    EXPECT_EQ(panel["value"]["active"], true);
    EXPECT_EQ(panel["value"]["componentValues"][0]["text"], "Welcome");
    const json frames = json::parse(r.out[3], nullptr, false);
    EXPECT_EQ(frames["frame"], 2);
    EXPECT_NEAR(frames["realtime"].get<double>(), 2.0 / 60.0, 1e-12);
    const json load = json::parse(r.out[4], nullptr, false);
    EXPECT_EQ(load["ok"], false);
    EXPECT_NE(load["error"].get<std::string>().find("Nowhere"), std::string::npos) << r.out[4];
    EXPECT_EQ(r.out[5], R"({"ok":false,"error":"unknown command \"nonsense\""})");
    EXPECT_EQ(r.out[6], R"({"ok":true})");
    EXPECT_EQ(r.out[7], R"({"ok":true})");
    // The refused scene was logged, to stderr and the log file, never to stdout.
    EXPECT_NE(r.err.find("Nowhere"), std::string::npos) << r.err;
    // The log and the prefs can be looked at after the process has ended because the data
    // directory was given with --data.
    EXPECT_NE(ReadFile(data + "/log.txt").find("Nowhere"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(data + "/prefs.sqlite"));
}

TEST(CradleBinary, RunTakesScriptFileConfigDtAndFirstScene) {
    TempDir tmp;
    WriteFile(tmp / "config.json", R"({"clock": "2026-12-22T10:00:00", "seed": 4})");
    WriteFile(tmp / "script.txt", "frames 2\nclock\nscene\n");
    const Result r = Cradle(tmp, "run --scenes " + Quote(kFixtures + "/builtin") + " --config " +
                                     Quote(tmp / "config.json") + " --dt 0.5 --scene Lobby --script " +
                                     Quote(tmp / "script.txt"),
                            "frames 99\n");  // standard input is not read
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 3u) << r.err;
    // Two frames of 0.5 s make 1.0 s, which also moves the configured clock from 10:00:00 to
    // 10:00:01 in the next answer.
    EXPECT_EQ(r.out[0], R"({"ok":true,"frame":2,"realtime":1.0,"time":1.0})");
    EXPECT_EQ(r.out[1], R"({"ok":true,"value":"2026-12-22T10:00:01","weekday":"Tuesday"})");
    EXPECT_EQ(r.out[2], R"({"ok":true,"buildIndex":0,"loads":1,"scene":"Lobby"})");

    // "-" reads standard input.
    const Result dash = Cradle(tmp, "run --scenes " + Quote(kFixtures + "/builtin") + " --script -", "frames 1\n");
    EXPECT_EQ(dash.status, 0) << dash.err;
    ASSERT_EQ(dash.out.size(), 1u);
    EXPECT_EQ(json::parse(dash.out[0])["frame"], 1);
}

TEST(CradleBinary, RunThatCannotStartExitsTwo) {
    TempDir tmp;
    // The first config is cut off and can't be parsed; the second is valid JSON with a string that
    // the config refuses for device.online. They must give different messages.
    WriteFile(tmp / "broken.json", "{\"seed\": ");
    WriteFile(tmp / "typed.json", R"({"device": {"online": "yes"}})");
    const std::string scenes = " --scenes " + Quote(kFixtures + "/builtin");
    struct Case {
        std::string args;
        std::string errHas;
    };
    const Case cases[] = {
        {"run" + scenes + " --config " + Quote(tmp / "broken.json"), "not valid JSON"},
        {"run" + scenes + " --config " + Quote(tmp / "typed.json"), "device.online"},
        {"run" + scenes + " --config " + Quote(tmp / "absent.json"), "no such file"},
        {"run --scenes " + Quote(tmp / "no-scenes"), "build.json"},
        {"run" + scenes + " --scene Nowhere", "Nowhere"},
        {"run --scenes " + Quote(kFixtures + "/broken"), "Text.fontSize"},
        {"run" + scenes + " --dt 0", "--dt"},
        {"run" + scenes + " --dt soon", "--dt"},
        {"run" + scenes + " --script " + Quote(tmp / "absent.txt"), "--script"},
        {"run" + scenes + " --frobnicate", "frobnicate"},
        {"", "subcommand"},
    };
    for (const auto& c : cases) {
        // The scene command waits on standard input: had the run started, its answer would show up
        // in the output.
        const Result r = Cradle(tmp, c.args, "scene\n");
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        // Searching backwards from position 0 tests just the start of the line, so output that
        // isn't a command's answer is let through.
        EXPECT_TRUE(r.out.empty() || r.out[0].rfind("{\"ok\"", 0) != 0) << c.args;  // no command ran
        // The expected text may stand in the error output or in the first line of standard output,
        // so both are searched together.
        EXPECT_NE((r.err + (r.out.empty() ? "" : r.out[0])).find(c.errHas), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(CradleBinary, ValidateListsEveryFaultWithFileObjectAndField) {
    TempDir tmp;
    const Result broken = Cradle(tmp, "validate " + Quote(kFixtures + "/broken"));
    EXPECT_EQ(broken.status, 1);
    // The whole output is compared, so the order of the faults and the closing count matter too.
    EXPECT_EQ(broken.out, (std::vector<std::string>{
                              R"(Broken.json: Canvas/Title: Text.fontSize: expected int, got "big")",
                              R"(Broken.json: Canvas/Go: Button.onClick[0]: no object at "Canvas/Missing")",
                              "2 faults in 2 files",
                          }));

    const Result sound = Cradle(tmp, "validate " + Quote(kFixtures + "/builtin"));
    EXPECT_EQ(sound.status, 0) << sound.err;
    EXPECT_EQ(sound.out, std::vector<std::string>{"no faults in 2 files"});

    // A folder that isn't there counts as a fault found, with status 1, whereas cradle run exits
    // with 2 for it. The summary is the last line, and one fault is written in the singular.
    const Result missing = Cradle(tmp, "validate " + Quote(tmp / "nothing-here"));
    EXPECT_EQ(missing.status, 1);
    ASSERT_FALSE(missing.out.empty());
    EXPECT_EQ(missing.out.back(), "1 fault in 0 files");
}

}  // namespace
