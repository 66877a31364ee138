#include "crosspromo/jar_loader.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"

namespace crosspromo {

CRADLE_REGISTER(JarLoader)

void JarLoader::reflect(engine::Reflection<JarLoader>& r) {
    r.staticField("LoggingEnabled", &JarLoader::state, &State::LoggingEnabled)
        .staticField("ScriptReady", &JarLoader::state, &State::ScriptReady)
        .staticOp("GetPackageList", &JarLoader::GetPackageList)
        .staticOp("GetDensity", &JarLoader::GetDensity)
        .staticOp("DisplayToastMessage", &JarLoader::DisplayToastMessage)
        .staticOp("CancelToastMessage", &JarLoader::CancelToastMessage)
        .staticOp("GetInstance", &JarLoader::GetInstance)
        .staticOp("DebugLog", &JarLoader::DebugLog);
}

JarLoader::State& JarLoader::state() {
    // Goes through Engine::Current(), so an engine must already be running; without one the assert
    // there fires.
    return engine::Engine::Current().Service<State>([] { return std::make_unique<State>(); });
}

void JarLoader::DebugLog(const std::string& message) {
    if (state().LoggingEnabled) engine::Log(message);
}

void JarLoader::Awake() {
    State& s = state();
    // ScriptReady is not cleared when the first object goes, so an object that awakes after a
    // scene change counts as a duplicate too.
    if (s.ScriptReady) {
        DebugLog("JarLoader: a duplicate bridge object was destroyed");
        engine::Destroy(&gameObject());
        return;
    }
    s.ScriptReady = true;
}

void JarLoader::GetInstance() {
    State& s = state();
    DebugLog("Running GetInstance..");
    if (!s.ScriptReady) {
        // The object lives with the active scene; ScriptReady stays set for the run
        // all the same, so it is made only once.
        auto go = engine::GameObject::Create(kObjectName);
        // The flag is set after this call, not before: an Awake run by AddComponent with
        // ScriptReady already set would destroy the new object as a duplicate.
        go->AddComponent<JarLoader>();
        s.ScriptReady = true;
        DebugLog("JarLoader: the bridge object was created");
    }
    // Both handles must be held to skip the setup; if one is missing, both are fetched again.
    if (s.ActivityContext && s.JavaClass) return;
    auto& native = sdk::nativeBridge();
    // The attach comes before the lookups. A negative result leaves the handles as they were, so
    // the next operation tries again.
    if (native.AttachCurrentThread() < 0) {
        DebugLog("Failed to attach current thread to Java (Dalvik) VM");
        return;
    }
    s.ActivityContext = native.CurrentActivity();
    s.JavaClass = native.FindClass(kPluginClass);
}

std::optional<std::string> JarLoader::GetPackageList(const std::string& searchString) {
    GetInstance();
    DebugLog("Getting package list..");
    State& s = state();
    std::optional<std::string> result = std::string();
    if (s.JavaClass && s.ActivityContext) {
        DebugLog("About to get package list, here we go!");
        result = sdk::nativeBridge().GetPackageList(s.JavaClass, s.ActivityContext, searchString);
    } else {
        DebugLog("The Java class or ActivityContext wasn't ready when getting package list!");
    }
    DebugLog("Getting package list..");
    // The null test must stay first, since the other tests dereference the optional.
    if (!result || result->empty())
        DebugLog("Output was null or empty!");
    else
        DebugLog("Output: " + *result);
    return result;
}

int JarLoader::GetDensity() {
    GetInstance();
    DebugLog("Getting display density..");
    State& s = state();
    if (s.JavaClass && s.ActivityContext) return sdk::nativeBridge().GetDensity(s.JavaClass, s.ActivityContext);
    DebugLog("Failed to get display density!");
    // Halves go to the even neighbour (the default rounding mode): 320.5 → 320, 321.5 → 322.
    return static_cast<int>(std::nearbyint(static_cast<double>(engine::device().dpi())));
}

void JarLoader::DisplayToastMessage(const std::string& inString) {
    GetInstance();
    State& s = state();
    if (!s.JavaClass) {
        DebugLog("The Java class wasn't ready when displaying a toast!");
        return;
    }
    sdk::nativeBridge().DisplayToast(s.JavaClass, s.ActivityContext, inString, 5);
    DebugLog("Toast has been popped!");
}

void JarLoader::CancelToastMessage() {
    GetInstance();
    State& s = state();
    // Cancelling passes only the class handle on, so the activity is not checked.
    if (!s.JavaClass) {
        DebugLog("The Java class wasn't ready when cancelling a toast!");
        return;
    }
    sdk::nativeBridge().ForceEndToast(s.JavaClass);
    DebugLog("Toast has been cancelled!");
}

}  // namespace crosspromo
