// LevelManager: the script of one level object of the gameplay scene. A level is
// an ordered list of tasks, each an action list set in the scene; the task buttons
// of the gameplay screen step through them. The script's own operations are the
// building blocks those action lists call: place the character or the car at the
// next spawn point, fire the pick-up animation, complete the level, load the
// basketball scene.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/action_list.h"

namespace game {

class LevelManager : public engine::Component {
    CRADLE_COMPONENT(LevelManager)
public:
    engine::Ref<engine::GameObject> player;      // moved by the spawn points, animated by Pick
    engine::Ref<engine::GameObject> playerCar;   // moved by the car spawn points
    int taskIndex = 0;                           // next task to run
    std::vector<engine::Ref<engine::GameObject>> positions;     // spawn points of `player`, in order
    std::vector<engine::Ref<engine::GameObject>> carPositions;  // spawn points of `playerCar`, in order
    std::vector<engine::ActionList> tasks;       // an empty entry is a task that does nothing
    int positionIndex = 0;
    int carPositionIndex = 0;

    // Delay between LevelComplete and the controller's completion, scaled seconds.
    static constexpr float kCompleteDelay = 1;

    void Start() override;

    // Runs the next task; once the list is exhausted it does nothing.
    void TaskButton();
    void SePlayerPosition();
    void SePlayerCarPosition();
    void SetPlayer(engine::Ref<engine::GameObject> newPlayer);
    void SetPlayerCar(engine::Ref<engine::GameObject> newPlayerCar);
    // Fires the animation trigger "Pick" on the player's animator.
    void Pick();
    // Completes the level 1 s (scaled) later.
    void LevelComplete();
    // Completes the level as a final level, at once.
    void LevelCompleteFinalLevel();
    void LoadBaskitBallLevel();
    // Reloads the running scene at once.
    void RestartLevel();

private:
    // Run by name by LevelComplete.
    void LevelCompleteFinal();
    // Moves `who` to spawn point `index` of `points` and advances the index.
    void MoveToNext(engine::Ref<engine::GameObject>& who, const std::vector<engine::Ref<engine::GameObject>>& points,
                    int& index, const char* what);

    bool runningTask_ = false;  // a task's action list is running
};

}  // namespace game
