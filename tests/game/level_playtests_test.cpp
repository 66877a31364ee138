// Every level of "GamePlay" played from its start with held keys only, as a new
// player would: she walks round walls and furniture through the doorways, the
// car is steered along its road over the coins, and the player pauses a second
// to read before each button. Each level's time on its countdown is printed and
// must stay within 60 % of the countdown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/level_manager.h"
#include "game/task_prop.h"
#include "tests/game/gameplay_fixture.h"
#include "tests/game/play_by_keys.h"

namespace {

using engine::GameObject;
using game::GameManager;

constexpr double kReadingPause = 1.0;  // seconds a player takes before each button
constexpr int kMaxFrames = 60 * 60;    // one target, one minute at the most

class LevelPlaytest : public game_test::GamePlayTest {
public:
    bool KeysTo(GameObject& target) { return game_test::ReachByKeys(eng, target, kMaxFrames, game_test::kDt); }
};

TEST_F(LevelPlaytest, EveryLevelIsPlayedByKeysWellWithinItsCountdown) {
    for (int level = 0; level < 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine::prefs().SetInt("Coins", 0);
        ASSERT_TRUE(PlayThrough(
            level, [this](GameObject& target) { return KeysTo(target); }, kReadingPause));
        GameManager& gm = *GameManager::instance.Live();
        EXPECT_TRUE(gm.isComplete || Shown("Canvas/LevelCompletedFinal"));
        const float countdown = static_cast<float>(gm.LevelTime[level]);
        const float used = countdown - gm.timeRemaining;
        std::printf("level %2d played by keys in %5.1f s of its %3.0f s countdown (%2.0f %%)\n", level, used, countdown,
                    100 * used / countdown);
        RecordProperty("level" + std::to_string(level) + "_seconds", std::to_string(used));
        EXPECT_LE(used, 0.6f * countdown);
    }
}

// A player who keeps a key held while the mother feeds, bathes, rocks or lays
// the baby down sees her turned to what she tends and staying at it until the
// step is over: held away from it, the keys take her no farther from it (she
// only steps up to it as the step begins).
TEST_F(LevelPlaytest, SheFacesEachStepAndStaysAtItWhileItIsActedOut) {
    for (int level : {2, 3, 6, 8, 12, 15}) {
        SCOPED_TRACE("level " + std::to_string(level));
        int steps = 0, faced = 0;
        ASSERT_TRUE(PlayThrough(
            level,
            [this](GameObject& target) { return PutPlayerOn(target); },
            0,
            [this, &steps, &faced, level] {
                GameObject& her = Obj("Player");
                const engine::Vec3 at = her.transform().position();
                const GameObject* tended = nullptr;
                for (const auto& child : Obj("Levels/Level" + std::to_string(level)).children())
                    if (auto* pose = child->GetComponent<game::TaskPose>(); pose && pose->posing && pose->face) {
                        if (auto* prop = pose->face->GetComponent<game::TaskProp>(); prop && prop->carried) continue;  // in her hands now
                        engine::Vec3 to = pose->face->transform().position() - at;
                        to.y = 0;
                        const engine::Vec3 ahead = her.transform().rotation().Rotate({0, 0, 1});
                        if (engine::Length(to) > 0.05f) {
                            EXPECT_GT(engine::Dot(ahead, to * (1 / engine::Length(to))), 0.99f) << child->Path();
                        }
                        ++faced;
                        tended = pose->face.Live();
                    }
                const auto away = [&](engine::Vec3 from) {
                    engine::Vec3 d = tended->transform().position() - from;
                    d.y = 0;
                    return engine::Length(d);
                };
                std::vector<const char*> keys{"W", "A"};
                if (tended) {
                    const engine::Vec3 to = tended->transform().position() - at;
                    keys = {to.x > 0 ? "A" : "D", to.z > 0 ? "S" : "W"};  // away from what she tends
                }
                for (const char* key : keys) eng.SetKeyHeld(key, true);
                Seconds(0.5);
                for (const char* key : keys) eng.SetKeyHeld(key, false);
                if (tended)
                    EXPECT_LE(away(her.transform().position()), away(at) + 0.01f);
                else
                    EXPECT_LT(engine::Length(her.transform().position() - at), 0.01f);
                ++steps;
            }));
        EXPECT_GE(steps, 2);
        EXPECT_GE(faced, 1);
    }
}

// In the bath she sits up with her head and shoulders out of the water, where a
// player sees her, instead of lying under its surface.
TEST_F(LevelPlaytest, TheBabyInTheBathKeepsHerHeadAboveTheWater) {
    constexpr float kWaterLine = 0.63f;  // the top of the bathtub model's water, above its feet
    constexpr float kBabyHeight = 0.6f;  // the swaddled baby model, head to foot
    Play(3);
    ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    Obj("Player").transform().SetPosition(Obj("Levels/Level3/Zone0").transform().position());
    Frames(4);
    ASSERT_TRUE(Tap("Canvas/TaskCompleteButton"));
    Frames(10);
    GameObject& baby = Obj("Dressing/Home/Bathroom/InTheTub/Model");  // put down in the tub
    const engine::Transform& t = baby.transform();
    const engine::Vec3 up = t.rotation().Rotate({0, 1, 0});
    EXPECT_GT(up.y, 0.9f) << "she sits up";
    const float tub = Obj("Dressing/Home/Bathroom/Tub").transform().position().y;
    EXPECT_GT(t.position().y + up.y * kBabyHeight * t.lossyScale().y, tub + kWaterLine + 0.15f);
    EXPECT_LT(t.position().y, tub + kWaterLine) << "and sits in the water";
}

// Laid in her cot or on the changing table she lies on its mattress or mat, her
// length inside its ends, instead of half sunk into it or with her head through
// an end.
TEST_F(LevelPlaytest, TheBabyLiesOnHerCotsMattressAndTheChangingMat) {
    constexpr float kBabyLength = 0.64f, kBabyDepth = 0.18f;  // the swaddled baby model
    struct Case {
        int level;
        const char* furniture;  // the model she lies on
        const char* place;      // where she is put down on it
        float top;              // its mattress or mat, above its feet
        float halfLength;       // inside its ends, from its middle, along her length
        bool alongX;            // her length runs along x (else z)
    };
    const std::string nursery = "Dressing/Home/Nursery/";
    for (const Case& c : {Case{0, "Cot", "CotBed", 0.51f, 0.6f, false}, Case{6, "ChangingTable", "TableTop", 1.0f, 0.43f, true}}) {
        SCOPED_TRACE(c.furniture);
        bool placed = false;
        ASSERT_TRUE(PlayThrough(
            c.level,
            [this](GameObject& target) { return PutPlayerOn(target); },
            0,
            [&] {
                GameObject* baby = Obj(nursery + c.place).Find("Model");
                if (!baby || placed) return;
                placed = true;
                const engine::Transform& on = Obj(nursery + c.furniture).transform();
                const engine::Transform& t = baby->transform();
                const float scale = t.lossyScale().y;
                const engine::Vec3 feet = t.position();
                const engine::Vec3 head = feet + t.rotation().Rotate({0, kBabyLength * scale, 0});
                EXPECT_NEAR(feet.y, head.y, 0.05f) << "she lies flat";
                EXPECT_GE(feet.y - kBabyDepth / 2 * scale, on.position().y + c.top - 0.02f);
                for (const engine::Vec3& end : {feet, head})
                    EXPECT_LT(std::fabs(c.alongX ? end.x - on.position().x : end.z - on.position().z), c.halfLength);
            }));
        EXPECT_TRUE(placed);
    }
}

// Where a step sets the baby or a thing down, the follow camera sees it: no wall
// of the house stands between them (the toy box no longer hides behind the
// nursery's wall).
TEST_F(LevelPlaytest, TheCameraSeesWhereEachStepSetsThingsDown) {
    struct Case { int level; const char* place; const char* on; };  // `on`: what it rests on, may be met
    const std::string home = "Dressing/Home/";
    const Case cases[] = {{0, "Nursery/CotBed", "Nursery/Cot"},          {2, "Kitchen/ChairSeat", "Kitchen/HighChair"},
                          {3, "Bathroom/InTheTub", "Bathroom/Tub"},      {5, "Nursery/InTheBox", "Nursery/ToyBox"},
                          {6, "Nursery/TableTop", "Nursery/ChangingTable"}, {15, "Living/PlateSpot", "Living/DiningTable"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        bool looked = false;
        ASSERT_TRUE(PlayThrough(
            c.level,
            [this](GameObject& target) { return PutPlayerOn(target); },
            0,
            [&] {
                if (looked || Obj(home + c.place).children().empty()) return;  // nothing set down there yet
                looked = true;
                Seconds(1);  // the camera has come round to her
                const engine::Vec3 eye = Obj("Main Camera").transform().position();
                const engine::Vec3 at = Obj(home + c.place).transform().position() + engine::Vec3{0, 0.2f, 0};
                const float distance = engine::Length(at - eye);
                engine::RaycastHit hit;
                if (eng.physics().Raycast(eye, (at - eye) * (1 / distance), distance, hit, &Obj("Player"))) {
                    const GameObject& met = hit.collider->gameObject();
                    EXPECT_TRUE(&met == &Obj(home + c.on) || hit.distance > distance - 0.5f)
                        << met.Path() << " stands between the camera and " << c.place;
                }
            }));
        EXPECT_TRUE(looked);
    }
}

// What each level's steps leave behind where a player can see it: the baby in
// her cot, chair or arms, the bottle on the counter, every toy in the box, the
// watering can back by the shed and the cat at her bowl, dinner on the table
// with the family seated round it.
TEST_F(LevelPlaytest, EveryStepLevelLeavesItsThingsWhereItsTaskSays) {
    struct Case { int level; std::vector<std::pair<std::string, std::string>> placed; };  // object at the start, its place
    const std::string home = "Dressing/Home/";
    const Case cases[] = {
        {0, {{"Player/Baby/Model", home + "Nursery/CotBed"}}},
        {2, {{"Player/Baby/Model", home + "Kitchen/ChairSeat"}, {home + "Props/Bottle", home + "Kitchen/BottleSpot"}}},
        {3, {{"Player/Baby/Model", "Player/Baby"}}},
        {5, {{home + "Props/Teddy", home + "Nursery/InTheBox"}, {home + "Props/ToyBlocks", home + "Nursery/InTheBox"},
             {home + "Props/ToyBall", home + "Nursery/InTheBox"}}},
        {6, {{"Player/Baby/Model", "Player/Baby"}}},
        {8, {{"Player/Baby/Model", home + "Nursery/CotBed"}}},
        {10, {{"Player/Baby/Model", home + "Kitchen/ChairSeat"}}},
        {12, {{home + "Props/WateringCan", home + "Garden/CanHook"}, {home + "Props/Cat", home + "Garden/BowlSide"}}},
        {15, {{home + "Props/Dinner", home + "Living/PlateSpot"}, {"Levels/Level15/Family/Father", home + "Living/SeatWest"},
              {"Levels/Level15/Family/Boy", home + "Living/SeatEast"}, {"Levels/Level15/Family/Girl", home + "Living/SeatNorth"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ASSERT_TRUE(PlayThrough(c.level, [this](GameObject& target) { return PutPlayerOn(target); }));
        for (const auto& [thing, place] : c.placed) {
            SCOPED_TRACE(thing);
            const std::string name = thing.substr(thing.rfind('/') + 1);
            EXPECT_NE(Obj(place).Find(name), nullptr);  // it rests there now
        }
    }
}

}  // namespace
