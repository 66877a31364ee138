// Window: the desktop game's SDL window with its GL context and its event pump.
// The context is OpenGL ES 3.0 where the system offers it, else desktop OpenGL
// 3.3 core (the renderer runs the same shaders under another #version line).
// The pump turns what the player does into what the engine hears on a phone: the
// mouse and each finger are Pointers (their moves, downs and ups in canvas
// coordinates of the current output size), so several fingers hold several
// controls at once; keys are held and pressed under the names the driver's `key`
// uses, and focus gained or lost is the app's focus and pause. Losing focus also
// lets go of every held key and finger.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <set>
#include <vector>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/pointer.h"

namespace engine {
class Engine;
}

namespace engine::render {

class SdlLibrary;
namespace gpu {
class Context;
}

// The engine's name of an SDL key ("A".."Z", "0".."9", "Up", "Space", ...), or
// empty for a key the game has no name for.
std::string_view KeyName(SDL_Keycode key);

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "Cradle";
    bool software = false;  // Mesa's software rasteriser even when a GPU driver exists
    // Only video drivers that show a window on a display (unless SDL_VIDEODRIVER names
    // one): without a display, Open fails instead of falling back to "offscreen".
    bool displayOnly = false;
    bool desktopGl = false;  // desktop OpenGL 3.3 core only, without trying ES first (the fallback)
};

// What one pump of the events asks of the game loop, besides what it already
// handed to the engine.
struct WindowRequests {
    bool quit = false;        // the window was closed (or the process asked to end)
    bool screenshot = false;  // F12
    bool escape = false;      // Escape went down (also given to the engine)
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and its GL context (synced to the display where it can be);
    // false with a one-line `error` when there is no display or no context.
    bool Open(const WindowOptions& options, std::string& error);

    // Closes the window and its context (Open may follow again).
    void Close();

    SDL_Window* window() const { return window_; }
    // SDL's video driver in use ("x11", "wayland", ...; "offscreen" and "dummy" show nothing).
    std::string videoDriver() const;
    // The window's GL context, for its renderer.
    std::shared_ptr<gpu::Context> context() const { return context_; }
    // "OpenGL ES 3.0" or "OpenGL 3.3 core", and whether it syncs to the display.
    std::string profileName() const;
    bool vsync() const { return vsync_; }

    // The drawable size in pixels (differs from the window size on high-DPI screens).
    void OutputSize(int& width, int& height) const;
    void Present();

    // Drains the pending events into the engine, the mouse's pointer and the fingers'.
    WindowRequests Pump(Engine& engine, Pointer& mouse);
    // The fingers on the screen now, each its own pointer.
    std::vector<const Pointer*> fingers() const;

    // A window-coordinate point (mouse) in canvas coordinates.
    Vec2 CanvasFromWindow(float wx, float wy) const;
    // Lets go of every key this window holds down in the engine, and of every finger.
    void ReleaseKeys(Engine& engine);

private:
    void HandleKey(Engine& engine, const SDL_KeyboardEvent& key, WindowRequests& requests);
    bool MakeContext(bool es, std::string& error);

    std::unique_ptr<SdlLibrary> sdl_;
    SDL_Window* window_ = nullptr;
    std::shared_ptr<gpu::Context> context_;
    bool es_ = false;
    bool vsync_ = false;
    std::set<std::string> held_;
    std::map<int64_t, Pointer> fingers_;
};

}  // namespace engine::render
