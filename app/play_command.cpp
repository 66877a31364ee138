// `cradle play` on the desktop module's side: the game in a desktop window on real
// time, from build index 0, with its data in the user's data folder. Without a
// display it plays the built-in demo headless instead (play_demo.cpp).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "app/desktop.h"
#include "app/frame_stats.h"
#include "app/play.h"
#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/mixer_audio.h"
#include "engine/render/pointer.h"
#include "engine/render/screenshot.h"
#include "engine/render/window.h"
#include "engine/ui/audio_backend.h"
#include "engine/ui/audio_listener.h"

namespace cradle {

namespace {

// In a window, test ads are overlays the player closes, as on a phone. A run
// config without an "ads" member gets both networks filling every format and a
// full-screen ad that counts down 5 s before it can be closed; one that has the
// member keeps its own choices and only gains the overlays.
void UseDesktopAds(nlohmann::json& raw) {
    if (!raw.is_object()) return;
    if (!raw.contains("ads")) {
        raw["ads"] = {
            {"showSeconds", 5.0},
            {"mediation", {{"interstitial", "fill"}, {"rewarded", "fill"}, {"appopen", "fill"}, {"banner", "fill"},
                           {"mrec", "fill"}}},
            {"direct", {{"interstitial", "fill"}, {"rewarded", "fill"}, {"rewardedinterstitial", "fill"},
                        {"appopen", "fill"}, {"banner", "fill"}}},
        };
    }
    auto& ads = raw["ads"];
    if (!ads.is_object()) return;  // the ad world reports it
    if (!ads.contains("overlay")) ads["overlay"] = true;
    if (!ads.contains("closeByPlayer")) ads["closeByPlayer"] = true;
}

using Clock = std::chrono::steady_clock;

constexpr double kMaxFrameSeconds = 0.1;  // a longer stall (a drag of the window) counts as this much
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;  // the pace held when the display does not sync

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The first screenshot-N.png of the data directory not yet taken.
std::string NextScreenshotPath(const std::string& dataDir, int& counter) {
    for (;;) {
        const std::string path = dataDir + "/screenshot-" + std::to_string(++counter) + ".png";
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return path;
    }
}

std::string SceneName(engine::Engine& engine) {
    const engine::Scene* scene = engine.activeScene();
    return scene ? scene->name() : std::string();
}

// The frame loop of the window: events, one frame of logic on real time, drawing,
// presenting. Returns when the window closes, Escape goes down at the menu, or
// `quitAfter` seconds have passed; false at once when the window cannot draw.
bool RunWindow(engine::render::Window& window, Session& session, engine::render::MixerAudio& mixer,
               const PlayOptions& options, std::ostream& out, std::ostream& err) {
    engine::Engine& engine = session.engine();
    engine::render::FrameRenderer renderer(window.context(), engine::render::GameAssetsDir());
    if (!renderer.ok()) {
        err << "cradle play: the window cannot draw: " << renderer.error() << std::endl;
        return false;
    }
    out << "cradle play: " << window.profileName() << " on " << renderer.description() << std::endl;
    engine::render::Pointer pointer;
    std::vector<uint8_t> shot;
    FrameStats stats;
    int shots = 0;

    std::string scene = SceneName(engine);
    out << "scene " << scene << std::endl;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    for (;;) {
        const engine::render::WindowRequests requests = window.Pump(engine, pointer);
        if (requests.quit) break;
        if (requests.escape && SceneName(engine) == "MainMenu") break;
        // In the background the app is silent, as a phone keeps it.
        mixer.SetSuspended(!engine.focused());

        const Clock::time_point frameStart = Clock::now();
        const double delta = std::clamp(Seconds(frameStart - last), 0.0, kMaxFrameSeconds);
        last = frameStart;
        engine.Frame(delta);
        int width = 0, height = 0;
        window.OutputSize(width, height);
        std::vector<const engine::render::Pointer*> pointers = window.fingers();
        pointers.push_back(&pointer);
        renderer.SetPointers(std::move(pointers));
        renderer.Draw(engine, width, height);
        renderer.CopyToScreen(width, height);
        stats.Add(Seconds(Clock::now() - frameStart) * 1000.0);

        if (const std::string now = SceneName(engine); now != scene) {
            scene = now;
            out << "scene " << scene << std::endl;
        }
        if (requests.screenshot) {
            const std::string path = NextScreenshotPath(session.dataDir(), shots);
            // What the window shows, at its size.
            std::string error;
            renderer.ReadRgba(shot);
            if (engine::render::WritePng(path, shot.data(), width, height, error))
                out << "screenshot " << path << std::endl;
            else
                err << "cradle play: the screenshot failed: " << error << std::endl;
        }
        window.Present();
        if (!window.vsync()) {
            const double spent = Seconds(Clock::now() - frameStart);
            if (spent < kFrameBudgetSeconds) SDL_Delay(static_cast<Uint32>((kFrameBudgetSeconds - spent) * 1000.0));
        }
        if (options.quitAfter > 0 && Seconds(Clock::now() - start) >= options.quitAfter) break;
    }
    // The app closes as on the phone: what is stored reaches the disk.
    engine.platform().prefs.Save();
    out << "quit in scene " << SceneName(engine) << std::endl;
    if (options.stats)
        out << "frame times " << stats.Summary("logic + drawing, " + renderer.description()) << std::endl;
    return true;
}

}  // namespace

int DesktopPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    std::string dataDir = options.dataDir;
    if (dataDir.empty()) dataDir = UserDataDir(::getenv("XDG_DATA_HOME"), ::getenv("HOME"));
    if (dataDir.empty()) {
        err << "cradle play: no data folder: neither XDG_DATA_HOME nor HOME is set to a folder; give --data DIR"
            << std::endl;
        return 2;
    }
    SessionOptions sessionOptions;
    if (!options.configFile.empty()) {
        std::string error;
        if (!ReadRunConfig(options.configFile, sessionOptions.config, error)) {
            err << "cradle play: " << error << std::endl;
            return 2;
        }
    }
    sessionOptions.config.dataDir = dataDir;
    sessionOptions.firstScene = options.scene;

    engine::render::Window window;
    std::string why = "no window asked for (--headless)";
    bool windowed =
        !options.headless &&
        window.Open({options.windowWidth, options.windowHeight, "Cradle", options.software, true}, why);
    // Without a display SDL falls back to video drivers that show nothing.
    if (const std::string driver = window.videoDriver(); windowed && (driver == "offscreen" || driver == "dummy")) {
        why = "no display: SDL found only its \"" + driver + "\" video driver";
        window.Close();
        windowed = false;
    }
    if (!windowed)
        out << "cradle play: " << why << "; playing the built-in demo headless instead" << std::endl;
    else
        UseDesktopAds(sessionOptions.config.raw);

    // The mixer is in place before the first scene wakes, so its sounds on awake are heard.
    engine::render::MixerAudio mixer(engine::render::GameAssetsDir());
    if (windowed && mixer.Open()) {
        engine::AudioBackend::Install(&mixer);
        mixer.SetMasterVolume(engine::AudioListener::volume());
    }
    int status = 0;
    {
        Session session;
        std::vector<std::string> faults;
        if (!session.Open(sessionOptions, faults)) {
            const size_t shown = session.faultsLogged() ? 1 : faults.size();
            for (size_t i = 0; i < shown && i < faults.size(); ++i) err << "cradle play: " << faults[i] << '\n';
            err << std::flush;
            status = 2;
        } else if (windowed) {
            out << "cradle play: data in " << session.dataDir() << "; F12 saves a screenshot there" << std::endl;
            if (!RunWindow(window, session, mixer, options, out, err)) status = 1;
        } else {
            status = RunDemo(session, session.dataDir(), why, options.stats, out, err);
        }
    }
    engine::AudioBackend::Install(nullptr);
    return status;
}

}  // namespace cradle
