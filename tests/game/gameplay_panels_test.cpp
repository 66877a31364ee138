// The gameplay scene's panels as a player's finger finds them, on the reference
// screen, a phone's wide one and a tablet's: a panel opened over another takes
// the taps on its buttons, no button of the panels that the medium rectangle
// shows beside stays under it, and a panel's title stands on a band of its own
// that hides the step line beneath it and keeps clear of the panel's buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/pointer.h"
#include "engine/render/ui_layout.h"
#include "engine/render/viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using engine::GameObject;
using engine::render::CanvasRect;
using engine::render::CanvasSize;

// Each entry is a canvas size rather than a device resolution, since FitCanvas has already
// converted it. The tests hand these sizes to CanvasRectOf and UiObjectAt, so one running scene is
// measured for every screen in turn. The shapes are 16:9, 20:9 and 4:3.
const CanvasSize kScreens[] = {engine::render::FitCanvas(1280, 720).canvas, engine::render::FitCanvas(2400, 1080).canvas,
                               engine::render::FitCanvas(1280, 960).canvas};

// Climbs the parent chain from `go`, counting `root` itself as within. A null `go` gives false, so
// a tap that lands on nothing fails the caller's expectation instead of crashing.
bool Within(const GameObject* go, const GameObject& root) {
    for (; go; go = go->parent())
        if (go == &root) return true;
    return false;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a from x
// 0 to 100 and b starting at x 100, 100 < 100 is false.
bool Overlap(const CanvasRect& a, const CanvasRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class GamePlayPanels : public game_test::GamePlayTest {
public:
    // What a finger lands on at the centre of `path`'s rectangle.
    GameObject* UnderCentreOf(const std::string& path, CanvasSize canvas) {
        const auto r = engine::render::CanvasRectOf(Obj(path), canvas);
        // ASSERT_TRUE needs a void function, so the failure is recorded here and the next line
        // returns null before `r` is dereferenced.
        EXPECT_TRUE(r.has_value()) << path;
        if (!r) return nullptr;
        return engine::render::Pointer::UiObjectAt(eng, {r->x + r->width / 2, r->y + r->height / 2}, canvas);
    }

    void FailLevel0() {
        Play(0).LevelFailed();
        ASSERT_TRUE(Shown("Canvas/LevelFailedPanel"));
    }
};

TEST_F(GamePlayPanels, TheSkipPanelOpenedFromTheFailedPanelTakesTheTapsOnItsButtons) {
    FailLevel0();
    ASSERT_TRUE(Tap("Canvas/LevelFailedPanel/SkipButton"));
    ASSERT_TRUE(Shown("Canvas/SkipLevelPanel"));
    // The failed panel has to be still open underneath, or the taps below would not show which of
    // the two panels wins.
    ASSERT_TRUE(Shown("Canvas/LevelFailedPanel"));
    for (const CanvasSize canvas : kScreens)
        for (const char* button : {"WatchVideoButton", "CloseButton"}) {
            SCOPED_TRACE(std::string(button) + " on a canvas " + std::to_string(static_cast<int>(canvas.width)) + " wide");
            const std::string path = std::string("Canvas/SkipLevelPanel/") + button;
            // The object hit may be a child of the button, such as its label, so anything inside
            // the button counts as a hit.
            EXPECT_TRUE(Within(UnderCentreOf(path, canvas), Obj(path)));
        }
}

TEST_F(GamePlayPanels, NoButtonOfTheEndAndPausePanelsLiesUnderTheMediumRectangle) {
    Play(0);
    GameObject& rectangle = Obj("AdsManager/MrecFallbackPanel");
    // The rectangle is switched on by hand, so the check does not depend on an ad being shown.
    rectangle.SetActive(true);
    for (const char* panel : {"Canvas/LevelCompleted", "Canvas/LevelCompletedFinal", "Canvas/LevelFailedPanel",
                              "Canvas/PausedPanel", "Canvas/SkipLevelPanel"}) {
        Obj(panel).SetActive(true);
        std::vector<GameObject*> buttons;
        eng.ForEachObject([&](GameObject& go) {
            if (go.GetComponent<engine::Button>() && Within(&go, Obj(panel))) buttons.push_back(&go);
        });
        // Without this, a panel with no buttons found would pass with nothing compared.
        ASSERT_FALSE(buttons.empty()) << panel;
        for (const CanvasSize canvas : kScreens) {
            const auto ad = engine::render::CanvasRectOf(rectangle, canvas);
            ASSERT_TRUE(ad.has_value());
            for (GameObject* button : buttons) {
                const auto r = engine::render::CanvasRectOf(*button, canvas);
                ASSERT_TRUE(r.has_value());
                EXPECT_FALSE(Overlap(*r, *ad)) << button->Path() << " on a canvas " << canvas.width << " wide";
            }
        }
        Obj(panel).SetActive(false);
    }
}

// The task panel the Task button opens stands below the step line, so the two
// texts do not run into each other.
TEST_F(GamePlayPanels, TheStepLinesBandShowsOnlyOnceATaskHasWrittenItsStep) {
    for (int level = 0; level < 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Play(level);
        const auto* band = Obj("Canvas/HUD/StepText").GetComponent<engine::Image>();
        const auto* label = Obj("Canvas/HUD/StepText").GetComponent<engine::Text>();
        ASSERT_TRUE(band && label);
        Frames(2);
        // Before OK is tapped no task has written a step, so the band has to be off along with the
        // empty text.
        ASSERT_TRUE(label->text.empty());
        EXPECT_FALSE(band->enabled()) << "an empty dark band under the instructions";
        ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Frames(30);
        // Compares the two states rather than expecting a shown band, so a level whose step text
        // is still empty passes with its band off.
        EXPECT_EQ(band->enabled(), !label->text.empty()) << label->text;
    }
}

TEST_F(GamePlayPanels, TheTaskPanelOpensBelowTheStepLine) {
    Play(2);
    ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    ASSERT_TRUE(Tap("Canvas/HUD/TaskButton"));
    ASSERT_TRUE(Shown("Canvas/TaskPanel"));
    // Both have to be on screen together, or keeping their rectangles apart would prove nothing.
    ASSERT_TRUE(Shown("Canvas/HUD/StepText"));
    for (const CanvasSize canvas : kScreens) {
        const auto panel = engine::render::CanvasRectOf(Obj("Canvas/TaskPanel"), canvas);
        const auto line = engine::render::CanvasRectOf(Obj("Canvas/HUD/StepText"), canvas);
        ASSERT_TRUE(panel && line);
        EXPECT_FALSE(Overlap(*panel, *line)) << "on a canvas " << canvas.width << " x " << canvas.height;
    }
}

TEST_F(GamePlayPanels, EachPanelsTitleHidesTheStepLineAndKeepsClearOfItsButtons) {
    Play(0);
    for (const char* panel : {"Canvas/PausedPanel", "Canvas/SkipLevelPanel", "Canvas/LevelFailedPanel",
                              "Canvas/ContinuePanel", "Canvas/TimesUpPanel", "Canvas/LevelCompleted",
                              "Canvas/LevelCompletedFinal"}) {
        SCOPED_TRACE(panel);
        Obj(panel).SetActive(true);
        GameObject& title = Obj(std::string(panel) + "/Title");
        const auto* band = title.GetComponent<engine::Image>();
        ASSERT_NE(band, nullptr) << "the title has a band behind it";
        // A nearly opaque band is needed for the step line not to show through the title.
        EXPECT_GE(band->color.a, 0.9f);
        for (const CanvasSize canvas : kScreens) {
            SCOPED_TRACE(::testing::Message() << canvas.width << " x " << canvas.height);
            const auto t = engine::render::CanvasRectOf(title, canvas);
            const auto line = engine::render::CanvasRectOf(Obj("Canvas/HUD/StepText"), canvas);
            ASSERT_TRUE(t && line);
            eng.ForEachObject([&](GameObject& go) {
                // The title is skipped because it would overlap its own rectangle.
                if (&go == &title || !Within(&go, Obj(panel))) return;
                // Only buttons and raw images have to keep clear; other parts of the panel, such
                // as a backdrop, may extend behind the title.
                if (!go.GetComponent<engine::Button>() && !go.GetComponent<engine::RawImage>()) return;
                const auto r = engine::render::CanvasRectOf(go, canvas);
                // A failure here leaves only the lambda, so the remaining objects are still
                // visited.
                ASSERT_TRUE(r.has_value());
                EXPECT_FALSE(Overlap(*r, *t)) << go.Path() << " lies under the title";
            });
            // Where the title stands over the step line, the band covers its text.
            if (Overlap(*t, *line)) {
                // Up to 10 canvas units of the line may stick out at either end. For a line from y
                // 100 to 160, the title has to start at 110 or less and end at 150 or more. Only
                // the vertical extent is compared.
                EXPECT_LE(t->y, line->y + 10);
                EXPECT_GE(t->y + t->height, line->y + line->height - 10);
            }
        }
        // Closed again so that the next panel is not measured with this one still open.
        Obj(panel).SetActive(false);
    }
}

}  // namespace
