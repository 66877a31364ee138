// The driver's `screenshot FILE.png`: the current frame drawn off-screen by the
// desktop renderer (no window, no display) and written as a PNG. A relative path
// is taken from the working directory.
#include <string>

#include "app/command_line.h"
#include "app/driver.h"
#include "engine/render/screenshot.h"

namespace cradle {

namespace {

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 720;

}  // namespace

void Driver::Screenshot(CommandLine& args, Reply& reply) {
    std::string path;
    if (!Word(args, "file", path, reply) || !End(args, reply)) return;
    std::string error;
    if (!engine::render::SaveScreenshot(engine_, path, kShotWidth, kShotHeight, error)) {
        reply.Fail(error);
        return;
    }
    reply.members["width"] = kShotWidth;
    reply.members["height"] = kShotHeight;
}

}  // namespace cradle
