// The scene loader against scene files: a table of broken files with their exact
// faults, a good scene loaded into a running engine and checked object by object,
// action lists really invoked, the build list, folder validation, and documents
// nobody on this team wrote (JSONTestSuite).
#include "engine/data/scene_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "tests/engine/data/loader_probe.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using engine::GameObject;
using engine::SceneLoader;
using loadertest::Calls;
using loadertest::LoaderProbe;
using loadertest::LoaderSpecialTarget;
using loadertest::LoaderTarget;

// The paths start from CRADLE_SOURCE_DIR rather than the working directory. The other two strings
// are built from this one; globals of one file are initialised in the order they stand, so it must
// stay first.
const std::string kScenes = std::string(CRADLE_SOURCE_DIR) + "/tests/fixtures/scenes";
const std::string kGood = kScenes + "/good";
const std::string kBroken = kScenes + "/broken";

// Turns off the copy of the log on stderr, since these tests provoke errors on purpose. The
// entries themselves are still kept: AFileThatCannotLoadIsOneLineAndTheCurrentSceneRunsOn reads
// them back through eng.platform().log.
engine::EngineConfig QuietConfig() {
    engine::EngineConfig c;
    c.logToStderr = false;
    return c;
}

// --- Broken files ------------------------------------------------------------------

struct BrokenCase {
    // Goes to Load as it stands, and with ".json" added it becomes the sort key of the folder
    // test.
    std::string name;  // the file without ".json"
    // Compared as a whole list with ==, so the order of the faults and every character of them
    // count.
    std::vector<std::string> faults;
};

// One table serves two tests: each file is loaded alone, and the whole folder is validated at
// once. A new file with faults in the broken folder therefore needs a row here, or
// ValidateListsEveryFaultOfTheFolderSortedByFile fails on the faults it did not expect. The table
// is built on the first call and then shared by reference.
const std::vector<BrokenCase>& BrokenCases() {
    static const std::vector<BrokenCase> cases = {
        {"bad_json",
         {"bad_json.json: (file): bad JSON at line 3, column 18: syntax error while parsing object key - unexpected "
          "','; expected string literal"}},
        {"truncated",
         {"truncated.json: (file): bad JSON at line 3, column 1: syntax error while parsing value - unexpected end of "
          "input; expected '[', '{', or a literal"}},
        {"nul_byte", {"nul_byte.json: (file): bad JSON at line 1, column 16: unexpected NUL byte"}},
        {"not_a_scene", {"not_a_scene.json: (file): expected a scene {\"objects\": [...]}, got [1,2,3]"}},
        {"name_differs", {"name_differs.json: (file): name \"Elsewhere\" differs from the file name \"name_differs\""}},
        {"unknown_type",
         {"unknown_type.json: Canvas: components[0]: unknown type \"LoaderProbee\"",
          "unknown_type.json: Canvas: components[1]: \"GameObject\" is not a component type",
          "unknown_type.json: Canvas: components[2]: missing \"type\""}},
        {"unknown_field", {"unknown_field.json: Canvas: LoaderProbe.cuont: unknown field"}},
        {"static_field",
         {"static_field.json: Canvas: LoaderProbe.sharedCount: static field; scene data cannot set it"}},
        {"wrong_type",
         {"wrong_type.json: Canvas: LoaderProbe.enabled: expected true or false, got 1",
          "wrong_type.json: Canvas: LoaderProbe.mode: expected one of \"Idle\", \"Run\", \"Jump\", got \"Fly\"",
          "wrong_type.json: Canvas: LoaderProbe.prices: expected list of int, got \"abc\"",
          "wrong_type.json: Canvas: LoaderProbe.speed: expected float, got \"fast\"",
          "wrong_type.json: Canvas/Panel: LoaderProbe.offset: expected vector [x, y, z], got [1,2]",
          "wrong_type.json: Canvas/Panel: LoaderProbe.panel: expected object path, got 7",
          "wrong_type.json: Canvas/Panel: LoaderProbe.prices: expected list of int, got [1,\"x\"] (element 1)"}},
        {"dangling_ref",
         {"dangling_ref.json: Canvas: LoaderProbe.panel: no object at \"Canvas/Nope\"",
          "dangling_ref.json: Canvas: LoaderProbe.targets[1]: no object at \"Canvas/Missing\""}},
        {"missing_component",
         {"missing_component.json: Canvas: LoaderProbe.target: object \"Canvas/Plain\" has no LoaderTarget"}},
        {"unknown_operation",
         {"unknown_operation.json: Canvas/Play: LoaderProbe.onTap[1]: unknown operation \"PingX\" of LoaderProbe",
          "unknown_operation.json: Canvas/Play: LoaderProbe.onTap[2]: unknown type \"LoaderProbee\" in call "
          "\"LoaderProbee.Ping\"",
          "unknown_operation.json: Canvas/Play: LoaderProbe.onTap[3]: object \"Canvas\" has no LoaderProbe"}},
        {"wrong_argument",
         {"wrong_argument.json: Canvas: LoaderProbe.onTap[0]: argument of LoaderProbe.TakeInt: expected int, got "
          "\"three\"",
          "wrong_argument.json: Canvas: LoaderProbe.onTap[1]: argument of LoaderProbe.TakeFloat: expected float, got "
          "true",
          "wrong_argument.json: Canvas: LoaderProbe.onTap[2]: argument of LoaderProbe.TakeBool: expected bool, got 1",
          "wrong_argument.json: Canvas: LoaderProbe.onTap[3]: argument of LoaderProbe.TakeString: expected string, got "
          "5",
          "wrong_argument.json: Canvas: LoaderProbe.onTap[4]: argument of LoaderProbe.TakeObject: no object at "
          "\"Canvas/Nowhere\"",
          "wrong_argument.json: Canvas: LoaderProbe.onTap[5]: argument of LoaderProbe.TakeTarget: object \"Canvas\" "
          "has "
          "no LoaderTarget",
          "wrong_argument.json: Canvas: LoaderProbe.onTap[6]: argument of LoaderProbe.Ping: expected none, got 1"}},
        {"template_cycle",
         {"template_cycle.json: A/B: children[0]: template cycle: A -> B -> A",
          "template_cycle.json: (file): objects[1]: template cycle: Self -> Self"}},
        {"templates_misused",
         {"templates_misused.json: (file): templates.Bad: expected an object, got 3",
          "templates_misused.json: (file): objects[0]: unknown template \"Buton\"",
          "templates_misused.json: (file): objects[1]: set \"LoaderProbe.flag\": template \"Button\" has no "
          "LoaderProbe "
          "component",
          "templates_misused.json: (file): objects[1]: set \"nodot\": expected \"Type.field\"",
          "templates_misused.json: (file): objects[2]: missing \"count\"",
          "templates_misused.json: (file): objects[3]: count: expected an int from 0 to 200000, got -1",
          "templates_misused.json: (file): objects[3]: var: expected a name (letters, digits, _), got \"a b\"",
          "templates_misused.json: (file): objects[4]: \"use\" and \"repeat\" together",
          "templates_misused.json: (file): objects[5]: unknown member \"colour\"",
          "templates_misused.json: (file): objects[5]: vars.x: expected a number, string or bool, got [1]"}},
        {"structure",
         {"structure.json: (file): unknown member \"nmae\"",
          "structure.json: (file): objects[0]: name \"A/B\" must not contain '/'",
          "structure.json: (file): objects[1]: missing \"name\"",
          "structure.json: Root: active: expected bool, got \"yes\"",
          "structure.json: Root: unknown member \"chidlren\"",
          "structure.json: Root: rect.size: expected vector [x, y], got \"big\"",
          "structure.json: Root: tag: expected a string, got 3",
          "structure.json: Root: transform.position: expected vector [x, y, z], got [1,2]",
          "structure.json: Root: transform: unknown member \"turn\"",
          "structure.json: Root: components: expected a list of components, got {\"type\":\"LoaderTarget\"}",
          "structure.json: Root: children[0]: expected an object, got 5",
          "structure.json: Root: children[1]: name must not be empty"}},
        // Faults of field values follow those of the objects, whichever object
        // comes first, template instances included.
        {"fields_after_objects",
         {"fields_after_objects.json: Last: active: expected bool, got \"yes\"",
          "fields_after_objects.json: Last: children[0]: expected an object, got 5",
          "fields_after_objects.json: First: LoaderProbe.speed: expected float, got \"fast\"",
          "fields_after_objects.json: Probe0: LoaderProbe.count: expected int, got \"many\"",
          "fields_after_objects.json: Probe1: LoaderProbe.count: expected int, got \"many\"",
          "fields_after_objects.json: Last: LoaderProbe.cuont: unknown field"}},
        {"data_rules",
         {"data_rules.json: Rules: LoaderRule.levels: expected 3 entries, got 2",
          "data_rules.json: Rules: LoaderRule: needs a LoaderTarget on its object"}},
    };
    return cases;
}

// Shared by the tests of ReadBuildList, ValidateScenes and Install, which must all report the same
// text. The indices count from 0, so scenes[3] is the second "bad_json". The first one, scenes[0],
// has no fault here although its JSON is broken: the list is checked for names and existing files,
// not for what the files hold.
const std::vector<std::string> kBrokenBuildListFaults = {
    "build.json: (file): unknown member \"extra\"",
    "build.json: scenes[1]: expected a scene name, got 5",
    "build.json: scenes[2]: no file \"missing_scene.json\"",
    "build.json: scenes[3]: \"bad_json\" is listed twice",
};

// Any fault means no scene: Load must return null even where the file parses and a single field is
// wrong, as in unknown_field. One loader reads all the files, so nothing from one broken file may
// leak into the result of the next.
TEST(SceneLoaderFaults, EachBrokenFileGivesAllItsFaultsAndNoScene) {
    const SceneLoader loader(kBroken);
    for (const auto& c : BrokenCases()) {
        // The checks in the loop do not stop it, so the trace is what tells which file a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        std::vector<std::string> faults;
        EXPECT_EQ(loader.Load(c.name, faults), nullptr);
        // Comparing the full lists catches a fault too many or in the wrong place as well as a
        // missing one.
        EXPECT_EQ(faults, c.faults);
    }
}

// Two different refusals: a proper name without a file gives the path that was tried, while a
// string that cannot be a scene name is refused as such.
TEST(SceneLoaderFaults, MissingFileAndBadNamesAreFaults) {
    const SceneLoader loader(kBroken);
    std::vector<std::string> faults;
    EXPECT_EQ(loader.Load("nothing_here", faults), nullptr);
    EXPECT_EQ(faults, std::vector<std::string>{"nothing_here.json: (file): cannot read \"" + kBroken +
                                               "/nothing_here.json\": no such file"});
    // "../good/MainMenu" leads to a file that does exist and that GoodScene loads by its plain
    // name. Its refusal thus has to come from the check of the name, not from a failed read, and
    // it keeps a loader inside its own folder.
    for (const std::string name : {"", "../good/MainMenu", ".."}) {
        faults.clear();
        EXPECT_EQ(loader.Load(name, faults), nullptr) << name;
        // Has to be an ASSERT, because the next line indexes the list and an empty one has no
        // element 0.
        ASSERT_EQ(faults.size(), 1u) << name;
        EXPECT_THAT(faults[0], ::testing::HasSubstr("is not a scene name"));
    }
}

TEST(SceneLoaderFaults, BuildListFaults) {
    std::vector<std::string> names, faults;
    // A false result does not mean empty output: names is filled as far as the entries allow and
    // is checked below along with the faults.
    EXPECT_FALSE(SceneLoader(kBroken).ReadBuildList(names, faults));
    EXPECT_EQ(faults, kBrokenBuildListFaults);
    // Every entry keeps its build index, even a broken one.
    EXPECT_EQ(names, (std::vector<std::string>{"bad_json", "", "missing_scene", "bad_json"}));

    faults.clear();
    // With no folder there is no list to read. Just the start of the message is compared, since
    // the rest depends on the path.
    EXPECT_FALSE(SceneLoader(kBroken + "/nowhere").ReadBuildList(names, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_THAT(faults[0], ::testing::StartsWith("build.json: (file): cannot read"));
}

TEST(SceneLoaderFaults, ValidateListsEveryFaultOfTheFolderSortedByFile) {
    // The map does the sorting. The keys are full file names, which puts build.json between
    // bad_json.json and dangling_ref.json, although its faults come from a separate constant and
    // are added last.
    std::map<std::string, std::vector<std::string>> byFile;
    for (const auto& c : BrokenCases()) byFile[c.name + ".json"] = c.faults;
    byFile["build.json"] = kBrokenBuildListFaults;
    std::vector<std::string> expected;
    // Flattens the map file by file. Within a file the faults keep the order in which Load reports
    // them; sorting them as text would break the match.
    for (const auto& [file, faults] : byFile) expected.insert(expected.end(), faults.begin(), faults.end());
    EXPECT_EQ(engine::ValidateScenes(kBroken), expected);
}

// Install is all or nothing: after a refusal the engine's build list is still empty, without the
// entries that were good. The faults are those of the list alone, so the syntax error inside
// bad_json.json does not appear among them.
TEST(SceneLoaderFaults, InstallRefusesABrokenBuildList) {
    engine::Engine eng(QuietConfig());
    std::vector<std::string> faults;
    EXPECT_FALSE(SceneLoader(kBroken).Install(eng, faults));
    EXPECT_EQ(faults, kBrokenBuildListFaults);
    EXPECT_TRUE(eng.buildList().empty());
}

// --- The good scene ------------------------------------------------------------------

class GoodScene : public ::testing::Test {
protected:
    // The call record and the static counter belong to the process, not to the fixture, so they
    // still hold what an earlier test left. They are reset before the load, which means that a
    // call made while loading or entering the scene would show up in the test.
    void SetUp() override {
        Calls().clear();
        LoaderProbe::sharedCount = 0;
        std::vector<std::string> faults;
        auto scene = SceneLoader(kGood).Load("MainMenu", faults);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so each body can count on
        // a loaded scene.
        ASSERT_TRUE(scene) << ::testing::PrintToString(faults);
        EXPECT_TRUE(faults.empty());
        // The engine takes over the scene here; the local pointer is given up, and the tests reach
        // the objects through eng from now on.
        eng.EnterScene(std::move(scene));
    }

    // A function that returns a value cannot use ASSERT, so a missing path is recorded as a
    // failure and a spare object is returned. It is static because the caller keeps the reference
    // after the return. The test goes on and reports its other failures instead of crashing on a
    // null pointer.
    GameObject& Object(const std::string& path) {
        GameObject* go = eng.FindObject(path);
        EXPECT_NE(go, nullptr) << path;
        static GameObject none("none");
        return go ? *go : none;
    }
    template <class T>
    T& Get(const std::string& path) {
        // Works like Object, with one spare component per type T. A wrong path is reported twice,
        // first as a missing object and then as a missing component, because the spare object has
        // no components.
        T* c = Object(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        static T none;
        return c ? *c : none;
    }

    // GoogleTest makes a new fixture object for each test, so each one gets its own engine and may
    // change the scene freely.
    engine::Engine eng{QuietConfig()};
};

TEST_F(GoodScene, ObjectsHierarchyAndTransforms) {
    ASSERT_NE(eng.activeScene(), nullptr);
    EXPECT_EQ(eng.activeScene()->name(), "MainMenu");
    std::vector<std::string> roots;
    for (const auto& r : eng.activeScene()->roots()) roots.push_back(r->name());
    // Roots keep the order of the file, and the repeated "Dup" is kept twice rather than merged.
    // ObjectComponentAndListReferences relies on these positions.
    EXPECT_EQ(roots, (std::vector<std::string>{"Canvas", "Special", "Dup", "Dup"}));

    GameObject& canvas = Object("Canvas");
    ASSERT_TRUE(canvas.rect.has_value());
    EXPECT_EQ(canvas.rect->anchorMin, (engine::Vec2{0, 0}));
    EXPECT_EQ(canvas.rect->anchorMax, (engine::Vec2{1, 1}));
    EXPECT_EQ(canvas.rect->pivot, (engine::Vec2{0, 1}));
    EXPECT_EQ(canvas.rect->position, (engine::Vec2{10, 20}));
    EXPECT_EQ(canvas.rect->size, (engine::Vec2{1280, 720}));
    // The rect is optional and not filled with defaults: an object placed by its transform has
    // none.
    EXPECT_FALSE(Object("Special").rect.has_value());

    // activeSelf is the object's own switch, while activeInHierarchy also depends on its parents.
    EXPECT_FALSE(Object("Canvas/LockedPanel").activeSelf());
    EXPECT_TRUE(Object("Canvas/Levels").activeInHierarchy());

    GameObject& special = Object("Special");
    EXPECT_EQ(special.tag(), "Player");
    EXPECT_EQ(special.transform().localPosition, (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(special.transform().localScale, (engine::Vec3{2, 2, 2}));
    const engine::Quat expected = engine::Quat::Euler({0, 90, 0});
    const engine::Quat rotation = special.transform().localRotation;
    // A turn about the y axis alone lies wholly in y and w, so these two carry the rotation. They
    // are compared as floats with a tolerance because they are computed, unlike the position and
    // scale read straight from the file.
    EXPECT_FLOAT_EQ(rotation.y, expected.y);
    EXPECT_FLOAT_EQ(rotation.w, expected.w);
    EXPECT_EQ(Object("Canvas").tag(), "Untagged");

    // Sibling names may repeat; a path finds the first.
    EXPECT_EQ(Object("Dup").tag(), "Untagged");
}

TEST_F(GoodScene, FieldsOfEveryKind) {
    // The values expected for count, speed, flag, label, mode and the two lists all differ from
    // the defaults in LoaderProbe, such as 16 against 7 for count. A field that the loader
    // silently skipped would therefore fail.
    auto& p = Get<LoaderProbe>("Canvas");
    EXPECT_EQ(p.count, 16);
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "menu");
    EXPECT_EQ(p.size, (engine::Vec2{3, 4}));
    EXPECT_EQ(p.offset, (engine::Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(p.tint.r, 1.0f);
    EXPECT_FLOAT_EQ(p.tint.g, 0.0f);
    // An eight-bit alpha of 128 becomes 128 / 255, about 0.50196. The tolerance of 1e-6 is tight
    // enough to tell that from a plain 0.5.
    EXPECT_NEAR(p.tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(p.mode, loadertest::ProbeMode::Jump);
    EXPECT_EQ(p.prices, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(p.words, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.icon.name, "lock_icon");
    // Static fields and fields the file leaves out keep their defaults.
    EXPECT_EQ(LoaderProbe::sharedCount, 0);
    // This probe comes from a template that sets a few of its fields. The numbers 7 and 1.5 are
    // the initialisers in loader_probe.h and must change along with them.
    auto& button = Get<LoaderProbe>("Canvas/Levels/1");
    EXPECT_EQ(button.count, 7);
    EXPECT_FLOAT_EQ(button.speed, 1.5f);
    EXPECT_TRUE(button.prices.empty());
    // A reference that was never set tests as false; it is no fault to leave it out.
    EXPECT_FALSE(button.target);
}

TEST_F(GoodScene, ObjectComponentAndListReferences) {
    auto& p = Get<LoaderProbe>("Canvas");
    // References are compared by address, so each must lead to the very object in the running
    // scene and not to an equal copy.
    EXPECT_EQ(p.panel.Get(), &Object("Canvas/LockedPanel"));
    EXPECT_EQ(p.target.Get(), &Get<LoaderTarget>("Canvas/Levels/2"));
    EXPECT_EQ(p.target->value, 2);
    ASSERT_EQ(p.targets.size(), 3u);
    EXPECT_EQ(p.targets[0].Get(), &Get<LoaderTarget>("Canvas/Levels/0"));
    // A component of a derived type answers a reference to its base type.
    EXPECT_EQ(p.targets[1].Get(), Object("Special").GetComponent<LoaderSpecialTarget>());
    EXPECT_EQ(p.targets[1]->value, 5);
    // 99 is the value that TemplatesAndRepeats finds on Canvas/Levels/Extra, so a reference can
    // also reach an object made from a template.
    EXPECT_EQ(p.targets[2]->value, 99);
    ASSERT_EQ(p.panels.size(), 2u);
    EXPECT_EQ(p.panels[0].Get(), &Object("Canvas/LockedPanel"));
    // Index 2 follows from the root order Canvas, Special, Dup, Dup. A path that fits two siblings
    // resolves to the earlier one, as FindObject does.
    EXPECT_EQ(p.panels[1].Get(), eng.activeScene()->roots()[2].get());  // the first "Dup"
}

TEST_F(GoodScene, TemplatesAndRepeats) {
    std::vector<std::string> names;
    for (const auto& c : Object("Canvas/Levels").children()) names.push_back(c->name());
    // The repeated instances stand where the repeat stands, in counting order, and the single
    // template use comes after them.
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "3", "4", "Extra"}));
    // The counter is substituted in several places of each instance. For i = 3 the name is "3",
    // the position (3, 0), the target's value 3, the label "Level3" and the argument of the tap
    // call 3.
    for (int i = 0; i < 5; ++i) {
        const std::string path = "Canvas/Levels/" + std::to_string(i);
        SCOPED_TRACE(path);
        GameObject& button = Object(path);
        EXPECT_EQ(button.tag(), "Level");
        ASSERT_TRUE(button.rect.has_value());
        EXPECT_EQ(button.rect->position, (engine::Vec2{static_cast<float>(i), 0}));
        EXPECT_EQ(button.rect->size, (engine::Vec2{80, 80}));
        EXPECT_EQ(Get<LoaderTarget>(path).value, i);
        auto& probe = Get<LoaderProbe>(path);
        EXPECT_EQ(probe.label, "Level" + std::to_string(i));
        // Each instance refers to itself. The path in the template must be resolved after
        // substitution and per instance, or all five would point at one button.
        EXPECT_EQ(probe.panel.Get(), &button);
        ASSERT_EQ(probe.onTap.calls.size(), 1u);
        // The argument is compared with an OpArg made from an int, so the substituted counter has
        // to arrive as a number.
        EXPECT_EQ(probe.onTap.calls[0].arg, engine::OpArg(i));
        // The flag is set on the last button alone, which shows that an instance's changes do not
        // write through to the template behind the others.
        EXPECT_EQ(probe.flag, i == 4);
    }
    // A template that uses another, adds a child from a third and sets a field.
    EXPECT_EQ(Object("Canvas/Levels/4").children().size(), 1u);
    EXPECT_FALSE(Object("Canvas/Levels/4/Lock").activeSelf());
    EXPECT_TRUE(Object("Canvas/Levels/3").children().empty());
    // Overridden name and tag; "set" changes one field of the first component of a type.
    EXPECT_EQ(Object("Canvas/Levels/Extra").tag(), "Bonus");
    EXPECT_EQ(Get<LoaderTarget>("Canvas/Levels/Extra").value, 99);
    EXPECT_EQ(Get<LoaderProbe>("Canvas/Levels/Extra").label, "Level9");
    // The overriding name also reaches the reference: the panel is found under "Extra", the name
    // this instance really has.
    EXPECT_EQ(Get<LoaderProbe>("Canvas/Levels/Extra").panel.Get(), &Object("Canvas/Levels/Extra"));
}

TEST_F(GoodScene, ActionListRunsEveryCallWithItsArgument) {
    auto& p = Get<LoaderProbe>("Canvas");
    // Nine calls but eight records below: one call does not go through the probe's log. It shows
    // in its effect instead, as LockedPanel, which the scene starts inactive, is active
    // afterwards.
    ASSERT_EQ(p.onTap.calls.size(), 9u);
    p.onTap.Invoke();
    // Order and receiver matter as much as the argument: calls in one list go to different
    // objects. The static operation has no object, so its record has no path, and it reads 1
    // because SetUp put the counter back to 0.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Canvas/Levels/0 Ping",
                           "Canvas/Levels/1 TakeInt 42",
                           "Canvas TakeFloat 0.25",
                           "Canvas TakeBool true",
                           "Canvas TakeString hello",
                           "Canvas TakeObject Special",
                           "Canvas TakeTarget Special 5",
                           "CountStatic 1",
                       }));
    EXPECT_TRUE(Object("Canvas/LockedPanel").activeSelf());
    EXPECT_TRUE(Object("Canvas/LockedPanel").activeInHierarchy());
    // Counts runs of the list, not calls: one Invoke made nine calls and adds 1.
    EXPECT_EQ(p.onTap.invoked, 1);

    // A template's call with its substituted argument.
    Calls().clear();
    // The list sits on button 3, but its call is addressed to the probe on Canvas, so that is the
    // path recorded. The record was cleared first, or the eight earlier entries would still be in
    // it.
    Get<LoaderProbe>("Canvas/Levels/3").onTap.Invoke();
    EXPECT_EQ(Calls(), std::vector<std::string>{"Canvas TakeInt 3"});
}

// --- Build list and engine ------------------------------------------------------

TEST(SceneLoaderEngine, InstallLoadsScenesByNameAndBuildIndex) {
    engine::Engine eng(QuietConfig());
    std::vector<std::string> faults;
    // The loader is a temporary that is gone after this statement, while the scenes are loaded
    // further down. What Install leaves in the engine must not refer back to it.
    ASSERT_TRUE(SceneLoader(kGood).Install(eng, faults)) << ::testing::PrintToString(faults);
    EXPECT_EQ(eng.buildList(), (std::vector<std::string>{"Start", "MainMenu"}));

    ASSERT_TRUE(eng.LoadSceneNow("Start"));
    EXPECT_EQ(eng.activeScene()->buildIndex(), 0);
    ASSERT_NE(eng.FindObject("Boot"), nullptr);
    EXPECT_EQ(eng.FindObject("Boot")->GetComponent<LoaderTarget>()->value, 1);
    // A component the file starts disabled keeps its data and waits to be enabled.
    auto* sleeper = eng.FindObject("Sleeper")->GetComponent<LoaderTarget>();
    EXPECT_EQ(sleeper->value, 2);
    // Disabled is a state of the component alone; its value was read all the same, and enabling it
    // is enough to make it active.
    EXPECT_FALSE(sleeper->enabled());
    EXPECT_FALSE(sleeper->isActiveAndEnabled());
    sleeper->SetEnabled(true);
    EXPECT_TRUE(sleeper->isActiveAndEnabled());

    // LoadScene is a request that is checked after a frame has run, whereas LoadSceneNow above is
    // checked at once. The index 1 is the position of MainMenu in the build list.
    eng.LoadScene(1);
    eng.Frame(0.016);
    ASSERT_NE(eng.activeScene(), nullptr);
    EXPECT_EQ(eng.activeScene()->name(), "MainMenu");
    EXPECT_EQ(eng.activeScene()->buildIndex(), 1);
    // Entering a scene replaces the old one, so its objects can no longer be found.
    EXPECT_EQ(eng.FindObject("Boot"), nullptr);
    EXPECT_NE(eng.FindObject("Canvas/Levels/Extra"), nullptr);

    // A scene that cannot load leaves the current one in place.
    EXPECT_FALSE(eng.LoadSceneNow("Missing"));
    EXPECT_EQ(eng.activeScene()->name(), "MainMenu");
}

// A scene file that cannot be loaded is reported in one error line, however many
// faults it holds: the first, with its file and place, and how many more. The
// current scene stays and runs on.
TEST(SceneLoaderEngine, AFileThatCannotLoadIsOneLineAndTheCurrentSceneRunsOn) {
    engine::testing::TempDir dir;
    // The list names Start, Syntax and Faults but not Missing, so the last case below asks for a
    // scene the engine was never told about.
    engine::testing::WriteFile(dir / "build.json", R"({"scenes": ["Start", "Syntax", "Faults"]})");
    engine::testing::WriteFile(dir / "Start.json", R"({"objects": [{"name": "Boot", "components": [
        {"type": "LoaderTarget", "value": 1}]}]})");
    engine::testing::WriteFile(dir / "Syntax.json", "{\"objects\": [\n  {\"name\": \"A\", \"active\": fals}\n]}");
    // Fifty objects, O0 to O49, each with text where an int belongs, give fifty faults. The log
    // line shows the first and counts the other 49.
    std::string many = R"({"objects": [)";
    for (int i = 0; i < 50; ++i)
        many += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
                R"(", "components": [{"type": "LoaderTarget", "value": "text"}]})";
    engine::testing::WriteFile(dir / "Faults.json", many + "]}");

    engine::Engine eng(QuietConfig());
    std::vector<std::string> faults;
    // Succeeds although two of the listed files are broken, because their contents are not judged
    // until they are loaded.
    ASSERT_TRUE(SceneLoader(dir.path().string()).Install(eng, faults)) << ::testing::PrintToString(faults);
    ASSERT_TRUE(eng.LoadSceneNow("Start"));

    const struct {
        const char* scene;
        std::vector<std::string> parts;
    } cases[] = {
        {"Syntax", {"Scene \"Syntax\" could not be loaded: Syntax.json: (file): bad JSON at line 2, column 31: "
                    "syntax error",
                    "; the current scene stays"}},
        {"Faults", {"Scene \"Faults\" could not be loaded: Faults.json: O0", "LoaderTarget.value",
                    "(and 49 more faults); the current scene stays"}},
        {"Missing", {"Scene \"Missing\" could not be loaded: Missing.json"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // Taken as a number before the request, since the log keeps the entries of the earlier
        // cases.
        const size_t before = eng.platform().log.entries().size();
        eng.LoadScene(c.scene);
        eng.Frame(0.016);
        // The second frame shows that the failed load is not tried again: a retry would add
        // another line and break the count below.
        eng.Frame(0.016);
        const auto& entries = eng.platform().log.entries();
        ASSERT_EQ(entries.size(), before + 1);
        EXPECT_EQ(entries.back().level, engine::LogLevel::Error);
        for (const auto& part : c.parts) EXPECT_THAT(entries.back().text, ::testing::HasSubstr(part));
        ASSERT_NE(eng.activeScene(), nullptr);
        EXPECT_EQ(eng.activeScene()->name(), "Start");
        ASSERT_NE(eng.FindObject("Boot"), nullptr);
        EXPECT_TRUE(eng.FindObject("Boot")->activeInHierarchy());
    }
    // Start is the one load counted; the three failed requests leave the number alone.
    EXPECT_EQ(eng.sceneLoads(), 1);
}

TEST(SceneLoaderEngine, AGoodFolderValidatesClean) {
    EXPECT_EQ(engine::ValidateScenes(kGood), std::vector<std::string>{});
}

// A wrong path must not look like a folder without faults, so the result is one fault instead of
// an empty list.
TEST(SceneLoaderEngine, ValidateOfAMissingFolderSaysSo) {
    const auto faults = engine::ValidateScenes(kScenes + "/nowhere");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_THAT(faults[0], ::testing::HasSubstr("cannot read the scenes folder"));
}

// --- Documents nobody here wrote ------------------------------------------------

std::vector<std::string> SuiteFiles(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms do not throw. A folder that cannot be read ends the loop and gives an
    // empty or short list, so the callers assert that it is not empty; otherwise they would pass
    // without testing anything.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string f = it->path().filename().string();
        // rfind with position 0 matches at the start alone, which makes it a prefix test. The last
        // five characters, ".json", are cut off because Load takes the bare name.
        if (f.rfind(prefix, 0) == 0 && it->path().extension() == ".json") names.push_back(f.substr(0, f.size() - 5));
    }
    // Directory order is unspecified; sorting makes the runs repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

class JsonTestSuite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    }
    const std::string dir = std::string(CRADLE_SOURCE_DIR) + "/tests/data/jsontestsuite";
};

// In JSONTestSuite the prefix of a file gives the verdict: n_ must be refused, y_ must be
// accepted, and i_ is left to the parser.
TEST_F(JsonTestSuite, InvalidDocumentsGiveOneBadJsonFault) {
    const auto names = SuiteFiles(dir, "n_");
    ASSERT_FALSE(names.empty());
    const SceneLoader loader(dir);
    for (const auto& name : names) {
        std::vector<std::string> faults;
        EXPECT_EQ(loader.Load(name, faults), nullptr) << name;
        ASSERT_EQ(faults.size(), 1u) << name;
        // The text after "line " differs from file to file and is left open. The start still
        // proves that the fault came from parsing and not from a later check.
        EXPECT_THAT(faults[0], ::testing::StartsWith(name + ".json: (file): bad JSON at line ")) << name;
    }
}

TEST_F(JsonTestSuite, UndecidedDocumentsNeverCrashAndNeverMakeAScene) {
    const auto names = SuiteFiles(dir, "i_");
    ASSERT_FALSE(names.empty());
    const SceneLoader loader(dir);
    for (const auto& name : names) {
        std::vector<std::string> faults;
        // Whether the parser takes the document or not, the outcome is the same: no scene and at
        // least one fault, placed at the file rather than at an object.
        EXPECT_EQ(loader.Load(name, faults), nullptr) << name;  // none of them is a scene
        EXPECT_FALSE(faults.empty()) << name;
        for (const auto& f : faults) EXPECT_THAT(f, ::testing::StartsWith(name + ".json: (file): ")) << name;
    }
}

TEST_F(JsonTestSuite, ValidDocumentsAreNeverCalledBadJson) {
    const auto names = SuiteFiles(dir, "y_");
    ASSERT_FALSE(names.empty());
    const SceneLoader loader(dir);
    for (const auto& name : names) {
        std::vector<std::string> faults;
        // The result is ignored on purpose. Valid JSON need not be a scene, so other faults are
        // allowed here, but none may blame the syntax.
        loader.Load(name, faults);
        for (const auto& f : faults) EXPECT_THAT(f, ::testing::Not(::testing::HasSubstr("bad JSON"))) << name;
    }
}

}  // namespace
