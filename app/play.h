// `cradle play`, the desktop game: its command-line options, where its data lives,
// the window's frame loop and the headless demo that stands in for the window on
// a machine without a display.
#pragma once

#include <iosfwd>
#include <string>

#include "app/commands.h"

namespace CLI {
class App;
}

namespace cradle {

class Session;

// Adds the options of `cradle play` to its subcommand.
void AddPlayOptions(CLI::App& play, PlayOptions& options);

// The persistent data directory: $XDG_DATA_HOME/cradle, else $HOME/.local/share/cradle
// (either variable counts only when set and absolute); empty when neither is usable.
std::string UserDataDir(const char* xdgDataHome, const char* home);

// The built-in demo: plays the open session as a player would, from the start-up
// scene through the menu into a level, tapping the same buttons the driver's `tap`
// does, and saves screenshots (demo-N-WHAT.png, at the run config's screen size)
// to `shotsDir`, printing each path. 0 when it got into the level, 1 (with the step
// it stopped at) when it did not; 1 with one line naming what is missing when
// nothing can be drawn off-screen either (`whyNoWindow` says why there is no window).
int RunDemo(Session& session, const std::string& shotsDir, const std::string& whyNoWindow, bool stats,
            std::ostream& out, std::ostream& err);

}  // namespace cradle
