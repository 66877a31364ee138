/*
 * Runs the free throw as one loop: Update swings the power, Shoot copies it into shotPower and
 * starts a tween, Land judges the throw, and a delayed ReturnBall opens the next one. The inFlight
 * flag ties these steps together: Shoot sets it and ReturnBall clears it, and in between the bar
 * stands still and further shots are ignored. Texts, images and sounds are optional, but a throw
 * needs the ball, the spot and the hoop.
 */
#include "game/minigames/basketball_shot.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/time/time.h"

namespace game {

CRADLE_REGISTER(BasketballShot)

namespace {

void CheckShot(const BasketballShot& s, std::vector<std::string>& faults) {
    if (!s.ball) faults.push_back("ball: not set");
    if (!s.spot) faults.push_back("spot: not set");
    if (!s.hoop) faults.push_back("hoop: not set");
    // The negated comparisons also report a NaN, which a plain "<= 0" test would let through. A
    // goodMin above 0 matters beyond the display: LandingPoint divides by the middle of the band.
    if (!(s.goodMin > 0) || !(s.goodMax >= s.goodMin) || s.goodMax > 1)
        faults.push_back("goodMin: the good band must lie within 0..1, goodMin above 0 and at most goodMax");
    if (!(s.swingSpeed > 0)) faults.push_back("swingSpeed: must be more than 0");
    if (!(s.flightSeconds > 0)) faults.push_back("flightSeconds: must be more than 0");
    if (s.returnDelay < 0) faults.push_back("returnDelay: must not be negative");
}

engine::Vec3 Lerp(engine::Vec3 a, engine::Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

void BasketballShot::reflect(engine::Reflection<BasketballShot>& r) {
    r.field("ball", &BasketballShot::ball)
        .field("spot", &BasketballShot::spot)
        .field("hoop", &BasketballShot::hoop)
        .field("powerFill", &BasketballShot::powerFill)
        .field("goodBand", &BasketballShot::goodBand)
        .field("scoreText", &BasketballShot::scoreText)
        .field("messageText", &BasketballShot::messageText)
        .field("swishSound", &BasketballShot::swishSound)
        .field("missSound", &BasketballShot::missSound)
        .field("onBasket", &BasketballShot::onBasket)
        .field("swingSpeed", &BasketballShot::swingSpeed)
        .field("goodMin", &BasketballShot::goodMin)
        .field("goodMax", &BasketballShot::goodMax)
        .field("flightSeconds", &BasketballShot::flightSeconds)
        .field("arcHeight", &BasketballShot::arcHeight)
        .field("returnDelay", &BasketballShot::returnDelay)
        .field("power", &BasketballShot::power)
        .field("powerRising", &BasketballShot::powerRising)
        .field("inFlight", &BasketballShot::inFlight)
        .field("shotPower", &BasketballShot::shotPower)
        .field("baskets", &BasketballShot::baskets)
        .field("shots", &BasketballShot::shots)
        .op("Shoot", &BasketballShot::Shoot)
        .op("ReturnBall", &BasketballShot::ReturnBall)
        .op("BackToMenu", &BasketballShot::BackToMenu)
        .check(&CheckShot);
}

void BasketballShot::Start() {
    PlaceGoodBand();
    // Clears inFlight as well as placing the ball, so play begins ready for a throw whatever the
    // scene data held.
    ReturnBall();
    ShowScore();
    if (messageText) messageText->SetText("");
}

void BasketballShot::Update() {
    // Read before the bar moves, so the throw takes the power reached on the previous frame, and
    // the check below then stops the bar in this same frame.
    if (engine::Engine::Current().GetKeyDown("Space")) Shoot();
    if (inFlight) return;
    // The bar swings up to full and back down to empty, and again.
    const float step = swingSpeed * engine::Time::deltaTime();
    power += powerRising ? step : -step;
    // Overshoot at either end is dropped, which keeps power within 0..1: from 0.95 a step of 0.08
    // stops at exactly 1, and the next frame goes down. At the default 0.8 per second one sweep
    // takes about 1.25 s.
    if (power >= 1) {
        power = 1;
        powerRising = false;
    } else if (power <= 0) {
        power = 0;
        powerRising = true;
    }
    if (powerFill) powerFill->SetFillAmount(power);
}

// Reads spot and hoop unchecked, so a caller must make sure both are set, as Shoot does.
engine::Vec3 BasketballShot::LandingPoint(float p) const {
    const engine::Vec3 from = spot->transform().position(), to = hoop->transform().position();
    if (InGoodBand(p)) return to;
    // Along the line from the spot through the hoop, as far as the power carries,
    // down at the floor height of the spot.
    const float goodMiddle = (goodMin + goodMax) / 2;
    // With the default band of 0.6 to 0.78 the middle is 0.69, so a power of 0.345 lands halfway
    // to the hoop and full power about 1.45 times as far as the hoop.
    engine::Vec3 landing = Lerp(from, to, p / goodMiddle);
    landing.y = from.y;
    return landing;
}

void BasketballShot::Shoot() {
    if (inFlight || !ball || !spot || !hoop) return;
    inFlight = true;
    // Land judges by this same value, so the flight the player sees and the result agree.
    shotPower = power;
    // Counted at the throw, but the label is refreshed only in Land, so a basket and its shot
    // appear together.
    ++shots;
    if (messageText) messageText->SetText("");
    const engine::Vec3 from = ball->transform().position(), to = LandingPoint(shotPower);
    // The arc scales with power but never below a fifth of arcHeight, so even a throw from an
    // empty bar leaves the ground: at the default 3 the lowest arc is 0.6.
    const float height = arcHeight * std::max(shotPower, 0.2f);
    // The tween holds its own reference and tests it on each step, so the flight stays with the
    // ball that was thrown and stops moving it once it is gone.
    const engine::Ref<engine::GameObject> flying = ball;
    flight_ = engine::TweenValue(
        *this, 0, 1, flightSeconds,
        [flying, from, to, height](float t) {
            if (!flying) return;
            engine::Vec3 at = Lerp(from, to, t);
            // A parabola that is 0 at both ends and peaks at height when t is 0.5 (4 * 0.5 * 0.5 =
            // 1), so the ball starts and lands exactly on from and to.
            at.y += height * 4 * t * (1 - t);
            flying->transform().SetPosition(at);
        },
        [this] { Land(); });
}

void BasketballShot::Land() {
    const bool basket = InGoodBand(shotPower);
    if (basket) {
        ++baskets;
        if (messageText) messageText->SetText("Nice shot!");
        if (swishSound) swishSound->Play();
        if (!onBasket.empty()) onBasket.Invoke();
    } else {
        // The throw is already known to be outside the band, so a power not below goodMin must be
        // above goodMax.
        if (messageText)
            messageText->SetText(shotPower < goodMin ? "Too soft! Shoot while the bar is in the green."
                                                     : "Too hard! Shoot while the bar is in the green.");
        if (missSound) missSound->Play();
    }
    ShowScore();
    // inFlight stays set during this wait, so with the defaults the next throw is possible about
    // 1.9 s after the last (1.1 flight plus 0.8 delay).
    Invoke("ReturnBall", returnDelay);
}

void BasketballShot::PlaceGoodBand() {
    // The band sits beside the fill on the bar and follows goodMin and goodMax
    // across the fill's width.
    if (!goodBand || !goodBand->rect || !powerFill || !powerFill->gameObject().rect) return;
    const float width = powerFill->gameObject().rect->size.x;
    // The offset is measured from the middle of the bar, hence the 0.5. For a width of 200 and the
    // default band, the centre lies at 38 and the band is 36 wide.
    goodBand->rect->position.x = width * ((goodMin + goodMax) / 2 - 0.5f);
    goodBand->rect->size.x = width * (goodMax - goodMin);
}

void BasketballShot::ReturnBall() {
    if (ball && spot) ball->transform().SetPosition(spot->transform().position());
    inFlight = false;
}

void BasketballShot::BackToMenu() { engine::SceneManager::LoadScene("MainMenu"); }

void BasketballShot::ShowScore() {
    if (scoreText) scoreText->SetText("Baskets: " + std::to_string(baskets) + " of " + std::to_string(shots));
}

}  // namespace game
