// `cradle play` on the executable's side: its options and data folder. The game's
// window, renderer and mixer are in the desktop module, loaded here only when
// play starts (desktop.h).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <ostream>
#include <string>

#include "app/commands.h"
#include "app/desktop.h"
#include "app/play.h"

namespace cradle {

namespace {

// "1280x720" into its two numbers; false for anything else or sizes out of reason.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The count must be exactly 3, as the last %c is there to catch trailing text: "1280x720"
    // fills w, x and h and gives 3, "1280x720p" also fills extra and gives 4, and "1280" stops at
    // 1.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    // Written only after both checks, so a refused text leaves the caller's sizes as they were.
    width = w;
    height = h;
    return true;
}

}  // namespace

// The members are bound by reference and written when the command line is parsed, so `options`
// must outlive that parse; a member whose option is not given keeps its value.
void AddPlayOptions(CLI::App& play, PlayOptions& options) {
    play.add_option("--data", options.dataDir,
                    "Persistent data directory (default: $XDG_DATA_HOME/cradle or ~/.local/share/cradle)")
        ->type_name("DIR");
    play.add_option("--config", options.configFile, "Run config (JSON)")->type_name("FILE");
    play.add_option("--scene", options.scene, "First scene (default: build index 0)")->type_name("NAME");
    play.add_flag("--stats", options.stats, "Print frame-time percentiles (logic and drawing) at exit");
    play.add_flag("--headless", options.headless, "Play the built-in demo without a window");
    play.add_flag("--software", options.software, "Draw with Mesa's software rasteriser (llvmpipe)");
    play.add_option("--quit-after", options.quitAfter, "End the run after this many seconds")
        ->type_name("SECONDS")
        ->check(CLI::NonNegativeNumber);
    play.add_option_function<std::string>(
            "--window-size",
            [&options](const std::string& text) {
                // The result can go unused: the check below runs on the text before this callback,
                // so only a valid size arrives here.
                ParseWindowSize(text, options.windowWidth, options.windowHeight);
            },
            "Window size in pixels (default: 1280x720)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Throwaway sizes: the validator only judges the text, and an empty string tells
                // CLI11 that it passed.
                int w = 0, h = 0;
                return ParseWindowSize(text, w, h) ? std::string()
                                                   : "expected WIDTHxHEIGHT (64..16384 each), got \"" + text + "\"";
            },
            ""));
}

std::string UserDataDir(const char* xdgDataHome, const char* home) {
    // An empty variable fails the first-character test as a relative one does: with XDG_DATA_HOME
    // empty and HOME=/home/u the result is /home/u/.local/share/cradle.
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/cradle";
    if (home && home[0] == '/') return std::string(home) + "/.local/share/cradle";
    return {};
}

int PlayCommand(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    const DesktopEntry* desktop = Desktop(error);
    if (!desktop) {
        err << "cradle play: " << error << std::endl;
        return 2;
    }
    return desktop->play(options, out, err);
}

}  // namespace cradle
