// A real engine running the game's own "GamePlay" scene from scenes/, for the
// level-play tests: load it with a stored level, step frames of 1/60 s, tap
// buttons as a player would, and read the store, the debug log and the analytics
// events (all stamped from one journal, so their order can be compared).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "game/game_manager.h"
#include "game/state_keys.h"
#include "game/task_pose.h"
#include "sdk/analytics.h"
#include "tests/game/game_scenes_fixture.h"

namespace game_test {

class GamePlayTest : public GameScenesTest {
public:
    GamePlayTest() : GameScenesTest(1) {}

    // Loads "GamePlay" with `level` stored under "Level" and runs its first frame.
    game::GameManager& Play(int level) {
        engine::prefs().SetInt("Level", level);
        EXPECT_TRUE(eng.LoadSceneNow("GamePlay"));
        eng.Frame(kDt);
        game::GameManager* gm = game::GameManager::instance.Live();
        EXPECT_NE(gm, nullptr);
        return *gm;
    }

    int Coins() { return engine::prefs().GetInt("Coins", 0); }
    int StoredLevel() { return engine::prefs().GetInt("Level", 0); }
    bool Unlocked(int level) { return engine::prefs().GetString(game::keys::LevelKey(level)) == "Unlocked"; }
    float Scale() { return engine::Time::timeScale(); }

    // A point in the shared journal: everything stamped later has a higher number.
    uint64_t Mark() { return eng.platform().journal.Next().seq; }
    std::vector<sdk::AnalyticsEvent> EventsSince(uint64_t mark) { return sdk::analytics().Since(mark); }
    std::vector<engine::LogEntry> LogsSince(uint64_t mark) { return eng.platform().log.Since(mark); }
    int CountLog(uint64_t mark, const std::string& text) {
        int n = 0;
        for (const auto& e : LogsSince(mark)) n += e.text == text;
        return n;
    }

    // What the player heads for next in `level`: a marked zone, else the next coin of its track.
    engine::GameObject* NextTarget(engine::GameObject& level) {
        for (const auto& child : level.children())
            if (child->activeInHierarchy() && child->name().rfind("Zone", 0) == 0) return child.get();
        if (engine::GameObject* track = level.Find("Track"))
            for (const auto& coin : track->children())
                if (coin->activeInHierarchy()) return coin.get();
        return nullptr;
    }

    // A step of `level` that is still being acted out (she feeds, rocks, waters).
    bool Acting(engine::GameObject& level) {
        for (const auto& child : level.children())
            if (auto* pose = child->GetComponent<game::TaskPose>(); pose && pose->posing) return true;
        return false;
    }

    // Brings the player straight onto `target`: a PlayThrough `reach` that skips the walk.
    bool PutPlayerOn(engine::GameObject& target) {
        Obj("Player").transform().SetPosition(target.transform().position());
        return true;
    }

    // Plays `level` to its end as a player would: the instruction panel's OK, the
    // "Done" buttons, and `reach` to bring the player onto each next target, waiting
    // while a step is acted out. False when no next step is left before the level ends.
    // `pause`: seconds the player takes before each button, as a person reads first;
    // `acting`, when given, runs instead of waiting while a step is acted out.
    bool PlayThrough(int level, const std::function<bool(engine::GameObject& target)>& reach, double pause = 0,
                     const std::function<void()>& acting = {}) {
        game::GameManager& gm = Play(level);
        engine::GameObject& levelObject = Obj("Levels/Level" + std::to_string(level));
        for (int step = 0; step < 60; ++step) {
            if (gm.isComplete || Shown("Canvas/LevelCompletedFinal")) return true;
            if (gm.isFailed) return false;
            if (Shown("Canvas/InstructionsPanel")) {
                Seconds(pause);
                EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
            } else if (Shown("Canvas/TaskCompleteButton")) {
                Seconds(pause);
                EXPECT_TRUE(Tap("Canvas/TaskCompleteButton"));
            } else if (Acting(levelObject)) {
                if (acting) acting();
                while (Acting(levelObject)) Frames(10);
            } else if (engine::GameObject* target = NextTarget(levelObject)) {
                EXPECT_TRUE(reach(*target)) << target->Path();
            } else {
                Frames(70);  // a completion may still be on its way
                return gm.isComplete;
            }
            Frames(4);
        }
        return false;
    }

};

// An event as (name, [(param, value), ...]), for readable comparisons.
inline std::string EventText(const sdk::AnalyticsEvent& e) {
    std::string s = e.name + "(";
    for (size_t i = 0; i < e.params.size(); ++i) s += (i ? ", " : "") + e.params[i].first + "=" + e.params[i].second;
    return s + ")";
}

inline std::vector<std::string> EventTexts(const std::vector<sdk::AnalyticsEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(EventText(e));
    return out;
}

}  // namespace game_test
