// A component for the driver tests: plain, static, list and reference fields;
// operations with no argument, one or several, returning a value, static, taking
// an object, loading a scene; and records of its updates, keys, taps, focus changes
// and a call scheduled by name.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace driver_test {

class DriverProbe : public engine::Component {
    CRADLE_COMPONENT(DriverProbe)
public:
    int count = 0;
    float speed = 1.5f;
    bool armed = false;
    std::string label;
    engine::Ref<engine::GameObject> target;
    std::vector<int> marks{1, 2};
    int updates = 0, dings = 0, keyPresses = 0, taps = 0;
    bool started = false;
    std::string focusLog;  // "blur pause resume focus "
    std::string aimed;     // path of the object last given to Aim
    static inline int awakes = 0;

    void Awake() override { ++awakes; }
    void Start() override;
    void Update() override;
    void OnTap() override { ++taps; }
    void OnApplicationFocus(bool focused) override { focusLog += focused ? "focus " : "blur "; }
    void OnApplicationPause(bool paused) override { focusLog += paused ? "pause " : "resume "; }

    void Ding();
    void Add(int n) { count += n; }
    int Doubled() { return count * 2; }
    bool IsOnline();
    void GoTo(std::string scene);
    void Aim(engine::GameObject* go) { aimed = go ? go->Path() : ""; }
    // Several arguments: every kind, the string last taking the rest of the line.
    std::string Compose(int n, float scale, bool flag, engine::GameObject* go, const std::string& text);
    // A string that is not last takes one word.
    void Tag(const std::string& word, int n) { label = word + "#" + std::to_string(n); }
    static int Sum(int a, int b) { return a + b; }
    void OpenSite();
    void KeepAlive();
    void DropTarget();
    static void SetTimeScale(float s);
    static int AwakeCount() { return awakes; }
};

}  // namespace driver_test
