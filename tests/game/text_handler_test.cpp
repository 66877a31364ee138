// Instruction texts and the camera switch: manual play from the second message,
// automatic play with a delay per position (standing still in a pause), taps
// ignored during a reveal, deactivation stopping automatic play for good, and the
// switch flipping views until the messages are used up, then finishing.
#include "game/text_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/ui/camera.h"
#include "engine/ui/text.h"
#include "engine/ui/text_animator.h"
#include "game/cam_switch.h"
#include "tests/game/small_scene_fixture.h"

namespace {

using engine::json;
using game::CamSwitch;
using game::TextHandler;

//   Cam1, Cam2 [Camera]; Done (inactive): shown by the switch's Finished list
//   Canvas/Label [TextAnimator, Text]: shows "Intro" before any message
//   Canvas/Guide [TextHandler, CamSwitch]: messages m0, m1, m2 on Canvas/Label
json Doc(bool autoPlay, float charactersPerSecond, std::vector<float> delays) {
    json doc = json::parse(R"({"objects": [
      {"name": "Cam1", "components": [{"type": "Camera"}]},
      {"name": "Cam2", "components": [{"type": "Camera"}]},
      {"name": "Done", "active": false},
      {"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [
        {"name": "Label", "rect": {"size": [600, 80]},
         "components": [{"type": "TextAnimator", "text": "Intro"}, {"type": "Text"}]},
        {"name": "Guide", "rect": {"size": [600, 200]}, "components": [
          {"type": "TextHandler", "Text": "Canvas/Label", "Messages": ["m0", "m1", "m2"]},
          {"type": "CamSwitch", "cam_1": "Cam1", "cam_2": "Cam2", "handler": "Canvas/Guide",
           "Finished": [{"target": "Done", "call": "GameObject.SetActive", "arg": true}]}]}
      ]}
    ]})");
    doc["objects"][3]["children"][0]["components"][0]["charactersPerSecond"] = charactersPerSecond;
    json& handler = doc["objects"][3]["children"][1]["components"][0];
    handler["isAutoAnimate"] = autoPlay;
    handler["Delays"] = delays;
    return doc;
}

class TextHandlerTest : public game_test::SmallSceneTest {
public:
    // Loads the scene with only Cam1 enabled and runs its first frame.
    void Start(bool autoPlay, float charactersPerSecond = 0, std::vector<float> delays = {}) {
        Load(Doc(autoPlay, charactersPerSecond, std::move(delays)).dump());
        Get<engine::Camera>("Cam2").SetEnabled(false);
        Frames(1);
        th = &Get<TextHandler>("Canvas/Guide");
        cs = &Get<CamSwitch>("Canvas/Guide");
    }
    std::string Shown() { return Get<engine::Text>("Canvas/Label").text; }
    bool FirstView() { return Get<engine::Camera>("Cam1").enabled(); }
    // Runs whole frames until `seconds` have passed since the scene's first frame.
    void Until(double seconds) {
        while (elapsed_ + 1e-9 < seconds) {
            Frames(1);
            elapsed_ += 1.0 / 60;
        }
    }

    TextHandler* th = nullptr;
    CamSwitch* cs = nullptr;

private:
    double elapsed_ = 1.0 / 60;
};

TEST_F(TextHandlerTest, ManualPlayShowsFromTheSecondMessageAndTheSwitchThenFinishes) {
    Start(false);
    EXPECT_EQ(th->totalMessages, 3);
    EXPECT_EQ(th->currentMessage, 1);
    EXPECT_EQ(Shown(), "Intro");  // the scene's own text: message 0 is never shown in manual play

    enum Call { InstantShow, Switch };
    struct Step { Call call; std::string shown; int current; bool firstView; int finished; };
    const Step steps[] = {
        {InstantShow, "m1", 2, true, 0},
        {InstantShow, "m2", 3, true, 0},
        {Switch, "m2", 3, false, 0},       // at the last message the views still flip
        {Switch, "m2", 3, true, 0},
        {InstantShow, "m2", 4, true, 0},   // nothing left to show, yet the position moves on
        {Switch, "m2", 4, true, 1},        // past the end: Finished instead of a flip
        {InstantShow, "m2", 5, true, 1},
        {Switch, "m2", 5, true, 2},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].call == InstantShow ? th->InstantShow() : cs->Switch();
        EXPECT_EQ(Shown(), steps[i].shown);
        EXPECT_EQ(th->CurrentMessage(), steps[i].current);
        EXPECT_EQ(FirstView(), steps[i].firstView);
        EXPECT_NE(Get<engine::Camera>("Cam2").enabled(), steps[i].firstView);
        EXPECT_EQ(cs->Finished.invoked, steps[i].finished);
        EXPECT_EQ(Obj("Done").activeSelf(), steps[i].finished > 0);
    }
    cs->Finish();  // at any time, at once
    EXPECT_EQ(cs->Finished.invoked, 3);
}

TEST_F(TextHandlerTest, CallsDuringARevealAreIgnored) {
    Start(false, 10);  // "m1": two characters, 0.2 s
    th->InstantShow();
    ASSERT_TRUE(th->GetText()->IsAnimating());
    th->InstantShow();
    cs->Switch();
    EXPECT_EQ(th->currentMessage, 2);
    EXPECT_TRUE(FirstView());
    EXPECT_EQ(th->GetText()->text, "m1");
    Until(0.4);
    ASSERT_FALSE(th->GetText()->IsAnimating());
    cs->Switch();
    EXPECT_FALSE(FirstView());
    th->InstantShow();
    EXPECT_EQ(th->GetText()->text, "m2");
}

// Each message waits the delay of its position, on game time.
TEST_F(TextHandlerTest, AutomaticPlayWaitsEachDelayAndStandsStillInAPause) {
    Start(true, 0, {1, 2, 0.5f});
    EXPECT_EQ(th->totalMessages, 3);
    struct Step { double at; float scale; std::string shown; int current; };
    const Step steps[] = {
        {0.9, 1, "Intro", 0},
        {1.1, 1, "m0", 1},
        {2.0, 0, "m0", 1},   // paused from 1.1 s to 2.0 s
        {3.8, 1, "m0", 1},   // 1 + 2 s of game time not yet gone
        {4.1, 1, "m1", 2},
        {4.3, 1, "m1", 2},
        {4.7, 1, "m2", 3},
        {9.0, 1, "m2", 3},   // used up: it stops
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        engine::Time::SetTimeScale(s.scale);
        Until(s.at);
        engine::Time::SetTimeScale(1);
        EXPECT_EQ(Shown(), s.shown);
        EXPECT_EQ(th->currentMessage, s.current);
        EXPECT_EQ(th->delayCounter, s.current);
    }
}

TEST_F(TextHandlerTest, DeactivationStopsAutomaticPlayUntilShowResumesIt) {
    Start(true, 0, {1, 2, 0.5f});
    Until(1.2);
    ASSERT_EQ(Shown(), "m0");
    Obj("Canvas/Guide").SetActive(false);
    Until(2.0);
    Obj("Canvas/Guide").SetActive(true);
    Until(6.0);
    EXPECT_EQ(Shown(), "m0");
    EXPECT_EQ(th->currentMessage, 1);

    th->Show();  // the next message, after its own delay of 2 s
    Until(7.9);
    EXPECT_EQ(Shown(), "m0");
    Until(8.2);
    EXPECT_EQ(Shown(), "m1");
    EXPECT_EQ(th->delayCounter, 2);
}

TEST_F(TextHandlerTest, InstantShowInAutomaticPlayMovesTheMessageButNotTheDelay) {
    Start(true, 0, {1, 3, 0.5f});
    Until(0.5);
    th->InstantShow();  // shows m0 at once
    EXPECT_EQ(Shown(), "m0");
    EXPECT_EQ(th->currentMessage, 1);
    EXPECT_EQ(th->delayCounter, 0);
    Until(1.1);  // the first delay brings m1, not m0
    EXPECT_EQ(Shown(), "m1");
    EXPECT_EQ(th->delayCounter, 1);
    Until(3.9);  // m2 waits the second delay (3 s), meant for m1
    EXPECT_EQ(Shown(), "m1");
    Until(4.2);
    EXPECT_EQ(Shown(), "m2");
    EXPECT_EQ(th->currentMessage, 3);
    EXPECT_EQ(th->delayCounter, 2);
}

TEST_F(TextHandlerTest, SceneDataWithoutWhatTheSequenceNeedsIsRefused) {
    struct Case { const char* what; void (*change)(json& handler, json& camSwitch); std::string fault; };
    const Case cases[] = {
        {"fewer delays than messages", [](json& h, json&) { h["isAutoAnimate"] = true; h["Delays"] = {1, 1}; },
         "small.json: Canvas/Guide: TextHandler.Delays: 2 entries for 3 messages"},
        {"a negative delay", [](json& h, json&) { h["Delays"] = {1, -1, 1}; },
         "small.json: Canvas/Guide: TextHandler.Delays: entry 1 is negative"},
        {"no text", [](json& h, json&) { h.erase("Text"); },
         "small.json: Canvas/Guide: TextHandler.Text: not set"},
        {"no second camera", [](json&, json& c) { c.erase("cam_2"); },
         "small.json: Canvas/Guide: CamSwitch.cam_2: not set"},
        {"one camera twice", [](json&, json& c) { c["cam_2"] = "Cam1"; },
         "small.json: Canvas/Guide: CamSwitch.cam_2: the same camera as cam_1"},
        {"no handler", [](json&, json& c) { c.erase("handler"); },
         "small.json: Canvas/Guide: CamSwitch.handler: not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = Doc(false, 0, {});
        json& comps = doc["objects"][3]["children"][1]["components"];
        c.change(comps[0], comps[1]);
        const auto faults = game_test::FaultsOf(doc.dump());
        ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
        EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << faults[0];
    }
}

}  // namespace
