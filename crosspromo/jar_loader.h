// JarLoader: the static bridge into the phone's native package-lister plug-in.
// It lists installed packages by prefix (each name followed by ","), reads the
// display density and shows or cancels a toast. The first operation of a run sets
// it up lazily: a scene object "JarLoaderObj" carrying this component, the thread
// attach, then the activity and plug-in class handles, retried on later operations
// until both are held. Without handles the operations fall back: no packages, the
// screen's dots per inch, no toast. The static state lasts for one engine run.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "sdk/native_bridge.h"

namespace crosspromo {

class JarLoader : public engine::Component {
    CRADLE_COMPONENT(JarLoader)
public:
    static constexpr const char* kPluginClass = "com.Pellam.PackageLister.PackageLister";
    static constexpr const char* kObjectName = "JarLoaderObj";

    // The bridge's static state, one per engine run.
    struct State {
        bool LoggingEnabled = false;        // diagnostic lines are written only when set
        bool ScriptReady = false;           // a bridge object exists or has existed in this run
        sdk::JavaHandle ActivityContext{};  // the app's current activity
        sdk::JavaHandle JavaClass{};        // the plug-in class
    };
    static State& state();

    // Installed packages whose names start with `searchString`, each followed by ",";
    // empty without handles; nullopt when the plug-in returns none.
    static std::optional<std::string> GetPackageList(const std::string& searchString);
    static int GetDensity();
    static void DisplayToastMessage(const std::string& inString);
    static void CancelToastMessage();

    // A bridge object placed after the first one destroys itself.
    void Awake() override;

private:
    static void GetInstance();
    static void DebugLog(const std::string& message);
};

}  // namespace crosspromo
