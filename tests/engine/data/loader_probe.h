// Components that the scene loader tests load: a probe with a field of every kind
// and an operation for every argument kind (each call is recorded), a reference
// target with a derived type, and a component with data rules.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/action_list.h"

namespace loadertest {

enum class ProbeMode { Idle, Run, Jump };

// Every operation call, as "<object path> <operation> <argument>", in order.
std::vector<std::string>& Calls();

class LoaderTarget : public engine::Component {
    CRADLE_COMPONENT(LoaderTarget)
public:
    int value = 0;
};

class LoaderSpecialTarget : public LoaderTarget {
    CRADLE_COMPONENT(LoaderSpecialTarget)
};

class LoaderProbe : public engine::Component {
    CRADLE_COMPONENT(LoaderProbe)
public:
    int count = 7;
    float speed = 1.5f;
    bool flag = false;
    std::string label = "default";
    engine::Vec2 size;
    engine::Vec3 offset;
    engine::Color tint;
    ProbeMode mode = ProbeMode::Idle;
    std::vector<int> prices;
    std::vector<std::string> words;
    engine::Sprite icon;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<LoaderTarget> target;
    std::vector<engine::Ref<LoaderTarget>> targets;
    std::vector<engine::Ref<engine::GameObject>> panels;
    engine::ActionList onTap;
    static inline int sharedCount = 0;

    void Ping();
    void TakeInt(int v);
    void TakeFloat(float v);
    void TakePair(int a, int b) { Note("TakePair " + std::to_string(a) + " " + std::to_string(b)); }
    void TakeBool(bool v);
    void TakeString(std::string v);
    void TakeObject(engine::GameObject* go);
    void TakeTarget(LoaderTarget* t);
    static void CountStatic();

private:
    void Note(const std::string& what);
};

// Rules: `levels` holds `expected` entries; a LoaderTarget sits on the same object.
class LoaderRule : public engine::Component {
    CRADLE_COMPONENT(LoaderRule)
public:
    std::vector<int> levels;
    int expected = 3;
};

}  // namespace loadertest
