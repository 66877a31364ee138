// The game in the browser: the page's canvas at the device's pixel ratio, its
// touches, mouse and keys, the page's visibility as the app's focus, the stored
// state in IndexedDB, and the scripted driver behind `cradle.command(line)`.
//
// The page plays on real time, one frame of logic per animation frame. Opened
// with "?driver" it runs no logic frame of its own, as `cradle run` does: the
// driver's commands step the engine and the page only draws what they left.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/pointer.h"
#include "engine/render/viewport.h"
#include "engine/ui/audio_listener.h"
#include "web/platform/web_audio.h"
#include "web/platform/web_context.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataDir = "/data";
constexpr double kMaxFrameSeconds = 0.1;
constexpr double kSyncEverySeconds = 1.0;  // stored state reaches IndexedDB at least this often

struct Page {
    bool scripted = false;
    std::string configFile;
    std::shared_ptr<engine::render::gpu::Context> context;
    std::unique_ptr<cradle::web::WebAudio> audio;
    std::unique_ptr<cradle::Session> session;
    std::unique_ptr<cradle::Driver> driver;
    std::unique_ptr<engine::render::FrameRenderer> renderer;
    engine::render::Pointer mouse;
    std::map<int, engine::render::Pointer> touches;
    std::set<std::string> held;
    int width = 0, height = 0;  // the canvas's drawing buffer, device pixels
    double lastFrame = 0;
    double lastSync = 0;
    bool firstDrawn = false;
    bool unlocked = false;
    std::string answer;
};

Page gPage;

engine::Engine* TheEngine() { return gPage.session ? &gPage.session->engine() : nullptr; }

// One line on the page, over the canvas, when the game cannot start.
void ShowFault(const std::string& sentence) {
    EM_ASM({ if (Module.cradleFault) Module.cradleFault(UTF8ToString($0)); }, sentence.c_str());
}

// Copies the file system under /data into IndexedDB (changed files only). A sync
// asked for while one runs follows it.
void SyncData() {
    EM_ASM({
        const s = Module.cradleSync || (Module.cradleSync = {running: false, again: false, done: 0});
        const run = () => {
            s.running = true;
            FS.syncfs(false, (err) => {
                s.running = false;
                if (err) console.error('cradle: the stored state did not reach IndexedDB: ' + err);
                else s.done++;
                if (s.again) { s.again = false; run(); }
            });
        };
        if (s.running) s.again = true; else run();
    });
    gPage.lastSync = emscripten_get_now() / 1000.0;
}

// The canvas's drawing buffer follows its size on the page times the pixel ratio.
void FitCanvasToPage() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(cssW * ratio + 0.5));
    const int h = std::max(1, static_cast<int>(cssH * ratio + 0.5));
    if (w != gPage.width || h != gPage.height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        gPage.width = w;
        gPage.height = h;
    }
}

// A point in the canvas element's CSS pixels, in canvas coordinates.
engine::Vec2 CanvasPoint(double cssX, double cssY) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double sx = cssW > 0 ? gPage.width / cssW : 1, sy = cssH > 0 ? gPage.height / cssH : 1;
    return engine::render::CanvasFromOutput(engine::render::FitCanvas(gPage.width, gPage.height),
                                            static_cast<int>(cssX * sx), static_cast<int>(cssY * sy));
}

void Unlock() {
    if (gPage.unlocked || !gPage.audio) return;
    gPage.unlocked = true;
    gPage.audio->Unlock();
}

void ReleaseAll(engine::Engine& engine) {
    for (const std::string& name : gPage.held) engine.SetKeyHeld(name, false);
    gPage.held.clear();
    for (auto& [id, touch] : gPage.touches) touch.Up(engine, touch.position());
    gPage.touches.clear();
}

// The engine's name of a key ("A".."Z", "0".."9", "Up", "Space", ...) from the
// key's place on the keyboard, or empty.
std::string KeyName(const EmscriptenKeyboardEvent& e) {
    const std::string code = e.code;
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0) return code.substr(3);
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0) return code.substr(5);
    static const std::map<std::string, std::string> kNamed = {
        {"ArrowUp", "Up"},      {"ArrowDown", "Down"}, {"ArrowLeft", "Left"},     {"ArrowRight", "Right"},
        {"Space", "Space"},     {"Escape", "Escape"},  {"Enter", "Return"},       {"NumpadEnter", "Return"},
    };
    const auto it = kNamed.find(code);
    return it == kNamed.end() ? std::string() : it->second;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    Unlock();
    engine::Engine* engine = TheEngine();
    const std::string name = KeyName(*e);
    if (!engine || name.empty()) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        engine->SetKeyHeld(name, true);
        gPage.held.insert(name);
        if (!e->repeat) engine->PressKey(name);  // a held key goes down once, as a tap would
    } else {
        engine->SetKeyHeld(name, false);
        gPage.held.erase(name);
    }
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) Unlock();
    engine::Engine* engine = TheEngine();
    if (!engine) return EM_FALSE;
    const engine::Vec2 at = CanvasPoint(e->targetX, e->targetY);
    gPage.mouse.SetCanvas(engine::render::FitCanvas(gPage.width, gPage.height).canvas);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) gPage.mouse.Move(*engine, at);
    else if (e->button != 0) return EM_FALSE;
    else if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) gPage.mouse.Down(*engine, at);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP) gPage.mouse.Up(*engine, at);
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!gPage.unlocked) {
        // A phone plays full screen, from the first touch on (browsers allow it only then).
        EM_ASM({
            const root = document.documentElement;
            if (root.requestFullscreen && !document.fullscreenElement)
                root.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
        });
    }
    Unlock();
    engine::Engine* engine = TheEngine();
    if (!engine) return EM_TRUE;
    const engine::render::Viewport viewport = engine::render::FitCanvas(gPage.width, gPage.height);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const engine::Vec2 at = CanvasPoint(t.targetX, t.targetY);
        const int id = static_cast<int>(t.identifier);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            engine::render::Pointer& finger = gPage.touches[id];
            finger.SetCanvas(viewport.canvas);
            finger.Down(*engine, at);
            continue;
        }
        const auto it = gPage.touches.find(id);
        if (it == gPage.touches.end()) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            it->second.Move(*engine, at);
        } else {
            it->second.Up(*engine, at);
            gPage.touches.erase(it);
        }
    }
    return EM_TRUE;  // no mouse made up from the fingers, no scrolling or zooming of the page
}

// A hidden page is the app in the background: unfocused, paused and silent.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    engine::Engine* engine = TheEngine();
    if (!engine) return EM_FALSE;
    if (e->hidden) {
        ReleaseAll(*engine);
        engine->SetFocus(false);
        engine->platform().prefs.Save();
        SyncData();
    } else {
        engine->SetFocus(true);
    }
    if (gPage.audio) gPage.audio->SetSuspended(e->hidden);
    return EM_FALSE;
}

void Draw(engine::Engine& engine) {
    FitCanvasToPage();
    std::vector<const engine::render::Pointer*> pointers;
    for (const auto& [id, p] : gPage.touches) pointers.push_back(&p);
    pointers.push_back(&gPage.mouse);
    gPage.renderer->SetPointers(std::move(pointers));
    gPage.renderer->Draw(engine, gPage.width, gPage.height);
    gPage.renderer->CopyToScreen(gPage.width, gPage.height);
    if (!gPage.firstDrawn) {
        gPage.firstDrawn = true;
        EM_ASM({ if (Module.cradleFirstFrame) Module.cradleFirstFrame(); });
    }
}

void Tick() {
    engine::Engine* engine = TheEngine();
    if (!engine) return;
    const double now = emscripten_get_now() / 1000.0;
    const double delta = std::clamp(now - gPage.lastFrame, 0.0, kMaxFrameSeconds);
    gPage.lastFrame = now;
    if (!gPage.scripted) engine->Frame(delta);
    Draw(*engine);
    if (now - gPage.lastSync >= kSyncEverySeconds) SyncData();
}

void Start() {
    cradle::SessionOptions options;
    if (!gPage.configFile.empty()) {
        std::string error;
        if (!cradle::ReadRunConfig(gPage.configFile, options.config, error)) {
            ShowFault("The game cannot start: its run config is broken (" + error + ").");
            return;
        }
    }
    options.config.dataDir = kDataDir;
    options.scenesDir = "/scenes";
    // The device as the browser describes it, where the run config does not.
    const nlohmann::json& device = options.config.raw.contains("device") ? options.config.raw["device"]
                                                                         : nlohmann::json::object();
    if (!device.contains("dpi")) options.config.device.dpi = static_cast<float>(160.0 * emscripten_get_device_pixel_ratio());
    if (!device.contains("memoryMB")) {
        const int gb = EM_ASM_INT({ return navigator.deviceMemory ? Math.round(navigator.deviceMemory) : 0; });
        if (gb > 0) options.config.device.memoryMB = gb * 1024;
    }
    FitCanvasToPage();
    if (!device.contains("screenWidth")) options.config.device.screenWidth = gPage.width;
    if (!device.contains("screenHeight")) options.config.device.screenHeight = gPage.height;

    gPage.audio = std::make_unique<cradle::web::WebAudio>("/assets");
    engine::AudioBackend::Install(gPage.audio.get());
    gPage.audio->SetMasterVolume(engine::AudioListener::volume());

    gPage.session = std::make_unique<cradle::Session>();
    std::vector<std::string> faults;
    if (!gPage.session->Open(options, faults)) {
        ShowFault("The game cannot start: " + (faults.empty() ? std::string("its scenes did not load") : faults.front()));
        gPage.session.reset();
        return;
    }
    engine::Engine& engine = gPage.session->engine();
    // Store and privacy links open in a new tab.
    engine.platform().app.SetUrlHandler([](const std::string& url) {
        if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0)
            EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    });
    gPage.driver = std::make_unique<cradle::Driver>(engine);
    gPage.renderer = std::make_unique<engine::render::FrameRenderer>(gPage.context, "/assets");
    if (!gPage.renderer->ok()) {
        ShowFault("The game cannot draw in this browser: " + gPage.renderer->error() + ".");
        return;
    }
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnKey);
    emscripten_set_mousedown_callback(kCanvas, nullptr, true, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, true, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, true, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, true, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, true, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, true, OnTouch);
    emscripten_set_visibilitychange_callback(nullptr, true, OnVisibility);
    gPage.lastFrame = gPage.lastSync = emscripten_get_now() / 1000.0;
    EM_ASM({ if (Module.cradleStarted) Module.cradleStarted(); });
    emscripten_set_main_loop(Tick, 0, 0);
}

}  // namespace

extern "C" {

// The stored state has come back from IndexedDB (ok 0: it could not, and the
// game starts with what is there).
EMSCRIPTEN_KEEPALIVE void cradle_data_ready(int ok) {
    if (!ok) std::cerr << "cradle: the stored state could not be read from IndexedDB" << std::endl;
    Start();
}

// One driver line; its JSON answer (empty for a blank or comment line), kept
// until the next command.
EMSCRIPTEN_KEEPALIVE const char* cradle_command(const char* line) {
    gPage.answer.clear();
    if (!gPage.driver) {
        gPage.answer = R"({"ok":false,"error":"the game has not started"})";
        return gPage.answer.c_str();
    }
    gPage.driver->Execute(line ? line : "", gPage.answer);
    // What the command stored reaches IndexedDB; the canvas shows where it left the game.
    SyncData();
    Draw(gPage.session->engine());
    return gPage.answer.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--driver") == 0) gPage.scripted = true;
        else if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) gPage.configFile = argv[++i];
    }
    std::string error;
    gPage.context = engine::render::gpu::OpenPageContext(kCanvas, error);
    if (!gPage.context) {
        ShowFault("This browser cannot play the game: it has no WebGL 2.");
        return 0;
    }
    // The stored state lives in IndexedDB; it is read back before the game starts.
    EM_ASM({
        FS.mkdir('/data');
        FS.mount(IDBFS, {}, '/data');
        FS.syncfs(true, (err) => Module._cradle_data_ready(err ? 0 : 1));
    });
    return 0;
}
