// The driver's `screenshot FILE.png`: the current frame drawn off-screen by the
// renderer (no window, no display) at the run's screen size (the run config's
// `device.screen`) and written as a PNG. A relative path is taken from the
// working directory.
#include <string>

#include "app/command_line.h"
#include "app/driver.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/render/screenshot.h"

namespace cradle {

void Driver::Screenshot(CommandLine& args, Reply& reply) {
    std::string path;
    if (!Word(args, "file", path, reply) || !End(args, reply)) return;
    const engine::Device& device = engine_.platform().device;
    const int width = device.screenWidth(), height = device.screenHeight();
    std::string error;
    if (!engine::render::SaveScreenshot(engine_, path, width, height, error)) {
        reply.Fail(error);
        return;
    }
    reply.members["width"] = width;
    reply.members["height"] = height;
}

}  // namespace cradle
