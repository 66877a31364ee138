// The game's own level content, played as a player would: every level of
// "GamePlay" is started from its instruction panel, its marked zones are walked
// into, its coin tracks driven over and its "Done" buttons pressed until it
// completes. Also the street level's road, the ground as far as the fog from the
// town's edge, and the basketball scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ads/direct_ads_manager.h"
#include "ads/home_screen.h"
#include "ads/home_screen1.h"
#include "engine/data/scene_loader.h"
#include "engine/ui/animator.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/environment.h"
#include "engine/ui/mesh_shape.h"
#include "game/controls/player_walker.h"
#include "game/level_manager.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using engine::GameObject;
using game::GameManager;

class GamePlaySceneTest : public game_test::GamePlayTest {
public:
    // Plays `level` to its end, putting the player (or her car) on each target.
    bool PlayThrough(int level) {
        return GamePlayTest::PlayThrough(level, [this](GameObject& target) {
            GameObject& mover = Shown("Player") ? Obj("Player") : Obj("PlayerCar");
            mover.transform().SetPosition(target.transform().position());
            return true;
        });
    }
};

TEST_F(GamePlaySceneTest, EveryLevelCanBePlayedToItsEnd) {
    for (int level = 0; level < 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine::prefs().SetInt("Coins", 0);
        ASSERT_TRUE(PlayThrough(level));
        GameManager& gm = *GameManager::instance.Live();
        const bool final = level == 9;
        EXPECT_EQ(gm.isComplete, !final);
        EXPECT_EQ(Shown("Canvas/LevelCompletedFinal"), final);
        EXPECT_EQ(Coins(), gm.levelCoins[level]);
        EXPECT_EQ(gm.levelManager->taskIndex, static_cast<int>(gm.levelManager->tasks.size()));
        const auto& triggers = Obj("Player").GetComponent<engine::Animator>()->triggers;
        EXPECT_FALSE(triggers.empty());
        EXPECT_FALSE(Shown("Canvas/HUD/Arrow"));  // every zone was left behind
        if (!final) {
            EXPECT_TRUE(Unlocked(level + 1));
        }
    }
}

// In the house's rooms and its garden the camera comes in to frame her and what
// she handles; out in the street it keeps its wide view.
TEST_F(GamePlaySceneTest, TheCameraFramesHerCloserInTheHouseAndGardenThanInTheStreet) {
    struct Case {
        int level;
        const char* where;
        float nearest, farthest;  // metres from the camera to her
    };
    const Case cases[] = {{5, "the nursery", 6, 9}, {12, "the garden", 7, 10.5f}, {13, "the street", 14, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Play(c.level);
        ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Seconds(3);
        const float d = engine::Length(Obj("Main Camera").transform().position() - Obj("Player").transform().position());
        EXPECT_GT(d, c.nearest);
        EXPECT_LT(d, c.farthest);
    }
}

// A driving level puts her in the car and the camera straight behind it, rather
// than sweeping across the town from where she stood.
TEST_F(GamePlaySceneTest, ADrivingLevelOpensWithTheCameraBehindTheCar) {
    for (int level : {1, 4, 7, 11, 14}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Play(level);
        ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Frames(1);
        const engine::Transform& car = Obj("PlayerCar").transform();
        const engine::Vec3 back = Obj("Main Camera").transform().position() - car.position();
        const engine::Vec3 ahead = car.rotation().Rotate({0, 0, 1});
        EXPECT_NEAR(engine::Length(back), std::sqrt(7.0f * 7 + 13 * 13), 0.5f);
        EXPECT_LT(back.x * ahead.x + back.z * ahead.z, -12) << "the camera is not behind the car";
    }
}

TEST_F(GamePlaySceneTest, TheTrackCountsItsCoinsAndOneMoreCompletesIt) {
    GameManager& gm = Play(1);
    ASSERT_EQ(gm.totalcoins, 5);
    ASSERT_EQ(Obj("Levels/Level1/Track").children().size(), 6u);
    EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    Frames(2);
    for (int k = 0; k < 6; ++k) {
        Obj("PlayerCar").transform().SetPosition(Obj("Levels/Level1/Track/Coin" + std::to_string(k)).transform().position());
        Frames(3);
        EXPECT_EQ(gm.Parkcoins, std::min(k + 1, 5));
        EXPECT_EQ(Shown("Canvas/InstructionsPanel"), k == 5);
    }
    EXPECT_EQ(TextOf("Canvas/HUD/CoinsCounter"), "5 / 5");
}

TEST_F(GamePlaySceneTest, WalkingOntoTheRoadFailsTheStreetLevel) {
    GameManager& gm = Play(13);
    EXPECT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    Frames(2);
    Obj("Player").transform().SetPosition(Obj("Levels/Level13/Road").transform().position());
    Frames(3);
    EXPECT_TRUE(gm.isFailed);
    EXPECT_TRUE(Shown("Canvas/LevelFailedPanel"));
}

// Standing at a corner of the town, where she can walk no further, a player sees
// ground up to where the fog hides everything, not the world's edge over the sky.
TEST_F(GamePlaySceneTest, FromTheTownsEdgeTheGroundReachesIntoTheFog) {
    Play(0);
    struct Flat { float x0, z0, x1, z1; };
    std::vector<Flat> ground;
    eng.ForEachObject([&](GameObject& go) {
        auto* m = go.GetComponent<engine::MeshShape>();
        if (!m || m->shape != engine::ShapeKind::Quad || !go.activeInHierarchy()) return;
        const engine::Transform& t = go.transform();
        const engine::Vec3 a = t.TransformPoint(m->center + engine::Vec3{-m->size.x / 2, -m->size.y / 2, 0});
        const engine::Vec3 b = t.TransformPoint(m->center + engine::Vec3{m->size.x / 2, m->size.y / 2, 0});
        if (std::fabs(a.y) > 0.1f || std::fabs(b.y) > 0.1f) return;  // not lying on the ground
        ground.push_back({std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z)});
    });
    const float edge = Obj("Player").GetComponent<game::PlayerWalker>()->areaLimit;
    ASSERT_GT(edge, 0);
    const float fogEnd = Obj("Environment").GetComponent<engine::Environment>()->fogEnd;
    for (const float cx : {-edge, edge})
        for (const float cz : {-edge, edge})
            for (float dx = -fogEnd; dx <= fogEnd; dx += 5)
                for (float dz = -fogEnd; dz <= fogEnd; dz += 5) {
                    if (dx * dx + dz * dz > fogEnd * fogEnd) continue;
                    const float x = cx + dx, z = cz + dz;
                    bool covered = false;
                    for (const Flat& f : ground) covered = covered || (x >= f.x0 && x <= f.x1 && z >= f.z0 && z <= f.z1);
                    EXPECT_TRUE(covered) << "no ground at (" << x << ", " << z << ")";
                    if (!covered) return;
                }
}

TEST_F(GamePlaySceneTest, EverySceneOfTheseLevelsBringsTheAdComponents) {
    const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
    for (const char* name : {"GamePlay", "BasketBall Scene"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> faults;
        auto scene = loader.Load(name, faults);
        ASSERT_NE(scene, nullptr) << ::testing::PrintToString(faults);
        GameObject* ads = scene->Find("AdsManager");
        ASSERT_NE(ads, nullptr);
        EXPECT_NE(ads->GetComponent<ads::HomeScreen>(), nullptr);
        EXPECT_NE(ads->GetComponent<ads::HomeScreen1>(), nullptr);
        EXPECT_NE(ads->GetComponent<ads::DirectAdsManager>(), nullptr);
    }
}

}  // namespace

// The scene's data rule for tracks: a track needs one coin more than totalcoins.
TEST(GamePlaySceneData, ATrackWithTheWrongNumberOfCoinsIsAFault) {
    std::ifstream in(std::string(CRADLE_SOURCE_DIR) + "/scenes/GamePlay.json");
    auto doc = nlohmann::json::parse(in);
    for (auto& o : doc["objects"])
        if (o.value("name", "") == "GameManager")
            for (auto& c : o["components"])
                if (c["type"] == "GameManager") c["totalcoins"] = 4;
    std::vector<std::string> faults;
    EXPECT_EQ(engine::SceneLoader::Build(doc, "GamePlay.json", faults), nullptr);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].find("GameManager.levels: entry 1 (Levels/Level1) has 6 track coins; a track needs totalcoins + 1 = 5"),
              std::string::npos)
        << faults[0];
}
