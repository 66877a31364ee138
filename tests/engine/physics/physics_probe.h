// A component for the physics tests that records the trigger and tap notifications
// it receives, and can act from inside them through `hook`.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"

namespace physics_test {

class PhysicsTestProbe : public engine::Component {
    CRADLE_COMPONENT(PhysicsTestProbe)
public:
    std::vector<std::string> notes;               // "Enter B", "Stay2D B", "Tap"
    std::vector<std::string>* journal = nullptr;  // shared by several probes: "A: Enter B"
    std::set<std::string> touching;               // the objects overlapping now, by name
    const engine::Collider* lastOther = nullptr;
    const engine::Collider2D* lastOther2D = nullptr;
    // Called after each note with what was noted ("Enter", "Exit2D", ...) and the other collider.
    std::function<void(PhysicsTestProbe& self, const std::string& what, engine::Component& other)> hook;
    std::function<void()> onTap;  // called after a tap is noted

    void OnTriggerEnter(engine::Collider& o) override { lastOther = &o, Note("Enter", o); }
    void OnTriggerStay(engine::Collider& o) override { lastOther = &o, Note("Stay", o); }
    void OnTriggerExit(engine::Collider& o) override { lastOther = &o, Note("Exit", o); }
    void OnTriggerEnter2D(engine::Collider2D& o) override { lastOther2D = &o, Note("Enter2D", o); }
    void OnTriggerStay2D(engine::Collider2D& o) override { lastOther2D = &o, Note("Stay2D", o); }
    void OnTriggerExit2D(engine::Collider2D& o) override { lastOther2D = &o, Note("Exit2D", o); }
    void OnTap() override {
        notes.push_back("Tap");
        if (journal) journal->push_back(name() + ": Tap");
        if (auto h = onTap) h();
    }

private:
    void Note(const std::string& what, engine::Component& other) {
        notes.push_back(what + " " + other.name());
        if (journal) journal->push_back(name() + ": " + what + " " + other.name());
        if (what.starts_with("Enter")) touching.insert(other.name());
        if (what.starts_with("Exit")) touching.erase(other.name());
        if (auto h = hook) h(*this, what, other);  // a copy: the hook may replace itself
    }
};

}  // namespace physics_test
