// The headless demo of `cradle play`: on a machine without a display, the game
// plays itself as a first-time player would, on simulated time (sixty frames to
// the second, as fast as the machine runs them), and leaves screenshots of what
// a window would have shown in the data directory.
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>

#include "app/frame_stats.h"
#include "app/play.h"
#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/ui/tap.h"

namespace cradle {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

class Demo {
public:
    Demo(Session& session, std::string shotsDir, std::ostream& out, std::ostream& err)
        : engine_(session.engine()),
          shotsDir_(std::move(shotsDir)),
          out_(out),
          err_(err),
          frame_(session.engine().platform().device.screenWidth(), session.engine().platform().device.screenHeight(),
                 engine::render::GameAssetsDir()) {}

    // False (with the one line saying why) when nothing can be drawn off-screen.
    bool CanDraw() const {
        if (frame_.ok()) return true;
        err_ << "cradle play: nothing can be drawn: " << why_ << "; " << frame_.error() << std::endl;
        return false;
    }
    void SetWhyNoWindow(std::string why) { why_ = std::move(why); }

    int Play();
    const FrameStats& stats() const { return stats_; }

private:
    void Run(double seconds);
    // Runs frames until `done` holds, for at most `seconds`; false when it never did.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    bool InScene(const std::string& name) const;
    bool Visible(const std::string& path) const;
    // A tap on the object at `path`, as the driver's `tap` gives it; false when it was not taken.
    bool Tap(const std::string& path);
    void Shot(const std::string& what);
    int Stopped(const std::string& where);

    engine::Engine& engine_;
    std::string shotsDir_;
    std::ostream& out_;
    std::ostream& err_;
    engine::render::OffscreenFrame frame_;
    std::string why_ = "none asked for";
    FrameStats stats_;
    int shots_ = 0;
    bool shotsFailed_ = false;
};

void Demo::Run(double seconds) {
    RunUntil([] { return false; }, seconds);
}

bool Demo::RunUntil(const std::function<bool()>& done, double seconds) {
    const int frames = static_cast<int>(seconds / kFrameSeconds + 0.5);
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        const auto start = std::chrono::steady_clock::now();
        engine_.Frame(kFrameSeconds);
        stats_.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return done();
}

bool Demo::InScene(const std::string& name) const {
    const engine::Scene* scene = engine_.activeScene();
    return scene && scene->name() == name;
}

bool Demo::Visible(const std::string& path) const {
    const engine::GameObject* go = engine_.FindObject(path);
    return go && go->activeInHierarchy();
}

bool Demo::Tap(const std::string& path) {
    engine::GameObject* go = engine_.FindObject(path);
    const bool taken = go && engine::TapObject(*go);
    out_ << "demo: tap " << path << (taken ? "" : " (not taken)") << std::endl;
    return taken;
}

void Demo::Shot(const std::string& what) {
    const std::string path = shotsDir_ + "/demo-" + std::to_string(++shots_) + "-" + what + ".png";
    std::string error;
    if (!frame_.ok()) {
        error = frame_.error();
    } else if (frame_.Draw(engine_) && frame_.SavePng(path, error)) {
        out_ << "screenshot " << path << std::endl;
        return;
    } else if (error.empty()) {
        error = "the frame could not be drawn";
    }
    shotsFailed_ = true;
    err_ << "cradle play: demo screenshot " << path << " failed: " << error << std::endl;
}

int Demo::Stopped(const std::string& where) {
    const engine::Scene* scene = engine_.activeScene();
    err_ << "cradle play: the demo stopped: " << where << " (scene \"" << (scene ? scene->name() : "none") << "\")"
         << std::endl;
    return 1;
}

int Demo::Play() {
    std::error_code ec;
    std::filesystem::create_directories(shotsDir_, ec);

    // The start-up scene: loading pictures and bar, then the consent screen.
    Run(1.0);
    Shot("loading");
    if (!RunUntil([&] { return Visible("PrivacyPolicyCanvas") || !InScene("Start"); }, 30.0))
        return Stopped("the start-up scene never reached its consent screen");
    if (InScene("Start")) {
        Shot("consent");
        if (Visible("PrivacyPolicyCanvas/AdPanel")) {
            Tap("PrivacyPolicyCanvas/AdPanel/PersonalisedButton");
            Tap("PrivacyPolicyCanvas/AdPanel/ContinueButton");
        }
        if (Visible("PrivacyPolicyCanvas/RateUsPanel")) Tap("PrivacyPolicyCanvas/RateUsPanel/CancelButton");
    }
    if (!RunUntil([&] { return InScene("MainMenu"); }, 20.0)) return Stopped("the menu never came");

    // The menu: the first day's coins, then classic mode, the first level, Play.
    Run(1.0);
    if (Visible("Canvas/DailyReward")) {
        Shot("daily-reward");
        if (Tap("Canvas/DailyReward/ClaimButton")) {
            Run(0.5);
            if (Visible("Canvas/DailyReward/CongratesPanel")) Tap("Canvas/DailyReward/CongratesPanel/CollectButton");
        }
        if (Visible("Canvas/DailyReward")) Tap("Canvas/DailyReward/CloseButton");
        Run(0.5);
    }
    Shot("menu");
    if (!Tap("Canvas/ToonBabyMainMenu/ClassicModeButton")) return Stopped("the classic mode button did not take the tap");
    Run(0.5);
    Shot("levels");
    Tap("Canvas/ClassicMode/Levels/0");
    if (!Tap("Canvas/ClassicMode/PlayButton")) return Stopped("the Play button did not take the tap");
    if (!RunUntil([&] { return InScene("GamePlay"); }, 20.0)) return Stopped("the level never came");

    // The level: its instructions, then a few seconds of play.
    Run(1.0);
    Shot("level");
    if (Visible("Canvas/InstructionsPanel")) Tap("Canvas/InstructionsPanel/OkButton");
    Run(2.0);
    Shot("playing");

    engine_.platform().prefs.Save();
    out_ << "demo: reached the level; " << shots_ << " screenshots in " << shotsDir_ << std::endl;
    return shotsFailed_ ? 1 : 0;
}

}  // namespace

int RunDemo(Session& session, const std::string& shotsDir, const std::string& whyNoWindow, bool stats,
            std::ostream& out, std::ostream& err) {
    Demo demo(session, shotsDir, out, err);
    demo.SetWhyNoWindow(whyNoWindow);
    if (!demo.CanDraw()) return 1;
    const int status = demo.Play();
    if (stats) out << "frame times " << demo.stats().Summary("logic only, simulated time") << std::endl;
    return status;
}

}  // namespace cradle
