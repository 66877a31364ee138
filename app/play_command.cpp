// `cradle play`: until the desktop window exists, a short headless playthrough of
// the game's first scene, reporting where it ended up and what it logged.
#include <algorithm>
#include <ostream>

#include "app/commands.h"
#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace cradle {

namespace {

constexpr double kPlaySeconds = 5.0;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr size_t kLogLinesShown = 12;

}  // namespace

int PlayCommand(std::ostream& out, std::ostream& err) {
    out << "cradle play: the desktop window is not built yet; a short headless playthrough of the first scene "
           "follows."
        << std::endl;
    Session session;
    std::vector<std::string> faults;
    if (!session.Open(SessionOptions{}, faults)) {
        const size_t shown = session.faultsLogged() ? 1 : faults.size();
        for (size_t i = 0; i < shown && i < faults.size(); ++i) err << "cradle play: " << faults[i] << '\n';
        err << std::flush;
        return 2;
    }
    engine::Engine& engine = session.engine();
    const int frames = static_cast<int>(kPlaySeconds / kFrameSeconds + 0.5);
    for (int i = 0; i < frames; ++i) engine.Frame(kFrameSeconds);

    const engine::Scene* scene = engine.activeScene();
    out << "after " << kPlaySeconds << " s (" << frames << " frames) the active scene is \""
        << (scene ? scene->name() : std::string("none")) << "\"\n";
    const auto& entries = engine.platform().log.entries();
    const size_t first = entries.size() > kLogLinesShown ? entries.size() - kLogLinesShown : 0;
    out << "last log lines:\n";
    for (size_t i = first; i < entries.size(); ++i)
        out << "  [" << engine::LogLevelName(entries[i].level) << "] " << entries[i].text << '\n';
    out << std::flush;
    return 0;
}

}  // namespace cradle
