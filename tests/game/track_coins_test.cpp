// Track coins in the real gameplay scene, on a track of 25 coins laid out here
// with the scene's own effect and sound: the counter text, the pickup once per
// coin, the completion on the pickup after the count is full (the counter stays),
// completion again on a later pickup, and colliders of other tags ignored; and the
// scene's rule of one coin more than the count on each track.
#include "game/track_coins.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/data/scene_loader.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/audio_source.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::TracKCoins;

class TrackCoinsTest : public game_test::GamePlayTest {
protected:
    static constexpr int kCoins = 25;

    TrackCoinsTest() {
        gm = &Play(1);
        gm->totalcoins = 23;
        Obj("Canvas/InstructionsPanel").SetActive(false);
        for (int k = 0; k < kCoins; ++k) {
            GameObject* coin = GameObject::Create("TestCoin" + std::to_string(k)).Get();
            coin->transform().SetPosition({100.0f + 10.0f * static_cast<float>(k), 0, 0});
            coin->AddComponent<engine::SphereCollider>()->radius = 0.5f;
            auto* c = coin->AddComponent<TracKCoins>();
            c->PaticleObject = engine::Ref<GameObject>(&Obj("Effects/CoinBurst"));
            c->CoinsSound = engine::Ref<engine::AudioSource>(Obj("Sounds/Coin").GetComponent<engine::AudioSource>());
            coins.push_back(coin);
        }
        Frames(1);
    }
    // Moves `who` onto coin `k` and gives physics a step.
    void Touch(int k, const std::string& who = "Player") {
        Obj(who).transform().SetPosition(coins[static_cast<size_t>(k)]->transform().position());
        Frames(3);
    }
    std::string Counter() { return TextOf("Canvas/HUD/CoinsCounter"); }

    game::GameManager* gm = nullptr;
    std::vector<GameObject*> coins;
};

TEST_F(TrackCoinsTest, CountsUpToTheTotalThenTheNextPickupCompletesTheTrack) {
    const std::string task = gm->levelsTask[1];
    EXPECT_EQ(Counter(), "0 / 23");
    for (int k = 0; k < 5; ++k) Touch(k);
    EXPECT_EQ(Counter(), "5 / 23");
    EXPECT_EQ(Obj("Sounds/Coin").GetComponent<engine::AudioSource>()->plays, 5);
    for (int k = 5; k < 23; ++k) Touch(k);
    EXPECT_EQ(Counter(), "23 / 23");
    EXPECT_EQ(gm->instructionText->text, task);
    EXPECT_FALSE(Shown("Canvas/InstructionsPanel"));

    struct Completion { int coin; };
    for (const Completion c : {Completion{23}, Completion{24}}) {  // the 24th pickup, and one after it
        SCOPED_TRACE(c.coin);
        Obj("Canvas/InstructionsPanel").SetActive(false);
        Touch(c.coin);
        EXPECT_EQ(gm->Parkcoins, 23);
        EXPECT_EQ(gm->instructionText->text, TracKCoins::kTrackCompleted);
        EXPECT_EQ(gm->LevelInfo->text, TracKCoins::kTrackCompleted);
        EXPECT_TRUE(Shown("Canvas/InstructionsPanel"));
        EXPECT_FALSE(coins[static_cast<size_t>(c.coin)]->activeSelf());
        EXPECT_EQ(Counter(), "23 / 23");  // the last text written stays
    }
    EXPECT_EQ(Obj("Sounds/Coin").GetComponent<engine::AudioSource>()->plays, 25);
}

TEST_F(TrackCoinsTest, EachCoinIsCollectedOnceWithItsEffectAboveIt) {
    Touch(3);
    EXPECT_FALSE(coins[3]->activeSelf());
    const Vec3 at = Obj("Effects/CoinBurst").transform().position();
    const Vec3 coin = coins[3]->transform().position();
    EXPECT_FLOAT_EQ(at.x, coin.x);
    EXPECT_FLOAT_EQ(at.y, coin.y + 1);
    EXPECT_FLOAT_EQ(at.z, coin.z);
    EXPECT_TRUE(Shown("Effects/CoinBurst"));
    Touch(4);
    Touch(3);  // gone: no second count
    EXPECT_EQ(gm->Parkcoins, 2);
}

TEST_F(TrackCoinsTest, OtherTagsNeverCollect) {
    GameObject* other = GameObject::Create("Cart").Get();
    other->AddComponent<engine::SphereCollider>();
    Touch(0, "Cart");
    EXPECT_EQ(gm->Parkcoins, 0);
    EXPECT_TRUE(coins[0]->activeSelf());
    EXPECT_EQ(Obj("Sounds/Coin").GetComponent<engine::AudioSource>()->plays, 0);
}

// The scene's rule for tracks, in the game's own scene: a level's coins, collected
// or not yet shown, number one more than totalcoins, or the file is refused.
TEST(TrackCoinsData, EveryTrackHoldsOneCoinMoreThanTheCount) {
    const std::string fault = "GamePlay.json: GameManager: GameManager.levels: entry ";
    const auto needs = [&](int level, int coins, int total) {
        return fault + std::to_string(level) + " (Levels/Level" + std::to_string(level) + ") has " +
               std::to_string(coins) + " track coins; a track needs totalcoins + 1 = " + std::to_string(total + 1);
    };
    struct Case {
        const char* what;
        int totalcoins;
        bool dropCoinOn14;
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {"as written", 5, false, {}},
        {"a coin short on every track", 6, false,
         {needs(1, 6, 6), needs(4, 6, 6), needs(7, 6, 6), needs(11, 6, 6), needs(14, 6, 6)}},
        {"a coin short on one track", 5, true, {needs(14, 5, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ifstream in(std::string(CRADLE_SOURCE_DIR) + "/scenes/GamePlay.json");
        auto doc = nlohmann::json::parse(in);
        for (auto& o : doc["objects"]) {
            if (o.value("name", "") == "GameManager")
                for (auto& comp : o["components"])
                    if (comp["type"] == "GameManager") comp["totalcoins"] = c.totalcoins;
            if (o.value("name", "") == "Levels" && c.dropCoinOn14) {
                auto& level = o["children"][14];
                ASSERT_EQ(level.value("name", ""), "Level14");
                for (auto& child : level["children"])
                    if (child.value("name", "") == "Track") child["children"].erase(child["children"].size() - 1);
            }
        }
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(doc, "GamePlay.json", faults);
        EXPECT_EQ(faults, c.faults);
        EXPECT_EQ(scene == nullptr, !c.faults.empty());
    }
}

}  // namespace
