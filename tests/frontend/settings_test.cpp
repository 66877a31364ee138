// The settings panel and the language labels on the game's own MainMenu scene:
// the volume slider and its percentage, the three quality buttons and their
// faces, and the labels' texts for a stored language.
#include "frontend/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/scene_loader.h"
#include "engine/ui/audio_listener.h"
#include "engine/ui/image.h"
#include "engine/ui/quality_settings.h"
#include "engine/ui/slider.h"
#include "frontend/language_helper.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using engine::Prefs;
using frontendtest::MenuFixture;

// A std::string rather than a character pointer, so that child paths can be joined to it with +.
const std::string kS = "Canvas/SettingsPanel";

// Every test here starts the menu with its own stored values and then reads the results back from
// the scene objects, the stored prefs and the engine's static audio and quality state.
class SettingsTest : public MenuFixture {
protected:
    // Stores the values before the menu starts, then opens the panel as a player would. Start and
    // a RewardDay equal to the weekday of the boot date keep the daily-reward panel from opening
    // over the menu. A failed ASSERT here leaves only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void OpenSettings(float volume, const std::string& quality) {
        ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [&](Prefs& p) {
            p.SetInt("Start", 1);
            p.SetString("RewardDay", "Tuesday");
            p.SetFloat("Volume", volume);
            p.SetString("Quality", quality);
        }));
        ASSERT_TRUE(Press("Canvas/ToonBabyMainMenu/SettingsButton"));
        Frames(1);
        ASSERT_TRUE(Active(kS));
    }
    engine::Slider& slider() { return *Obj(kS + "/VolumeSlider").GetComponent<engine::Slider>(); }
    // The sprite's name tells the lit face from the unlit one, as in quality_low_on and
    // quality_low_off.
    std::string Face(const char* button) { return Obj(kS + "/" + button).GetComponent<engine::Image>()->sprite.name; }
};

TEST(SettingsPercentage, SinglePrecisionWithTheFractionDropped) {
    struct Case {
        float volume;
        int shown;
    };
    // 0.53f is stored as about 0.52999997, so a hundred times it stays just below 53 and dropping
    // the fraction gives 52. Rounding would give 53 and fail this case.
    for (const Case& c : {Case{0.5f, 50}, Case{0.53f, 52}, Case{1.0f, 100}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(frontend::Settings::Percentage(c.volume), c.shown);
    }
}

// Covers both directions: the stored value reaches the slider, label and listener on opening, then
// a slider move reaches the pref, listener and label without the panel being reopened.
TEST_F(SettingsTest, TheStoredVolumeShowsOnTheSliderAndItsMovesAreStoredAndApplied) {
    ASSERT_NO_FATAL_FAILURE(OpenSettings(0.53f, "Low"));
    EXPECT_FLOAT_EQ(slider().value, 0.53f);
    EXPECT_EQ(TextAt(kS + "/Percentage"), "52");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.53f);

    slider().SetValue(0.5f);  // as the player drags it
    EXPECT_FLOAT_EQ(engine::prefs().GetFloat("Volume"), 0.5f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.5f);
    EXPECT_EQ(TextAt(kS + "/Percentage"), "50");
}

// The menu applies the stored volume at its own start; the panel applies it again
// when it first opens, and writes it to the debug log.
TEST_F(SettingsTest, OpeningThePanelAppliesTheStoredVolumeAgainAndLogsIt) {
    // Boots by hand instead of through OpenSettings, because the listener's volume has to be
    // changed between the menu's start and the panel's opening.
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](Prefs& p) {
        p.SetInt("Start", 1);
        p.SetString("RewardDay", "Tuesday");
        p.SetFloat("Volume", 0.25f);
        p.SetString("Quality", "Low");
    }));
    ASSERT_FALSE(Active(kS));
    // 0.9 differs from the stored 0.25, so finding 0.25 afterwards proves that opening the panel
    // applied it, not the menu's earlier start.
    engine::AudioListener::SetVolume(0.9f);  // changed since the menu started
    // Collects the log entries that begin with "Volume"; rfind with position 0 can match only at
    // the start of the text.
    auto volumeLines = [this] {
        std::vector<std::string> lines;
        for (const auto& e : eng->platform().log.entries())
            if (e.text.rfind("Volume", 0) == 0) lines.push_back(e.text);
        return lines;
    };
    // Lines already logged before the opening are counted first, so only the one added by the
    // panel is judged.
    const size_t before = volumeLines().size();
    ASSERT_TRUE(Press("Canvas/ToonBabyMainMenu/SettingsButton"));
    Frames(1);
    ASSERT_TRUE(Active(kS));
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
    EXPECT_FLOAT_EQ(slider().value, 0.25f);
    EXPECT_EQ(TextAt(kS + "/Percentage"), "25");
    const auto lines = volumeLines();
    // An ASSERT, since the next line reads the last entry and must not run on an empty list.
    ASSERT_EQ(lines.size(), before + 1) << ::testing::PrintToString(lines);
    EXPECT_NE(lines.back().find("0.25"), std::string::npos) << lines.back();
}

// Faces of the low, medium and high buttons after the press.
struct Pressed {
    const char* button;  // empty: none, only the panel's start
    const char* stored;
    // The engine's quality level expected once the choice is applied: 1 for Low, 3 for Medium and
    // 5 for High.
    int preset;
    const char* low;
    const char* medium;
    const char* high;
};

// The rows share one boot and run in order, each starting from the faces the row before it left.
// The first row presses nothing and checks what opening the panel did with the stored Low. The
// last returns to Low, which shows that a button can light again and that High goes dark.
TEST_F(SettingsTest, EachQualityButtonStoresAndAppliesItsPresetAndLightsOnlyItself) {
    const Pressed cases[] = {
        {"", "Low", 1, "quality_low_on", "quality_medium_off", "quality_high_off"},
        {"MediumQuality", "Medium", 3, "quality_low_off", "quality_medium_on", "quality_high_off"},
        {"HighQuality", "High", 5, "quality_low_off", "quality_medium_off", "quality_high_on"},
        {"LowQuality", "Low", 1, "quality_low_on", "quality_medium_off", "quality_high_off"},
    };
    ASSERT_NO_FATAL_FAILURE(OpenSettings(1, "Low"));
    for (const Pressed& c : cases) {
        SCOPED_TRACE(c.stored);
        if (*c.button) {
            ASSERT_TRUE(Press(kS + "/" + c.button));
        }
        EXPECT_EQ(engine::prefs().GetString("Quality"), c.stored);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.preset);
        EXPECT_EQ(Face("LowQuality"), c.low);
        EXPECT_EQ(Face("MediumQuality"), c.medium);
        EXPECT_EQ(Face("HighQuality"), c.high);
    }
}

TEST_F(SettingsTest, AnUnknownQualityLeavesThePresetAndTheFaces) {
    // Level 2 belongs to none of the three buttons, so still finding it after the panel opens
    // shows that no preset was applied for "Ultra".
    engine::QualitySettings::SetQualityLevel(2);
    ASSERT_NO_FATAL_FAILURE(OpenSettings(1, "Ultra"));
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(Face("LowQuality"), "quality_low_off");  // the scene's faces
    EXPECT_EQ(Face("MediumQuality"), "quality_medium_off");
    EXPECT_EQ(Face("HighQuality"), "quality_high_off");
}

// --- Language labels ----------------------------------------------------------------------------

const char* const kClassic = "Canvas/ToonBabyMainMenu/ClassicModeButton/Label";
const char* const kSettings = "Canvas/ToonBabyMainMenu/SettingsButton/Label";
const char* const kExit = "Canvas/ToonBabyMainMenu/ExitButton/Label";

// A stored language and the texts three menu labels should then show; a row with no language
// leaves the key unset.
struct Labels {
    const char* language;
    const char* classic;
    const char* settings;
    const char* exit;
};

// Besides the translations, this pins the fallback: with no language stored, or a name that
// matches none, the labels keep the text written in the scene. The match is on spelling and case,
// so "Veitnamese" translates while "Vietnamese" and "spanish" do not.
TEST_F(SettingsTest, TheMenuLabelsShowTheStoredLanguageAndKeepTheirTextOtherwise) {
    const Labels cases[] = {
        {"", "CLASSIC", "SETTINGS", "EXIT"},
        {"English", "CLASSIC", "SETTINGS", "EXIT"},
        {"Veitnamese", "CỔ ĐIỂN", "CÀI ĐẶT", "THOÁT"},
        {"Japanese", "クラシック", "設定", "終了"},
        {"Russian", "КЛАССИКА", "НАСТРОЙКИ", "ВЫХОД"},
        {"Turkish", "KLASİK", "AYARLAR", "ÇIKIŞ"},
        // Names match exactly: any other value leaves the scene's texts.
        {"Vietnamese", "CLASSIC", "SETTINGS", "EXIT"},
        {"spanish", "CLASSIC", "SETTINGS", "EXIT"},
        {"Klingon", "CLASSIC", "SETTINGS", "EXIT"},
    };
    for (const Labels& c : cases) {
        SCOPED_TRACE(c.language);
        // Each row boots afresh, because the labels choose their text when they become active and
        // would not follow a pref changed later.
        ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [&](Prefs& p) {
            p.SetInt("Start", 1);
            p.SetString("RewardDay", "Tuesday");
            if (*c.language) p.SetString("Language", c.language);
        }));
        EXPECT_EQ(TextAt(kClassic), c.classic);
        EXPECT_EQ(TextAt(kSettings), c.settings);
        EXPECT_EQ(TextAt(kExit), c.exit);
    }
}

TEST_F(SettingsTest, AChangedLanguageShowsAtTheLabelsNextActivation) {
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](Prefs& p) {
        p.SetInt("Start", 1);
        p.SetString("RewardDay", "Tuesday");
    }));
    engine::prefs().SetString("Language", "Spanish");
    // Storing the language alone changes nothing on screen; the label still shows the text it took
    // at boot.
    EXPECT_EQ(TextAt(kClassic), "CLASSIC");
    // Switching the menu object off and on reactivates the labels beneath it, which makes them
    // read the language again.
    Obj("Canvas/ToonBabyMainMenu").SetActive(false);
    Obj("Canvas/ToonBabyMainMenu").SetActive(true);
    EXPECT_EQ(TextAt(kClassic), "CLÁSICO");
    EXPECT_EQ(TextAt("Canvas/ToonBabyMainMenu/BubbleButton/Label"), "BURBUJAS");
}

// The scene data breaks two rules at once: the object has no Text component, and one language
// field, Veitnamese, is left out while the other eight are given. The build must refuse the scene
// and report both faults instead of stopping at the first.
TEST(LanguageHelperScenes, EveryLanguageNeedsATextAndTheObjectALabel) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    const auto doc = engine::json::parse(R"({"objects": [
      {"name": "Label", "components": [{"type": "LanguageHelper", "English": "PLAY", "Chinese": "开始",
        "Hindi": "खेलें", "Indonesian": "MAIN", "Japanese": "プレイ", "Russian": "ИГРАТЬ", "Spanish": "JUGAR",
        "Turkish": "OYNA"}]}
    ]})");
    std::vector<std::string> faults;
    EXPECT_EQ(engine::SceneLoader::Build(doc, "l.json", faults), nullptr);
    // Compares the whole list, so an extra fault or a different order fails too: the missing label
    // comes first, then the missing text.
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "l.json: Label: LanguageHelper: the object has no Text label to translate",
                          "l.json: Label: LanguageHelper.Veitnamese: no text for this language",
                      }));
}

}  // namespace
