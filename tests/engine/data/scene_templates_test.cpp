// Template expansion of the scene loader: variables substituted whole and inside
// longer strings, repeats, nested templates that see the variables of the uses
// around them, overrides, and documents built to exhaust the loader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "tests/engine/data/loader_probe.h"

namespace {

using engine::GameObject;
using engine::json;
using engine::SceneLoader;
using loadertest::LoaderProbe;
using loadertest::LoaderTarget;

// Builds `text` and enters it into the engine; faults are kept for the test to check.
class Templates : public ::testing::Test {
protected:
    // Clears the faults of the previous call first, so a test can compare the list exactly after
    // each load. Returns false when Build gives no scene; EnterScene is then not reached and the
    // scene entered before stays active.
    bool Load(const std::string& text) {
        faults.clear();
        // The file name passed here shows up twice in the tests: as the prefix of the expected
        // faults, and as the scene name "t" when the document gives none.
        auto scene = SceneLoader::Build(json::parse(text), "t.json", faults);
        if (!scene) return false;
        eng.EnterScene(std::move(scene));
        return true;
    }
    // An unknown path gives an empty list, so a comparison fails with a readable difference
    // instead of dereferencing null.
    std::vector<std::string> ChildNames(const std::string& path) {
        std::vector<std::string> names;
        if (GameObject* go = eng.FindObject(path))
            for (const auto& c : go->children()) names.push_back(c->name());
        return names;
    }
    // Reads the active scene directly, so call it after a Load that succeeded.
    std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (const auto& r : eng.activeScene()->roots()) names.push_back(r->name());
        return names;
    }

    // Built by a lambda called on the spot, which changes one config field and keeps the other
    // defaults.
    engine::Engine eng{[] {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    // Load empties this list itself; a test that calls Build directly has to clear it.
    std::vector<std::string> faults;
};

// A string that is nothing but "$i" turns into the variable's own value, so count gets a number
// and flag a bool. Inside a longer string the value is written as text.
TEST_F(Templates, VariablesBecomeValuesOrTextInsideStrings) {
    ASSERT_TRUE(Load(R"({
      "templates": {"T": {"name": "Item$i", "tag": "$label", "components": [
        {"type": "LoaderProbe", "count": "$i", "speed": "$f", "flag": "$on", "label": "$label and $i, $missing, $, $$i, $i$i",
         "words": ["${i}", "x$i", "$label", "${i}_${i}", "${missing}"]}]}},
      "objects": [{"use": "T", "vars": {"i": 7, "f": 0.5, "on": true, "label": "Hi"}}]
    })"))
        << ::testing::PrintToString(faults);
    // The name went through substitution too: "Item$i" with i = 7.
    GameObject* go = eng.FindObject("Item7");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->tag(), "Hi");
    auto* p = go->GetComponent<LoaderProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 0.5f);
    EXPECT_TRUE(p->flag);
    // Unknown names and a lone dollar stay as written. In "$$i" the first dollar is kept and "$i"
    // replaced, giving "$7"; "$i$i" gives "77".
    EXPECT_EQ(p->label, "Hi and 7, $missing, $, $7, 77");

    // A whole "$i" is the number, which a string field does not take.
    EXPECT_FALSE(Load(R"({"templates": {"T": {"name": "x", "components": [{"type": "LoaderProbe", "label": "$i"}]}},
                          "objects": [{"use": "T", "vars": {"i": 7}}]})"));
    EXPECT_EQ(faults, std::vector<std::string>{"t.json: x: LoaderProbe.label: expected string, got 7"});
    // Still the component of the first load, since the refused document never replaced the scene.
    // "${i}" gives the text "7" even when it is the whole string, which is why a list of strings
    // accepts it; the braces also mark where the name ends in "${i}_${i}".
    EXPECT_EQ(p->words, (std::vector<std::string>{"7", "x7", "Hi", "7_7", "${missing}"}));
}

// Count 3 from 5 gives k = 5, 6, 7, and count 0 adds no object and no fault. The whole "$k" serves
// both as a name, where it ends up as text, and as a number for value.
TEST_F(Templates, RepeatCountsFromItsStartWithItsVariable) {
    ASSERT_TRUE(Load(R"({
      "templates": {"T": {"name": "$k", "components": [{"type": "LoaderTarget", "value": "$k"}]}},
      "objects": [{"repeat": "T", "count": 3, "from": 5, "var": "k"}, {"repeat": "T", "count": 0, "var": "k"}]
    })"))
        << ::testing::PrintToString(faults);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"5", "6", "7"}));
    EXPECT_EQ(eng.FindObject("6")->GetComponent<LoaderTarget>()->value, 6);
}

// Cell's own repeat defines just c; r and tag reach it from the repeat of Row further out. Without
// "from" the counting starts at 0.
TEST_F(Templates, NestedTemplatesSeeTheVariablesAroundThem) {
    ASSERT_TRUE(Load(R"({
      "templates": {
        "Row": {"name": "Row$r", "children": [{"repeat": "Cell", "count": 2, "var": "c"}]},
        "Cell": {"name": "C$r-$c", "components": [{"type": "LoaderProbe", "panel": "Grid/Row$r", "label": "$tag"}]}
      },
      "objects": [{"name": "Grid", "children": [{"repeat": "Row", "count": 2, "var": "r", "vars": {"tag": "t"}}]}]
    })"))
        << ::testing::PrintToString(faults);
    EXPECT_EQ(ChildNames("Grid"), (std::vector<std::string>{"Row0", "Row1"}));
    EXPECT_EQ(ChildNames("Grid/Row1"), (std::vector<std::string>{"C1-0", "C1-1"}));
    auto* p = eng.FindObject("Grid/Row1/C1-0")->GetComponent<LoaderProbe>();
    // The path is substituted before it is looked up: with r = 1 "Grid/Row$r" becomes "Grid/Row1",
    // which here is the probe's own parent row.
    EXPECT_EQ(p->panel.Get(), eng.FindObject("Grid/Row1"));
    EXPECT_EQ(p->label, "t");
}

// The first Inner gets its own i = 100. The second has no vars and must see the outer i = 1 again,
// which shows that the inner value does not leak to the next sibling.
TEST_F(Templates, InnerVariablesShadowOuterOnes) {
    ASSERT_TRUE(Load(R"({
      "templates": {
        "Outer": {"name": "O$i", "children": [{"use": "Inner", "vars": {"i": 100}}, {"use": "Inner"}]},
        "Inner": {"name": "I$i"}
      },
      "objects": [{"use": "Outer", "vars": {"i": 1}}]
    })"))
        << ::testing::PrintToString(faults);
    EXPECT_EQ(ChildNames("O1"), (std::vector<std::string>{"I100", "I1"}));
}

// Members written beside "use" take the place of the template's member of the same name, while
// "set" reaches into a component by "Type.field" and leaves its other fields alone.
TEST_F(Templates, OverridesReplaceWholeMembersAndSetChangesOneField) {
    ASSERT_TRUE(Load(R"({
      "templates": {"T": {"name": "T", "tag": "Base", "active": true,
        "transform": {"position": [1, 1, 1], "scale": [3, 3, 3]},
        "components": [{"type": "LoaderTarget", "value": 1}, {"type": "LoaderProbe", "count": 2, "label": "keep"},
                       {"type": "LoaderProbe", "count": 3}]}},
      "objects": [
        {"use": "T", "name": "Replaced", "active": false, "transform": {"position": [5, 0, 0]},
         "components": [{"type": "LoaderProbe", "count": 9}]},
        {"use": "T", "name": "Set", "set": {"LoaderProbe.count": 20, "LoaderTarget.value": 10}}
      ]
    })"))
        << ::testing::PrintToString(faults);
    GameObject* replaced = eng.FindObject("Replaced");
    ASSERT_NE(replaced, nullptr);
    // The use gives no tag, so the template's tag remains.
    EXPECT_EQ(replaced->tag(), "Base");
    EXPECT_FALSE(replaced->activeSelf());
    EXPECT_EQ(replaced->transform().localPosition, (engine::Vec3{5, 0, 0}));
    EXPECT_EQ(replaced->transform().localScale, (engine::Vec3{1, 1, 1}));  // the whole transform was replaced
    // The override's list of one stands in for the template's three components; the lists are not
    // merged.
    ASSERT_EQ(replaced->components().size(), 1u);
    EXPECT_EQ(replaced->GetComponent<LoaderProbe>()->count, 9);

    GameObject* set = eng.FindObject("Set");
    ASSERT_EQ(set->components().size(), 3u);
    EXPECT_EQ(set->GetComponent<LoaderTarget>()->value, 10);
    // Components keep the template's order: the target at 0, the two probes at 1 and 2. The casts
    // give null if that order changes, and the assertion below stops the test before they are
    // used.
    auto* first = dynamic_cast<LoaderProbe*>(set->components()[1].get());
    auto* second = dynamic_cast<LoaderProbe*>(set->components()[2].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->count, 20);
    EXPECT_EQ(first->label, "keep");
    // With two components of the same type, "LoaderProbe.count" changes the first one and the
    // second keeps its 3.
    EXPECT_EQ(second->count, 3);
}

// Mid has no members of its own, just a use of Base with changes. The sets apply from the inside
// out, so count goes 1, 2, 3, and flag keeps Mid's true because the outer set does not name it.
TEST_F(Templates, SetPassesThroughATemplateThatUsesAnother) {
    ASSERT_TRUE(Load(R"({
      "templates": {
        "Base": {"name": "B", "components": [{"type": "LoaderProbe", "count": 1, "flag": false}]},
        "Mid": {"use": "Base", "set": {"LoaderProbe.count": 2, "LoaderProbe.flag": true}}
      },
      "objects": [{"use": "Mid", "set": {"LoaderProbe.count": 3}}]
    })"))
        << ::testing::PrintToString(faults);
    auto* p = eng.FindObject("B")->GetComponent<LoaderProbe>();
    EXPECT_EQ(p->count, 3);  // the outer use wins
    EXPECT_TRUE(p->flag);
}

// Without a "name" member the scene takes the file name without its extension, so "t.json" gives
// "t".
TEST_F(Templates, SceneNameComesFromTheDocumentOrTheFile) {
    ASSERT_TRUE(Load(R"({"name": "Custom", "objects": []})"));
    EXPECT_EQ(eng.activeScene()->name(), "Custom");
    ASSERT_TRUE(Load(R"({"objects": []})"));
    EXPECT_EQ(eng.activeScene()->name(), "t");
}

// The document is tiny but asks for 1000 branches of 1001 objects each, about a million. The limit
// is passed inside the 200th branch, as 199 * 1001 = 199199 and one more branch makes 200200.
TEST_F(Templates, ARunawayExpansionStopsWithAFault) {
    EXPECT_FALSE(Load(R"({
      "templates": {"Leaf": {"name": "L"}, "Branch": {"name": "B", "children": [{"repeat": "Leaf", "count": 1000}]}},
      "objects": [{"repeat": "Branch", "count": 1000}]
    })"));
    // Exactly one fault is expected: the expansion ends there instead of reporting again for each
    // remaining branch.
    EXPECT_EQ(faults, std::vector<std::string>{"t.json: B: more than 200000 objects; expansion stopped"});
}

TEST_F(Templates, ADeepDocumentIsRefusedWithoutCrashing) {
    // Nesting far beyond any scene, inside a field value and inside the object tree.
    const std::string deepValue = R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "prices": )" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}]}]}";
    EXPECT_FALSE(Load(deepValue));
    // The fault names "(file)" and not object A, as the depth is judged for the document as a
    // whole.
    EXPECT_EQ(faults, std::vector<std::string>{"t.json: (file): nested deeper than 256 levels"});

    std::string open, close;
    // Each round opens an object and its children array, two levels, so 5000 rounds nest about
    // 10000 deep. The file's limit of 256 levels is what gets reported, not the separate limit on
    // object generations.
    for (int i = 0; i < 5000; ++i) {
        open += R"({"name": "n", "children": [)";
        close += "]}";
    }
    EXPECT_FALSE(Load(R"({"objects": [)" + open + close + "]}"));
    EXPECT_EQ(faults, std::vector<std::string>{"t.json: (file): nested deeper than 256 levels"});
}

TEST_F(Templates, AChainOfTemplatesDeeperThanTheObjectLimitIsAFault) {
    // 200 templates each nesting the next: no cycle, but too many generations.
    json doc = {{"objects", json::array({{{"use", "T0"}}})}};
    // The templates lie side by side in the document, so the JSON itself stays shallow and passes
    // the file's depth limit; the depth arises during expansion. T0 uses T1 and so on up to T199,
    // which uses T200.
    for (int i = 0; i < 200; ++i)
        doc["templates"]["T" + std::to_string(i)] = {
            {"name", "n"}, {"children", json::array({{{"use", "T" + std::to_string(i + 1)}}})}};
    // Ends the chain with a template that exists and has no children, so neither a missing name
    // nor a cycle can be the cause of the fault.
    doc["templates"]["T200"] = {{"name", "end"}};
    faults.clear();
    // Calls Build directly because the document is already a json value and needs no parsing.
    EXPECT_EQ(SceneLoader::Build(doc, "t.json", faults), nullptr);
    ASSERT_EQ(faults.size(), 1u);
    // Matches the tail of the message and leaves open the text in front of ": children[0]".
    EXPECT_THAT(faults[0], ::testing::HasSubstr(": children[0]: objects nested deeper than 128 levels"));
}

}  // namespace
