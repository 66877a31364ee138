// The world content of the gameplay and menu scenes: everything a player must
// tell apart has a shape to be seen by, the controls and the traffic are wired
// as the components need, and the menu has a camera on its baby.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/anim/model_renderer.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/ui/camera.h"
#include "engine/ui/mesh_shape.h"
#include "game/controls/car_driver.h"
#include "game/controls/follow_camera.h"
#include "game/controls/player_walker.h"
#include "game/controls/touch_button.h"
#include "game/controls/touch_controls.h"
#include "game/controls/traffic_car.h"
#include "game/level_manager.h"

namespace {

using engine::GameObject;

// Loads the game's own scene files from the source tree and inspects the objects, components and
// references in them without stepping a frame. LoadScene turns loader faults into test failures
// but still returns what it got, so each test asserts that the scene is not null before using it.
// The returned pointer owns the scene, and the raw pointers the tests take from it are good only
// while it lives. Looks then decides for a whole subtree whether there is anything to see.
std::unique_ptr<engine::Scene> LoadScene(const std::string& name) {
    const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
    std::vector<std::string> faults;
    auto scene = loader.Load(name, faults);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    return scene;
}

// The object or one of its descendants is drawn.
bool Looks(const GameObject& go) {
    // One drawn component anywhere in the subtree is enough, so an empty parent that only groups
    // drawn parts passes. Whether the objects are active is not asked.
    if (go.GetComponent<engine::MeshShape>() || go.GetComponent<engine::ModelRenderer>()) return true;
    for (const auto& c : go.children())
        if (Looks(*c)) return true;
    return false;
}

TEST(SceneWorld, EverythingThePlayerMustTellApartHasAShape) {
    auto scene = LoadScene("GamePlay");
    ASSERT_NE(scene, nullptr);
    for (const char* path : {"Ground", "Player", "Player/Baby", "PlayerCar", "Dressing/Home", "Dressing/Shed",
                             "Dressing/Hospital", "Dressing/Court/Hoop", "Traffic/Car0", "Traffic/Car1", "Traffic/Car2",
                             "Levels/Level13/Road"}) {
        SCOPED_TRACE(path);
        GameObject* go = scene->Find(path);
        // Looks takes a reference, so a missing path has to end the test here.
        ASSERT_NE(go, nullptr);
        EXPECT_TRUE(Looks(*go));
    }
    // Every zone and every coin of every level.
    int zones = 0, coins = 0;
    for (const auto& level : scene->Find("Levels")->children()) {
        // A match at position 0 means the name begins with "Zone": "Zone2" would count, "EndZone"
        // would not.
        for (const auto& child : level->children())
            if (child->name().rfind("Zone", 0) == 0) {
                SCOPED_TRACE(child->Path());
                EXPECT_TRUE(Looks(*child));
                ++zones;
            }
        // A level may do without a Track and then adds no coins; where there is one, every direct
        // child counts as a coin.
        if (GameObject* track = level->Find("Track"))
            for (const auto& coin : track->children()) {
                SCOPED_TRACE(coin->Path());
                EXPECT_TRUE(Looks(*coin));
                ++coins;
            }
    }
    // Without these two checks, renamed zones or tracks would leave the loops with nothing to look
    // at and the test would still pass.
    EXPECT_GT(zones, 0);
    EXPECT_GT(coins, 0);
}

TEST(SceneWorld, TheMotherWalksTheCarDrivesAndTheCameraFollowsBoth) {
    auto scene = LoadScene("GamePlay");
    ASSERT_NE(scene, nullptr);
    auto* walker = scene->Find("Player")->GetComponent<game::PlayerWalker>();
    auto* car = scene->Find("PlayerCar")->GetComponent<game::CarDriver>();
    auto* follow = scene->Find("Main Camera")->GetComponent<game::FollowCamera>();
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(follow, nullptr);
    // The references are compared by address: each must lead to the very object or component in
    // this scene, not to one like it. The walker and the camera refer to the CarDriver component,
    // while the car's driver is the mother's whole object.
    EXPECT_EQ(walker->car.Get(), car);
    EXPECT_EQ(car->driver.Get(), scene->Find("Player"));
    EXPECT_EQ(follow->player.Get(), scene->Find("Player"));
    EXPECT_EQ(follow->car.Get(), car);
    // Solids hold her and the car, and the camera keeps out of them.
    EXPECT_NE(scene->Find("Player")->GetComponent<engine::CharacterController>(), nullptr);
    auto* body = scene->Find("PlayerCar")->GetComponent<engine::Collider>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isTrigger);
    EXPECT_TRUE(follow->avoidWalls);
    // The levels place these very objects.
    for (const auto& level : scene->Find("Levels")->children()) {
        SCOPED_TRACE(level->name());
        auto* lm = level->GetComponent<game::LevelManager>();
        // Every direct child of Levels must carry a LevelManager; a helper object placed there
        // would end the test at this point.
        ASSERT_NE(lm, nullptr);
        EXPECT_EQ(lm->player.Get(), scene->Find("Player"));
        EXPECT_EQ(lm->playerCar.Get(), scene->Find("PlayerCar"));
    }
}

TEST(SceneWorld, TheOnScreenPadsCoverEveryControl) {
    auto scene = LoadScene("GamePlay");
    ASSERT_NE(scene, nullptr);
    GameObject* controls = scene->Find("Canvas/Controls");
    auto* tc = controls->GetComponent<game::TouchControls>();
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->car.Get(), scene->Find("PlayerCar")->GetComponent<game::CarDriver>());
    for (GameObject* pad : {tc->walkPad.Get(), tc->drivePad.Get()}) {
        ASSERT_NE(pad, nullptr);
        SCOPED_TRACE(pad->Path());
        EXPECT_EQ(pad->parent(), controls);
        // A fresh set for each pad, so one pad cannot make up for the other. Doubles count once:
        // two Left buttons and no Right give 3 and fail. Children without a TouchButton are passed
        // over.
        std::set<game::Control> covered;
        for (const auto& key : pad->children())
            if (auto* b = key->GetComponent<game::TouchButton>()) covered.insert(b->control);
        EXPECT_EQ(covered.size(), 4u);  // forward (gas), back (brake), left and right
    }
}

TEST(SceneWorld, TrafficCarsAreSolidTheZonesTellFromThePlayerAndTheyWaitForHerCar) {
    auto scene = LoadScene("GamePlay");
    ASSERT_NE(scene, nullptr);
    int cars = 0;
    for (const auto& go : scene->Find("Traffic")->children()) {
        auto* traffic = go->GetComponent<game::TrafficCar>();
        // Traffic may hold other things than cars. They are skipped and not counted, and the check
        // after the loop makes sure that at least two real cars were tested.
        if (!traffic) continue;
        SCOPED_TRACE(go->name());
        ++cars;
        EXPECT_NE(go->tag(), "Player");
        auto* collider = go->GetComponent<engine::Collider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_FALSE(collider->isTrigger);  // the player's car is held by it; zones, being triggers, still meet it
        EXPECT_GT(traffic->lookAhead, 0);
        bool waitsForHerCar = false;
        // The car is recognised by name, and empty references in the list are stepped over. One
        // match among any number of entries is enough.
        for (const auto& w : traffic->waitFor) waitsForHerCar = waitsForHerCar || (w && w->name() == "PlayerCar");
        EXPECT_TRUE(waitsForHerCar);
        // With fewer than two points there would be no stretch of road to drive between them.
        EXPECT_GE(traffic->waypoints.size(), 2u);
        EXPECT_GT(traffic->speed, 0);
    }
    EXPECT_GE(cars, 2);
}

TEST(SceneWorld, TheMenuHasACameraOnItsBabyInARoom) {
    auto scene = LoadScene("MainMenu");
    ASSERT_NE(scene, nullptr);
    GameObject* baby = scene->Find("MenuBaby");
    ASSERT_NE(baby, nullptr);
    EXPECT_TRUE(Looks(*baby));
    // Asserted first because the next line dereferences the same lookup.
    ASSERT_NE(scene->Find("MenuBaby/Cot"), nullptr);
    EXPECT_TRUE(Looks(*scene->Find("MenuBaby/Cot")));  // she stands in her cot
    GameObject* cam = scene->Find("Menu Camera");
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->GetComponent<engine::Camera>(), nullptr);
    // The baby is in front of the camera, within its view.
    const engine::Vec3 d = baby->transform().position() - cam->transform().position();
    // The camera looks along its own +z, turned here into world space.
    const engine::Vec3 look = cam->transform().rotation().Rotate({0, 0, 1});
    // The dot product over the distance is the cosine of the angle between the line of sight and
    // the baby. Above 0.8 means less than about 37 degrees off the centre; a baby behind the
    // camera would give a negative value.
    EXPECT_GT(engine::Dot(d, look) / engine::Length(d), 0.8f);
}

}  // namespace
