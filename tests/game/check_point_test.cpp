// Trigger zones: the activation list 0.2 s of game time after each activation
// (held by a pause), the deactivation list on each deactivation, and the enter
// list on every entry of a collider tagged "Player", never for other tags.
#include "game/check_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"

namespace {

using engine::json;
using game::CheckPoint;

//   Zone [BoxCollider 2x2x2 trigger, CheckPoint], inactive, at the origin
//   Walker (tag Player), Stranger [BoxCollider], far away
//   Bare [CheckPoint without lists]
constexpr const char* kZoneScene = R"({
  "objects": [
    {"name": "Zone", "active": false, "components": [
      {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
      {"type": "CheckPoint",
       "onEnabled": [{"target": "Marks/Enabled", "call": "GameObject.SetActive", "arg": true}],
       "onDisabled": [{"target": "Marks/Disabled", "call": "GameObject.SetActive", "arg": true}],
       "onTriggerEnter": [{"target": "Marks/Entered", "call": "GameObject.SetActive", "arg": true}]}]},
    {"name": "Bare", "active": false, "components": [{"type": "BoxCollider"}, {"type": "CheckPoint"}]},
    {"name": "Walker", "tag": "Player", "transform": {"position": [20, 0, 0]}, "components": [{"type": "BoxCollider"}]},
    {"name": "Stranger", "transform": {"position": [-20, 0, 0]}, "components": [{"type": "BoxCollider"}]},
    {"name": "Marks", "children": [
      {"name": "Enabled", "active": false}, {"name": "Disabled", "active": false}, {"name": "Entered", "active": false}]}
  ]
})";

constexpr const char* kEnabledLine = "CheckPoint: activation actions done";

class CheckPointTest : public ::testing::Test {
protected:
    CheckPointTest() {
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(json::parse(kZoneScene), "zone.json", faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        if (scene) eng.EnterScene(std::move(scene));
        eng.Frame(kDt);
        zone = eng.FindObject("Zone");
        cp = zone->GetComponent<CheckPoint>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng.Frame(kDt);
    }
    void MoveTo(const char* who, float x) {
        eng.FindObject(who)->transform().SetPosition({x, 0, 0});
        Frames(3);  // at least one physics step
    }
    int EnabledLines() {
        int n = 0;
        for (const auto& e : eng.platform().log.entries()) n += e.text == kEnabledLine;
        return n;
    }

    static constexpr double kDt = 1.0 / 60;
    engine::Engine eng{[] {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    engine::GameObject* zone = nullptr;
    CheckPoint* cp = nullptr;
};

TEST_F(CheckPointTest, ActivationRunsItsList0Point2SecondsLaterEachTime) {
    for (int activation = 1; activation <= 2; ++activation) {
        SCOPED_TRACE(activation);
        zone->SetActive(true);
        Frames(11);
        EXPECT_EQ(cp->onEnabled.invoked, activation - 1);
        Frames(1);  // 0.2 s
        EXPECT_EQ(cp->onEnabled.invoked, activation);
        EXPECT_EQ(EnabledLines(), activation);
        zone->SetActive(false);
        EXPECT_EQ(cp->onDisabled.invoked, activation);
    }
}

// Each activation brings its own run 0.2 s later: a deactivation in between does
// not take it back (a one-shot zone entered at once still runs its list), and two
// activations inside the delay run the list twice, each 0.2 s after its own.
TEST_F(CheckPointTest, EachActivationRunsTheListOnceEvenIfTheZoneIsGoneMeanwhile) {
    struct Step { int frames; bool active; int enabled, disabled; };
    const Step steps[] = {
        {0, true, 0, 0},    // frame 0: first activation
        {6, false, 0, 1},   // 0.1 s: off again
        {6, false, 1, 1},   // 0.2 s: the first run, with the zone off
        {0, true, 1, 1},    // 0.2 s: second activation
        {3, false, 1, 2},   // 0.25 s
        {3, true, 1, 2},    // 0.3 s: third activation
        {6, true, 2, 2},    // 0.4 s: the second run
        {5, true, 2, 2},    // 0.483 s
        {1, true, 3, 2},    // 0.5 s: the third run
        {60, true, 3, 2},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        Frames(steps[i].frames);
        zone->SetActive(steps[i].active);
        EXPECT_EQ(cp->onEnabled.invoked, steps[i].enabled);
        EXPECT_EQ(cp->onDisabled.invoked, steps[i].disabled);
    }
    EXPECT_EQ(EnabledLines(), 3);
}

TEST_F(CheckPointTest, ActivationDuringAPauseWaitsForGameTime) {
    engine::Time::SetTimeScale(0);
    zone->SetActive(true);
    Frames(120);
    EXPECT_EQ(cp->onEnabled.invoked, 0);
    engine::Time::SetTimeScale(1);
    Frames(11);
    EXPECT_EQ(cp->onEnabled.invoked, 0);
    Frames(1);
    EXPECT_EQ(cp->onEnabled.invoked, 1);
}

TEST_F(CheckPointTest, EveryEntryOfThePlayerRunsTheEnterList) {
    zone->SetActive(true);
    struct Step { const char* who; float x; int entries; };
    const Step steps[] = {
        {"Stranger", 0, 0},   // other tags never count
        {"Walker", 0, 1},
        {"Walker", 0.5f, 1},  // staying inside is not a new entry
        {"Walker", 20, 1},    // leaving does nothing
        {"Walker", 0, 2},
        {"Stranger", 20, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.who) + " to " + std::to_string(s.x));
        MoveTo(s.who, s.x);
        EXPECT_EQ(cp->onTriggerEnter.invoked, s.entries);
    }
    EXPECT_TRUE(eng.FindObject("Marks/Entered")->activeSelf());
}

TEST_F(CheckPointTest, ListsThatAreNotSetAreSkipped) {
    engine::GameObject* bare = eng.FindObject("Bare");
    auto* empty = bare->GetComponent<CheckPoint>();
    bare->SetActive(true);
    MoveTo("Walker", 0);
    Frames(12);
    bare->SetActive(false);
    EXPECT_EQ(empty->onEnabled.invoked + empty->onDisabled.invoked + empty->onTriggerEnter.invoked, 0);
    EXPECT_EQ(EnabledLines(), 1);  // the line is written even without a list
}

}  // namespace
