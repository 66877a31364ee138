/*
 * Drives one game run: a frame advances the clock, then passes control through queued work,
 * physics, component callbacks, timed calls, routines and tweens. Per-frame lists hold raw
 * component pointers, while the object tree, the queues and local copies hold the strong
 * references. Flags on each component pair its callbacks, and the loops trust those flags instead
 * of walking the tree. Destruction is deferred to the end of the frame, where a component is
 * flagged, then removed from the lists, and only then allowed to lose its owners. Scene changes
 * come after that, through the same teardown.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"

namespace engine {

namespace {
// Engines alive in this process, newest last; the newest is the current one.
std::vector<Engine*>& Live() {
    // Built on the first call, so the list exists however early the first engine is constructed.
    static std::vector<Engine*> live;
    return live;
}
// Kept equal to the last entry of Live(), or null when that is empty, so Current() needs no
// lookup.
Engine* current = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // a timer whose remainder is below this has run out

// Components live apart on the heap; fetching the one a few places ahead in a
// per-frame list while calling this one hides most of the wait for memory.
inline void Prefetch(const std::vector<Component*>& list, size_t i) {
    constexpr size_t kAhead = 16;
    // The bound keeps the index inside the list: with 40 entries, i = 23 fetches entry 39 and
    // later rounds fetch nothing.
    if (i + kAhead < list.size()) __builtin_prefetch(list[i + kAhead]);
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    // Reads the member config_, because the parameter was moved from in the initialiser.
    platform_ = std::make_unique<Platform>(config_, time_);
    physics_ = std::make_unique<Physics>();
    // Current only once its services exist, so that logging always finds them.
    Live().push_back(this);
    current = this;
}

Engine::~Engine() {
    // Everything still alive goes as it would at the app's end.
    if (scene_) {
        // A copy, because DestroyNow takes each root out of the scene's own list while this loop
        // runs.
        auto roots = scene_->roots();
        for (auto& r : roots) DestroyNow(r.get());
    }
    auto persistentRoots = persistent_.roots();
    for (auto& r : persistentRoots) DestroyNow(r.get());
    CompactLists();
    pendingDestroy_.clear();
    scheduled_.clear();
    routines_.Clear();
    tweens_.Clear();
    scene_.reset();
    services_.clear();
    // Saved after the teardown above, so preferences written by an OnDestroy are included.
    platform_->prefs.Save();
    physics_.reset();
    // Leaves the list only after the callbacks have run, so they still find an engine through
    // Current().
    std::erase(Live(), this);
    // With A and then B alive, destroying B makes A current again, while destroying A leaves B
    // current.
    current = Live().empty() ? nullptr : Live().back();
}

Engine& Engine::Current() {
    // Callers that may run without an engine must ask HasCurrent() first.
    assert(current && "no engine is running");
    return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

// --- The frame loop -------------------------------------------------------------

void Engine::Frame(double realDelta) {
    // A negative step counts as zero, so unscaledTime never runs backwards.
    if (realDelta < 0) realDelta = 0;
    time_.frameCount++;
    time_.unscaledDeltaTime = realDelta;
    time_.deltaTime = realDelta * time_.timeScale;
    time_.unscaledTime += realDelta;
    time_.time += time_.deltaTime;

    // The whole set is replaced, so a key is down for exactly one frame. A key pressed by a
    // callback during this frame lands in pendingKeys_ and shows up in the next one.
    keysDown_ = std::move(pendingKeys_);
    pendingKeys_.clear();

    // The two queues trade places, so that neither gives up its storage.
    {
        // The lock covers the swap alone. Work that calls Post would otherwise block on the mutex
        // its own thread holds; as it is, the new entry goes to posted_ and waits for the next
        // frame.
        std::lock_guard lock(postMutex_);
        draining_.swap(posted_);
    }
    for (auto& w : draining_) w();
    draining_.clear();
    platform_->http.Poll();

    RunPhysicsSteps();

    RunStarts();
    // A component runs its per-frame calls while its OnEnable stands unmatched by an
    // OnDisable: exactly while it is enabled, not destroyed and on an object active in
    // the hierarchy. Reading that from the component itself keeps the loops from
    // touching every game object each frame.
    for (size_t i = 0; i < updateList_.size(); ++i) {
        // Walked by index, since an Update may activate components that append to this list and
        // move its storage. Such a newcomer has started_ still false, so its first Update comes in
        // the next frame, after RunStarts.
        Prefetch(updateList_, i);
        Component* c = updateList_[i];
        if (c && c->started_ && c->enableNotified_) c->Update();
    }

    RunScheduled();
    routines_.Tick(time_.frameCount, time_.deltaTime, time_.unscaledDeltaTime);
    tweens_.Tick(time_.frameCount, time_.deltaTime);

    // The animators' inverse-kinematics pass goes to every component of their objects.
    for (size_t i = 0; i < ikSources_.size(); ++i) {
        Component* a = ikSources_[i];
        if (!a || !a->isActiveAndEnabled()) continue;
        // A strong copy keeps the object and its component list alive through the callbacks below.
        auto go = a->gameObject_;
        for (size_t k = 0; k < go->components_.size(); ++k) {
            auto c = go->components_[k];
            if (c->isActiveAndEnabled()) c->OnAnimatorIK(0);
        }
    }

    for (size_t i = 0; i < lateList_.size(); ++i) {
        Prefetch(lateList_, i);
        Component* c = lateList_[i];
        if (c && c->started_ && c->enableNotified_) c->LateUpdate();
    }

    // Destroyed objects go before the scene changes, so the old scene's teardown meets only what
    // is left.
    FlushDestroyed();
    if (!pendingScene_.empty()) ChangeScene();
}

void Engine::RunPhysicsSteps() {
    if (time_.timeScale <= 0) return;
    // Time short of a full step carries over. With steps of 0.02, a frame of 0.05 runs two and
    // leaves 0.01; another 0.05 makes 0.06 and runs three. The epsilon stops rounding from pushing
    // a step that is due into the next frame.
    time_.fixedAccumulator += time_.deltaTime;
    while (time_.fixedAccumulator + kTimeEpsilon >= time_.fixedDeltaTime) {
        time_.fixedAccumulator -= time_.fixedDeltaTime;
        for (size_t i = 0; i < fixedList_.size(); ++i) {
            Prefetch(fixedList_, i);
            Component* c = fixedList_[i];
            if (c && c->started_ && c->enableNotified_) c->FixedUpdate();
        }
        physics_->Step();
    }
}

void Engine::RunStarts() {
    // Starts may create components that need a Start in this same frame.
    for (size_t i = 0; i < startList_.size(); ++i) {
        Component* c = startList_[i];
        if (!c) continue;
        // Cleared before the check, so a component skipped here because it is disabled can be
        // queued again by its next OnEnable.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a Start that disables and re-enables its own component does not
        // queue a second Start.
        c->started_ = true;
        c->Start();
    }
    startList_.clear();
}

void Engine::RunScheduled() {
    // Entries are sorted into due ones, moved out, and waiting ones, shifted down over the gaps in
    // their old order. No operation runs until the list is whole again, since an operation may
    // call Schedule or Cancel and change it.
    const size_t n = scheduled_.size();
    std::vector<Scheduled> due;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        Scheduled& s = scheduled_[i];
        if (s.target->IsDestroyed()) continue;
        // A call is not charged for the frame it was made in. Made in frame 10 for 0.05 seconds,
        // with frames of 0.02, it has 0.03 left in frame 11, 0.01 in frame 12, and runs in frame
        // 13.
        if (s.frame < time_.frameCount) s.remaining -= time_.deltaTime;
        if (s.remaining <= kTimeEpsilon) due.push_back(std::move(s));
        else scheduled_[kept++] = std::move(s);
    }
    // Calls scheduled while this ran were appended after n.
    scheduled_.erase(scheduled_.begin() + static_cast<long>(kept), scheduled_.begin() + static_cast<long>(n));
    // An operation that schedules itself again with zero seconds runs once per frame, not
    // endlessly here, because the new entry goes to scheduled_ and not to due.
    for (auto& s : due)
        if (!s.target->IsDestroyed()) s.op->Invoke(s.target.get());
}

// --- Scheduling by name ---------------------------------------------------------

void Engine::Schedule(Component& target, const OpInfo& op, double seconds) {
    // The entry owns a share of the target, so the pointer stays valid until the call runs or is
    // dropped. The OpInfo is held by address and must outlive the entry.
    scheduled_.push_back({std::static_pointer_cast<Component>(target.shared_from_this()), &op, seconds, time_.frameCount});
}

void Engine::Cancel(const Component& target, std::string_view op) {
    std::erase_if(scheduled_, [&](const Scheduled& s) { return s.target.get() == &target && (op.empty() || s.op->name == op); });
}

bool Engine::IsScheduled(const Component& target, std::string_view op) const {
    return std::any_of(scheduled_.begin(), scheduled_.end(),
                       [&](const Scheduled& s) { return s.target.get() == &target && (op.empty() || s.op->name == op); });
}

// --- Lifecycle ------------------------------------------------------------------

void Engine::ActivateComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        // Set before Awake, so a callback that activates this component again cannot repeat it.
        // The list entries made here stay while the component is disabled; the loops skip it by
        // its flags.
        c.awoken_ = true;
        const TypeInfo& t = c.Type();
        if (t.hasUpdate) updateList_.push_back(&c);
        if (t.hasFixedUpdate) fixedList_.push_back(&c);
        if (t.hasLateUpdate) lateList_.push_back(&c);
        c.Awake();
    }
    // The flags are read after Awake, which may have disabled the component or deactivated its
    // object. A disabled component thus gets Awake now and OnEnable only later.
    if (c.enabled_ && !c.destroyed_ && c.gameObject_->activeInHierarchy_) NotifyEnabled(c);
}

void Engine::NotifyEnabled(Component& c) {
    if (c.enableNotified_) return;
    // Changed before the callback, so a nested request to enable finds the work done and returns.
    c.enableNotified_ = true;
    c.OnEnable();
    // startQueued_ keeps a component that is switched off and on before RunStarts from entering
    // the list twice.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startList_.push_back(&c);
    }
}

void Engine::NotifyDisabled(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    c.OnDisable();
}

void Engine::SetComponentEnabled(Component& c, bool on) {
    // The hierarchy is not checked here: pass true only for a component whose object is active,
    // since the per-frame loops go by enableNotified_ alone.
    if (on) NotifyEnabled(c);
    else NotifyDisabled(c);
}

void Engine::Activate(GameObject& go) {
    // Parent first: each component gets Awake (once) and OnEnable, then the children.
    if (go.destroyed_ || !go.activeSelf_) return;
    go.activeInHierarchy_ = true;
    for (size_t i = 0; i < go.components_.size(); ++i) {
        if (!go.activeInHierarchy_) return;  // a callback deactivated it again
        // The strong copy keeps the component alive if its own callback removes it from the
        // object.
        auto c = go.components_[i];
        ActivateComponent(*c);
    }
    for (size_t i = 0; i < go.children_.size(); ++i) {
        if (!go.activeInHierarchy_) return;
        auto child = go.children_[i];
        // A child that a callback has already activated is passed over.
        if (child->activeSelf_ && !child->activeInHierarchy_) Activate(*child);
    }
}

void Engine::CollectActiveTree(GameObject& go, std::vector<GameObject*>& postOrder) {
    if (!go.activeInHierarchy_) return;
    // Cleared on the way down and listed on the way up. For A with children B and C, where B has
    // child D, the order is D, B, C, A. An inactive object ends the descent, as nothing below it
    // is active.
    go.activeInHierarchy_ = false;
    for (auto& child : go.children_) CollectActiveTree(*child, postOrder);
    postOrder.push_back(&go);
}

void Engine::Deactivate(GameObject& go) {
    // The whole subtree is inactive before any OnDisable runs; children are told first.
    std::vector<GameObject*> order;
    CollectActiveTree(go, order);
    // An OnDisable may detach objects of this tree, so strong references hold them all until the
    // loop ends.
    std::vector<std::shared_ptr<GameObject>> keep;
    keep.reserve(order.size());
    for (auto* o : order) keep.push_back(std::static_pointer_cast<GameObject>(o->shared_from_this()));
    for (auto* o : order) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            auto c = o->components_[i];
            // Scheduled calls are left alone here, because they outlast deactivation;
            // ReleaseComponent cancels them.
            routines_.StopAll(*c);
            NotifyDisabled(*c);
        }
    }
}

// --- Destruction ----------------------------------------------------------------

void Engine::Destroy(Object* target) {
    if (!target || target->destroyed_) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        if (go->pendingDestroy_) return;
        go->pendingDestroy_ = true;
    }
    // The queue's share keeps the object alive until the flush. A component queued twice is
    // harmless, because DestroyNow returns at once when destroyed_ is set.
    pendingDestroy_.push_back(target->shared_from_this());
}

void Engine::FlushDestroyed() {
    if (pendingDestroy_.empty()) return;
    // An OnDestroy may destroy more: those go in this same frame too.
    while (!pendingDestroy_.empty()) {
        // Taken out first, so a Destroy called from an OnDestroy fills a fresh queue and not the
        // one being walked.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& o : batch) DestroyNow(o.get());
        // Runs while batch still owns the objects, so raw pointers leave the lists before the
        // memory can be freed.
        CompactLists();
    }
}

void Engine::DestroyTree(GameObject& go) {
    for (size_t i = 0; i < go.children_.size(); ++i) {
        auto child = go.children_[i];
        DestroyTree(*child);
    }
    for (size_t i = 0; i < go.components_.size(); ++i) {
        auto c = go.components_[i];
        if (c->destroyed_) continue;
        // A component whose object was never active had no Awake, and so gets no OnDestroy either.
        if (c->awoken_) c->OnDestroy();
        ReleaseComponent(*c);
    }
    go.destroyed_ = true;
}

void Engine::ReleaseComponent(Component& c) {
    routines_.StopAll(c);
    Cancel(c, {});
    c.destroyed_ = true;
    // Stops the per-frame loops at once, as the entry itself stays in the lists until CompactLists
    // runs.
    c.enableNotified_ = false;
    listsDirty_ = true;
}

void Engine::DestroyNow(Object* target) {
    if (!target || target->destroyed_) return;
    // The erasures below may drop the owner's reference, and the object is still used after them.
    auto keep = target->shared_from_this();
    if (auto* c = dynamic_cast<Component*>(target)) {
        NotifyDisabled(*c);
        if (c->awoken_) c->OnDestroy();
        ReleaseComponent(*c);
        auto& list = c->gameObject_->components_;
        std::erase_if(list, [c](const auto& p) { return p.get() == c; });
        c->Type().ReleaseRefs(c);
        return;
    }
    auto* go = static_cast<GameObject*>(target);
    // Every OnDisable of the tree thus comes before its first OnDestroy.
    if (go->activeInHierarchy_) Deactivate(*go);
    DestroyTree(*go);
    if (go->parent_) {
        std::erase_if(go->parent_->children_, [go](const auto& p) { return p.get() == go; });
        go->parent_ = nullptr;
    } else if (go->scene_) {
        go->scene_->RemoveRoot(go);
    }
    // Must precede the clearing below, which may free components the lists still point to.
    CompactLists();
    // Break the ownership cycles of the destroyed tree; plain fields stay readable
    // through any Ref that still holds a part of it.
    std::vector<GameObject*> stack{go};
    std::vector<std::shared_ptr<GameObject>> hold;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_)
            c->Type().ReleaseRefs(c.get());
        for (auto& child : o->children_) {
            stack.push_back(child.get());
            // The stack holds raw pointers and children_ is cleared below, so this share keeps
            // each child alive until its turn.
            hold.push_back(child);
            child->parent_ = nullptr;
            child->transform_.Invalidate();
        }
        // Component::gameObject_ is strong and this list owns the component in return; left
        // uncleared, neither would be freed.
        o->components_.clear();
        o->children_.clear();
    }
}

void Engine::CompactLists() {
    if (!listsDirty_) return;
    // The flag spares frames without destruction a pass over five lists.
    listsDirty_ = false;
    auto gone = [](Component* c) { return !c || c->destroyed_; };
    std::erase_if(updateList_, gone);
    std::erase_if(fixedList_, gone);
    std::erase_if(lateList_, gone);
    std::erase_if(startList_, gone);
    std::erase_if(ikSources_, gone);
}

void Engine::DontDestroyOnLoad(GameObject& go) {
    GameObject* root = &go;
    while (root->parent_) root = root->parent_;
    // The whole tree moves, even when the call names a child, because a scene owns roots only.
    if (root->scene_ == &persistent_ || !root->scene_) return;
    auto kept = root->scene_->RemoveRoot(root);
    if (!kept) return;
    persistent_.AddRoot(std::move(kept));
    // Its subtree now belongs to the persistent scene.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // DestroyNow finds the list to remove a root from through this pointer.
        o->scene_ = &persistent_;
        for (auto& c : o->children_) stack.push_back(c.get());
    }
}

// --- Scenes ---------------------------------------------------------------------

int Engine::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

// A later request in the same frame replaces an earlier one; an empty name means that none is
// pending.
void Engine::LoadScene(std::string_view name) { pendingScene_ = std::string(name); }

void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        LogError("No scene at build index " + std::to_string(buildIndex));
        return;
    }
    pendingScene_ = buildList_[static_cast<size_t>(buildIndex)];
}

bool Engine::LoadSceneNow(std::string_view name) {
    pendingScene_ = std::string(name);
    ChangeScene();
    return scene_ && scene_->name() == name;
}

void Engine::ChangeScene() {
    const std::string name = std::move(pendingScene_);
    // Emptied before the new scene is entered, so a LoadScene called from an Awake there stands as
    // a fresh request.
    pendingScene_.clear();
    std::vector<std::string> faults;
    // Built before the old scene is touched, which is what lets a failed load keep it.
    std::unique_ptr<Scene> next = sceneFactory_ ? sceneFactory_(name, faults) : nullptr;
    if (!next) {
        if (!sceneFactory_) faults.push_back("no scene source is set");
        // One line, whatever the number of faults: the first names the file and the
        // place in it; a scene check lists them all.
        std::string line = "Scene \"" + name + "\" could not be loaded";
        if (!faults.empty()) line += ": " + faults.front();
        // Three faults give the first one's text and "(and 2 more faults)".
        if (faults.size() > 1) line += " (and " + std::to_string(faults.size() - 1) + " more faults)";
        LogError(line + "; the current scene stays");
        ++failedSceneLoads_;
        return;
    }
    // An index already set by the factory wins over the build list.
    if (next->buildIndex() < 0) next->SetBuildIndex(BuildIndexOf(name));
    EnterScene(std::move(next));
}

void Engine::EnterScene(std::unique_ptr<Scene> next) {
    if (scene_) {
        auto roots = scene_->roots();
        for (auto& r : roots) DestroyNow(r.get());
    }
    CompactLists();
    scene_ = std::move(next);
    ++sceneLoads_;
    auto roots = scene_->roots();
    for (auto& r : roots) {
        std::vector<GameObject*> stack{r.get()};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Every tree is marked before the first Awake, so a callback can already reach any
            // object of the new scene.
            o->inWorld_ = true;
            o->scene_ = scene_.get();
            for (auto& c : o->children_) stack.push_back(c.get());
        }
    }
    for (auto& r : roots)
        if (r->activeSelf_ && !r->destroyed_) Activate(*r);
}

GameObject* Engine::FindObject(std::string_view path) const {
    if (scene_)
        if (auto* go = scene_->Find(path)) return go;
    return persistent_.Find(path);
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& f) const { VisitObjects(f, false); }

void Engine::ForEachObjectInLoadOrder(const std::function<void(GameObject&)>& f) const { VisitObjects(f, true); }

void Engine::VisitObjects(const std::function<void(GameObject&)>& f, bool persistentFirst) const {
    std::vector<std::shared_ptr<GameObject>> stack;
    auto pushRoots = [&](const Scene& s) {
        // Pushed in reverse, so that the first root is popped first.
        for (auto it = s.roots().rbegin(); it != s.roots().rend(); ++it) stack.push_back(*it);
    };
    // The stack is filled last group first; each tree is visited depth first in order.
    if (persistentFirst && scene_) pushRoots(*scene_);
    pushRoots(persistent_);
    if (!persistentFirst && scene_) pushRoots(*scene_);
    while (!stack.empty()) {
        auto o = std::move(stack.back());
        stack.pop_back();
        if (o->destroyed_) continue;
        f(*o);
        // Children are read after the call, so those that f adds to this object are visited too.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
}

void Engine::AddIKSource(Component& animator) {
    // A second entry would give the object's components the pass twice in a frame.
    if (std::find(ikSources_.begin(), ikSources_.end(), &animator) == ikSources_.end()) ikSources_.push_back(&animator);
}

void Engine::RemoveIKSource(Component& animator) {
    std::erase(ikSources_, &animator);
}

// --- Focus and the main-thread queue ---------------------------------------------

void Engine::SetFocus(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    // Gathered before any callback, since a callback may change the tree. Losing focus sends focus
    // false to all and then pause true; gaining it sends pause false to all and then focus true,
    // the mirror order.
    std::vector<std::shared_ptr<Component>> all;
    ForEachObject([&](GameObject& go) {
        for (auto& c : go.components_)
            if (c->isActiveAndEnabled()) all.push_back(c);
    });
    for (auto& c : all) {
        if (c->destroyed_) continue;
        if (focused) c->OnApplicationPause(false);
        else c->OnApplicationFocus(false);
    }
    for (auto& c : all) {
        if (c->destroyed_) continue;
        if (focused) c->OnApplicationFocus(true);
        else c->OnApplicationPause(true);
    }
}

void Engine::Post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

}  // namespace engine
