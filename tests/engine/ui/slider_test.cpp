// Sliders: SetValue keeps the value in range (rounded for whole numbers) and runs
// the change list once per actual change, with the new value already readable.
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "tests/engine/ui/ui_probe.h"

namespace {

using engine::GameObject;
using engine::Slider;
using ui_test::UiTestListener;

// The slider and the listener share one object, because `ReadSlider` looks for the slider on its
// own object. Members are initialised in declaration order and destroyed in reverse, so the engine
// has to come first: the object is created in it.
class SliderTest : public ::testing::Test {
protected:
    engine::Engine eng;
    GameObject* go = GameObject::Create("VolumeSlider").Get();
    Slider* slider = go->AddComponent<Slider>();
    UiTestListener* listener = go->AddComponent<UiTestListener>();

    // The body runs after the member initialisers, so "VolumeSlider" and its listener already
    // exist when `AddCall` resolves the path.
    SliderTest() { ui_test::AddCall(slider->onValueChanged, "VolumeSlider", "UiTestListener.ReadSlider"); }
};

// `start` is put in silently, then `set` goes through `SetValue`; `expected` and `notifies`
// describe the outcome of that second step.
struct SetCase {
    const char* name;
    float min, max;
    bool whole;
    float start, set;
    float expected;
    bool notifies;
};

// Whether the list runs depends on the stored result, not on the input. With a maximum of 1 and a
// value of 1, setting 1.5 clamps to 1 and stays silent; with whole numbers and a value of 3,
// setting 3.2 rounds to 3 and stays silent too.
TEST_F(SliderTest, SetValueClampsRoundsAndNotifiesOnlyOnChange) {
    // NaN fails every ordered comparison, so a clamp built from `<` and `>` alone could let it
    // through; the table expects the minimum instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<SetCase> cases = {
        {"inside", 0, 1, false, 0.2f, 0.5f, 0.5f, true},
        {"same value", 0, 1, false, 0.5f, 0.5f, 0.5f, false},
        {"above", 0, 1, false, 0.5f, 3, 1, true},
        {"below", 0, 1, false, 0.5f, -2, 0, true},
        {"above when at max", 0, 1, false, 1, 1.5f, 1, false},
        {"below when at min", 0, 1, false, 0, -0.1f, 0, false},
        {"NaN goes to min", 0, 1, false, 0.5f, nan, 0, true},
        {"whole rounds down", 0, 10, true, 0, 2.4f, 2, true},
        {"whole rounds up", 0, 10, true, 0, 2.6f, 3, true},
        {"whole rounds to same", 0, 10, true, 3, 3.2f, 3, false},
        {"whole clamps", 0, 10, true, 0, 12.7f, 10, true},
        {"other range", -5, 5, false, 0, -7, -5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->wholeNumbers = c.whole;
        // The range must be set before this, since the start value is clamped as well: a start of
        // 3 would become 1 under a range of 0 to 1. The silent setter keeps the arranging out of
        // the counts.
        slider->SetValueWithoutNotify(c.start);
        listener->heard.clear();
        // `invoked` keeps counting across the rows, so only the difference is checked.
        const int before = slider->onValueChanged.invoked;
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value, c.expected);
        EXPECT_EQ(slider->onValueChanged.invoked - before, c.notifies ? 1 : 0);
        if (c.notifies) {
            ASSERT_EQ(listener->heard.size(), 1u);
            // Formatted through a stream just as the probe does, so that 1 gives "Slider 1" in
            // both.
            std::ostringstream s;
            s << "Slider " << c.expected;
            EXPECT_EQ(listener->heard[0], s.str()) << "the listener reads the new value";
        } else {
            EXPECT_TRUE(listener->heard.empty());
        }
    }
}

// The range is the default 0 to 1, so 4 becomes 1.
TEST_F(SliderTest, SetValueWithoutNotifyStillClamps) {
    slider->SetValueWithoutNotify(4);
    EXPECT_EQ(slider->value, 1);
    EXPECT_EQ(slider->onValueChanged.invoked, 0);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(SliderTest, TheOperationIsWhatTheDriverCalls) {
    const auto& type = Slider::StaticType();
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("SetValue"), 0.5f));
    // The second call finds 0.5 already stored, so a single entry is heard.
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("SetValue"), 0.5f));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Slider 0.5"}));
    EXPECT_EQ(engine::DescribeComponent(slider)["value"], 0.5);
}

// The fields are written directly, past `SetValue`, while the object is inactive; activating it is
// what brings 9 down to 5.
TEST(SliderScene, AnOutOfRangeSceneValueIsBroughtIntoRangeSilently) {
    engine::Engine eng;
    auto go = GameObject::Create("S");
    go->SetActive(false);
    auto* slider = go->AddComponent<Slider>();
    slider->minValue = 1;
    slider->maxValue = 5;
    slider->value = 9;
    go->SetActive(true);
    EXPECT_EQ(slider->value, 5);
    EXPECT_EQ(slider->onValueChanged.invoked, 0);
}

TEST(SliderRange, NormalizedValue) {
    engine::Engine eng;
    auto go = GameObject::Create("S");
    auto* slider = go->AddComponent<Slider>();
    slider->minValue = 10;
    slider->maxValue = 20;
    slider->SetValue(15);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    // With minimum and maximum both 10 the span is zero, and dividing by it would give no usable
    // number; the result is defined as 0.
    slider->maxValue = 10;
    EXPECT_EQ(slider->normalizedValue(), 0);
}

}  // namespace
