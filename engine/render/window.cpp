/*
 * Opens an SDL window with an OpenGL context and feeds its input to the engine. Open starts SDL,
 * then tries a window and context per profile until one works; Close undoes this in reverse. Pump
 * drains the event queue, turning keys into engine calls, mouse and finger positions into canvas
 * points for Pointer objects, and quit, screenshot and escape into the requests it returns. held_
 * and fingers_ remember what is down, so that ReleaseKeys can let it all go when focus is lost.
 */
#include "engine/render/window.h"

#include "engine/core/engine.h"
#include <stdlib.h>

#include "engine/render/gpu/context.h"
#include "engine/render/pointer.h"
#include "engine/render/sdl_library.h"
#include "engine/render/viewport.h"

namespace engine::render {

namespace {

struct KeyEntry {
    SDL_Keycode key;
    const char* name;
};

// Every key the game knows, by the name the driver's `key` uses.
constexpr KeyEntry kKeys[] = {
    {SDLK_a, "A"}, {SDLK_b, "B"}, {SDLK_c, "C"}, {SDLK_d, "D"}, {SDLK_e, "E"}, {SDLK_f, "F"},
    {SDLK_g, "G"}, {SDLK_h, "H"}, {SDLK_i, "I"}, {SDLK_j, "J"}, {SDLK_k, "K"}, {SDLK_l, "L"},
    {SDLK_m, "M"}, {SDLK_n, "N"}, {SDLK_o, "O"}, {SDLK_p, "P"}, {SDLK_q, "Q"}, {SDLK_r, "R"},
    {SDLK_s, "S"}, {SDLK_t, "T"}, {SDLK_u, "U"}, {SDLK_v, "V"}, {SDLK_w, "W"}, {SDLK_x, "X"},
    {SDLK_y, "Y"}, {SDLK_z, "Z"},
    {SDLK_0, "0"}, {SDLK_1, "1"}, {SDLK_2, "2"}, {SDLK_3, "3"}, {SDLK_4, "4"},
    {SDLK_5, "5"}, {SDLK_6, "6"}, {SDLK_7, "7"}, {SDLK_8, "8"}, {SDLK_9, "9"},
    {SDLK_UP, "Up"}, {SDLK_DOWN, "Down"}, {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"},
    {SDLK_SPACE, "Space"}, {SDLK_ESCAPE, "Escape"}, {SDLK_RETURN, "Return"}, {SDLK_KP_ENTER, "Return"},
};

}  // namespace

// Returns an empty view for a key not in the table. The names are string literals, so the view
// stays valid.
std::string_view KeyName(SDL_Keycode key) {
    for (const KeyEntry& e : kKeys)
        if (e.key == key) return e.name;
    return {};
}

namespace {

// A window's GL context: current on the window's drawable when made current.
class WindowContext : public gpu::Context {
public:
    WindowContext(SDL_Window* window, SDL_GLContext context, bool es) : window_(window), context_(context), es_(es) {}
    ~WindowContext() override {
        if (context_) SDL_GL_DeleteContext(context_);
    }
    bool MakeCurrent() override {
        // Fails once Lose has run or when no context was given.
        if (!window_ || !context_) return false;
        // Both the context and the window must match. Returning early also avoids releasing the
        // off-screen context and switching again on repeated calls.
        if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == window_) return true;
        gpu::ReleaseOffscreenContext();  // the window's GL library takes over the thread
        return SDL_GL_MakeCurrent(window_, context_) == 0;
    }
    bool es() const override { return es_; }
    // The window is gone: the context can no longer be made current.
    void Lose() { window_ = nullptr; }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    bool es_;
};

}  // namespace

Window::Window() = default;

Window::~Window() { Close(); }

void Window::Close() {
    // The context is shared, so another holder may outlive this window; after Lose its MakeCurrent
    // returns false instead of using a destroyed window. The cast gives null when nothing was
    // opened, so Close can run at any time.
    if (auto* c = dynamic_cast<WindowContext*>(context_.get())) c->Lose();
    context_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    vsync_ = false;
    held_.clear();
    fingers_.clear();
    // Last, because destroying the window still needs SDL running.
    sdl_.reset();
}

std::string Window::videoDriver() const {
    const char* name = window_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

// Needs window_ to exist already. es_ and context_ change only on success, so a failed try leaves
// nothing behind but the error text.
bool Window::MakeContext(bool es, std::string& error) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    // Asks for ES 3.0 or desktop 3.3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own targets
    gpu::ReleaseOffscreenContext();  // the window's context becomes current on this thread
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (!context) {
        error = SDL_GetError();
        return false;
    }
    es_ = es;
    context_ = std::make_shared<WindowContext>(window_, context, es);
    return true;
}

bool Window::Open(const WindowOptions& options, std::string& error) {
    // An open window is kept as it is; new options are not applied to it.
    if (window_) return true;
    // Fingers arrive as finger events only; a mouse is not made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // On X11 the window's context comes from EGL too, as the off-screen one does:
    // one GL library in the process, whichever context is current.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Leaves a driver chosen from outside alone. Otherwise the list holds the drivers that remain
    // after the skips: x11, wayland, offscreen and dummy give "x11,wayland". With none left, the
    // hint becomes "none", because leaving it unset would let SDL choose one of the skipped
    // drivers.
    if (options.displayOnly && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        std::string drivers;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i) ? SDL_GetVideoDriver(i) : "";
            if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") continue;
            drivers += (drivers.empty() ? "" : ",") + name;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
    }
    // Set before SDL starts and any window context is made, since Mesa reads it when its GL
    // library loads. It applies to the whole process.
    if (options.software) ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    sdl_ = std::make_unique<SdlLibrary>(true);
    if (!sdl_->ok()) {
        error = sdl_->error();
        sdl_.reset();
        return false;
    }
    const int width = options.width > 0 ? options.width : 1280;
    const int height = options.height > 0 ? options.height : 720;
    std::string why;
    // ES is tried first unless desktopGl rules it out. Only a failed context leads on to the next
    // profile; a window that cannot open ends the attempt at once.
    for (const bool es : {true, false}) {
        if (es && options.desktopGl) continue;
        // The profile is chosen before the window is made, so each try makes its own.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL);
        if (!window_) {
            error = std::string("the window cannot open: ") + SDL_GetError();
            sdl_.reset();
            return false;
        }
        std::string failure;
        if (MakeContext(es, failure)) break;
        why += std::string(why.empty() ? "" : "; ") + (es ? "OpenGL ES 3.0: " : "OpenGL 3.3 core: ") + failure;
        // The next try needs a window of its own profile, and a window_ left set would make a
        // later Open report success.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        error = "no OpenGL ES 3.0 or OpenGL 3.3 context for the window (" + why + ")";
        sdl_.reset();
        return false;
    }
    // Needs a current context, which SDL_GL_CreateContext has just provided. vsync_ stays false
    // when the driver refuses.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return true;
}

std::string Window::profileName() const {
    if (!context_) return "none";
    return es_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

// Gives pixels, which on a high-DPI display outnumber the window's own units. Without a window the
// result is 0 x 0, which FitCanvas counts as 1 x 1.
void Window::OutputSize(int& width, int& height) const {
    width = height = 0;
    if (!window_) return;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width <= 0 || height <= 0) SDL_GetWindowSize(window_, &width, &height);
}

void Window::Present() {
    // The off-screen context may have been made current since the last frame, so this one is taken
    // back before the swap.
    if (window_ && context_ && context_->MakeCurrent()) SDL_GL_SwapWindow(window_);
}

Vec2 Window::CanvasFromWindow(float wx, float wy) const {
    int outW = 0, outH = 0, winW = 0, winH = 0;
    OutputSize(outW, outH);
    if (window_) SDL_GetWindowSize(window_, &winW, &winH);
    // Mouse events come in window units: with a 1280-wide window on a 2560-wide drawable, x = 100
    // becomes pixel 200, and at canvas scale 2 that is 200.5 / 2 = 100.25.
    const float sx = winW > 0 ? float(outW) / float(winW) : 1.0f;
    const float sy = winH > 0 ? float(outH) / float(winH) : 1.0f;
    return CanvasFromOutput(FitCanvas(outW, outH), int(wx * sx), int(wy * sy));
}

// The pointers lead into fingers_, so they must not be kept past that finger's lift, ReleaseKeys
// or Close.
std::vector<const Pointer*> Window::fingers() const {
    std::vector<const Pointer*> out;
    for (const auto& [id, p] : fingers_) out.push_back(&p);
    return out;
}

// Once focus is gone the key-up events may go elsewhere, which would leave keys stuck down.
// Fingers are lifted where they last were.
void Window::ReleaseKeys(Engine& engine) {
    for (const std::string& name : held_) engine.SetKeyHeld(name, false);
    held_.clear();
    for (auto& [id, finger] : fingers_) finger.Up(engine, finger.position());
    fingers_.clear();
}

void Window::HandleKey(Engine& engine, const SDL_KeyboardEvent& key, WindowRequests& requests) {
    // Handled before the name lookup, so F12 never reaches the engine, and holding it down asks
    // for one screenshot only.
    if (key.type == SDL_KEYDOWN && key.keysym.sym == SDLK_F12) {
        if (!key.repeat) requests.screenshot = true;
        return;
    }
    const std::string_view name = KeyName(key.keysym.sym);
    if (name.empty()) return;
    const std::string n(name);
    if (key.type == SDL_KEYDOWN) {
        engine.SetKeyHeld(n, true);
        held_.insert(n);
        // A held key repeats on the desktop; it goes down once, as a tap on a phone would.
        if (!key.repeat) {
            engine.PressKey(n);
            // Escape does both: the engine gets the key press and the caller gets a request.
            if (key.keysym.sym == SDLK_ESCAPE) requests.escape = true;
        }
    } else {
        engine.SetKeyHeld(n, false);
        held_.erase(n);
    }
}

WindowRequests Window::Pump(Engine& engine, Pointer& pointer) {
    WindowRequests requests;
    int outW = 0, outH = 0;
    OutputSize(outW, outH);
    // Set before any event is handled, so that the pointer works with the canvas of the present
    // output size.
    pointer.SetCanvas(FitCanvas(outW, outH).canvas);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                requests.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    engine.SetFocus(true);
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Comes before SetFocus(false), so the engine gets the releases while it still
                    // has focus.
                    ReleaseKeys(engine);
                    engine.SetFocus(false);
                } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Refreshes outW and outH too, as finger events later in the same queue are
                    // scaled by them.
                    OutputSize(outW, outH);
                    pointer.SetCanvas(FitCanvas(outW, outH).canvas);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                HandleKey(engine, ev.key, requests);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID)
                    pointer.Move(engine, CanvasFromWindow(float(ev.motion.x), float(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                if (ev.type == SDL_MOUSEBUTTONDOWN)
                    pointer.Down(engine, CanvasFromWindow(float(ev.button.x), float(ev.button.y)));
                else
                    pointer.Up(engine, CanvasFromWindow(float(ev.button.x), float(ev.button.y)));
                break;
            case SDL_FINGERMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP: {
                // Finger positions are fractions of the window, so of the output too.
                const Viewport viewport = FitCanvas(outW, outH);
                const Vec2 canvas = CanvasFromOutput(viewport, int(ev.tfinger.x * float(viewport.width)),
                                                     int(ev.tfinger.y * float(viewport.height)));
                const auto id = static_cast<int64_t>(ev.tfinger.fingerId);
                if (ev.type == SDL_FINGERDOWN) {
                    // Creates the finger's Pointer on first contact; it gets its canvas before
                    // Down uses it.
                    Pointer& finger = fingers_[id];
                    finger.SetCanvas(viewport.canvas);
                    finger.Down(engine, canvas);
                    break;
                }
                // Looked up with find, not [], so that a stray motion or lift creates no Pointer.
                // Fingers dropped by ReleaseKeys end up here as well.
                const auto it = fingers_.find(id);
                if (it == fingers_.end()) break;  // a finger that went down before the window had it
                if (ev.type == SDL_FINGERUP) {
                    // Up has to run before the erase, which destroys the Pointer.
                    it->second.Up(engine, canvas);
                    fingers_.erase(it);
                } else {
                    it->second.Move(engine, canvas);
                }
                break;
            }
            default:
                break;
        }
    }
    return requests;
}

}  // namespace engine::render
