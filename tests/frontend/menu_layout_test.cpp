// The main menu's screens laid out on the reference screen, a phone's wide one
// (2400 x 1080 and 1600 x 720 both give a canvas of 1600 x 720) and a tablet's:
// the level rows of both modes stay in the middle with their Back buttons in the
// top-left corner, the wheel's and the daily reward's coin counters and Back keep
// to their corners, the graphics choices keep their names clear of their
// pictures' bars, and the wheel button keeps its count and time clear of the wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/ui_layout.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using engine::render::CanvasRect;
using engine::render::CanvasSize;

const CanvasSize kScreens[] = {{1280, 720}, {1600, 720}, {1280, 960}};

bool Apart(const CanvasRect& a, const CanvasRect& b) {
    return a.x >= b.x + b.width || b.x >= a.x + a.width || a.y >= b.y + b.height || b.y >= a.y + a.height;
}

class MenuLayout : public frontendtest::MenuFixture {
public:
    CanvasRect RectOf(const std::string& path, CanvasSize canvas) {
        const auto r = engine::render::CanvasRectOf(Obj(path), canvas);
        EXPECT_TRUE(r.has_value()) << path;
        return r.value_or(CanvasRect{});
    }
};

TEST_F(MenuLayout, TheLevelRowsStayInTheMiddleAndBackInTheTopLeftCorner) {
    Boot();
    struct Mode { const char* panel; int first, last; };
    for (const Mode m : {Mode{"Canvas/ClassicMode", 0, 9}, Mode{"Canvas/BloonMood", 10, 15}}) {
        for (const CanvasSize canvas : kScreens) {
            SCOPED_TRACE(::testing::Message() << m.panel << " on " << canvas.width << " x " << canvas.height);
            const std::string levels = std::string(m.panel) + "/Levels/";
            const CanvasRect first = RectOf(levels + std::to_string(m.first), canvas);
            const CanvasRect last = RectOf(levels + std::to_string(m.last), canvas);
            EXPECT_GE(first.x, 0);
            EXPECT_LE(last.x + last.width, canvas.width);
            EXPECT_NEAR((first.x + last.x + last.width) / 2, canvas.width / 2, 6) << "the row is off the middle";
            const CanvasRect back = RectOf(std::string(m.panel) + "/BackButton", canvas);
            EXPECT_LT(back.x, 80);
            EXPECT_LT(back.y, 80);
        }
    }
}

TEST_F(MenuLayout, TheWheelAndDailyRewardControlsKeepToTheirCorners) {
    Boot();
    struct Corner { const char* path; bool top; };
    for (const Corner c : {Corner{"Canvas/SpinWheelPanel/CoinsBar", true}, Corner{"Canvas/SpinWheelPanel/BackButton", false},
                           Corner{"Canvas/DailyReward/CoinsBar", true}})
        for (const CanvasSize canvas : kScreens) {
            SCOPED_TRACE(::testing::Message() << c.path << " on " << canvas.width << " x " << canvas.height);
            const CanvasRect r = RectOf(c.path, canvas);
            EXPECT_LT(r.x, 60);
            EXPECT_LT(c.top ? r.y : canvas.height - (r.y + r.height), 60);
        }
}

TEST_F(MenuLayout, TheGraphicsChoicesNamesLieClearOfTheirPictures) {
    Boot();
    for (const CanvasSize canvas : kScreens)
        for (const char* choice : {"LowQuality", "MediumQuality", "HighQuality"}) {
            SCOPED_TRACE(::testing::Message() << choice << " on " << canvas.width << " x " << canvas.height);
            const std::string path = std::string("Canvas/SettingsPanel/") + choice;
            const CanvasRect picture = RectOf(path, canvas), name = RectOf(path + "/Label", canvas);
            EXPECT_TRUE(Apart(picture, name));
            EXPECT_LE(name.y + name.height, RectOf("Canvas/SettingsPanel/CloseButton", canvas).y);
        }
}

TEST_F(MenuLayout, TheWheelButtonsCountAndTimeLieBesideTheWheel) {
    Boot();
    for (const CanvasSize canvas : kScreens) {
        SCOPED_TRACE(::testing::Message() << canvas.width << " x " << canvas.height);
        const CanvasRect button = RectOf("Canvas/ToonBabyMainMenu/Wheel", canvas);
        // The wheel icon's picture has its wheel in the left half.
        const float wheelEnd = button.x + button.width * 0.49f;
        for (const char* label : {"SpinText", "TimeLeft"}) {
            const CanvasRect r = RectOf(std::string("Canvas/ToonBabyMainMenu/Wheel/") + label, canvas);
            EXPECT_GE(r.x, wheelEnd) << label;
            EXPECT_LE(r.x + r.width, button.x + button.width) << label;
        }
    }
}

}  // namespace
