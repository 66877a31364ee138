/*
 * Steps a level through its scene-set tasks and carries out the operations those tasks call.
 * TaskButton invokes the action list at taskIndex, and the calls in it come back to this script to
 * move the character or car, fire an animation or end the level. Progress lives in three separate
 * counters, one for tasks and one for each list of spawn points. Ending a level is handed to
 * GameManager through its static instance, while the scene loads go straight to the scene manager.
 */
#include "game/level_manager.h"

#include "engine/core/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/ui/animator.h"
#include "game/game_manager.h"

namespace game {

CRADLE_REGISTER(LevelManager)

namespace {

// The level's data as the loader checks it.
void CheckData(const LevelManager& lm, std::vector<std::string>& faults) {
    // Reports each empty entry by its index, so a list of three with a gap in the middle gives
    // "entry 1 is not set".
    auto unset = [&](const std::vector<engine::Ref<engine::GameObject>>& points, const char* field) {
        for (size_t i = 0; i < points.size(); ++i)
            if (!points[i]) faults.push_back(std::string(field) + ": entry " + std::to_string(i) + " is not set");
    };
    unset(lm.positions, "positions");
    unset(lm.carPositions, "carPositions");
    // A level without spawn points may leave the character unset; the same holds for the car
    // below.
    if (!lm.positions.empty() && !lm.player) faults.push_back("player: not set, yet the level has spawn points");
    if (!lm.carPositions.empty() && !lm.playerCar)
        faults.push_back("playerCar: not set, yet the level has car spawn points");
    // Zones and coins know the player's character, and the car she drives, by this tag.
    auto untagged = [&](const engine::Ref<engine::GameObject>& who, const char* field) {
        if (who && !who->CompareTag("Player"))
            faults.push_back(std::string(field) + ": " + who->Path() +
                             " is not tagged \"Player\"; zones and coins would never see it");
    };
    untagged(lm.player, "player");
    untagged(lm.playerCar, "playerCar");
    // A task that stepped its own script again would find the same index and run
    // itself without end; the scene must not wire one.
    for (size_t t = 0; t < lm.tasks.size(); ++t)
        for (size_t c = 0; c < lm.tasks[t].calls.size(); ++c) {
            const engine::ActionCall& call = lm.tasks[t].calls[c];
            // TaskButton is refused only when it targets this same object, so a call aimed at
            // another level object passes. The two controller calls are refused whatever their
            // target.
            const bool ownTaskButton = call.call == "LevelManager.TaskButton" && call.target.Get() == &lm.gameObject();
            const bool controllerTask = call.call == "GameManager.TaskBtn" || call.call == "GameManager.TaskCompleteButton";
            if (ownTaskButton || controllerTask)
                faults.push_back("tasks[" + std::to_string(t) + "][" + std::to_string(c) + "]: " + call.call +
                                 " would run this same task again");
        }
}

}  // namespace

void LevelManager::reflect(engine::Reflection<LevelManager>& r) {
    // LevelComplete finds its delayed call through the string registered here, so renaming that
    // operation means changing both places.
    r.field("player", &LevelManager::player)
        .field("playerCar", &LevelManager::playerCar)
        .field("taskIndex", &LevelManager::taskIndex)
        .field("positions", &LevelManager::positions)
        .field("carPositions", &LevelManager::carPositions)
        .field("tasks", &LevelManager::tasks)
        .field("positionIndex", &LevelManager::positionIndex)
        .field("carPositionIndex", &LevelManager::carPositionIndex)
        .op("TaskButton", &LevelManager::TaskButton)
        .op("SePlayerPosition", &LevelManager::SePlayerPosition)
        .op("SePlayerCarPosition", &LevelManager::SePlayerCarPosition)
        .op("SetPlayer", &LevelManager::SetPlayer)
        .op("SetPlayerCar", &LevelManager::SetPlayerCar)
        .op("Pick", &LevelManager::Pick)
        .op("LevelComplete", &LevelManager::LevelComplete)
        .op("LevelCompleteFinalLevel", &LevelManager::LevelCompleteFinalLevel)
        .op("LoadBaskitBallLevel", &LevelManager::LoadBaskitBallLevel)
        .op("RestartLevel", &LevelManager::RestartLevel)
        // Registered so that LevelComplete can schedule it by name.
        .op("LevelCompleteFinal", &LevelManager::LevelCompleteFinal)
        .check(&CheckData);
}

// A taskIndex set in the scene is overwritten here, while the two spawn point counters keep their
// values.
void LevelManager::Start() { taskIndex = 0; }

void LevelManager::TaskButton() {
    // With three tasks, indexes 0 to 2 run and index 3 returns silently.
    if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks.size())) return;
    // The index has not moved yet while a task runs, so a nested call would invoke the same list
    // again.
    if (runningTask_) {
        engine::LogError("LevelManager " + gameObject().Path() + ": task " + std::to_string(taskIndex) +
                         " asked for the next task while running; ignored");
        return;
    }
    // An empty task still uses up one press, because the index advances below either way.
    if (!tasks[taskIndex].empty()) {
        runningTask_ = true;
        tasks[taskIndex].Invoke();
        runningTask_ = false;
    }
    ++taskIndex;  // only once the task has returned
}

void LevelManager::MoveToNext(engine::Ref<engine::GameObject>& who,
                              const std::vector<engine::Ref<engine::GameObject>>& points, int& index, const char* what) {
    if (index < 0 || index >= static_cast<int>(points.size())) return;  // spawn points never wrap
    // Returning before the increment keeps this spawn point for the next call, once a character
    // has been set.
    if (!who) {
        engine::LogWarning("LevelManager " + gameObject().Path() + ": no " + what + " to place at a spawn point");
        return;
    }
    // An unset point leaves the character where it stands but is still counted, so later calls
    // keep their place in the list.
    if (const auto& point = points[index]) {
        who->transform().SetPosition(point->transform().position());
        who->transform().SetRotation(point->transform().rotation());
    }
    ++index;
}

void LevelManager::SePlayerPosition() { MoveToNext(player, positions, positionIndex, "player"); }

void LevelManager::SePlayerCarPosition() { MoveToNext(playerCar, carPositions, carPositionIndex, "player car"); }

// The spawn counter is not reset, so a new character continues at the next unused point.
void LevelManager::SetPlayer(engine::Ref<engine::GameObject> newPlayer) { player = std::move(newPlayer); }

void LevelManager::SetPlayerCar(engine::Ref<engine::GameObject> newPlayerCar) { playerCar = std::move(newPlayerCar); }

void LevelManager::Pick() {
    engine::Animator* animator = player ? player->GetComponent<engine::Animator>() : nullptr;
    if (!animator) {
        engine::LogWarning("LevelManager " + gameObject().Path() + ": the player has no animator to fire \"Pick\"");
        return;
    }
    animator->SetTrigger("Pick");
}

// The delay is in scaled time, so a time scale of 0 holds the completion back.
void LevelManager::LevelComplete() { Invoke("LevelCompleteFinal", kCompleteDelay); }

void LevelManager::LevelCompleteFinal() {
    // The controller is looked up when the delay ends, not when LevelComplete was called.
    if (auto* gm = GameManager::instance.Live()) gm->LevelCompleted();
    else engine::LogWarning("LevelManager: no gameplay controller to complete the level");
}

void LevelManager::LevelCompleteFinalLevel() {
    if (auto* gm = GameManager::instance.Live()) gm->LevelCompletedFinal();
    else engine::LogWarning("LevelManager: no gameplay controller to complete the level");
}

void LevelManager::LoadBaskitBallLevel() { engine::SceneManager::LoadScene("BasketBall Scene"); }

void LevelManager::RestartLevel() {
    // A negative index cannot be loaded by number, so the active scene is reloaded instead.
    const int index = engine::SceneManager::ActiveSceneBuildIndex();
    if (index >= 0) engine::SceneManager::LoadSceneByIndex(index);
    else engine::SceneManager::ReloadActiveScene();
}

}  // namespace game
