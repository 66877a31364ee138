// The engine: owns the running scene and the persistent objects, the frame loop,
// time, routines, scheduled calls, tweens, physics, input, the main-thread queue
// and the platform services. One engine is current at a time; components reach it
// through Engine::Current() and the helpers in time.h and the platform headers.
//
// One frame, in order: time advances; keys pressed since the last frame go down;
// the main-thread queue is drained; physics steps (FixedUpdate, then triggers) run
// for the scaled time gathered; Start for new components, then Update; scheduled
// calls; routines; tweens; the animators' inverse-kinematics pass; LateUpdate; then
// the deferred work: destroyed objects go, and a requested scene replaces the
// current one.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/engine_config.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/time/routine.h"
#include "engine/time/tween.h"

namespace engine {

class Component;
class GameObject;
struct OpInfo;
class Physics;
class Platform;

struct TimeState {
    float timeScale = 1;
    double deltaTime = 0;          // scaled seconds of this frame
    double unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;               // scaled seconds since start
    double unscaledTime = 0;       // real seconds since start
    double fixedDeltaTime = 0.02;  // scaled seconds of one physics step
    double fixedAccumulator = 0;
    uint64_t frameCount = 0;
};

// Builds a scene's objects, not yet entered into the world; null (with faults) when
// the scene cannot be loaded.
using SceneFactory = std::function<std::unique_ptr<Scene>(const std::string& name, std::vector<std::string>& faults)>;

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The newest engine still alive.
    static Engine& Current();
    static bool HasCurrent();

    // Runs one frame of `realDelta` seconds of real time.
    void Frame(double realDelta);

    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return routines_; }
    Tweens& tweens() { return tweens_; }
    Physics& physics() { return *physics_; }
    Platform& platform() { return *platform_; }
    const EngineConfig& config() const { return config_; }

    // Scenes.
    void SetSceneFactory(SceneFactory f) { sceneFactory_ = std::move(f); }
    void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int BuildIndexOf(std::string_view name) const;
    // Replaces the current scene at the end of this frame (or at once with LoadSceneNow).
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    bool LoadSceneNow(std::string_view name);
    Scene* activeScene() { return scene_.get(); }
    Scene& persistentScene() { return persistent_; }
    int sceneLoads() const { return sceneLoads_; }
    int failedSceneLoads() const { return failedSceneLoads_; }  // loads refused for a fault, the scene kept
    bool sceneChangePending() const { return !pendingScene_.empty(); }
    // Enters a built scene as the active one (used by LoadSceneNow and tests).
    void EnterScene(std::unique_ptr<Scene> scene);
    // An object by path, in the active scene first, then among the persistent ones.
    GameObject* FindObject(std::string_view path) const;
    // Calls `f` for every live object of the active and persistent scenes, depth first:
    // the active scene's objects, then the persistent ones.
    void ForEachObject(const std::function<void(GameObject&)>& f) const;
    // The same in load order: the persistent objects, which came with earlier loads,
    // then the active scene's. A single instance is met before a duplicate of it that
    // a new scene brought and that destroys itself at the end of its first frame.
    void ForEachObjectInLoadOrder(const std::function<void(GameObject&)>& f) const;

    // Object lifetimes.
    void Destroy(Object* target);
    void DontDestroyOnLoad(GameObject& go);

    // Scheduling by name (see Component::Invoke).
    void Schedule(Component& target, const OpInfo& op, double seconds);
    void Cancel(const Component& target, std::string_view op);  // empty op: all
    bool IsScheduled(const Component& target, std::string_view op) const;

    // Input: a key that goes down in the next frame; keys down in this frame.
    void PressKey(std::string name) { pendingKeys_.insert(std::move(name)); }
    bool GetKeyDown(std::string_view name) const { return keysDown_.count(name) > 0; }
    // Keys held down (the desktop window reports them as they go down and up).
    void SetKeyHeld(const std::string& name, bool held) {
        if (held)
            keysHeld_.insert(name);
        else
            keysHeld_.erase(name);
    }
    bool GetKey(std::string_view name) const { return keysHeld_.count(name) > 0; }
    // Application focus: losing it also pauses the app, gaining it resumes.
    void SetFocus(bool focused);
    bool focused() const { return focused_; }

    // Animators whose objects get the inverse-kinematics pass each frame.
    void AddIKSource(Component& animator);
    void RemoveIKSource(Component& animator);

    // A service that lives as long as this engine (the SDK stand-ins of one run),
    // made by `make` on first use.
    template <class T, class Make>
    T& Service(Make&& make) {
        auto& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::shared_ptr<void>(make());
        return *static_cast<T*>(slot.get());
    }

    // The main-thread queue: any thread may post; the frame loop drains it.
    void Post(std::function<void()> work);

    // Lifecycle of the object tree (called by GameObject and Component): an object
    // that became active in the hierarchy, one that stopped being so, a component
    // added to an active object, a component enabled or disabled.
    void Activate(GameObject& go);
    void Deactivate(GameObject& go);
    void ActivateComponent(Component& c);
    void SetComponentEnabled(Component& c, bool on);

private:
    struct Scheduled {
        std::shared_ptr<Component> target;
        const OpInfo* op;
        double remaining;
        uint64_t frame;
    };

    void NotifyEnabled(Component& c);
    void NotifyDisabled(Component& c);
    void CollectActiveTree(GameObject& go, std::vector<GameObject*>& postOrder);
    void RunPhysicsSteps();
    void RunStarts();
    void RunScheduled();
    void FlushDestroyed();
    void DestroyNow(Object* target);
    void ChangeScene();
    void DestroyTree(GameObject& go);
    void ReleaseComponent(Component& c);
    void CompactLists();
    void VisitObjects(const std::function<void(GameObject&)>& f, bool persistentFirst) const;

    EngineConfig config_;
    TimeState time_;
    RoutineScheduler routines_;
    Tweens tweens_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Platform> platform_;

    SceneFactory sceneFactory_;
    std::vector<std::string> buildList_;
    std::unique_ptr<Scene> scene_;
    Scene persistent_{"DontDestroyOnLoad", -1};
    std::string pendingScene_;
    int sceneLoads_ = 0;
    int failedSceneLoads_ = 0;

    std::vector<Component*> updateList_, fixedList_, lateList_, startList_, ikSources_;
    bool listsDirty_ = false;
    std::vector<Scheduled> scheduled_;
    std::vector<std::shared_ptr<Object>> pendingDestroy_;

    std::set<std::string, std::less<>> pendingKeys_, keysDown_, keysHeld_;
    bool focused_ = true;

    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> draining_;  // the queue of this frame, while it runs

};

// Shortcuts for game code.
inline void Destroy(Object* target) { Engine::Current().Destroy(target); }
inline void DontDestroyOnLoad(GameObject& go) { Engine::Current().DontDestroyOnLoad(go); }

}  // namespace engine
