// The desktop side of `cradle`: the window, the OpenGL ES renderer and the mixer
// (SDL2, SDL2_ttf, SDL2_mixer, EGL and GLES) live in a module of their own,
// libcradle_desktop.so beside the executable. It is loaded the first time
// something draws or opens a window, so a headless run that takes no screenshot
// never maps those libraries. The module resolves the engine and the game from
// the executable that loads it (which exports them), so there is one engine.
#pragma once

#include <iosfwd>
#include <string>

namespace engine {
class Engine;
}

namespace cradle {

struct PlayOptions;

struct DesktopEntry {
    // `cradle play`: a window, else the headless demo.
    int (*play)(const PlayOptions& options, std::ostream& out, std::ostream& err);
    // The current frame of `engine` drawn off-screen at width x height into a PNG file.
    bool (*saveScreenshot)(engine::Engine& engine, const std::string& pngPath, int width, int height,
                           std::string& error);
};

// The module's entry points, loaded on first use; null, with `error` saying what
// is missing, when the module cannot be loaded.
const DesktopEntry* Desktop(std::string& error);

// The module's side of `cradle play` (play_command.cpp).
int DesktopPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cradle

// The module's one exported entry point, found by name when it is loaded.
extern "C" const cradle::DesktopEntry* cradle_desktop_entry();
