// The driver on animated models (tests/fixtures/models): `object` gives an
// animator's state, clip and clip time, and a bone-placed object's bone.
#include <gtest/gtest.h>

#include <memory>

#include "app/driver.h"
#include "app/session.h"

namespace {

using nlohmann::json;

// Runs a line that must succeed and returns its parsed answer. json::parse throws on empty text,
// so pass no blank or comment line, which would answer nothing.
json Answer(cradle::Driver& d, const std::string& line) {
    std::string out;
    EXPECT_TRUE(d.Execute(line, out)) << line << ": " << out;
    return json::parse(out);
}

TEST(DriverModels, ObjectGivesAnimatorStateAndBone) {
    cradle::Session session;
    cradle::SessionOptions options;
    options.scenesDir = std::string(CRADLE_SOURCE_DIR) + "/tests/fixtures/models";
    std::vector<std::string> faults;
    ASSERT_TRUE(session.Open(options, faults)) << (faults.empty() ? "" : faults.front());
    cradle::Driver driver(session.engine());

    // At 1/60 s a frame, the clip time of 0.5 s expected below is 30 steps, one fewer than the
    // frames run here, so a change to this count changes that time too.
    Answer(driver, "frames 31");
    json mother = Answer(driver, "object Mother")["value"];
    EXPECT_EQ(mother["animator"]["state"], "Idle");
    EXPECT_EQ(mother["animator"]["clip"], "carry-idle");
    EXPECT_NEAR(mother["animator"]["time"].get<double>(), 0.5, 1e-3);
    EXPECT_FALSE(mother.contains("bone"));

    Answer(driver, "call @Mother Animator.SetTrigger Wave");
    Answer(driver, "frames 1");
    // The earlier answer is a copy parsed before the trigger was set, so the object is asked for
    // again after the frame in which the animator acts on it.
    mother = Answer(driver, "object Mother")["value"];
    EXPECT_EQ(mother["animator"]["state"], "Wave");
    EXPECT_EQ(mother["animator"]["clip"], "wave");

    const json baby = Answer(driver, "object Mother/Baby")["value"];
    EXPECT_EQ(baby["bone"], "hand.R");
    EXPECT_EQ(baby["animator"]["state"], "Sleep");
    // The baby is held up in the mother's arms, well above the floor.
    EXPECT_GT(baby["position"][1].get<double>(), 0.8) << baby["position"];

    const json cot = Answer(driver, "object Cot")["value"];
    // An object without an animator lacks the member altogether, rather than holding a null one.
    EXPECT_FALSE(cot.contains("animator"));
    EXPECT_EQ(cot["componentValues"][0]["node"], "Cot");
    EXPECT_EQ(cot["componentValues"][0]["failed"], false);
}

}  // namespace
