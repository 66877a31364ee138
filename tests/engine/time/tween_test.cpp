// Value tweens: linear steps over scaled time from the next frame on, completion
// once, cancelling, and the end that comes with the owner's destruction.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/time/tween.h"

namespace {

using engine::GameObject;
using engine::Ref;

class TweenOwner : public engine::Component {
    CRADLE_COMPONENT(TweenOwner)
};

CRADLE_REGISTER(TweenOwner)
void TweenOwner::reflect(engine::Reflection<TweenOwner>&) {}

// The engine is declared first, so it is built before the objects below and torn down after them.
// The owner ties each tween to a component, which is what lets destroying its object end the
// tween.
struct Fixture {
    engine::Engine eng;
    Ref<GameObject> go = GameObject::Create("Owner");
    Ref<TweenOwner> owner{go->AddComponent<TweenOwner>()};
    std::vector<float> values;
    int completions = 0;
    // Both callbacks hold the fixture's address, so the fixture must stay in place while a tween
    // runs. Every step appends one value, which makes the size of values the number of steps
    // taken.
    engine::TweenHandle Start(float from, float to, float duration) {
        return engine::TweenValue(
            *owner, from, to, duration, [this](float v) { values.push_back(v); }, [this] { ++completions; });
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) eng.Frame(1.0 / 60);
    }
};

void ExpectValues(const std::vector<float>& got, const std::vector<float>& want) {
    // A size mismatch leaves this helper at once, so the loop never indexes past the shorter list.
    // It does not end the calling test.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "step " << i;
}

TEST(Tweens, StepLinearlyAndCompleteOnce) {
    Fixture f;
    auto h = f.Start(0, 10, 0.1f);
    EXPECT_TRUE(f.eng.tweens().IsRunning(h));
    f.Step(10);
    // 0.1 s at 1/60 s a frame is six steps of 10/6 each. Ten frames were run, so the last four
    // also show that nothing follows the end value.
    ExpectValues(f.values, {10.0f / 6, 20.0f / 6, 5, 40.0f / 6, 50.0f / 6, 10});
    EXPECT_EQ(f.completions, 1);
    EXPECT_FALSE(f.eng.tweens().IsRunning(h));
    EXPECT_EQ(f.eng.tweens().Count(), 0u);
}

TEST(Tweens, DownwardAndZeroLength) {
    Fixture f;
    f.Start(1, 0, 0.05f);
    f.Step(4);
    // 0.05 s is three frames, each taking a third off. The start value 1 is never reported.
    ExpectValues(f.values, {2.0f / 3, 1.0f / 3, 0});
    f.values.clear();
    f.Start(3, 7, 0);
    f.Step(2);
    // A zero length gives one step, straight to the end value. The completions are not cleared in
    // between, so they count both tweens.
    ExpectValues(f.values, {7});
    EXPECT_EQ(f.completions, 2);
}

TEST(Tweens, CancelledTweenStopsWithoutCompleting) {
    Fixture f;
    auto h = f.Start(0, 1, 1);
    f.Step(3);
    f.eng.tweens().Cancel(h);
    EXPECT_FALSE(f.eng.tweens().IsRunning(h));
    // The tween would have ended after 60 frames, so 100 are enough to expose one that was still
    // running.
    f.Step(100);
    EXPECT_EQ(f.values.size(), 3u);
    EXPECT_EQ(f.completions, 0);
}

TEST(Tweens, EndWithTheOwnersDestruction) {
    Fixture f;
    f.Start(0, 1, 1);
    f.Step(3);
    engine::Destroy(f.go.Get());
    f.Step(100);
    EXPECT_EQ(f.values.size(), 4u);  // the frame of the call still steps
    EXPECT_EQ(f.completions, 0);
    EXPECT_EQ(f.eng.tweens().Count(), 0u);
}

TEST(Tweens, TweenStartedFromACallbackStepsFromTheNextFrame) {
    Fixture f;
    std::vector<float> second;
    // The outer tween lasts exactly one frame, so its completion starts the second tween while the
    // first Step is still under way.
    engine::TweenValue(*f.owner, 0, 1, 1.0f / 60, [](float) {}, [&] {
        engine::TweenValue(*f.owner, 5, 6, 2.0f / 60, [&](float v) { second.push_back(v); });
    });
    f.Step(1);
    EXPECT_TRUE(second.empty());
    f.Step(3);
    // Over two frames the second tween goes from 5 to 6 in halves. The third frame adds nothing.
    ExpectValues(second, {5.5f, 6});
}

}  // namespace
