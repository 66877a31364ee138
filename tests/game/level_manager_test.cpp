// The level script: stepping through tasks (an empty entry counts, an exhausted
// list stays put, a task never re-enters its own script), spawn points used in
// order without wrapping, replacing the player, the "Pick" trigger, the faults the
// loader finds in a level's data, and the completions with their timing in the
// real gameplay scene.
#include "game/level_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/action_list.h"
#include "engine/data/scene_loader.h"
#include "engine/ui/animator.h"
#include "game/game_manager.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using engine::GameObject;
using engine::json;
using engine::Vec3;
using game::LevelManager;

//   Level [LevelManager]: three tasks, the middle one empty; spawns A, B; car spawn C
//   Player (tag Player), Helper [Animator]; Car (tag Player)
constexpr const char* kLevelScene = R"({
  "objects": [
    {"name": "Level", "components": [{"type": "LevelManager", "player": "Player", "playerCar": "Car",
      "positions": ["Spawns/A", "Spawns/B"], "carPositions": ["Spawns/C"],
      "tasks": [
        [{"target": "Marks/First", "call": "GameObject.SetActive", "arg": true}],
        null,
        [{"target": "Marks/Third", "call": "GameObject.SetActive", "arg": true}]
      ]}]},
    {"name": "Player", "tag": "Player", "components": [{"type": "Animator"}]},
    {"name": "Helper", "components": [{"type": "Animator"}]},
    {"name": "Car", "tag": "Player"},
    {"name": "Spawns", "children": [
      {"name": "A", "transform": {"position": [1, 0, 2], "rotation": [0, 90, 0]}},
      {"name": "B", "transform": {"position": [5, 0, 7], "rotation": [0, 180, 0]}},
      {"name": "C", "transform": {"position": [9, 1, 9], "rotation": [0, 45, 0]}}
    ]},
    {"name": "Marks", "children": [{"name": "First", "active": false}, {"name": "Third", "active": false}]}
  ]
})";

class LevelScript : public ::testing::Test {
protected:
    LevelScript() : LevelScript(json::parse(kLevelScene)) {}
    explicit LevelScript(const json& doc) {
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(doc, "level.json", faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        if (scene) eng.EnterScene(std::move(scene));
        eng.Frame(game_test::kDt);
        lm = Obj("Level").GetComponent<LevelManager>();
    }
    GameObject& Obj(const std::string& path) { return *eng.FindObject(path); }
    Vec3 At(const std::string& path) { return Obj(path).transform().position(); }
    Vec3 Facing(const std::string& path) { return Obj(path).transform().eulerAngles(); }
    std::vector<int> Runs() {
        std::vector<int> r;
        for (const auto& t : lm->tasks) r.push_back(t.invoked);
        return r;
    }

    engine::Engine eng{[] {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    LevelManager* lm = nullptr;
};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-3);
}

TEST_F(LevelScript, TaskButtonRunsEachTaskOnceInOrderAndThenNothing) {
    struct Press { int index; std::vector<int> runs; bool first, third; };
    const Press presses[] = {
        {1, {1, 0, 0}, true, false},
        {2, {1, 0, 0}, true, false},  // the empty entry is a task that does nothing
        {3, {1, 0, 1}, true, true},
        {3, {1, 0, 1}, true, true},   // exhausted: the index stays
    };
    EXPECT_EQ(lm->taskIndex, 0);
    for (size_t i = 0; i < std::size(presses); ++i) {
        SCOPED_TRACE(i);
        lm->TaskButton();
        EXPECT_EQ(lm->taskIndex, presses[i].index);
        EXPECT_EQ(Runs(), presses[i].runs);
        EXPECT_EQ(Obj("Marks/First").activeSelf(), presses[i].first);
        EXPECT_EQ(Obj("Marks/Third").activeSelf(), presses[i].third);
    }
}

// A task that stepped its own script would run itself again: the scene data is
// refused, and if wired anyway at run time the inner press is ignored.
TEST_F(LevelScript, ATaskNeverStepsItsOwnScript) {
    std::string doc = kLevelScene;
    const std::string first = R"([{"target": "Marks/First", "call": "GameObject.SetActive", "arg": true}])";
    doc.replace(doc.find(first), first.size(), R"([{"target": "Level", "call": "LevelManager.TaskButton"}])");
    std::vector<std::string> faults;
    EXPECT_EQ(engine::SceneLoader::Build(json::parse(doc), "level.json", faults), nullptr);
    EXPECT_EQ(faults, std::vector<std::string>{
                          "level.json: Level: LevelManager.tasks[0][0]: LevelManager.TaskButton would run this same task again"});

    engine::ActionCall call;
    call.targetPath = "Level";
    call.call = "LevelManager.TaskButton";
    std::string fault;
    ASSERT_TRUE(engine::ActionList::Wire(call, [&](const std::string& p) { return eng.FindObject(p); }, fault)) << fault;
    lm->tasks[0].calls.push_back(call);
    lm->TaskButton();
    EXPECT_EQ(lm->taskIndex, 1);
    EXPECT_EQ(Runs(), (std::vector<int>{1, 0, 0}));
}

TEST_F(LevelScript, SpawnPointsAreUsedInOrderAndNeverWrap) {
    // `next` places `who` at the next of `points`; `index` counts the points used.
    const auto check = [&](const std::string& who, const std::function<void()>& next,
                           const std::vector<std::string>& points, const int& index) {
        SCOPED_TRACE(who);
        for (const auto& point : points) {
            next();
            ExpectNear(At(who), At(point));
            ExpectNear(Facing(who), Facing(point));
        }
        // Exhausted: an object moved on since stays where it is.
        Obj(who).transform().SetPosition({-3, 0, -3});
        for (int i = 0; i < 3; ++i) next();
        ExpectNear(At(who), {-3, 0, -3});
        EXPECT_EQ(index, static_cast<int>(points.size()));
    };
    check("Player", [&] { lm->SePlayerPosition(); }, {"Spawns/A", "Spawns/B"}, lm->positionIndex);
    check("Car", [&] { lm->SePlayerCarPosition(); }, {"Spawns/C"}, lm->carPositionIndex);
    EXPECT_EQ(lm->positionIndex, 2);  // the two sequences are independent
}

TEST_F(LevelScript, ANewPlayerTakesTheNextSpawnPointAndThePick) {
    lm->SePlayerPosition();
    lm->SetPlayer(engine::Ref<GameObject>(&Obj("Helper")));
    lm->SePlayerPosition();
    ExpectNear(At("Helper"), At("Spawns/B"));
    ExpectNear(At("Player"), At("Spawns/A"));
    lm->Pick();
    EXPECT_EQ(Obj("Helper").GetComponent<engine::Animator>()->triggers, std::vector<std::string>{"Pick"});
    EXPECT_TRUE(Obj("Player").GetComponent<engine::Animator>()->triggers.empty());

    lm->SetPlayerCar(engine::Ref<GameObject>(&Obj("Player")));
    lm->SePlayerCarPosition();
    ExpectNear(At("Player"), At("Spawns/C"));
}

// The script's operations are the building blocks of tasks: one task's action
// list hands the spawn points to other objects, places them and fires "Pick".
class LevelScriptTask : public LevelScript {
protected:
    LevelScriptTask() : LevelScript(WithOneTask()) {}
    static json WithOneTask() {
        json doc = json::parse(kLevelScene);
        doc["objects"][0]["components"][0]["tasks"] = json::parse(R"([[
            {"target": "Level", "call": "LevelManager.SetPlayer", "arg": "Helper"},
            {"target": "Level", "call": "LevelManager.SePlayerPosition"},
            {"target": "Level", "call": "LevelManager.Pick"},
            {"target": "Level", "call": "LevelManager.SetPlayerCar", "arg": "Player"},
            {"target": "Level", "call": "LevelManager.SePlayerCarPosition"}
        ]])");
        return doc;
    }
};

TEST_F(LevelScriptTask, ATaskBuildsItsStepsFromTheScriptsOperations) {
    lm->TaskButton();
    ExpectNear(At("Helper"), At("Spawns/A"));
    ExpectNear(At("Player"), At("Spawns/C"));
    EXPECT_EQ(Obj("Helper").GetComponent<engine::Animator>()->triggers, std::vector<std::string>{"Pick"});
    EXPECT_EQ(lm->positionIndex, 1);
    EXPECT_EQ(lm->carPositionIndex, 1);
    EXPECT_EQ(lm->taskIndex, 1);
}

// The level's data as the loader checks it: spawn points that are not set, spawn
// points with no object to move, and a player or car without the tag that zones
// and coins look for. A task that steps another level's script is not this
// script running itself again.
TEST(LevelScriptData, FaultsInALevelsDataAreReported) {
    struct Case {
        const char* what;
        std::function<void(json& level)> edit;
        std::vector<std::string> faults;
    };
    const std::string at = "level.json: Level: LevelManager.";
    const Case cases[] = {
        {"as written", [](json&) {}, {}},
        {"a spawn point not set", [](json& l) { l["positions"][1] = nullptr; },
         {at + "positions: entry 1 is not set"}},
        {"a car spawn point not set", [](json& l) { l["carPositions"][0] = nullptr; },
         {at + "carPositions: entry 0 is not set"}},
        {"spawn points without a player", [](json& l) { l.erase("player"); },
         {at + "player: not set, yet the level has spawn points"}},
        {"car spawn points without a car", [](json& l) { l.erase("playerCar"); },
         {at + "playerCar: not set, yet the level has car spawn points"}},
        {"no spawn points and no player", [](json& l) { l.erase("player"); l["positions"] = json::array(); }, {}},
        {"a player zones cannot see", [](json& l) { l["player"] = "Helper"; },
         {at + "player: Helper is not tagged \"Player\"; zones and coins would never see it"}},
        {"a car coins cannot see", [](json& l) { l["playerCar"] = "Helper"; },
         {at + "playerCar: Helper is not tagged \"Player\"; zones and coins would never see it"}},
        {"a task stepping another level's script",
         [](json& l) { l["tasks"][0].push_back({{"target", "Other"}, {"call", "LevelManager.TaskButton"}}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = json::parse(kLevelScene);
        doc["objects"].push_back({{"name", "Other"}, {"components", {{{"type", "LevelManager"}}}}});
        c.edit(doc["objects"][0]["components"][0]);
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(doc, "level.json", faults);
        EXPECT_EQ(faults, c.faults);
        EXPECT_EQ(scene == nullptr, !c.faults.empty());
    }
}

// In the game's own scene, a task that presses the controller's task buttons
// would step the running level's script from inside its own task.
TEST(LevelScriptData, ATaskPressingTheControllersTaskButtonsIsAFault) {
    for (const char* button : {"GameManager.TaskBtn", "GameManager.TaskCompleteButton"}) {
        SCOPED_TRACE(button);
        std::ifstream in(std::string(CRADLE_SOURCE_DIR) + "/scenes/GamePlay.json");
        json doc = json::parse(in);
        for (auto& o : doc["objects"])
            if (o.value("name", "") == "Levels") {
                json& level = o["children"][0];  // level 0
                ASSERT_EQ(level.value("name", ""), "Level0");
                ASSERT_EQ(level["components"][0].value("type", ""), "LevelManager");
                level["components"][0]["tasks"] = {
                    {{{"target", "Levels/Level0"}, {"call", "LevelManager.SePlayerPosition"}},
                     {{"target", "GameManager"}, {"call", button}}},
                };
            }
        std::vector<std::string> faults;
        EXPECT_EQ(engine::SceneLoader::Build(doc, "GamePlay.json", faults), nullptr);
        EXPECT_EQ(faults, std::vector<std::string>{"GamePlay.json: Levels/Level0: LevelManager.tasks[0][1]: " +
                                                   std::string(button) + " would run this same task again"});
    }
}

class LevelScriptInPlay : public game_test::GamePlayTest {};

// LevelComplete waits 1 s of game time (a pause holds it); a second call finds
// the level complete.
TEST_F(LevelScriptInPlay, LevelCompleteCompletesOneGameSecondLater) {
    game::GameManager& gm = Play(0);
    const uint64_t mark = Mark();
    LevelManager& lm = *gm.levelManager.Live();
    lm.LevelComplete();
    lm.LevelComplete();
    Frames(30);
    EXPECT_TRUE(Tap("Canvas/HUD/PauseButton"));
    Frames(300);
    EXPECT_FALSE(gm.isComplete);
    EXPECT_TRUE(Tap("Canvas/PausedPanel/ResumeButton"));
    Frames(29);
    EXPECT_FALSE(gm.isComplete);
    Frames(1);
    EXPECT_TRUE(gm.isComplete);
    EXPECT_TRUE(Shown("Canvas/LevelCompleted"));
    Frames(60);
    EXPECT_EQ(Coins(), gm.levelCoins[0]);
    int completions = 0;
    for (const auto& e : EventsSince(mark)) completions += e.name == "LevelComplete";
    EXPECT_EQ(completions, 1);
}

TEST_F(LevelScriptInPlay, FinalCompletionIsImmediate) {
    game::GameManager& gm = Play(9);
    gm.levelManager->LevelCompleteFinalLevel();
    EXPECT_TRUE(Shown("Canvas/LevelCompletedFinal"));
    EXPECT_EQ(Coins(), gm.levelCoins[9]);
}

TEST_F(LevelScriptInPlay, LoadsTheBasketballSceneAndRestarts) {
    game::GameManager& gm = Play(9);
    const int loads = eng.sceneLoads();
    const uint64_t mark = Mark();
    gm.levelManager->RestartLevel();
    Frames(1);
    EXPECT_EQ(eng.sceneLoads(), loads + 1);
    EXPECT_EQ(eng.activeScene()->name(), "GamePlay");
    EXPECT_EQ(game_test::EventTexts(EventsSince(mark)), std::vector<std::string>{});  // a plain reload, no event
    game::GameManager::instance->levelManager->LoadBaskitBallLevel();
    Frames(1);
    EXPECT_EQ(eng.activeScene()->name(), "BasketBall Scene");
}

}  // namespace
