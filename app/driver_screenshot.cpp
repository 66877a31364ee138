// The driver's `screenshot FILE.png`: the current frame drawn off-screen by the
// renderer (no window, no display) at the run's screen size (the run config's
// `device.screen`) and written as a PNG. A relative path is taken from the
// working directory. Any path may be named, but a screenshot
// never destroys data: the name must end in ".png", and a file already there is
// replaced only when it is a PNG itself.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/command_line.h"
#include "app/desktop.h"
#include "app/driver.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace cradle {

namespace {

// The first bytes of every PNG file.
constexpr char kPngSignature[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

bool EndsInPng(const std::string& path) {
    static constexpr std::string_view kExtension = ".png";
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.size() <= kExtension.size()) return false;
    return std::equal(kExtension.rbegin(), kExtension.rend(), name.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool StartsAsPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[sizeof kPngSignature] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::equal(std::begin(head), std::end(head), std::begin(kPngSignature));
}

}  // namespace

std::string ScreenshotPathFault(const std::string& path) {
    // The name reaches the file system as a C string, which a NUL byte would cut
    // short, to a name that may not end in ".png" at all.
    if (path.find('\0') != std::string::npos) return "the file name holds a NUL byte";
    if (!EndsInPng(path)) return "the file name must end in .png, got \"" + path + "\"";
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);  // through a link, to what it names
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (ec) return "cannot check " + path + ": " + ec.message();
    if (status.type() != std::filesystem::file_type::regular) return path + " is there and is not a file";
    if (!StartsAsPng(path)) return "will not overwrite " + path + ": the file there is not a PNG";
    return {};
}

void Driver::Screenshot(CommandLine& args, Reply& reply) {
    std::string path;
    if (!Word(args, "file", path, reply) || !End(args, reply)) return;
    if (std::string fault = ScreenshotPathFault(path); !fault.empty()) {
        reply.Fail(std::move(fault));
        return;
    }
    const engine::Device& device = engine_.platform().device;
    const int width = device.screenWidth(), height = device.screenHeight();
    std::string error;
    const DesktopEntry* desktop = Desktop(error);
    if (!desktop || !desktop->saveScreenshot(engine_, path, width, height, error)) {
        reply.Fail(error);
        return;
    }
    reply.members["width"] = width;
    reply.members["height"] = height;
}

}  // namespace cradle
