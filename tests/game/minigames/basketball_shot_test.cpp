// Free throws in the "BasketBall Scene", played through the scene itself: the
// power bar swinging, throws inside and outside the good band (an arc on scaled
// time, a basket or a miss, the ball back on the spot), the Space key, the way
// home, the world the camera sees; and the data rules on small scenes.
#include "game/minigames/basketball_shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/model_renderer.h"
#include "engine/render/camera_view.h"
#include "engine/render/pointer.h"
#include "engine/render/viewport.h"
#include "engine/time/time.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_shape.h"
#include "tests/game/minigames/minigame_fixture.h"

namespace minigames_test {
namespace {

using game::BasketballShot;

// Each test enters the real scene, so the positions, sounds and labels wired in its data are
// tested along with the throwing code. Tests write the bar's power directly, throw by the button,
// the Space key or Shoot(), then step frames and read the ball, the counters and the texts.
// Positions come back by value, so a stored one stays put while the ball moves on.
class BasketballSceneTest : public MinigameTest {
public:
    void SetUp() override { Enter("BasketBall Scene"); }
    BasketballShot& Shot() { return Get<BasketballShot>("BasketballShot"); }
    engine::Vec3 BallAt() { return Obj("Ball").transform().position(); }
    engine::Vec3 At(const std::string& path) { return Obj(path).transform().position(); }
};

// The ball's place is worked out in floats, so each axis is compared within a tolerance instead of
// for equality.
void ExpectNear(engine::Vec3 a, engine::Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(BasketballSceneTest, ThePowerBarSwingsUpToFullAndBackDown) {
    BasketballShot& s = Shot();
    ExpectNear(BallAt(), At("Court/FreeThrowSpot"));
    EXPECT_EQ(TextOf("Canvas/ScoreText"), "Baskets: 0 of 0");
    const auto& fill = Get<engine::Image>("Canvas/PowerBar/Fill");
    // Taken before the first step, so the first pass of the loop already has a value to measure
    // its change against.
    float last = s.power;
    bool sawFull = false, sawEmptyAgain = false;
    // 0 -> 1 takes 1.25 s at 0.8 per second; down again by 2.5 s.
    for (int frame = 0; frame < 200; ++frame) {
        Frames(1);
        // The picture must match the power in the same frame, because the player times the throw
        // by what the fill shows.
        EXPECT_FLOAT_EQ(fill.fillAmount, s.power);
        EXPECT_GE(s.power, 0.0f);
        EXPECT_LE(s.power, 1.0f);
        // A full step each frame, shorter only in the frame that meets an end.
        EXPECT_LE(std::fabs(s.power - last), s.swingSpeed * kDt + 1e-5f) << frame;
        // Only a step that starts and finishes strictly between the ends must be a full one. From
        // 0.995, a step of 0.013 stops at 1 and is shorter, and the step after it starts on the
        // end itself, so both are left out here.
        if (s.power > 0 && s.power < 1 && last > 0 && last < 1) {
            EXPECT_NEAR(std::fabs(s.power - last), s.swingSpeed * kDt, 1e-4) << frame;
        }
        // The exact comparison works only if the bar stops on 1 itself and does not turn back just
        // before it or overshoot.
        if (s.power == 1.0f) sawFull = true;
        // An empty bar counts only after a full one; otherwise the 0 the bar starts from could
        // pass for the way back down.
        if (sawFull && s.power == 0.0f) sawEmptyAgain = true;
        // Until the top is reached the bar may not stall or turn round.
        if (!sawFull) {
            EXPECT_GT(s.power, last);
        }
        last = s.power;
    }
    EXPECT_TRUE(sawFull);
    EXPECT_TRUE(sawEmptyAgain);
    EXPECT_FALSE(s.inFlight);
}

TEST_F(BasketballSceneTest, TheGreenBandLiesOverTheGoodPartOfTheBar) {
    const BasketballShot& s = Shot();
    const auto& fill = *Obj("Canvas/PowerBar/Fill").rect;
    const auto& band = *Obj("Canvas/PowerBar/GoodBand").rect;
    // Both centred in the bar: the band runs from goodMin to goodMax of the fill's width.
    EXPECT_NEAR(band.position.x - band.size.x / 2, fill.size.x * (s.goodMin - 0.5f), 1e-3);
    // Positions count from the middle of the bar, so power p lies at width * (p - 0.5). On a fill
    // 400 wide, 0.6 would be 40 to the right of the middle and 0.78 would be 112.
    EXPECT_NEAR(band.position.x + band.size.x / 2, fill.size.x * (s.goodMax - 0.5f), 1e-3);
}

// The pairs 0.59 / 0.6 and 0.78 / 0.79 pin down the edges of the band and show that both edges
// belong to it. All throws happen in one scene, so the counters run on from case to case.
TEST_F(BasketballSceneTest, AThrowScoresOnlyWithThePowerInTheGoodBand) {
    const struct {
        float power;
        bool basket;
        const char* message;
    } cases[] = {
        {0.3f, false, "Too soft! Shoot while the bar is in the green."},
        {0.59f, false, "Too soft! Shoot while the bar is in the green."},
        {0.6f, true, "Nice shot!"},
        {0.7f, true, "Nice shot!"},
        {0.78f, true, "Nice shot!"},
        {0.79f, false, "Too hard! Shoot while the bar is in the green."},
        {1.0f, false, "Too hard! Shoot while the bar is in the green."},
    };
    int baskets = 0, shots = 0;
    auto& swish = Get<engine::AudioSource>("Sounds/Swish");
    auto& miss = Get<engine::AudioSource>("Sounds/Miss");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        BasketballShot& s = Shot();
        // The sources keep counting across the cases, so this throw's sounds are found as a
        // difference from here.
        const int swishes = swish.plays, misses = miss.plays;
        // Both ends are taken before the throw, while the ball still lies on the spot; afterwards
        // BallAt() would give a point of the arc.
        const engine::Vec3 from = BallAt(), to = s.LandingPoint(c.power);
        // Set right before the tap, so the throw uses this value and the test need not wait for
        // the bar to swing to it.
        s.power = c.power;
        ASSERT_TRUE(Tap("Canvas/ShootButton"));
        ++shots;
        EXPECT_TRUE(s.inFlight);
        EXPECT_EQ(s.shots, shots);
        // Half way the ball is above the straight line from the spot to where it lands.
        Seconds(s.flightSeconds / 2);
        const engine::Vec3 mid = BallAt();
        // The average of the two heights is the straight line's height half way. The extra 0.5
        // demands a real arc, not just rounding above the line.
        EXPECT_GT(mid.y, (from.y + to.y) / 2 + 0.5f);
        EXPECT_GT(mid.z, from.z);
        EXPECT_FLOAT_EQ(s.power, c.power) << "the bar holds still during a throw";
        // Two frames more than the flight needs, so rounding in the frame count cannot leave the
        // ball just short. The next check therefore needs the ball to lie where it landed for at
        // least that long before it returns.
        Seconds(s.flightSeconds / 2 + 2 * kDt);
        ExpectNear(BallAt(), to);
        if (c.basket) {
            ++baskets;
            ExpectNear(to, At("Court/Hoop"));
        }
        EXPECT_EQ(s.baskets, baskets);
        EXPECT_EQ(TextOf("Canvas/Message"), c.message);
        // Exactly one of the two sounds plays, once: a basket gives a difference of 1 for the
        // swish and 0 for the miss.
        EXPECT_EQ(swish.plays - swishes, c.basket ? 1 : 0);
        EXPECT_EQ(miss.plays - misses, c.basket ? 0 : 1);
        EXPECT_EQ(TextOf("Canvas/ScoreText"), "Baskets: " + std::to_string(baskets) + " of " + std::to_string(shots));
        // Back on the spot for the next throw.
        Seconds(s.returnDelay + 2 * kDt);
        // The next case depends on this: its arc starts from the spot, and a throw still in flight
        // would ignore its tap.
        ExpectNear(BallAt(), At("Court/FreeThrowSpot"));
        EXPECT_FALSE(s.inFlight);
    }
}

// A miss lands at the height of the spot, not of the hoop, and how far it goes depends on its
// power.
TEST_F(BasketballSceneTest, MissesComeDownShortOfTheHoopOrBeyondIt) {
    BasketballShot& s = Shot();
    const engine::Vec3 spot = At("Court/FreeThrowSpot"), hoop = At("Court/Hoop");
    const engine::Vec3 soft = s.LandingPoint(0.3f), hard = s.LandingPoint(0.95f);
    EXPECT_GT(soft.z, spot.z);
    EXPECT_LT(soft.z, hoop.z);
    EXPECT_GT(hard.z, hoop.z);
    EXPECT_FLOAT_EQ(soft.y, spot.y);
    EXPECT_FLOAT_EQ(hard.y, spot.y);
    // Inside the band the landing point is the hoop itself, so 0.69 is no less exact than 0.7.
    ExpectNear(s.LandingPoint(0.69f), hoop);
}

TEST_F(BasketballSceneTest, AThrowInTheAirTakesNoSecondThrow) {
    BasketballShot& s = Shot();
    s.power = 0.7f;
    ASSERT_TRUE(Tap("Canvas/ShootButton"));
    // Far enough to be under way, yet still well before the landing.
    Frames(5);
    // Called directly as well as through the button, so the refusal has to be in Shoot() and not
    // in the button.
    s.Shoot();
    EXPECT_TRUE(Tap("Canvas/ShootButton"));  // the button takes the tap; the throw ignores it
    EXPECT_EQ(s.shots, 1);
    // The power of the throw under way must survive the refused ones, or its outcome could change
    // in mid air.
    EXPECT_FLOAT_EQ(s.shotPower, 0.7f);
}

TEST_F(BasketballSceneTest, TheSpaceKeyThrowsToo) {
    BasketballShot& s = Shot();
    eng.PressKey("Space");
    // The key is acted on during a frame, so one has to run before the throw can be seen.
    Frames(1);
    EXPECT_TRUE(s.inFlight);
    EXPECT_EQ(s.shots, 1);
    Frames(1);
    EXPECT_EQ(s.shots, 1) << "a key counts in the frame it went down only";
}

TEST_F(BasketballSceneTest, APauseHoldsTheBallInTheAir) {
    BasketballShot& s = Shot();
    s.power = 0.7f;
    ASSERT_TRUE(Tap("Canvas/ShootButton"));
    Frames(10);
    const engine::Vec3 held = BallAt();
    engine::Time::SetTimeScale(0);
    // Frames still run here, but they carry no game time, so flight progress must come from scaled
    // time and not from a count of frames.
    Seconds(3);
    ExpectNear(BallAt(), held);
    EXPECT_TRUE(s.inFlight);
    engine::Time::SetTimeScale(1);
    // The whole flight and return are waited for again although ten frames have been flown; the
    // surplus does no harm, as no second throw is made.
    Seconds(s.flightSeconds + s.returnDelay + 0.1);
    EXPECT_EQ(s.baskets, 1);
    EXPECT_FALSE(s.inFlight);
}

TEST_F(BasketballSceneTest, HomeGoesBackToTheMenu) {
    ASSERT_TRUE(Tap("Canvas/Home"));
    Frames(1);
    EXPECT_EQ(SceneName(), "MainMenu");
}

// Where a world point lands on the 1280 x 720 canvas through a camera that looks
// along its own +z with a vertical field of view; false when behind it.
bool OnCanvas(const engine::GameObject& cameraObject, const engine::Camera& camera, engine::Vec3 world) {
    // In the camera's own space z is the depth in front of it, and x and y are the offsets to the
    // side and up.
    const engine::Vec3 v = cameraObject.transform().InverseTransformPoint(world);
    // Also keeps the division below away from zero depth, given a near plane that is not negative.
    if (v.z <= camera.nearClip || v.z >= camera.farClip) return false;
    // Dividing by 360 halves the angle and turns degrees into radians at once. At 60 degrees the
    // half angle is 30, so focal is 360 / 0.577, about 624 pixels.
    const float focal = 360.0f / std::tan(camera.fieldOfView * 3.14159265f / 360.0f);
    // With that focal, a point 10 deep and 2 to the right lands at x = 640 + 125 = 765. The canvas
    // counts y downwards, hence the minus for height.
    const float x = 640 + focal * v.x / v.z, y = 360 - focal * v.y / v.z;
    return x >= 0 && x <= 1280 && y >= 0 && y <= 720;
}

TEST_F(BasketballSceneTest, TheCameraSeesTheCourtTheHoopTheBallAndTheAudience) {
    EXPECT_NE(Obj("Sky/Sun").GetComponent<engine::MeshShape>(), nullptr);
    // The floor, the stands, the hoop, the ball and the fans are models.
    struct Shown {
        const char* path;
        const char* model;
        const char* node;
    };
    for (const Shown& m : {Shown{"Court/Floor", "basketball.glb", "Floor"}, Shown{"Court/Stands/Left", "basketball.glb", "Stand"},
                           Shown{"Court/Stands/Right", "basketball.glb", "Stand"},
                           Shown{"Court/Hoop/Model", "basketball.glb", "Hoop"}, Shown{"Ball/Model", "basketball.glb", "Ball"},
                           Shown{"Crowd/Fan0", "fan_blue.glb", ""}, Shown{"Crowd/Fan1", "fan_red.glb", ""},
                           Shown{"Crowd/Fan2", "fan_green.glb", ""}}) {
        SCOPED_TRACE(m.path);
        const auto& r = Get<engine::ModelRenderer>(m.path);
        EXPECT_EQ(r.model, m.model);
        EXPECT_EQ(r.node, m.node);
        EXPECT_FALSE(r.failed) << r.error;
    }
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(&camera->gameObject(), &Obj("Main Camera"));
    for (const char* path : {"Court/Hoop", "Ball", "Court/FreeThrowSpot", "Court/Key"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(OnCanvas(camera->gameObject(), *camera, At(path)));
    }
    // The whole arc of a basket stays in view.
    BasketballShot& s = Shot();
    s.power = 0.7f;
    ASSERT_TRUE(Tap("Canvas/ShootButton"));
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        EXPECT_TRUE(OnCanvas(camera->gameObject(), *camera, BallAt())) << i;
    }
    // The walking audience is seen along the middle of its walks.
    for (const auto& [a, b] : {std::pair{"Crowd/Sideline/A", "Crowd/Sideline/B"}, {"Crowd/Sideline/FarA", "Crowd/Sideline/FarB"}}) {
        SCOPED_TRACE(a);
        const engine::Vec3 middle = (At(a) + At(b)) * 0.5f;
        EXPECT_TRUE(OnCanvas(camera->gameObject(), *camera, middle + engine::Vec3{0, 1.75f, 0}));
    }
}

// The tips say to tap the sun: once it has risen, on every screen shape, a finger
// on it reaches the sun itself, with no label of the screen in the way.
TEST_F(BasketballSceneTest, TheRisenSunTakesATapOnEveryScreenShape) {
    Seconds(8);  // risen to its spot
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    for (const auto& [w, h] : {std::pair{1280, 720}, {2400, 1080}, {1280, 960}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        const engine::render::CanvasSize canvas = engine::render::FitCanvas(w, h).canvas;
        const engine::render::CameraView view(*camera, canvas);
        const engine::Vec3 v = view.ToView(At("Sky/Sun"));
        ASSERT_GT(v.z, 0);
        const engine::Vec2 p = view.ToCanvas(v);
        EXPECT_TRUE(p.x > 0 && p.x < canvas.width && p.y > 0 && p.y < canvas.height) << p.x << ", " << p.y;
        const engine::GameObject* ui = engine::render::Pointer::UiObjectAt(eng, p, canvas);
        EXPECT_EQ(ui, nullptr) << ui->Path() << " covers the sun";
        EXPECT_EQ(engine::render::Pointer::WorldObjectAt(eng, p, canvas), &Obj("Sky/Sun"));
    }
}

// --- Data rules --------------------------------------------------------------------

std::vector<std::string> FaultsOf(const std::string& members) {
    // The members are pasted in after a comma, so they must be given without a leading one. Ball,
    // Spot and Hoop exist for them to name.
    const std::string doc = R"({"objects": [{"name": "Ball"}, {"name": "Spot"}, {"name": "Hoop"},
        {"name": "Shot", "components": [{"type": "BasketballShot", )" + members + R"(}]}]})";
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
    // No faults and no scene would be a refusal without a reason.
    if (faults.empty()) {
        EXPECT_NE(scene, nullptr);
    }
    return faults;
}

TEST(BasketballShotData, AShotThatCannotBeThrownIsAFault) {
    // Cases that add to this text start with a comma; a later member then spoils an otherwise
    // complete shot.
    const std::string placed = R"("ball": "Ball", "spot": "Spot", "hoop": "Hoop")";
    const struct {
        const char* name;
        std::string members;
        const char* fault;  // empty: builds
    } cases[] = {
        {"all in place", placed, ""},
        {"no ball", R"("spot": "Spot", "hoop": "Hoop")", "small.json: Shot: BasketballShot.ball: not set"},
        {"no hoop", R"("ball": "Ball", "spot": "Spot")", "BasketballShot.hoop: not set"},
        {"band upside down", placed + R"(, "goodMin": 0.8, "goodMax": 0.6)", "BasketballShot.goodMin: the good band"},
        {"band past full", placed + R"(, "goodMax": 1.2)", "BasketballShot.goodMin: the good band"},
        {"no swing", placed + R"(, "swingSpeed": 0)", "BasketballShot.swingSpeed: must be more than 0"},
        {"no flight", placed + R"(, "flightSeconds": 0)", "BasketballShot.flightSeconds: must be more than 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto faults = FaultsOf(c.members);
        if (std::string(c.fault).empty()) {
            EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
            continue;
        }
        bool found = false;
        // A match anywhere in the list is enough, so a case does not depend on what else is
        // reported or in which order.
        for (const auto& f : faults) found = found || f.find(c.fault) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(faults);
    }
}

}  // namespace
}  // namespace minigames_test
