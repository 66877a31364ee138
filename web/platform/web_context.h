// The page canvas's WebGL 2 context (see web_context.cpp).
#pragma once

#include <emscripten/html5.h>

#include <memory>
#include <string>

namespace engine::render::gpu {

class Context;

// Makes the canvas's WebGL 2 context and current; null with one line in `error`
// when the browser cannot give one.
std::shared_ptr<Context> OpenPageContext(const char* canvasSelector, std::string& error);

}  // namespace engine::render::gpu
