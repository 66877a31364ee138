// The native bridge over the phone's native-layer stand-in: the lazy set-up with
// its "JarLoaderObj", the package list by prefix in the plug-in's form, density
// and its fallback rounding, toasts, a refused thread attach and duplicates.
#include "crosspromo/jar_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/platform.h"
#include "sdk/native_bridge.h"

namespace jar_loader_test {

using crosspromo::JarLoader;

// With `attach` false the native bridge refuses the thread attach, so calls take their fallback
// paths. `dpi` is the screen density the device reports.
engine::EngineConfig Config(bool attach, float dpi = 320.0f) {
    engine::EngineConfig c;
    c.logToStderr = false;
    c.device.nativeAttach = attach;
    c.device.dpi = dpi;
    // "com.Marrowindless.x" begins with "com.Marrowind" but not with "com.Marrowind.", so it shows
    // that the dot in the prefix counts.
    c.device.installedPackages = {"com.Marrowind.puzzle", "com.Kestrune.racer", "com.Marrowind.farm",
                                  "com.other.app", "com.Marrowindless.x"};
    return c;
}

// Counts live root objects of the active scene that bear the loader's own object name. A bridge
// under another name is not counted, and no active scene gives 0.
int BridgeObjects() {
    int n = 0;
    for (auto* scene : {engine::Engine::Current().activeScene()}) {
        if (!scene) continue;
        for (const auto& root : scene->roots())
            if (root->name() == JarLoader::kObjectName && !root->IsDestroyed()) ++n;
    }
    return n;
}

TEST(JarLoader, TheFirstCallCreatesTheBridgeObjectAndTheSecondReusesIt) {
    engine::Engine eng(Config(true));
    EXPECT_FALSE(JarLoader::state().ScriptReady);
    // Matches keep the order of the installed list, and a comma follows each one, the last
    // included.
    EXPECT_EQ(JarLoader::GetPackageList("com.Marrowind."), "com.Marrowind.puzzle,com.Marrowind.farm,");
    EXPECT_TRUE(JarLoader::state().ScriptReady);
    EXPECT_TRUE(JarLoader::state().JavaClass);
    EXPECT_TRUE(JarLoader::state().ActivityContext);
    EXPECT_EQ(BridgeObjects(), 1);
    EXPECT_EQ(sdk::nativeBridge().attachCalls(), 1);

    EXPECT_EQ(JarLoader::GetPackageList("com.Kestrune."), "com.Kestrune.racer,");
    EXPECT_EQ(BridgeObjects(), 1);
    EXPECT_EQ(sdk::nativeBridge().attachCalls(), 1);  // handles held: no second attach
    EXPECT_EQ(JarLoader::GetPackageList("com.none."), "");
    // The prefix without a match still reached the plug-in, so it counts as the third call.
    EXPECT_EQ(sdk::nativeBridge().packageListCalls(), 3);
}

// The inner scope ends the first engine before the second starts. The flags are then read before
// any loader call, so a true value could only be left over from the first run.
TEST(JarLoader, AStateBelongsToOneEngineRun) {
    {
        engine::Engine eng(Config(true));
        JarLoader::GetPackageList("com.");
        EXPECT_TRUE(JarLoader::state().ScriptReady);
    }
    engine::Engine eng(Config(true));
    EXPECT_FALSE(JarLoader::state().ScriptReady);
    EXPECT_FALSE(JarLoader::state().JavaClass);
}

TEST(JarLoader, ARefusedAttachLeavesNoHandlesAndEveryOperationFallsBack) {
    engine::Engine eng(Config(false, 320.5f));
    EXPECT_EQ(JarLoader::GetPackageList("com.Marrowind."), "");
    // This flag follows the bridge object, not the handles, so it is set even though the attach
    // was refused.
    EXPECT_TRUE(JarLoader::state().ScriptReady);
    EXPECT_FALSE(JarLoader::state().JavaClass);
    EXPECT_EQ(BridgeObjects(), 1);
    EXPECT_EQ(JarLoader::GetDensity(), 320);
    JarLoader::DisplayToastMessage("hello");
    JarLoader::CancelToastMessage();
    EXPECT_TRUE(sdk::nativeBridge().toasts().empty());
    EXPECT_EQ(sdk::nativeBridge().toastCancels(), 0);
    EXPECT_EQ(sdk::nativeBridge().packageListCalls(), 0);
    // One attempt each for the package list, the density, the toast and its cancel.
    EXPECT_EQ(sdk::nativeBridge().attachCalls(), 4);  // tried again on every operation
    EXPECT_EQ(BridgeObjects(), 1);
}

TEST(JarLoader, DensityFallbackRoundsHalvesToEven) {
    // Halves go to the even neighbour: 320.5 gives 320 where rounding up would give 321, while
    // 321.5 gives 322 and 159.5 gives 160.
    const struct {
        float dpi;
        int expected;
    } cases[] = {{320.4f, 320}, {320.5f, 320}, {321.5f, 322}, {320.6f, 321}, {480.0f, 480}, {159.5f, 160}};
    for (const auto& c : cases) {
        engine::Engine eng(Config(false, c.dpi));
        EXPECT_EQ(JarLoader::GetDensity(), c.expected) << c.dpi;
    }
}

TEST(JarLoader, DensityAndToastsGoToThePluginWhenReady) {
    engine::Engine eng(Config(true, 441.0f));
    EXPECT_EQ(JarLoader::GetDensity(), 441);
    // The fallback would also give 441, so only this count proves that the plug-in was asked.
    EXPECT_EQ(sdk::nativeBridge().densityCalls(), 1);
    JarLoader::DisplayToastMessage("Saved!");
    ASSERT_EQ(sdk::nativeBridge().toasts().size(), 1u);
    EXPECT_EQ(sdk::nativeBridge().toasts()[0].text, "Saved!");
    EXPECT_EQ(sdk::nativeBridge().toasts()[0].duration, 5);
    EXPECT_TRUE(sdk::nativeBridge().shownToast());
    JarLoader::CancelToastMessage();
    EXPECT_EQ(sdk::nativeBridge().toastCancels(), 1);
    EXPECT_FALSE(sdk::nativeBridge().shownToast());
}

TEST(JarLoader, ALaterBridgeObjectDestroysItself) {
    engine::Engine eng(Config(true));
    // This call creates the first bridge, which makes the one added below the later of the two.
    JarLoader::GetPackageList("com.");
    auto extra = engine::GameObject::Create("AnotherBridge");
    extra->AddComponent<JarLoader>();
    // The frame lets the destruction take effect before the handle is tested.
    eng.Frame(1.0 / 60);
    EXPECT_FALSE(extra);
    EXPECT_EQ(BridgeObjects(), 1);
}

TEST(JarLoader, ABridgePlacedFirstMeansNoObjectIsCreatedLater) {
    engine::Engine eng(Config(true));
    auto placed = engine::GameObject::Create("PlacedBridge");
    placed->AddComponent<JarLoader>();
    EXPECT_TRUE(JarLoader::state().ScriptReady);
    JarLoader::GetPackageList("com.");
    eng.Frame(1.0 / 60);
    EXPECT_TRUE(placed);
    // The placed bridge has another name, so 0 means that the call added no object of its own.
    EXPECT_EQ(BridgeObjects(), 0);
}

}  // namespace jar_loader_test
