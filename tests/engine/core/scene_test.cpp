// Scenes: finding objects by path, loading by name and by build index, a load that
// fails keeping the current scene, persistent objects, and a scene that is built
// but never entered letting go of its objects.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"

namespace {

using engine::GameObject;
using engine::Ref;

// A component whose references can point back up at its own root and at itself, so that a test can
// tie the objects into cycles.
class Marker : public engine::Component {
    CRADLE_COMPONENT(Marker)
public:
    int value = 0;
    Ref<GameObject> link;
    Ref<Marker> self;
};

CRADLE_REGISTER(Marker)
void Marker::reflect(engine::Reflection<Marker>& r) {
    r.field("value", &Marker::value).field("link", &Marker::link).field("self", &Marker::self);
}

// Canvas/Paused Panel/Button, Canvas/Other, and a second root "Canvas" holding "Late".
std::unique_ptr<engine::Scene> MenuScene(const std::string& name) {
    // Every name is built with the same -1, while the load tests expect buildIndex() to be 1 for
    // MainMenu and 2 for Level, so that index has to come from the engine's load and not from this
    // builder.
    auto scene = std::make_unique<engine::Scene>(name, -1);
    auto canvas = std::make_shared<GameObject>("Canvas");
    auto panel = GameObject::Create("Paused Panel", canvas.get());
    GameObject::Create("Button", panel.Get())->AddComponent<Marker>();
    GameObject::Create("Other", canvas.get());
    // This root adds Canvas and Late to the four objects of the first, which makes six in the
    // scene; PersistentObjectsSurviveAndAreFound counts on that number.
    auto second = std::make_shared<GameObject>("Canvas");
    GameObject::Create("Late", second.get());
    // The order matters: tests take roots()[0], and the object found by plain "Canvas", to be the
    // root that holds Paused Panel.
    scene->AddRoot(canvas);
    scene->AddRoot(second);
    return scene;
}

struct FindCase {
    const char* path;
    const char* found;  // the path of the object found, or null
    // GoogleTest finds this overload by argument lookup and prints the path in place of the raw
    // bytes of the struct.
    friend void PrintTo(const FindCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }
};

// The first Canvas has no child Late, so "Canvas/Late" is found only if the search goes on to the
// next root of that name. An empty segment is skipped, as in "Canvas//Other", but a wholly empty
// path finds nothing from the engine.
const FindCase kFindCases[] = {
    {"Canvas", "Canvas"},
    {"Canvas/Paused Panel/Button", "Canvas/Paused Panel/Button"},
    {"Canvas/Other", "Canvas/Other"},
    {"Canvas/Late", "Canvas/Late"},  // in the second root of that name
    {"Canvas//Other", "Canvas/Other"},
    {"Canvas/Missing", nullptr},
    {"Missing", nullptr},
    {"", nullptr},
};

class SceneFind : public testing::TestWithParam<FindCase> {};

TEST_P(SceneFind, ByPathFromTheRoot) {
    engine::Engine eng;
    eng.EnterScene(MenuScene("Menu"));
    const FindCase& c = GetParam();
    GameObject* go = eng.FindObject(c.path);
    // A null found marks a path that must lead nowhere; returning here keeps such a case away from
    // the Path() call below.
    if (!c.found) {
        EXPECT_EQ(go, nullptr);
        return;
    }
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->Path(), c.found);
}

INSTANTIATE_TEST_SUITE_P(Table, SceneFind, testing::ValuesIn(kFindCases));

TEST(SceneFindRelative, FromAnObject) {
    engine::Engine eng;
    eng.EnterScene(MenuScene("Menu"));
    GameObject* canvas = eng.FindObject("Canvas");
    ASSERT_NE(canvas, nullptr);
    // A relative path leaves out the name of the object it starts from. Each segment names a
    // direct child, so "Button", two levels down, is not found by its name alone.
    EXPECT_EQ(canvas->Find("Paused Panel/Button"), eng.FindObject("Canvas/Paused Panel/Button"));
    EXPECT_EQ(canvas->Find("Button"), nullptr);
}

// Siblings may share a name: a path goes on through whichever of them leads on,
// as the scene loader resolves a reference, from the root and from an object alike.
TEST(SceneFindRelative, APathGoesOnThroughTheSiblingThatLeadsOn) {
    engine::Engine eng;
    auto scene = std::make_unique<engine::Scene>("Menu", -1);
    auto root = std::make_shared<GameObject>("Root");
    GameObject::Create("Item", root.get());
    auto second = GameObject::Create("Item", root.get());
    auto leaf = GameObject::Create("Leaf", second.Get());
    scene->AddRoot(root);
    eng.EnterScene(std::move(scene));
    EXPECT_EQ(eng.FindObject("Root/Item"), root->children()[0].get());  // the first of the name
    EXPECT_EQ(eng.FindObject("Root/Item/Leaf"), leaf.Get());
    EXPECT_EQ(root->Find("Item/Leaf"), leaf.Get());
    // An empty relative path gives the object itself, unlike an empty path handed to the engine,
    // which gives null.
    EXPECT_EQ(root->Find(""), root.get());
    // With the second Item gone, the first is still there but has no Leaf, so the path must fail
    // rather than stop at Item. The frame runs first so that the destruction has taken effect.
    engine::Destroy(second.Get());
    eng.Frame(1.0 / 60);
    EXPECT_EQ(eng.FindObject("Root/Item/Leaf"), nullptr);
}

// Gives each load test an engine with the build list Start 0, MainMenu 1, Level 2 and a factory
// that counts its calls in built. "Broken" is not in the list, yet loading it by name still
// reaches the factory, whose fault text ends up in the log.
struct Loads : testing::Test {
    engine::Engine eng;
    int built = 0;
    Loads() {
        eng.SetBuildList({"Start", "MainMenu", "Level"});
        eng.SetSceneFactory([this](const std::string& name, std::vector<std::string>& faults) {
            ++built;
            if (name == "Broken") {
                faults.push_back("Broken.json: Canvas: unknown type \"Nope\"");
                // Spelled out because a lambda with a deduced return type needs the same type at
                // every return; a bare nullptr would not match what MenuScene returns.
                return std::unique_ptr<engine::Scene>();
            }
            return MenuScene(name);
        });
    }
};

TEST_F(Loads, ByBuildIndexAndByName) {
    // LoadScene only records the request: there is no active scene until Frame carries it out.
    // LoadSceneNow further down swaps the scene before it returns.
    eng.LoadScene(1);
    EXPECT_TRUE(eng.sceneChangePending());
    EXPECT_EQ(eng.activeScene(), nullptr);
    eng.Frame(1.0 / 60);
    ASSERT_NE(eng.activeScene(), nullptr);
    EXPECT_EQ(eng.activeScene()->name(), "MainMenu");
    EXPECT_EQ(eng.activeScene()->buildIndex(), 1);
    EXPECT_FALSE(eng.sceneChangePending());

    EXPECT_TRUE(eng.LoadSceneNow("Level"));
    EXPECT_EQ(eng.activeScene()->buildIndex(), 2);
    EXPECT_EQ(eng.sceneLoads(), 2);
    EXPECT_EQ(eng.BuildIndexOf("Start"), 0);
    EXPECT_EQ(eng.BuildIndexOf("Nowhere"), -1);
}

TEST_F(Loads, TheLastRequestOfAFrameWins) {
    eng.LoadScene("Start");
    eng.LoadScene("Level");
    eng.Frame(1.0 / 60);
    EXPECT_EQ(eng.activeScene()->name(), "Level");
    // One call to the factory shows that "Start" was replaced before it was built, not built and
    // thrown away.
    EXPECT_EQ(built, 1);
}

TEST_F(Loads, AFailedLoadKeepsTheCurrentSceneAndSaysWhy) {
    ASSERT_TRUE(eng.LoadSceneNow("MainMenu"));
    // MenuScene gives every scene the same paths, so a lookup by path could not tell a kept scene
    // from a rebuilt one; a Ref to the old button can.
    Ref<GameObject> button(eng.FindObject("Canvas/Paused Panel/Button"));
    // Counted after the successful load, so that just the lines of the failed one are compared.
    const size_t logged = eng.platform().log.entries().size();
    eng.LoadScene("Broken");
    eng.Frame(1.0 / 60);
    EXPECT_EQ(eng.activeScene()->name(), "MainMenu");
    EXPECT_TRUE(button);
    const auto& entries = eng.platform().log.entries();
    ASSERT_EQ(entries.size(), logged + 1) << "one line for the failed load";
    EXPECT_EQ(entries.back().level, engine::LogLevel::Error);
    EXPECT_EQ(entries.back().text,
              "Scene \"Broken\" could not be loaded: Broken.json: Canvas: unknown type \"Nope\"; "
              "the current scene stays");

    EXPECT_FALSE(eng.LoadSceneNow("Broken"));
    eng.LoadScene(7);  // no such build index: an error, nothing pending
    EXPECT_FALSE(eng.sceneChangePending());
    EXPECT_EQ(eng.activeScene()->name(), "MainMenu");
}

TEST_F(Loads, PersistentObjectsSurviveAndAreFound) {
    ASSERT_TRUE(eng.LoadSceneNow("MainMenu"));
    GameObject* other = eng.FindObject("Canvas/Other");
    ASSERT_NE(other, nullptr);
    engine::DontDestroyOnLoad(*other);  // takes its whole root along
    Ref<GameObject> kept(other);
    Ref<GameObject> late(eng.FindObject("Canvas/Late"));
    ASSERT_TRUE(eng.LoadSceneNow("Level"));
    EXPECT_TRUE(kept);
    EXPECT_TRUE(kept->activeInHierarchy());
    EXPECT_FALSE(late) << "the other root of the same name was not kept";
    EXPECT_EQ(eng.persistentScene().roots().size(), 1u);
    EXPECT_EQ(kept->scene(), &eng.persistentScene());
    // Both the kept Canvas and the one of Level now answer to this path, so the result shows which
    // scene is asked first.
    EXPECT_EQ(eng.FindObject("Canvas/Paused Panel/Button")->scene(), eng.activeScene())
        << "the active scene is searched first";
    int visited = 0;
    eng.ForEachObject([&](GameObject&) { ++visited; });
    // Six objects of the new Level scene, plus the kept Canvas, Paused Panel, Button and Other.
    EXPECT_EQ(visited, 6 + 4);
}

// A scene that is built and then dropped without entering (a load that gave up
// halfway) frees its objects and components, references among them included.
TEST(SceneLifetime, NeverEnteredSceneFreesItsObjects) {
    engine::Engine eng;
    // Weak pointers watch the objects without keeping them alive, so expired() tells whether the
    // last owner is gone.
    std::weak_ptr<engine::Object> root, button, marker;
    {
        auto scene = MenuScene("Menu");
        root = scene->roots()[0];
        GameObject* b = scene->Find("Canvas/Paused Panel/Button");
        ASSERT_NE(b, nullptr);
        button = b->weak_from_this();
        auto* m = b->GetComponent<Marker>();
        // The button's marker now refers to the root above it and to itself; if a Ref owned its
        // target, these cycles would keep the objects alive after the scene is dropped.
        m->link = Ref<GameObject>(scene->roots()[0]);
        m->self = Ref<Marker>(m);
        marker = m->weak_from_this();
    }
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(button.expired());
    EXPECT_TRUE(marker.expired());
}

// Destroyed objects are freed once nothing else holds them.
TEST(SceneLifetime, DestroyedObjectsAreFreed) {
    engine::Engine eng;
    eng.EnterScene(MenuScene("Menu"));
    std::weak_ptr<engine::Object> button = eng.FindObject("Canvas/Paused Panel/Button")->weak_from_this();
    std::weak_ptr<engine::Object> marker =
        eng.FindObject("Canvas/Paused Panel/Button")->GetComponent<Marker>()->weak_from_this();
    // Plain "Canvas" is the first root, so Button and its Marker go as descendants and are never
    // destroyed by name.
    engine::Destroy(eng.FindObject("Canvas"));
    eng.Frame(1.0 / 60);
    EXPECT_TRUE(button.expired());
    EXPECT_TRUE(marker.expired());
}

}  // namespace
