// Context: where GL calls go. Two kinds: the off-screen one (EGL on Mesa's
// surfaceless platform, no display needed), made once per process and shared by
// every off-screen frame, and a window's (window.h). A renderer makes its context
// current before it draws, so several can take turns on one thread.
#pragma once

#include <memory>
#include <string>

namespace engine::render::gpu {

class Context {
public:
    virtual ~Context() = default;
    // False when the context cannot be made current (it was lost).
    virtual bool MakeCurrent() = 0;
    // Whether it runs OpenGL ES (else desktop GL 3.3 core).
    virtual bool es() const = 0;
};

// The process's off-screen OpenGL ES 3 context, made at the first call; null with a
// one-line `error` saying what is missing when EGL cannot give one.
std::shared_ptr<Context> OffscreenContext(std::string& error);

// Lets go of the off-screen context on this thread if it is current, so that a
// window's context (another GL library) can be made current in its place.
void ReleaseOffscreenContext();

}  // namespace engine::render::gpu
