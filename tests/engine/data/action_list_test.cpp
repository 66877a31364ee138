// Operation arguments from outside: the driver's text (ParseOpArg) and a scene
// file's constants. A number that is not a finite float is refused in both, so
// that no NaN or infinity reaches an operation.
#include "engine/data/action_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "tests/engine/data/loader_probe.h"

namespace {

using engine::ArgKind;
using engine::OpArg;

struct TextCase {
    ArgKind kind;
    std::string text;
    bool ok;
    OpArg value{};  // when ok
};

TEST(ActionArguments, DriverTextIsParsedByTheParameterType) {
    const auto panel = std::make_shared<engine::GameObject>("Panel");
    // Answers to a single path and gives null for others, which is enough to test object arguments
    // without a scene; panel keeps the object alive for the whole test.
    const auto find = [&](const std::string& p) { return p == "Canvas/Panel" ? panel.get() : nullptr; };
    const float floatMax = std::numeric_limits<float>::max();
    // The number rows sit at the edges of each type: 2147483648 is one more than the largest int,
    // 1e39 fits a double but not a float, and 1e400 is too large even for a double. The text
    // 3.4028234e38 rounds to exactly the largest float and must pass.
    const TextCase cases[] = {
        {ArgKind::Int, "42", true, 42},
        {ArgKind::Int, "-7", true, -7},
        {ArgKind::Int, "2147483648", false},
        {ArgKind::Int, "4.5", false},
        {ArgKind::Int, "", false},
        {ArgKind::Float, "0.25", true, 0.25f},
        {ArgKind::Float, "-3", true, -3.0f},
        {ArgKind::Float, "3.4028234e38", true, floatMax},
        {ArgKind::Float, "nan", false},
        {ArgKind::Float, "NaN", false},
        {ArgKind::Float, "inf", false},
        {ArgKind::Float, "-infinity", false},
        {ArgKind::Float, "1e39", false},
        {ArgKind::Float, "1e400", false},
        {ArgKind::Float, "0.5x", false},
        {ArgKind::Float, "", false},
        {ArgKind::Bool, "true", true, true},
        {ArgKind::Bool, "false", true, false},
        {ArgKind::Bool, "1", false},
        {ArgKind::String, "any text at all", true, std::string("any text at all")},
        {ArgKind::Object, "Canvas/Nowhere", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::ArgKindName(c.kind) + std::string(" \"") + c.text + "\"");
        OpArg out;
        std::string fault;
        EXPECT_EQ(engine::ParseOpArg(c.kind, c.text, find, out, fault), c.ok) << fault;
        // OpArg is a variant, so equality needs the same type as well as the same value: 42 parsed
        // as a float would fail. A refused row must quote the offending text in its fault, even
        // when that text is empty.
        if (c.ok)
            EXPECT_EQ(out, c.value);
        else
            EXPECT_NE(fault.find("\"" + c.text + "\""), std::string::npos) << fault;
    }
    OpArg out;
    std::string fault;
    ASSERT_TRUE(engine::ParseOpArg(ArgKind::Object, "Canvas/Panel", find, out, fault)) << fault;
    EXPECT_EQ(std::get<engine::Ref<engine::GameObject>>(out).Get(), panel.get());
}

// A float field or float argument in a scene file beyond float's range is a fault
// naming the field, not an infinity.
TEST(ActionArguments, SceneFloatsBeyondFloatRangeAreFaults) {
    engine::EngineConfig quiet;
    quiet.logToStderr = false;
    engine::Engine eng(quiet);
    // The JSON parser reads 1e39 into a double without complaint, so the range check falls to
    // Build. The last call's argument is the largest float, which is accepted and adds no fault to
    // the two expected below.
    const auto doc = nlohmann::json::parse(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "LoaderProbe", "speed": 1e39,
         "onTap": [{"target": "Canvas", "call": "LoaderProbe.TakeFloat", "arg": -1e39},
                   {"target": "Canvas", "call": "LoaderProbe.TakeFloat", "arg": 3.4028234e38}]}]}]})");
    std::vector<std::string> faults;
    // Build returns no scene, yet goes on past the first fault, so the bad field and the bad
    // argument are reported in one pass.
    EXPECT_EQ(engine::SceneLoader::Build(doc, "floats.json", faults), nullptr);
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "floats.json: Canvas: LoaderProbe.speed: expected float, got 1e+39",
                          "floats.json: Canvas: LoaderProbe.onTap[0]: argument of LoaderProbe.TakeFloat: expected "
                          "float, got -1e+39",
                      }));
}

// Operations of several arguments are the driver's: a list that names one is a
// fault of its scene file, and the call is never made with arguments missing.
TEST(ActionArguments, ListsCallNoOperationOfSeveralArguments) {
    engine::EngineConfig quiet;
    quiet.logToStderr = false;
    engine::Engine eng(quiet);
    const auto doc = nlohmann::json::parse(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "LoaderProbe", "onTap": [{"target": "Canvas", "call": "LoaderProbe.TakePair", "arg": 1}]}]}]})");
    std::vector<std::string> faults;
    EXPECT_EQ(engine::SceneLoader::Build(doc, "pair.json", faults), nullptr);
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "pair.json: Canvas: LoaderProbe.onTap[0]: LoaderProbe.TakePair takes 2 arguments; an "
                          "action list passes at most one",
                      }));
}

}  // namespace
