// Driver: the scripted driver of `cradle run`. It reads one command a line, runs
// it against the engine and answers one JSON object a line: {"ok":true,...} or
// {"ok":false,"error":"..."}. Blank lines and lines starting with '#' answer
// nothing. The commands are one table of name -> handler (see driver.cpp); the
// handlers live in the driver_*.cpp files by what they reach.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {
class Engine;
class Object;
class GameObject;
struct TypeInfo;
}  // namespace engine

namespace cradle {

class CommandLine;

struct DriverOptions {
    double dt = 1.0 / 60.0;  // real seconds per frame
};

// What one command answers: its members besides "ok" and "error".
struct Reply {
    bool ok = true;
    std::string error;
    nlohmann::json members = nlohmann::json::object();

    void Fail(std::string message) {
        ok = false;
        error = std::move(message);
    }
    // {"ok":...,"error":...,members...} on one line.
    std::string ToLine() const;
};

// Why `screenshot` refuses to write `path` (a name not ending in ".png", a NUL
// byte, something there that is not a PNG file), or empty when it may.
std::string ScreenshotPathFault(const std::string& path);

class Driver {
public:
    Driver(engine::Engine& engine, DriverOptions options = {});

    // Runs one script line. `jsonOut` is its answer, empty for a blank or comment
    // line. Returns false when the command failed.
    bool Execute(const std::string& line, std::string& jsonOut);
    // Runs a whole script, answering each line at once; stops after `quit`.
    // Returns the exit status: 0 when every command succeeded, else 1.
    int Run(std::istream& in, std::ostream& out);
    bool quitRequested() const { return quit_; }

    using Handler = void (Driver::*)(CommandLine& args, Reply& reply);
    struct Command {
        std::string_view name;
        Handler handler;
    };

private:
    static const Command kCommands[];

    // Time and frames (driver.cpp).
    void Frames(CommandLine& args, Reply& reply);
    void Seconds(CommandLine& args, Reply& reply);
    void UntilScene(CommandLine& args, Reply& reply);
    void SceneInfo(CommandLine& args, Reply& reply);
    void Load(CommandLine& args, Reply& reply);

    // Components and objects (driver_objects.cpp).
    void Find(CommandLine& args, Reply& reply);
    void Call(CommandLine& args, Reply& reply);
    void Get(CommandLine& args, Reply& reply);
    void Set(CommandLine& args, Reply& reply);
    void Quality(CommandLine& args, Reply& reply);
    void ObjectValue(CommandLine& args, Reply& reply);
    void Tap(CommandLine& args, Reply& reply);
    void Move(CommandLine& args, Reply& reply);
    void Focus(CommandLine& args, Reply& reply);

    // Keys pressed and held (driver_keys.cpp).
    void Key(CommandLine& args, Reply& reply);
    void Hold(CommandLine& args, Reply& reply);
    void KeyDown(CommandLine& args, Reply& reply);
    void KeyUp(CommandLine& args, Reply& reply);
    // The next word as a key name the game knows.
    bool KeyWord(CommandLine& args, std::string& name, Reply& reply);

    // The world outside (driver_platform.cpp).
    void Pref(CommandLine& args, Reply& reply);
    void PrefList(CommandLine& args, Reply& reply);
    void LogLines(CommandLine& args, Reply& reply);
    void Urls(CommandLine& args, Reply& reply);
    void Events(CommandLine& args, Reply& reply);
    void Notifications(CommandLine& args, Reply& reply);
    void ClockTime(CommandLine& args, Reply& reply);
    void Net(CommandLine& args, Reply& reply);
    void Quit(CommandLine& args, Reply& reply);

    // The ad and attribution stand-ins (driver_ads.cpp).
    void Ads(CommandLine& args, Reply& reply);
    void AttributionCalls(CommandLine& args, Reply& reply);

    // The current frame drawn off-screen to a PNG (driver_screenshot.cpp).
    void Screenshot(CommandLine& args, Reply& reply);

    // Helpers shared by the handlers.
    void Step(int frames);
    void AddTime(Reply& reply) const;
    // The frames that make up `seconds` of real time (`word` as the script wrote
    // them, for the error); fails the reply when they are too many to run.
    bool FramesIn(double seconds, const std::string& word, int& frames, Reply& reply) const;
    // The next word as `what`; a missing word or an open quote fails the reply.
    bool Word(CommandLine& args, const char* what, std::string& out, Reply& reply);
    // Fails the reply when words remain.
    bool End(CommandLine& args, Reply& reply);
    // "[@PATH] TYPE.MEMBER": the optional path, the type and the member name.
    bool Target(CommandLine& args, bool& hasPath, std::string& path, const engine::TypeInfo*& type,
                std::string& member, Reply& reply);
    // The receiver of a non-static member: the component of `type` on the object at
    // `path`, or the first live one in load order; the object itself for GameObject.
    engine::Object* Receiver(const engine::TypeInfo& type, bool hasPath, const std::string& path, Reply& reply);
    engine::GameObject* ObjectAt(CommandLine& args, Reply& reply);

    engine::Engine& engine_;
    DriverOptions options_;
    uint64_t logCursor_ = 0;  // seq of the last log line answered
    uint64_t urlCursor_ = 0;    // seq of the last opened URL answered
    uint64_t eventCursor_ = 0;  // seq of the last analytics event answered
    uint64_t notificationCursor_ = 0;  // seq of the last scheduled reminder answered
    uint64_t adsShownCursor_ = 0;      // seq of the last ad shown or hidden answered
    uint64_t attributionCursor_ = 0;   // seq of the last attribution call answered
    bool quit_ = false;
};

}  // namespace cradle
