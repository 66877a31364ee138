// The typewriter reveal: one code point at a time into the object's label, on real
// time, restarted by Play and SetText, ended by Skip; and the UTF-8 helpers under it.
#include "engine/ui/text_animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace {

using engine::GameObject;
using engine::Text;
using engine::TextAnimator;

// --- UTF-8 ----------------------------------------------------------------------

struct PrefixCase {
    const char* text;
    size_t codePoints;
    // Code points asked for. It may exceed what the text has, as in 9 of "abc", and then the whole
    // text is expected.
    size_t count;
    const char* prefix;
};

// A code point is counted where it starts, and continuation bytes belong to the one before:
// "h\xC3\xA9llo" has six bytes but five code points. Some literals are split, as in "\xB6" "b",
// because a hex escape takes in every hex digit that follows and would swallow the `b`.
TEST(Utf8, CountsCodePointsAndNeverCutsOne) {
    const std::vector<PrefixCase> cases = {
        {"", 0, 3, ""},
        {"abc", 3, 0, ""},
        {"abc", 3, 2, "ab"},
        {"abc", 3, 9, "abc"},
        {"h\xC3\xA9llo", 5, 2, "h\xC3\xA9"},                      // é: two bytes
        {"\xE5\xAD\x90\xE5\xAE\x88", 2, 1, "\xE5\xAD\x90"},        // 子守: three bytes each
        {"a\xF0\x9F\x91\xB6" "b", 3, 2, "a\xF0\x9F\x91\xB6"},      // a baby emoji: four bytes
        {"\xF0\x9F\x91\xB6", 1, 0, ""},
        {"a\x80" "b", 2, 1, "a\x80"},                              // a stray continuation stays with 'a'
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::utf8::CodePointCount(c.text), c.codePoints);
        EXPECT_EQ(engine::utf8::Prefix(c.text, c.count), c.prefix);
    }
}

// --- The reveal -----------------------------------------------------------------

class TextAnimatorTest : public ::testing::Test {
protected:
    // Declaration order matters: the engine comes before the object made in it, and the object
    // before its components. Label and animator share the object, which is how the reveal finds
    // its label.
    engine::Engine eng;
    GameObject* go = GameObject::Create("Instructions").Get();
    Text* label = go->AddComponent<Text>();
    TextAnimator* anim = go->AddComponent<TextAnimator>();

    // Runs `n` frames of `dt` seconds each. At the default step a speed of 60 shows one character
    // per frame, which lets the tests count frames as characters.
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) eng.Frame(dt);
    }
};

TEST_F(TextAnimatorTest, RevealsOneCodePointAtATimeIntoTheLabel) {
    anim->charactersPerSecond = 60;  // one character per 1/60 s frame
    // This frame lets the animator start before `SetText`; a reveal asked for earlier has its own
    // test below.
    Frames(1);
    anim->SetText("B\xC3\xA9" "b\xC3\xA9 \xF0\x9F\x91\xB6!");  // "Bébé 👶!"
    EXPECT_TRUE(anim->IsAnimating());
    // `SetText` empties the label at once, before any frame has passed.
    EXPECT_EQ(label->text, "");
    const std::vector<std::string> expected = {
        "B", "B\xC3\xA9", "B\xC3\xA9" "b", "B\xC3\xA9" "b\xC3\xA9", "B\xC3\xA9" "b\xC3\xA9 ",
        "B\xC3\xA9" "b\xC3\xA9 \xF0\x9F\x91\xB6", "B\xC3\xA9" "b\xC3\xA9 \xF0\x9F\x91\xB6!",
    };
    // The text has seven code points in twelve bytes, so it takes seven frames, not twelve.
    // `IsAnimating` turns false in the very frame that shows the last character, not one later: at
    // `i` = 6 the check is 7 < 7.
    for (size_t i = 0; i < expected.size(); ++i) {
        Frames(1);
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(label->text, expected[i]);
        EXPECT_EQ(anim->visibleCharacters, static_cast<int>(i + 1));
        EXPECT_EQ(anim->IsAnimating(), i + 1 < expected.size());
    }
    Frames(3);
    EXPECT_EQ(label->text, expected.back());
    EXPECT_FALSE(anim->IsAnimating());
}

// The running total after each frame is 0.67, 1.33, 2, 2.67, 3.33, 4 and 4.67, and its whole part
// is shown. Dropping the fraction every frame would leave the count at 0 for good. After frames 3
// and 6 the total is meant to be exactly 2 and 4, so a sum that fell just short through rounding
// would show up there.
TEST_F(TextAnimatorTest, KeepsTheFractionOfASlowReveal) {
    anim->charactersPerSecond = 40;  // 2/3 of a character per 1/60 s frame
    anim->SetText("abcdef");
    const std::vector<int> visible = {0, 1, 2, 2, 3, 4, 4};  // after 1..7 frames
    for (size_t i = 0; i < visible.size(); ++i) {
        Frames(1);
        EXPECT_EQ(anim->visibleCharacters, visible[i]) << "after " << i + 1 << " frames";
    }
}

TEST_F(TextAnimatorTest, PlayAndSetTextRestartFromTheFirstCharacter) {
    anim->charactersPerSecond = 60;
    anim->SetText("Feed the baby");
    Frames(4);
    EXPECT_EQ(label->text, "Feed");

    // Restarting in the middle of a reveal clears the count and the label immediately, without
    // waiting for the next frame.
    anim->Play();
    EXPECT_EQ(anim->visibleCharacters, 0);
    EXPECT_EQ(label->text, "");
    EXPECT_TRUE(anim->IsAnimating());
    Frames(2);
    EXPECT_EQ(label->text, "Fe");

    // The new text starts from nothing as well; the two characters already shown are not carried
    // over to it.
    anim->SetText("Sing");
    EXPECT_EQ(label->text, "");
    Frames(4);
    EXPECT_EQ(label->text, "Sing");
    EXPECT_FALSE(anim->IsAnimating());

    anim->Play();  // a finished reveal plays again too
    EXPECT_TRUE(anim->IsAnimating());
    Frames(1);
    EXPECT_EQ(label->text, "S");
}

// At the default speed of 40, two frames show one character of sixteen, so `Skip` has real work
// left. The later frames check that the ended reveal does not start typing again.
TEST_F(TextAnimatorTest, SkipShowsEverythingAndEndsTheReveal) {
    anim->SetText("Change the nappy");
    Frames(2);
    anim->Skip();
    EXPECT_FALSE(anim->IsAnimating());
    EXPECT_EQ(label->text, "Change the nappy");
    EXPECT_EQ(anim->visibleCharacters, 16);
    Frames(5);
    EXPECT_EQ(label->text, "Change the nappy");
}

// Scaled time stands still here, yet three frames show three characters, because the reveal counts
// unscaled time.
TEST_F(TextAnimatorTest, TypesOnWhileTheTimeScaleIsZero) {
    anim->charactersPerSecond = 60;
    engine::Time::SetTimeScale(0);
    anim->SetText("Paused");
    Frames(3);
    EXPECT_EQ(label->text, "Pau");
}

// An empty text has nothing to reveal. A speed of zero would never reach the first character, so
// the text is shown in full at once instead of staying hidden.
TEST_F(TextAnimatorTest, EmptyTextOrNoSpeedIsNotAnAnimation) {
    anim->SetText("");
    EXPECT_FALSE(anim->IsAnimating());
    anim->charactersPerSecond = 0;
    anim->SetText("At once");
    EXPECT_FALSE(anim->IsAnimating());
    EXPECT_EQ(label->text, "At once");
}

// Inactivity pauses the reveal without ending it: `IsAnimating` stays true. The ten frames missed
// are not caught up, so the first frame after reactivation adds a single character.
TEST_F(TextAnimatorTest, StopsTypingWhileItsObjectIsInactive) {
    anim->charactersPerSecond = 60;
    anim->SetText("Hello");
    Frames(2);
    go->SetActive(false);
    Frames(10);
    EXPECT_EQ(label->text, "He");
    EXPECT_TRUE(anim->IsAnimating());
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(label->text, "Hel");
}

// The text is assigned as a field, not through `SetText`, and the object is inactive meanwhile, so
// the animator first wakes with the text in place. It then replaces the label's own text.
TEST(TextAnimatorStart, ASceneTextShowsInFullWithoutAReveal) {
    engine::Engine eng;
    auto go = GameObject::Create("Info");
    go->SetActive(false);
    auto* label = go->AddComponent<Text>();
    label->text = "scene label";
    auto* anim = go->AddComponent<TextAnimator>();
    anim->text = "Tap to start";
    go->SetActive(true);
    eng.Frame(1.0 / 60);
    EXPECT_FALSE(anim->IsAnimating());
    EXPECT_EQ(label->text, "Tap to start");
}

// With no text of its own the animator must not write on starting, or it would blank what the
// label already holds.
TEST(TextAnimatorStart, AnEmptyAnimatorLeavesTheLabelAlone) {
    engine::Engine eng;
    auto go = GameObject::Create("Info");
    auto* label = go->AddComponent<Text>();
    label->text = "scene label";
    go->AddComponent<TextAnimator>();
    eng.Frame(1.0 / 60);
    EXPECT_EQ(label->text, "scene label");
}

// Starting must tell a requested reveal from a plain scene text. Had it shown the text in full
// here, the label would read "abc" and the animation would be over.
TEST(TextAnimatorStart, ARevealAskedForBeforeStartIsKept) {
    engine::Engine eng;
    auto go = GameObject::Create("Info");
    auto* label = go->AddComponent<Text>();
    auto* anim = go->AddComponent<TextAnimator>();
    anim->charactersPerSecond = 60;
    anim->SetText("abc");
    eng.Frame(1.0 / 60);  // Start, then the first Update
    EXPECT_TRUE(anim->IsAnimating());
    EXPECT_EQ(label->text, "a");
}

TEST(TextAnimatorAlone, RevealsWithoutALabel) {
    engine::Engine eng;
    auto go = GameObject::Create("Bare");
    auto* anim = go->AddComponent<TextAnimator>();
    anim->charactersPerSecond = 60;
    anim->SetText("\xC3\xA9t\xC3\xA9");
    eng.Frame(1.0 / 60);
    eng.Frame(1.0 / 60);
    // Two code points, three bytes. With no label to write to, the revealed part is read from the
    // animator itself.
    EXPECT_EQ(anim->VisibleText(), "\xC3\xA9t");
}

TEST_F(TextAnimatorTest, OperationsAndDriverValue) {
    const auto& type = TextAnimator::StaticType();
    engine::json result;
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("SetText"), std::string("Rock the cradle")));
    // The result comes back through the last argument. No frame has run since `SetText`, so the
    // reveal is certainly still going.
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("IsAnimating"), {}, &result));
    EXPECT_EQ(result, true);
    const engine::json v = engine::DescribeComponent(anim);
    EXPECT_EQ(v["text"], "Rock the cradle");  // the full text, not the revealed part
    // "animating" is a computed entry of the description, not one of the registered fields that
    // registration_test.cpp lists.
    EXPECT_EQ(v["animating"], true);
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("Skip"), {}));
    EXPECT_EQ(engine::DescribeComponent(anim)["animating"], false);
}

}  // namespace
