// The subcommands of the `cradle` executable: run (the scripted driver), validate
// (every fault of a scenes folder) and play. Each returns the process's exit status.
#pragma once

#include <iosfwd>
#include <string>

namespace cradle {

struct RunOptions {
    std::string dataDir;     // empty: a temporary directory, removed at exit
    std::string configFile;  // empty: built-in defaults
    std::string scenesDir;   // empty: the game's own scenes
    std::string scene;       // empty: build index 0
    double dt = 1.0 / 60.0;
    std::string scriptFile;  // empty or "-": standard input
};

// 0 when every command succeeded, 1 when one failed, 2 when the run could not start.
int RunCommand(const RunOptions& options, std::istream& stdinScript, std::ostream& out, std::ostream& err);
// 0 without faults, 1 with any.
int ValidateCommand(const std::string& scenesDir, std::ostream& out);
struct PlayOptions {
    std::string dataDir;     // empty: the user's data folder (XDG), cradle/ under it
    std::string configFile;  // empty: built-in defaults
    std::string scene;       // empty: build index 0
    bool stats = false;      // frame-time percentiles at exit
    bool headless = false;   // the built-in demo without trying for a window
    bool software = false;   // Mesa's software rasteriser even when a GPU driver exists
    int windowWidth = 1280, windowHeight = 720;
    double quitAfter = 0;    // > 0: the run ends after this many real seconds
};

// 0 after a normal end, 1 when the headless demo did not get through, 2 when the run could not start.
int PlayCommand(const PlayOptions& options, std::ostream& out, std::ostream& err);

// Parses the command line and runs the subcommand it names.
int Main(int argc, char** argv);

}  // namespace cradle
