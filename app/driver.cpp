/*
 * Turns script lines into engine calls and JSON answers. Run reads lines and hands each to
 * Execute, which looks the first word up in the command table and lets the handler read its own
 * arguments from the same CommandLine. A handler records its result or failure in the Reply, which
 * becomes one line of text. Time passes only when a handler calls Frame on the engine, always with
 * the fixed dt, so a script advances by whole frames. The load and until-scene commands step until
 * a condition holds or a frame limit is reached.
 */
#include "app/driver.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

#include "app/command_line.h"
#include "app/parse.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace cradle {

using nlohmann::json;

// Every command of the driver. A command added later is one more row here and its
// handler.
const Driver::Command Driver::kCommands[] = {
    {"frames", &Driver::Frames},
    {"seconds", &Driver::Seconds},
    {"until-scene", &Driver::UntilScene},
    {"scene", &Driver::SceneInfo},
    {"load", &Driver::Load},
    {"find", &Driver::Find},
    {"call", &Driver::Call},
    {"get", &Driver::Get},
    {"set", &Driver::Set},
    {"quality", &Driver::Quality},
    {"object", &Driver::ObjectValue},
    {"tap", &Driver::Tap},
    {"move", &Driver::Move},
    {"key", &Driver::Key},
    {"hold", &Driver::Hold},
    {"keydown", &Driver::KeyDown},
    {"keyup", &Driver::KeyUp},
    {"focus", &Driver::Focus},
    {"pref", &Driver::Pref},
    {"prefs", &Driver::PrefList},
    {"log", &Driver::LogLines},
    {"urls", &Driver::Urls},
    {"clock", &Driver::ClockTime},
    {"net", &Driver::Net},
    {"quit", &Driver::Quit},
    {"events", &Driver::Events},
    // These come with the systems they read.
    {"notifications", &Driver::Notifications},
    {"ads", &Driver::Ads},
    {"attribution", &Driver::AttributionCalls},
    {"screenshot", &Driver::Screenshot},
};

namespace {

constexpr double kDefaultSceneLimit = 60.0;  // real seconds that until-scene and load wait at most
constexpr double kFrameSlack = 1e-9;         // keeps S / dt = 30.000000001 from making 31 frames

// The replace handler puts a substitute character where a string holds invalid UTF-8; the default
// handler would throw. The indent of -1 keeps the text on one line.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// The line is put together by hand so that ok and error come first, whatever order the members
// have. A successful reply with the member frame = 3 gives {"ok":true,"frame":3}.
std::string Reply::ToLine() const {
    std::string line = ok ? "{\"ok\":true" : "{\"ok\":false";
    if (!ok) line += ",\"error\":" + Dump(error);
    for (auto it = members.begin(); it != members.end(); ++it) {
        // These two are already written above, and a second copy would repeat a key in the object.
        if (it.key() == "ok" || it.key() == "error") continue;
        line += "," + Dump(it.key()) + ":" + Dump(it.value());
    }
    line += "}";
    return line;
}

Driver::Driver(engine::Engine& engine, DriverOptions options) : engine_(engine), options_(options) {
    // The negated comparison also catches NaN. A zero or negative dt would break the divisions by
    // dt that turn seconds into frames.
    if (!(options_.dt > 0) || !std::isfinite(options_.dt)) options_.dt = 1.0 / 60.0;
}

bool Driver::Execute(const std::string& line, std::string& jsonOut) {
    // An answer left empty tells Run to print nothing, so text from the previous line must not
    // survive.
    jsonOut.clear();
    std::string_view text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    CommandLine args(text);
    if (args.AtEnd()) return true;
    const size_t first = text.find_first_not_of(" \t\f\v");
    if (first != std::string_view::npos && text[first] == '#') return true;

    Reply reply;
    std::string name, error;
    // The line is known to hold a word here, so this fails only for a quote left open.
    if (!args.Next(name, error)) {
        reply.Fail(error);
        jsonOut = reply.ToLine();
        return false;
    }
    const Command* command = nullptr;
    for (const auto& c : kCommands)
        if (c.name == name) command = &c;
    if (!command) {
        reply.Fail("unknown command " + Dump(name));
    } else {
        (this->*command->handler)(args, reply);
        // Handlers word their errors without the command name; it is put in front here, as in
        // "frames: missing N (frames to run)".
        if (!reply.ok) reply.error = name + ": " + reply.error;
    }
    jsonOut = reply.ToLine();
    return reply.ok;
}

int Driver::Run(std::istream& in, std::ostream& out) {
    bool allOk = true;
    std::string line, answer;
    // quit_ is tested before the read, so the line after a quit stays unread in the stream.
    while (!quit_ && std::getline(in, line)) {
        if (!Execute(line, answer)) allOk = false;
        // Flushed for each answer, so a program on the other end of a pipe can wait for it before
        // it sends the next command.
        if (!answer.empty()) out << answer << '\n' << std::flush;
    }
    return allOk ? 0 : 1;
}

// --- Helpers ----------------------------------------------------------------------

void Driver::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_.Frame(options_.dt);
}

void Driver::AddTime(Reply& reply) const {
    const auto& t = engine_.time();
    reply.members["frame"] = t.frameCount;
    reply.members["time"] = t.time;
    reply.members["realtime"] = t.unscaledTime;
}

// Rounds up, so a part of a frame counts as a whole one: with dt = 1/60, 0.5 s is 30 frames and
// 0.51 s (30.6) is 31.
bool Driver::FramesIn(double seconds, const std::string& word, int& frames, Reply& reply) const {
    const double n = std::ceil(seconds / options_.dt - kFrameSlack);
    // Checked before the cast, because converting a double that int cannot hold is undefined
    // behaviour.
    if (n > std::numeric_limits<int>::max()) {
        reply.Fail(Dump(word) + " seconds is too many frames");
        return false;
    }
    frames = static_cast<int>(std::max(0.0, n));
    return true;
}

bool Driver::Word(CommandLine& args, const char* what, std::string& out, Reply& reply) {
    std::string error;
    if (args.Next(out, error)) return true;
    // An empty error means the line simply ended; otherwise it describes the open quote.
    reply.Fail(error.empty() ? std::string("missing ") + what : error);
    return false;
}

bool Driver::End(CommandLine& args, Reply& reply) {
    if (args.AtEnd()) return true;
    reply.Fail("unexpected " + Dump(args.Rest()));
    return false;
}

// --- Time and frames --------------------------------------------------------------

void Driver::Frames(CommandLine& args, Reply& reply) {
    std::string word;
    // Surplus words are refused before any frame runs, so a mistyped line leaves the engine as it
    // was.
    if (!Word(args, "N (frames to run)", word, reply) || !End(args, reply)) return;
    int n = 0;
    if (!ParseInt(word, n) || n < 0) {
        reply.Fail("expected a number of frames (0 or more), got " + Dump(word));
        return;
    }
    Step(n);
    AddTime(reply);
}

void Driver::Seconds(CommandLine& args, Reply& reply) {
    std::string word;
    if (!Word(args, "S (seconds to run)", word, reply) || !End(args, reply)) return;
    double s = 0;
    if (!ParseDouble(word, s) || s < 0) {
        reply.Fail("expected a number of seconds (0 or more), got " + Dump(word));
        return;
    }
    int frames = 0;
    if (!FramesIn(s, word, frames, reply)) return;
    Step(frames);
    AddTime(reply);
}

void Driver::UntilScene(CommandLine& args, Reply& reply) {
    std::string name, limitWord;
    if (!Word(args, "NAME (a scene)", name, reply)) return;
    double limit = kDefaultSceneLimit;
    if (!args.AtEnd()) {
        if (!Word(args, "MAX_S", limitWord, reply) || !End(args, reply)) return;
        if (!ParseDouble(limitWord, limit) || limit < 0) {
            reply.Fail("expected a limit in seconds (0 or more), got " + Dump(limitWord));
            return;
        }
    }
    // Asks the engine afresh at each call, because any frame may change or remove the active
    // scene.
    auto active = [&] { return engine_.activeScene() && engine_.activeScene()->name() == name; };
    // Kept as a double, and counted in one, so a huge limit needs no conversion to int.
    const double maxFrames = std::ceil(limit / options_.dt - kFrameSlack);
    double run = 0;
    // No frame runs if the scene is already active, and a limit of 0 only tests for it.
    while (!active() && run < maxFrames) {
        engine_.Frame(options_.dt);
        ++run;
    }
    // Filled in before the outcome is known, so a failed wait also reports the time and the scene
    // it ended in.
    AddTime(reply);
    reply.members["scene"] = engine_.activeScene() ? json(engine_.activeScene()->name()) : json(nullptr);
    if (!active()) {
        std::string seconds = limitWord.empty() ? Dump(json(limit)) : limitWord;
        reply.Fail(Dump(name) + " is not the active scene after " + seconds + " s");
    }
}

void Driver::SceneInfo(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    const engine::Scene* s = engine_.activeScene();
    reply.members["scene"] = s ? json(s->name()) : json(nullptr);
    reply.members["buildIndex"] = s ? json(s->buildIndex()) : json(nullptr);
    reply.members["loads"] = engine_.sceneLoads();
}

void Driver::Load(CommandLine& args, Reply& reply) {
    std::string name;
    if (!Word(args, "NAME (a scene)", name, reply) || !End(args, reply)) return;
    const auto& entries = engine_.platform().log.entries();
    // Marks where the log stood before the load, so that errors from earlier commands are not
    // given as its cause.
    const uint64_t logBefore = entries.empty() ? 0 : entries.back().stamp.seq;
    const int loadsBefore = engine_.sceneLoads();
    engine_.LoadScene(name);

    const double maxFrames = std::ceil(kDefaultSceneLimit / options_.dt - kFrameSlack);
    auto loaded = [&] {
        // The name alone is not enough: when the active scene is loaded again it matches from the
        // start, and only the higher load count shows that the new one has entered.
        return engine_.sceneLoads() > loadsBefore && engine_.activeScene() && engine_.activeScene()->name() == name;
    };
    double run = 0;
    while (!loaded() && run < maxFrames) {
        // Taken anew for each frame, since the test below asks whether this one frame brought a
        // scene in.
        const int loadsAtFrame = engine_.sceneLoads();
        engine_.Frame(options_.dt);
        ++run;
        // The scene change came at the end of that frame and nothing entered: the
        // engine refused the scene and kept the current one.
        if (engine_.sceneLoads() == loadsAtFrame && !engine_.sceneChangePending() && !loaded()) {
            std::string why;
            // Several errors are joined into one message with "; " between them.
            for (const auto& e : engine_.platform().log.Since(logBefore))
                if (e.level == engine::LogLevel::Error) why += (why.empty() ? "" : "; ") + e.text;
            reply.members["scene"] = engine_.activeScene() ? json(engine_.activeScene()->name()) : json(nullptr);
            reply.Fail(why.empty() ? "scene " + Dump(name) + " could not be loaded" : why);
            return;
        }
    }
    if (!loaded()) {
        reply.members["scene"] = engine_.activeScene() ? json(engine_.activeScene()->name()) : json(nullptr);
        reply.Fail(Dump(name) + " did not become the active scene");
        return;
    }
    // Its first frame: Start and one Update.
    engine_.Frame(options_.dt);
    reply.members["scene"] = engine_.activeScene() ? json(engine_.activeScene()->name()) : json(nullptr);
}

}  // namespace cradle
