// BasketballShot: free throws at the hoop of the "BasketBall Scene". A power bar
// swings between empty and full while the ball waits on the free-throw spot.
// Shoot (the button, or the Space key) throws the ball in an arc on scaled time:
// with the power inside the good band it drops into the hoop for a basket (the
// score counts it, "Nice shot!", the swish sound and `onBasket`); below the band it falls
// short, above it flies long. The ball comes back to the spot after each throw.
#pragma once

#include "engine/core/component.h"
#include "engine/data/action_list.h"
#include "engine/time/tween.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class BasketballShot : public engine::Component {
    CRADLE_COMPONENT(BasketballShot)
public:
    engine::Ref<engine::GameObject> ball;
    engine::Ref<engine::GameObject> spot;  // where the ball waits for a throw
    engine::Ref<engine::GameObject> hoop;  // the centre of the rim
    engine::Ref<engine::Image> powerFill;  // a Filled image showing the power
    engine::Ref<engine::GameObject> goodBand;  // laid over the bar where the good band lies
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::AudioSource> swishSound;  // a basket
    engine::Ref<engine::AudioSource> missSound;   // any other throw
    engine::ActionList onBasket;                  // run on each basket (the hoop's burst)
    float swingSpeed = 0.8f;                 // power per second, up and down between 0 and 1
    float goodMin = 0.6f, goodMax = 0.78f;   // the good band of the power
    float flightSeconds = 1.1f;
    float arcHeight = 3;                     // height of the arc above the straight line at its middle
    float returnDelay = 0.8f;                // seconds from landing to the next throw

    float power = 0;         // the bar's value, 0..1 (runtime)
    bool powerRising = true; // (runtime)
    bool inFlight = false;   // from a throw until the ball is back on the spot (runtime)
    float shotPower = 0;     // the power of the last throw (runtime)
    int baskets = 0, shots = 0;  // (runtime)

    // The button's action (and the Space key's): throws at the current power while
    // the ball waits on the spot.
    void Shoot();
    // Puts the ball back on the spot for the next throw.
    void ReturnBall();
    // Back to the main menu.
    void BackToMenu();

    // Whether a throw at `p` is a basket.
    bool InGoodBand(float p) const { return p >= goodMin && p <= goodMax; }
    // Where a throw at `p` comes down: the hoop inside the band, else short of it
    // or beyond it along the line from the spot, in proportion to the power.
    engine::Vec3 LandingPoint(float p) const;

    void Start() override;
    void Update() override;

private:
    void Land();
    void PlaceGoodBand();
    void ShowScore();
    engine::TweenHandle flight_;
};

}  // namespace game
