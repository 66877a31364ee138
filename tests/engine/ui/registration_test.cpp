// The names and defaults of the built-in UI components as scene files, action
// lists and the driver see them: each field with its default value on a fresh
// component, each operation with the argument it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/reflection.h"
#include "engine/ui/animator.h"
#include "engine/ui/audio_listener.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_animator.h"
#include "tests/engine/data/param_kinds.h"

namespace {

using engine::ArgKind;
using engine::testing::ParamKinds;
using engine::json;

// The flag defaults to false, so a row spells it out just where the operation gives a result back,
// as IsAnimating does.
struct OpNames {
    const char* name;
    ArgKind arg;
    bool returnsValue = false;
};

// The order of both lists is part of the expectation, because the test compares them with the
// registered ones index by index. Moving a registration therefore means moving its row here.
struct TypeNames {
    const char* type;
    std::vector<std::pair<const char*, json>> fields;  // in registration order, with defaults
    std::vector<OpNames> ops;
};

// These constants must stay above kTypes: within one file, objects initialised at run time are set
// up from top to bottom, and the table copies them.
const json kWhite = json::array({1, 1, 1, 1});
const json kNoActions = {{"calls", json::array()}, {"invoked", 0}};

const std::vector<TypeNames> kTypes = {
    {"Text",
     {{"text", ""}, {"fontSize", 32}, {"color", kWhite}, {"alignment", "MiddleCenter"}, {"wrap", true}},
     {{"SetText", ArgKind::String}, {"SetEnabled", ArgKind::Bool}}},
    {"TextAnimator",
     {{"text", ""}, {"charactersPerSecond", 40.0}, {"visibleCharacters", 0}},
     {{"SetText", ArgKind::String}, {"Play", ArgKind::None}, {"Skip", ArgKind::None},
      {"IsAnimating", ArgKind::None, true}}},
    {"Image",
     {{"sprite", nullptr}, {"color", kWhite}, {"fillAmount", 1.0}, {"fillMethod", "Horizontal"}, {"fillOrigin", 0},
      {"imageType", "Simple"}, {"raycastTarget", true}},
     {{"SetFillAmount", ArgKind::Float}, {"SetSprite", ArgKind::String}, {"SetEnabled", ArgKind::Bool}}},
    {"RawImage", {{"texture", nullptr}, {"color", kWhite}}, {{"SetEnabled", ArgKind::Bool}}},
    {"Button",
     {{"interactable", true}, {"onClick", kNoActions}, {"normalColor", kWhite},
      {"highlightedColor", json::array({0.96f, 0.96f, 0.96f, 1})}, {"pressedColor", json::array({0.78f, 0.78f, 0.78f, 1})},
      {"disabledColor", json::array({0.78f, 0.78f, 0.78f, 0.5f})}, {"targetGraphic", nullptr}},
     {{"Click", ArgKind::None}, {"SetInteractable", ArgKind::Bool}, {"SetEnabled", ArgKind::Bool}}},
    {"Slider",
     {{"value", 0.0}, {"minValue", 0.0}, {"maxValue", 1.0}, {"wholeNumbers", false}, {"interactable", true},
      {"onValueChanged", kNoActions}},
     {{"SetValue", ArgKind::Float}, {"SetValueWithoutNotify", ArgKind::Float}}},
    {"Camera",
     {{"fieldOfView", 60.0}, {"nearClip", 0.3f}, {"farClip", 1000.0}, {"backgroundColor", json::array({0.1f, 0.1f, 0.12f, 1})},
      {"orthographic", false}, {"orthographicSize", 5.0}},
     {{"SetEnabled", ArgKind::Bool}}},
    {"Animator",
     {{"controller", ""}, {"speed", 1.0}, {"triggers", json::array()}, {"state", ""}, {"states", json::array()},
      {"transitions", json::array()}, {"clipTime", 0.0}},
     {{"SetTrigger", ArgKind::String}, {"ResetTrigger", ArgKind::String}, {"Play", ArgKind::String},
      {"SetEnabled", ArgKind::Bool}}},
    {"AudioSource",
     {{"clip", nullptr}, {"clips", engine::json::array()}, {"volume", 1.0}, {"pitch", 1.0}, {"loop", false},
      {"playOnAwake", false}, {"mute", false}, {"music", false}, {"fadeTime", 1.0}, {"isPlaying", false},
      {"isPaused", false}, {"plays", 0}},
     {{"Play", ArgKind::None}, {"Pause", ArgKind::None}, {"UnPause", ArgKind::None}, {"Stop", ArgKind::None},
      {"FadeIn", ArgKind::None}, {"FadeOut", ArgKind::None}, {"SetEnabled", ArgKind::Bool}}},
};

// Each type is found by its name in the registry, then a fresh component is added and read. No
// frame runs in between, so no Update can have changed a default. A failed ASSERT leaves the whole
// test, so the rows after it go unchecked in that run.
TEST(UiRegistration, FieldsOperationsAndDefaults) {
    engine::Engine eng;
    auto go = engine::GameObject::Create("Holder");
    for (const auto& expected : kTypes) {
        SCOPED_TRACE(expected.type);
        const engine::TypeInfo* type = engine::Registry::Get().Find(expected.type);
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(type->isComponent);
        engine::Component* c = go->AddComponent(*type);
        ASSERT_NE(c, nullptr);
        // The counts are asserted before the loop because it indexes the registered list by the
        // expected length; a shorter list would be read past its end. The equal count also catches
        // a field registered without a row here.
        ASSERT_EQ(type->fields.size(), expected.fields.size());
        for (size_t i = 0; i < expected.fields.size(); ++i) {
            const auto& [name, value] = expected.fields[i];
            EXPECT_EQ(type->fields[i].name, name);
            EXPECT_EQ(type->fields[i].get(c), value) << name;
        }
        ASSERT_EQ(type->ops.size(), expected.ops.size());
        for (size_t i = 0; i < expected.ops.size(); ++i) {
            EXPECT_EQ(type->ops[i].name, expected.ops[i].name);
            // ParamKinds brings the registered operation and the expected argument kind to one
            // form, so that the two can be compared directly.
            EXPECT_EQ(ParamKinds(type->ops[i]), ParamKinds(expected.ops[i].arg)) << expected.ops[i].name;
            EXPECT_EQ(type->ops[i].returnsValue, expected.ops[i].returnsValue) << expected.ops[i].name;
        }
    }
}

// All of the listener's fields and operations must be static, so that they can be read and called
// with no listener in the scene. The exact counts make an added instance field or operation fail
// here as well.
TEST(UiRegistration, TheListenerHasOnlyStaticVolumeAndSwitches) {
    const engine::TypeInfo& type = engine::AudioListener::StaticType();
    const std::vector<std::string> fields{"volume", "soundOn", "musicOn"};
    ASSERT_EQ(type.fields.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(type.fields[i].name, fields[i]);
        EXPECT_TRUE(type.fields[i].isStatic) << fields[i];
    }
    const struct {
        const char* name;
        ArgKind arg;
    } ops[] = {{"SetVolume", ArgKind::Float}, {"SetSoundOn", ArgKind::Bool}, {"SetMusicOn", ArgKind::Bool}};
    // Same guard as for the fields: the sizes have to agree before the loop indexes both lists.
    ASSERT_EQ(type.ops.size(), std::size(ops));
    for (size_t i = 0; i < std::size(ops); ++i) {
        EXPECT_EQ(type.ops[i].name, ops[i].name);
        EXPECT_TRUE(type.ops[i].isStatic) << ops[i].name;
        EXPECT_EQ(ParamKinds(type.ops[i]), ParamKinds(ops[i].arg)) << ops[i].name;
    }
}

TEST(UiRegistration, PlainFieldsAreSettableByTheDriver) {
    // The driver's `set` takes int, float, bool and string fields; the fill amount is one.
    const auto* fill = engine::Image::StaticType().Field("fillAmount");
    // The lookup yields a pointer, so it is checked with ASSERT, which leaves the test before the
    // next line would dereference null.
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->type.IsPlain());
    // The counter-example: onClick holds a list of calls and a counter, not a single value, so it
    // must not pass as plain.
    EXPECT_FALSE(engine::Button::StaticType().Field("onClick")->type.IsPlain());
}

}  // namespace
