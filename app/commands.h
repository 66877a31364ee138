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
int PlayCommand(std::ostream& out, std::ostream& err);

// Parses the command line and runs the subcommand it names.
int Main(int argc, char** argv);

}  // namespace cradle
