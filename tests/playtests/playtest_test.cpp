// Whole-game playtests: each tests/playtests/NAME.script runs through the real
// `cradle run` binary with NAME.config.json, and every answer line must hold the
// members of the same line of NAME.expected (objects compare member by member,
// lists element by element; members not named there are not checked).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kDir = fs::path(CRADLE_SOURCE_DIR) / "tests" / "playtests";

// Where `actual` differs from the members `expected` names, or empty.
std::string Mismatch(const json& expected, const json& actual, const std::string& at) {
    // A member that only `actual` has passes; a named one that is absent fails. The first
    // difference ends the search, and `at` grows with each level: {"a": {"b": 2}} against {"a":
    // {"b": 1}} gives "answer.a.b: expected 2, got 1".
    if (expected.is_object()) {
        if (!actual.is_object()) return at + ": expected an object, got " + actual.dump();
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (!actual.contains(it.key())) return at + "." + it.key() + ": missing";
            auto m = Mismatch(it.value(), actual[it.key()], at + "." + it.key());
            if (!m.empty()) return m;
        }
        return "";
    }
    // Lists must be equally long, so [1] does not match [1, 2]; an object inside a list still
    // needs only its named members.
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size())
            return at + ": expected " + expected.dump() + ", got " + actual.dump();
        for (size_t i = 0; i < expected.size(); ++i) {
            auto m = Mismatch(expected[i], actual[i], at + "[" + std::to_string(i) + "]");
            if (!m.empty()) return m;
        }
        return "";
    }
    // nlohmann compares numbers by value across types, so 1 matches 1.0, but fractions get no
    // tolerance.
    return expected == actual ? "" : at + ": expected " + expected.dump() + ", got " + actual.dump();
}

// Dropping blank lines and lines that start with # lets a script and its expected answers be
// commented differently and still pair up by index. A file that cannot be opened gives an empty
// list.
std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] != '#') lines.push_back(l);
    return lines;
}

struct ScriptRun {
    std::vector<std::string> answers;
    // Stays -1 when the pipe cannot be opened, so such a run is not taken for an exit with 0.
    int status = -1;
};

ScriptRun RunScript(const std::string& name) {
    const std::string command = std::string(CRADLE_BINARY) + " run --config '" + (kDir / (name + ".config.json")).string() +
                                "' --script '" + (kDir / (name + ".script")).string() + "' 2>/dev/null";
    ScriptRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string line;
    std::array<char, 4096> buf{};
    // fgets hands over at most 4095 characters at a time, so a longer answer is joined here until
    // its newline comes. A last line without a newline is not counted as an answer.
    while (fgets(buf.data(), buf.size(), pipe)) {
        line += buf.data();
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            run.answers.push_back(line);
            line.clear();
        }
    }
    // pclose gives the wait status, not the bare exit code; it is 0 only when the command exited
    // normally with 0.
    run.status = pclose(pipe);
    return run;
}

class Playtest : public ::testing::TestWithParam<std::string> {};

TEST_P(Playtest, EveryAnswerHoldsWhatIsExpected) {
    const auto commands = Lines(kDir / (GetParam() + ".script"));
    const auto expected = Lines(kDir / (GetParam() + ".expected"));
    ASSERT_EQ(commands.size(), expected.size()) << "one expected line per command";
    const ScriptRun run = RunScript(GetParam());
    ASSERT_EQ(run.answers.size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + commands[i]);
        const json answer = json::parse(run.answers[i], nullptr, false);
        ASSERT_FALSE(answer.is_discarded()) << run.answers[i];
        EXPECT_EQ(Mismatch(json::parse(expected[i]), answer, "answer"), "");
    }
    EXPECT_EQ(run.status, 0);
}

std::vector<std::string> Scripts() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kDir))
        if (e.path().extension() == ".script") names.push_back(e.path().stem().string());
    // directory_iterator promises no order; sorting keeps the test order the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The file's stem becomes the test's name, so it may hold only letters, digits and underscores, as
// googletest demands.
INSTANTIATE_TEST_SUITE_P(Scripts, Playtest, ::testing::ValuesIn(Scripts()),
                         [](const auto& info) { return info.param; });

}  // namespace
