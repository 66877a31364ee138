// The command line of `cradle`: one subcommand, run, validate or play.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/commands.h"
#include "app/play.h"
#include "app/session.h"

namespace cradle {

int Main(int argc, char** argv) {
    // The options of a subcommand are built only when the command line may name it:
    // a command line that begins with one builds that one's alone.
    const std::string_view first = argc > 1 ? argv[1] : "";
    const bool anyCommand = first != "run" && first != "validate" && first != "play";
    auto builds = [&](std::string_view name) { return anyCommand || first == name; };

    CLI::App cli{"Cradle: a casual 3D game for phones, played headless, validated or played on the desktop"};
    cli.require_subcommand(1);

    RunOptions run;
    CLI::App* runCmd = cli.add_subcommand("run", "Play the game headless, driven by a script (one JSON answer a line)");
    if (builds("run")) {
        runCmd->add_option("--data", run.dataDir, "Persistent data directory (default: a temporary one, removed at exit)")
            ->type_name("DIR");
        runCmd->add_option("--config", run.configFile, "Run config (JSON)")->type_name("FILE");
        runCmd
            ->add_option("--scenes", run.scenesDir, "Folder of scene files and their build.json (default: the game's scenes)")
            ->type_name("DIR");
        runCmd->add_option("--scene", run.scene, "First scene (default: build index 0)")->type_name("NAME");
        runCmd->add_option("--dt", run.dt, "Real seconds per frame (default: 1/60)")->type_name("SECONDS");
        runCmd->add_option("--script", run.scriptFile, "The script; - or absent reads standard input")->type_name("FILE");
    }

    std::string validateDir = GameScenesDir();
    CLI::App* validateCmd = cli.add_subcommand("validate", "List every fault of the scene files of a folder");
    if (builds("validate"))
        validateCmd->add_option("DIR", validateDir, "Scenes folder (default: the game's scenes)")->type_name("DIR");

    PlayOptions play;
    CLI::App* playCmd = cli.add_subcommand("play", "Play the game on the desktop");
    if (builds("play")) AddPlayOptions(*playCmd, play);

    // CLI11 reports a malformed command line by exception; it is answered here, where
    // the command line enters, with its usage message and exit status 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (*runCmd) return RunCommand(run, std::cin, std::cout, std::cerr);
    if (*validateCmd) return ValidateCommand(validateDir, std::cout);
    if (*playCmd) return PlayCommand(play, std::cout, std::cerr);
    return 2;
}

}  // namespace cradle
