// The game's particle effects, played through its own scenes: the burst at a
// coin pick-up, confetti when a level is completed, the burst of a basket (and
// none for a miss), the bubble game's pop, and the ready-made prop effects
// (bath bubbles, the watering can's spray, the stove's steam) flowing steadily
// inside their pools.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/data/scene_loader.h"
#include "engine/particles/particle_emitter.h"
#include "engine/physics/sphere_collider.h"
#include "game/game_manager.h"
#include "game/minigames/basketball_shot.h"
#include "game/track_coins.h"
#include "tests/game/gameplay_fixture.h"
#include "tests/game/minigames/minigame_fixture.h"

namespace {

using engine::ParticleEmitter;

// Sets off each effect by its event in the game, lets time run and then reads the number and
// places of the live particles from the emitter. Bursts are checked twice, once for having started
// and once for having died out, while steady effects are checked against their pool. The expected
// counts come from the emitters' own settings, so retuning an effect in the scene does not by
// itself break a test. Levels and props are played in one fixture, the minigames in the other.
class GamePlayEffectsTest : public game_test::GamePlayTest {
protected:
    ParticleEmitter& Emitter(const std::string& path) { return Get<ParticleEmitter>(path); }
};

TEST_F(GamePlayEffectsTest, ACoinPickUpBurstsAboveTheCoin) {
    Play(1);
    Obj("Canvas/InstructionsPanel").SetActive(false);
    engine::GameObject* coin = engine::GameObject::Create("TestCoin").Get();
    coin->transform().SetPosition({100, 0, 0});
    coin->AddComponent<engine::SphereCollider>()->radius = 0.5f;
    // The coin is made by the test, but it points at the scene's own burst object, so the effect
    // tested is the one the game uses.
    coin->AddComponent<game::TracKCoins>()->PaticleObject = engine::Ref<engine::GameObject>(&Obj("Effects/CoinBurst"));
    // A frame with the player still away from the coin: the burst must stay hidden until she
    // touches it.
    Frames(1);
    EXPECT_FALSE(Shown("Effects/CoinBurst"));
    Obj("Player").transform().SetPosition({100, 0, 0});
    Frames(3);
    ParticleEmitter& burst = Emitter("Effects/CoinBurst");
    // Exactly the burst's size: after three frames no particle has died yet and none has been
    // added.
    EXPECT_EQ(burst.liveCount(), burst.burst);
    EXPECT_GT(burst.burst, 0);
    // Measured from a point 1 above the coin at (100, 0, 0), so the burst has to move to the coin
    // picked up, not play where the scene keeps it.
    for (const auto& p : burst.particles()) EXPECT_LT(engine::Length(p.position - engine::Vec3{100, 1, 0}), 1.0f);
    Seconds(1);
    EXPECT_EQ(burst.liveCount(), 0) << "a short burst, then gone";
}

TEST_F(GamePlayEffectsTest, CoinsSparkleWhileTheyWait) {
    Play(1);
    Obj("Levels/Level1/Track").SetActive(true);  // the drive's coins, as its first task shows them
    Seconds(2);
    for (int k = 0; k < 6; ++k) {
        ParticleEmitter& sparkle = Emitter("Levels/Level1/Track/Coin" + std::to_string(k) + "/Sparkle");
        EXPECT_GT(sparkle.liveCount(), 0) << k;
        // Only a range is checked, since sparkles come and go: some must be alive after 2 s, and
        // never more than the pool holds.
        EXPECT_LE(sparkle.liveCount(), sparkle.maxCount) << k;
    }
}

TEST_F(GamePlayEffectsTest, ConfettiFliesWhenALevelIsCompleted) {
    game::GameManager& gm = Play(0);
    const std::vector<std::string> confetti = {"Canvas/LevelCompleted/ConfettiLeft", "Canvas/LevelCompleted/ConfettiMiddle",
                                               "Canvas/LevelCompleted/ConfettiRight"};
    // Nothing may fly before the level is completed, or the counts below would prove nothing.
    for (const auto& path : confetti) EXPECT_EQ(Emitter(path).liveCount(), 0);
    gm.LevelCompleted();
    Frames(1);
    ASSERT_TRUE(Shown("Canvas/LevelCompleted"));
    for (const auto& path : confetti) EXPECT_GE(Emitter(path).liveCount(), Emitter(path).burst) << path;
    Seconds(1);
    // Up from the bottom edge of the panel, well past its middle.
    float highest = -1000;
    // The start value of -1000 makes the check fail when no particle is alive.
    for (const auto& p : Emitter(confetti[1]).particles()) highest = std::max(highest, p.position.y);
    EXPECT_GT(highest, 150.0f);
    Seconds(5);
    for (const auto& path : confetti) EXPECT_EQ(Emitter(path).liveCount(), 0) << "a one-shot that ends: " << path;
}

TEST_F(GamePlayEffectsTest, PropEffectsFromTheTemplatesFlowInsideTheirPools) {
    // The templates are read from the real scene file and put into a small scene of their own, so
    // the shipped settings are tested without the rest of the level.
    std::ifstream in(std::string(CRADLE_SOURCE_DIR) + "/scenes/GamePlay.json");
    const engine::json gameplay = engine::json::parse(in);
    engine::json doc = {{"name", "small"}, {"templates", engine::json::object()}, {"objects", engine::json::array()}};
    for (const char* name : {"BathBubbles", "WaterSpray", "Steam"}) {
        // The parsed document is const and cannot add a missing key when indexed, so the name is
        // checked before it is used.
        ASSERT_TRUE(gameplay["templates"].contains(name)) << name;
        doc["templates"][name] = gameplay["templates"][name];
        doc["objects"].push_back({{"use", name}});
    }
    Load(doc.dump());
    // Long enough for particles to die as fast as new ones come, which the estimate below relies
    // on.
    Seconds(5);
    for (const char* name : {"BathBubbles", "WaterSpray", "Steam"}) {
        ParticleEmitter& e = Emitter(name);
        const float meanLife = (e.lifetime.x + e.lifetime.y) / 2;
        EXPECT_GT(e.liveCount(), 0) << name;
        EXPECT_LE(e.liveCount(), e.maxCount) << name;
        // In a steady flow about rate x mean life particles are alive, up to the pool's size. For
        // example, 20 a second living 1 to 3 s give 40, and the tolerance of 35% allows 14 either
        // way for the random lifetimes.
        EXPECT_NEAR(e.liveCount(), std::min<float>(e.rate * meanLife, e.maxCount), e.rate * meanLife * 0.35f) << name;
    }
}

class MinigameEffectsTest : public minigames_test::MinigameTest {};

TEST_F(MinigameEffectsTest, ABasketBurstsAtTheHoopAndAMissDoesNot) {
    Enter("BasketBall Scene");
    auto& shot = Get<game::BasketballShot>("BasketballShot");
    ParticleEmitter& burst = Get<ParticleEmitter>("Court/Hoop/Burst");
    for (float power : {0.9f, 0.3f, 0.7f}) {
        SCOPED_TRACE(power);
        // The shot itself says which powers score, so the good band can be moved without changing
        // the expected counts here.
        const bool basket = shot.InGoodBand(power);
        shot.power = power;
        ASSERT_TRUE(Tap("Canvas/ShootButton"));
        // Two frames beyond the flight, so that the ball has arrived and the burst, if any, is
        // still alive.
        Seconds(shot.flightSeconds + 2 * minigames_test::kDt);
        EXPECT_EQ(burst.liveCount(), basket ? burst.burst : 0);
        // Waits out the ball's return and a second more, so that the next throw starts with no
        // particles left over from this one.
        Seconds(shot.returnDelay + 1);
        EXPECT_EQ(burst.liveCount(), 0);
    }
}

TEST_F(MinigameEffectsTest, EachPopBurstsWhereTheBubbleWas) {
    Enter("Bubble");
    Frames(2);
    ParticleEmitter& pop = Get<ParticleEmitter>("Canvas/PopLabel");
    // Copied before the tap, as the bubble's own position need not stay the same once it is
    // popped.
    const engine::Vec2 at = Obj("Canvas/Bubbles/0").rect->position;
    ASSERT_TRUE(Tap("Canvas/Bubbles/0"));
    EXPECT_EQ(pop.liveCount(), pop.burst);
    for (const auto& p : pop.particles()) {
        // Each axis is checked by itself, with 1 unit beyond the emitter's radius for movement
        // since the pop.
        EXPECT_NEAR(p.position.x, at.x, pop.radius + 1);
        EXPECT_NEAR(p.position.y, at.y, pop.radius + 1);
    }
}

}  // namespace
