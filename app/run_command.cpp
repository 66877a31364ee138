// `cradle run`: the scripted driver over a headless session.
#include <cmath>
#include <fstream>
#include <iostream>

#include "app/commands.h"
#include "app/driver.h"
#include "app/session.h"

namespace cradle {

// Returns 2 when anything fails before the script starts; after that the status is whatever
// Driver::Run returns. Only the config file is read before the dt check, so a bad dt is refused
// before any engine or data directory exists.
int RunCommand(const RunOptions& options, std::istream& stdinScript, std::ostream& out, std::ostream& err) {
    SessionOptions session;
    if (!options.configFile.empty()) {
        std::string error;
        if (!ReadRunConfig(options.configFile, session.config, error)) {
            err << "cradle run: --config " << error << std::endl;
            return 2;
        }
    }
    // Written as a negated comparison so that NaN is refused too, since NaN > 0 is false; isfinite
    // then refuses infinity.
    if (!(options.dt > 0) || !std::isfinite(options.dt)) {
        err << "cradle run: --dt: expected a positive number of seconds, got " << options.dt << std::endl;
        return 2;
    }
    // Declared outside the branch because script may point at it until driver.Run has finished. An
    // empty script name or "-" leaves script on stdinScript.
    std::ifstream file;
    std::istream* script = &stdinScript;
    if (!options.scriptFile.empty() && options.scriptFile != "-") {
        file.open(options.scriptFile, std::ios::binary);
        if (!file) {
            err << "cradle run: --script " << options.scriptFile << ": cannot be read" << std::endl;
            return 2;
        }
        script = &file;
    }
    // Set after the config file is read, so the option replaces any dataDir held there, even when
    // it is empty; Session::Open then makes a temporary directory.
    session.config.dataDir = options.dataDir;
    if (!options.scenesDir.empty()) session.scenesDir = options.scenesDir;
    session.firstScene = options.scene;

    Session run;
    std::vector<std::string> faults;
    if (!run.Open(session, faults)) {
        // Faults of the first scene are on stderr already, through the debug log.
        const size_t shown = run.faultsLogged() ? 1 : faults.size();
        // With faultsLogged() true only the first fault is printed, as the scene's errors are on
        // stderr already. The second bound keeps an empty list from being indexed.
        for (size_t i = 0; i < shown && i < faults.size(); ++i) err << "cradle run: " << faults[i] << '\n';
        err << std::flush;
        return 2;
    }
    Driver driver(run.engine(), DriverOptions{options.dt});
    return driver.Run(*script, out);
}

}  // namespace cradle
