// The off-screen context: EGL's surfaceless platform (Mesa: llvmpipe without a
// GPU), an OpenGL ES 3 context current with no surface; frames draw into
// framebuffer objects.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/render/gpu/context.h"

namespace engine::render::gpu {

namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

const char* const kMissing =
    "(it needs EGL with Mesa's drivers: the libegl1, libegl-mesa0, libgles2 and libgl1-mesa-dri packages)";

class EglContext : public Context {
public:
    EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    bool MakeCurrent() override {
        if (eglGetCurrentContext() == context_) return true;
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    bool es() const override { return true; }

private:
    EGLDisplay display_;
    EGLContext context_;
};

std::shared_ptr<Context> Make(std::string& error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = std::string("no off-screen OpenGL ES 3: EGL has no surfaceless display ") + kMissing;
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = std::string("no off-screen OpenGL ES 3: EGL does not start on the surfaceless display ") + kMissing;
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = std::string("no off-screen OpenGL ES 3: EGL offers no OpenGL ES ") + kMissing;
        return nullptr;
    }
    const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, configAttrs, &config, 1, &found) || found < 1) {
        error = std::string("no off-screen OpenGL ES 3: EGL has no OpenGL ES 3 configuration ") + kMissing;
        return nullptr;
    }
    const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
    if (context == EGL_NO_CONTEXT) {
        error = std::string("no off-screen OpenGL ES 3: EGL cannot make an OpenGL ES 3 context ") + kMissing;
        return nullptr;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = std::string("no off-screen OpenGL ES 3: EGL cannot use a context without a surface ") + kMissing;
        return nullptr;
    }
    return std::make_shared<EglContext>(display, context);
}

}  // namespace

void ReleaseOffscreenContext() {
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::shared_ptr<Context> OffscreenContext(std::string& error) {
    // Made once and kept for the life of the process: starting EGL again for every
    // frame would cost more than a frame, and ending it unloads the driver, whose
    // allocations the leak checker could then no longer tell from ours.
    static std::string failure;
    static const std::shared_ptr<Context> context = Make(failure);
    if (!context) error = failure;
    return context;
}

}  // namespace engine::render::gpu
