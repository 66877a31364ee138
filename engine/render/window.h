// Window: the desktop game's SDL window with its renderer and its event pump. The
// pump turns what the player does into what the engine hears on a phone: mouse
// and fingers become Pointer moves, downs and ups in canvas coordinates (through
// the letterbox of the current output size), keys are held and pressed under the
// names the driver's `key` uses, and focus gained or lost is the app's focus and
// pause. Losing focus also lets go of every held key.
#pragma once

#include <SDL.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {
class Engine;
}

namespace engine::render {

class Pointer;
class SdlLibrary;

// The engine's name of an SDL key ("A".."Z", "0".."9", "Up", "Space", ...), or
// empty for a key the game has no name for.
std::string_view KeyName(SDL_Keycode key);

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "Cradle";
    bool software = false;  // the software renderer even when an accelerated one exists
    // Only video drivers that show a window on a display (unless SDL_VIDEODRIVER names
    // one): without a display, Open fails instead of falling back to "offscreen".
    bool displayOnly = false;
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

    // Opens the window and its renderer (accelerated with vsync, else software);
    // false with a one-line `error` when there is no display or no renderer.
    bool Open(const WindowOptions& options, std::string& error);

    // Closes the window and its renderer (Open may follow again).
    void Close();

    SDL_Window* window() const { return window_; }
    // SDL's video driver in use ("x11", "wayland", ...; "offscreen" and "dummy" show nothing).
    std::string videoDriver() const;
    SDL_Renderer* renderer() const { return renderer_; }
    // The renderer's name ("opengl", "software", ...) and whether it syncs to the display.
    std::string rendererName() const;
    bool vsync() const { return vsync_; }

    // The drawable size in pixels (differs from the window size on high-DPI screens).
    void OutputSize(int& width, int& height) const;
    void Present();

    // Drains the pending events into the engine and the pointer.
    WindowRequests Pump(Engine& engine, Pointer& pointer);

    // A window-coordinate point (mouse) in canvas coordinates.
    Vec2 CanvasFromWindow(float wx, float wy) const;
    // Lets go of every key this window holds down in the engine.
    void ReleaseKeys(Engine& engine);

private:
    void HandleKey(Engine& engine, const SDL_KeyboardEvent& key, WindowRequests& requests);

    std::unique_ptr<SdlLibrary> sdl_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    std::set<std::string> held_;
};

}  // namespace engine::render
