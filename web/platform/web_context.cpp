// The browser build's one GL context: the page canvas's WebGL 2 context, made by
// the page at start-up. Off-screen pictures (the driver's screenshots) draw
// through it into targets of their own, so there is one context as on the desktop.
#include "web/platform/web_context.h"

#include "app/desktop.h"
#include "engine/render/gpu/context.h"
#include "engine/render/screenshot.h"

// cpu_instancing.js: on a CPU rasteriser, instanced draws become plain draws of
// the same triangles (1: installed, 0: a GPU draws them as they are).
extern "C" int cradle_expand_cpu_instances(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle);

namespace engine::render::gpu {

namespace {

class WebGlContext final : public Context {
public:
    explicit WebGlContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle) : handle_(handle) {}
    bool MakeCurrent() override {
        if (emscripten_webgl_get_current_context() == handle_) return true;
        return emscripten_webgl_make_context_current(handle_) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    bool es() const override { return true; }

private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle_;
};

std::shared_ptr<Context> gPage;
std::string gWhyNone = "the page has no WebGL 2 context";

}  // namespace

std::shared_ptr<Context> OpenPageContext(const char* canvasSelector, std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = false;  // the renderer draws into its own targets
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.preserveDrawingBuffer = true;  // the canvas can be read back between frames
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(canvasSelector, &attrs);
    if (handle <= 0) {
        error = "this browser has no WebGL 2";
        gWhyNone = error;
        return nullptr;
    }
    gPage = std::make_shared<WebGlContext>(handle);
    gPage->MakeCurrent();
    // The renderer beneath the browser's WebGL, so that a CPU rasteriser
    // (SwiftShader) is known and drawn for as one.
    emscripten_webgl_enable_extension(handle, "WEBGL_debug_renderer_info");
    cradle_expand_cpu_instances(handle);
    return gPage;
}

std::shared_ptr<Context> OffscreenContext(std::string& error) {
    if (!gPage) error = gWhyNone;
    return gPage;
}

void ReleaseOffscreenContext() {}

}  // namespace engine::render::gpu

namespace cradle {

// The driver's screenshots: drawn through the page's context, written to the
// page's file system.
const DesktopEntry* Desktop(std::string&) {
    static const DesktopEntry entry{
        nullptr,
        [](engine::Engine& engine, const std::string& path, int width, int height, std::string& error) {
            return engine::render::SaveScreenshot(engine, path, width, height, error);
        },
    };
    return &entry;
}

}  // namespace cradle
