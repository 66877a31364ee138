// The driver's key commands: a key that goes down for one frame (key), a key held
// for a stretch of real time while frames run (hold), and keys held and let go
// between other commands (keydown, keyup), several at once as a player's fingers
// would (Up and Left to drive round a corner).
#include <string>

#include "app/command_line.h"
#include "app/driver.h"
#include "app/parse.h"
#include "engine/core/engine.h"
#include "engine/core/key_names.h"

namespace cradle {

using nlohmann::json;

namespace {

std::string Quoted(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

bool Driver::KeyWord(CommandLine& args, std::string& name, Reply& reply) {
    if (!Word(args, "NAME (a key)", name, reply)) return false;
    if (engine::IsKeyName(name)) return true;
    reply.Fail("unknown key " + Quoted(name) + " (keys: A-Z, 0-9, Up, Down, Left, Right, Space, Escape, Return)");
    return false;
}

void Driver::Key(CommandLine& args, Reply& reply) {
    std::string name;
    if (!KeyWord(args, name, reply) || !End(args, reply)) return;
    engine_.PressKey(name);
}

void Driver::KeyDown(CommandLine& args, Reply& reply) {
    std::string name;
    if (!KeyWord(args, name, reply) || !End(args, reply)) return;
    // A key already down stays down: it does not go down a second time.
    if (engine_.GetKey(name)) return;
    engine_.SetKeyHeld(name, true);
    engine_.PressKey(name);
}

void Driver::KeyUp(CommandLine& args, Reply& reply) {
    std::string name;
    if (!KeyWord(args, name, reply) || !End(args, reply)) return;
    engine_.SetKeyHeld(name, false);
}

void Driver::Hold(CommandLine& args, Reply& reply) {
    std::string name, word;
    if (!KeyWord(args, name, reply) || !Word(args, "SECONDS", word, reply) || !End(args, reply)) return;
    double seconds = 0;
    if (!ParseDouble(word, seconds) || !(seconds > 0)) {
        reply.Fail("expected a number of seconds above 0, got " + Quoted(word));
        return;
    }
    int frames = 0;
    if (!FramesIn(seconds, word, frames, reply)) return;
    if (!engine_.GetKey(name)) {
        engine_.SetKeyHeld(name, true);
        engine_.PressKey(name);
    }
    Step(frames);
    engine_.SetKeyHeld(name, false);
    AddTime(reply);
}

}  // namespace cradle
